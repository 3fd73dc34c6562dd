// What the BSIM device tests share: the model cards of tests/models/data read by parameter name,
// one device of a card brought to 27 degrees by its level's temperature update, ngspice's drain
// currents of the cards' sweeps (written by tests/corpus/bsim*_characteristics.py) compared with
// the program's evaluation, and a fixture that records the messages shown.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "models/bsim12.h"
#include "models/bsim3.h"
#include "models/bsim3_messages.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "models/mosfet.h"

// A card of a library file: its channel and its parameters by name as written.
struct BsimCard {
  bool pChannel = false;
  std::map<std::string, double> values;
};

inline std::string BsimDataPath(const std::string& file) {
  return std::string(QNTR_SOURCE_DIR) + "/tests/models/data/" + file;
}

// The .model statements of a card file: name -> card.
inline std::map<std::string, BsimCard> ReadBsimCards(const std::string& file) {
  std::ifstream in(BsimDataPath(file));
  std::string text, line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '*') continue;
    text += line[0] == '+' ? " " + line.substr(1) : "\n" + line;
  }
  std::map<std::string, BsimCard> cards;
  std::istringstream statements(text);
  while (std::getline(statements, line)) {
    std::istringstream words(line);
    std::string dot, name, type;
    if (!(words >> dot >> name >> type)) continue;
    BsimCard card;
    card.pChannel = type == "pmos" || type == "PMOS";
    for (std::string word; words >> word;) {
      const size_t eq = word.find('=');
      card.values[word.substr(0, eq)] = std::stod(word.substr(eq + 1));
    }
    cards[name] = card;
  }
  return cards;
}

// One device of a card with its model values; status is its temperature update's result.
struct BsimDevice {
  std::vector<double> values;
  MosfetDevice record;
  int status = kOk;
  // The model warnings of its BSIM3 update.
  std::vector<std::string> warnings;
};

inline int BsimModelType(int level, bool pChannel) {
  if (level == kBsim1Level) return pChannel ? kModelBsim1P : kModelBsim1N;
  if (level == kBsim2Level) return pChannel ? kModelBsim2P : kModelBsim2N;
  return pChannel ? kModelBsim3P : kModelBsim3N;
}

// The device of W x L of the card (with `changes` to its parameters) at 27 degrees.
inline std::unique_ptr<BsimDevice> MakeBsimDevice(int level, const BsimCard& card, double w, double l,
                                                  const std::map<std::string, double>& changes = {}) {
  auto device = std::make_unique<BsimDevice>();
  const int type = BsimModelType(level, card.pChannel);
  const ModelTypeInfo& info = ModelTypeOf(type);
  for (int row = 0; row < info.rowCount; ++row) device->values.push_back(info.params[row].defaultValue);
  device->values.resize(static_cast<size_t>(info.valueCount), 0.0);
  auto set = [&](const std::string& name, double value) {
    const int row = FindModelParamIndex(type, name);
    EXPECT_GE(row, 0) << "no parameter " << name;
    if (row >= 0) device->values[static_cast<size_t>(row)] = value;
  };
  for (const auto& [name, value] : card.values) set(name, value);
  for (const auto& [name, value] : changes) set(name, value);
  MosfetDevice& d = device->record;
  d.model = device->values.data();
  d.level = level;
  d.typeSign = card.pChannel ? -1.0 : 1.0;
  d.w = w;
  d.l = l;
  d.wGiven = d.lGiven = 1;
  double* v = device->values.data();
  // The options of a run that starts from the settings as they stand.
  const RunContext run;
  if (level == kBsim1Level) {
    UpdateBsim1ModelTemperature(v, 27.0, 27.0);
    device->status = UpdateBsim1Device(d, run.options);
  } else if (level == kBsim2Level) {
    UpdateBsim2ModelTemperature(v, 27.0, 27.0);
    device->status = UpdateBsim2Device(d, run.options);
  } else {
    d.bsim3 = std::make_shared<Bsim3InstanceData>();
    d.bsim3->modelName = "Q";
    UpdateBsim3ModelTemperature(v, 27.0);
    device->status = UpdateBsim3Device(d, run.options, device->warnings);
  }
  return device;
}

// The devices of the cards of `cardFile` at their sizes, each brought to 27 degrees.
struct BsimSize {
  double w, l;
};
inline std::map<std::string, std::unique_ptr<BsimDevice>> MakeBsimDevices(int level, const std::string& cardFile,
                                                                           const std::map<std::string, BsimSize>& sizes) {
  const auto cards = ReadBsimCards(cardFile);
  std::map<std::string, std::unique_ptr<BsimDevice>> devices;
  for (const auto& [name, size] : sizes) {
    devices[name] = MakeBsimDevice(level, cards.at(name), size.w, size.l);
    EXPECT_EQ(devices[name]->status, kOk) << name;
  }
  return devices;
}

// Checks the program's drain current against every point of ngspice's sweeps (file of
// tests/models/data: card, vg, vd, vb in the channel's sense, the drain current) above 1 nA:
// within 1e-4 relative. `current` gives the program's current of a device at a point and
// `ngspiceExtra` what ngspice's current holds beside the channel's. Records the worst error.
inline void ExpectCurrentsFollowNgspice(
    const std::string& file, const std::map<std::string, std::unique_ptr<BsimDevice>>& devices,
    const std::function<double(const BsimDevice&, double vg, double vd, double vb)>& current,
    const std::function<double(double vd, double vb)>& ngspiceExtra = nullptr) {
  std::ifstream in(BsimDataPath(file));
  int compared = 0;
  double worst = 0.0;
  for (std::string card; in >> card;) {
    double vg = 0, vd = 0, vb = 0, id = 0;
    in >> vg >> vd >> vb >> id;
    if (ngspiceExtra) id -= ngspiceExtra(vd, vb);
    if (std::fabs(id) <= 1e-9) continue;
    const double ids = current(*devices.at(card), vg, vd, vb);
    const double error = std::fabs(ids - id) / std::fabs(id);
    worst = std::max(worst, error);
    EXPECT_LT(error, 1e-4) << card << " vg=" << vg << " vd=" << vd << " vb=" << vb << " ngspice " << id
                           << " here " << ids;
    ++compared;
  }
  EXPECT_GT(compared, 800);
  char text[32];
  std::snprintf(text, sizeof text, "%.2g", worst);
  ::testing::Test::RecordProperty("worst_relative_error", text);
}

// Records every message shown during a test.
class BsimDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    ResetProgramState();
  }
  void TearDown() override {
    ResetMessageRoutes();
    ResetProgramState();
  }
  // The ids of the messages shown since `from` messages had been shown.
  std::vector<int> IdsSince(size_t from) const {
    std::vector<int> ids;
    for (size_t i = from; i < sink_.Messages().size(); ++i) ids.push_back(sink_.Messages()[i].message_id);
    return ids;
  }
  RecordingMessageSink sink_;
};
