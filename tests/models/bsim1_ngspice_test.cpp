// BSIM1 devices against ngspice on the model cards of tests/models/data/bsim1_cards.lib: output
// and transfer characteristics (the reference currents are ngspice's, stored in
// tests/models/data/bsim1_ngspice.txt, which tests/corpus/bsim1_characteristics.py writes, less
// ngspice's drain junction leakage), the
// size-dependent parameters, the charges' partition, and the size checks with their messages.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "models/bsim1.h"
#include "models/bsim1_eval.h"
#include "models/bsim3_messages.h"
#include "models/model_type_params.h"
#include "models/mosfet.h"

namespace {

std::string B1Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The cards of the library file: name -> (channel, parameter -> value).
struct B1Card {
  bool pChannel = false;
  std::map<std::string, double> values;
};

std::map<std::string, B1Card> ReadB1Cards() {
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/tests/models/data/bsim1_cards.lib");
  std::string text, line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '*') continue;
    text += line[0] == '+' ? " " + line.substr(1) : "\n" + line;
  }
  std::map<std::string, B1Card> cards;
  std::istringstream statements(text);
  while (std::getline(statements, line)) {
    std::istringstream words(line);
    std::string dot, name, type;
    if (!(words >> dot >> name >> type)) continue;
    B1Card card;
    card.pChannel = B1Upper(type) == "PMOS";
    for (std::string word; words >> word;) {
      const size_t eq = word.find('=');
      card.values[B1Upper(word.substr(0, eq))] = std::stod(word.substr(eq + 1));
    }
    cards[name] = card;
  }
  return cards;
}

// One device of a card, with its model values, brought to 27 degrees.
struct B1Device {
  std::vector<double> values;
  MosfetDevice record;
  int status = kOk;
};

std::unique_ptr<B1Device> MakeB1Device(const B1Card& card, double w, double l,
                                       const std::map<std::string, double>& changes = {}) {
  auto device = std::make_unique<B1Device>();
  for (const ModelParamInfo& row : kBsim1Params) device->values.push_back(row.defaultValue);
  device->values.resize(100, 0.0);
  auto set = [&](const std::string& name, double value) {
    for (size_t i = 0; i < kBsim1Params.size(); ++i) {
      if (name == kBsim1Params[i].name) device->values[i] = value;
    }
  };
  for (const auto& [name, value] : card.values) set(name, value);
  for (const auto& [name, value] : changes) set(name, value);
  MosfetDevice& d = device->record;
  d.model = device->values.data();
  d.level = kBsim1Level;
  d.typeSign = card.pChannel ? -1.0 : 1.0;
  d.bsim1 = std::make_shared<Bsim1InstanceData>();
  d.w = w;
  d.l = l;
  d.wGiven = d.lGiven = 1;
  UpdateBsim1ModelTemperature(device->values.data(), 27.0, 27.0);
  device->status = UpdateBsim1Device(d);
  return device;
}

class Bsim1Test : public ::testing::Test {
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
  RecordingMessageSink sink_;
};

struct B1Geometry {
  double w, l;
};
const std::map<std::string, B1Geometry> kB1Geometry = {{"b1n", {10e-6, 2e-6}}, {"b1p", {20e-6, 3e-6}}};

// ngspice's kT/q at 27 degrees from its own Boltzmann constant and electron charge; the program
// takes kT/q from its constants (1.3806226e-23, 1.6021918e-19), 2.8e-5 smaller, which moves a
// subthreshold current by about 3e-4 of itself. The equations are compared at ngspice's value.
constexpr double kNgspiceThermalVoltage27 = 1.38064852e-23 * 300.15 / 1.6021766208e-19;

TEST_F(Bsim1Test, CharacteristicsFollowNgspice) {
  const auto cards = ReadB1Cards();
  ASSERT_EQ(cards.size(), 2u);
  std::map<std::string, std::unique_ptr<B1Device>> devices;
  for (const auto& [name, g] : kB1Geometry) {
    devices[name] = MakeB1Device(cards.at(name), g.w, g.l);
    ASSERT_EQ(devices[name]->status, kOk);
  }
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/tests/models/data/bsim1_ngspice.txt");
  int compared = 0;
  double worst = 0.0;
  for (std::string card; in >> card;) {
    double vg = 0, vd = 0, vb = 0, id = 0;
    in >> vg >> vd >> vb >> id;
    if (std::fabs(id) <= 1e-9) continue;
    Bsim1InstanceData p = *devices.at(card)->record.bsim1;
    EXPECT_NEAR(p.vt, 300.15 * 8.617086918058125e-5, 1e-15);
    p.vt = kNgspiceThermalVoltage27;
    const double ids = bsim1::Evaluate<double>(p, vg, vd, vb, false).ids;
    // ngspice's drain current holds the reverse-biased drain junction's leakage too: linear, of a
    // 1e-15 A saturation current for a junction without area.
    id -= 1e-15 / kNgspiceThermalVoltage27 * (vd - vb);
    const double error = std::fabs(ids - id) / std::fabs(id);
    worst = std::max(worst, error);
    EXPECT_LT(error, 1e-4) << card << " vg=" << vg << " vd=" << vd << " vb=" << vb << " ngspice " << id
                           << " here " << ids;
    ++compared;
  }
  EXPECT_GT(compared, 1000);
  RecordProperty("worst_relative_error", std::to_string(worst));
}

// The conductances are the slopes of the current and the capacitance coefficients the slopes of
// the charges, in every region and both partitions; the charges are neutral (gate + bulk +
// drain + source = 0 means the source charge is what the three leave) and the drain charge of the
// 0/100 partition is zero in saturation.
TEST_F(Bsim1Test, ConductancesAndChargesAreConsistent) {
  const auto cards = ReadB1Cards();
  for (const auto& [name, g] : kB1Geometry) {
    for (const double xpart : {0.0, 1.0}) {
      const auto device = MakeB1Device(cards.at(name), g.w, g.l, {{"XPART", xpart}});
      ASSERT_EQ(device->status, kOk);
      const Bsim1InstanceData& p = *device->record.bsim1;
      for (const double vg : {-1.0, 0.5, 1.3, 3.0, 5.0}) {
        for (const double vd : {0.05, 0.8, 2.5, 6.0}) {
          for (const double vb : {0.0, -2.0}) {
            SCOPED_TRACE(testing::Message() << name << " xpart " << xpart << " vg " << vg << " vd " << vd << " vb " << vb);
            const auto r = bsim1::Evaluate<MosDual>(p, MosDual(vg, 1, 0, 0), MosDual(vd, 0, 1, 0), MosDual(vb, 0, 0, 1), true);
            const double h = 1e-7;
            auto at = [&](double dg, double dd, double db) {
              return bsim1::Evaluate<double>(p, vg + dg, vd + dd, vb + db, true);
            };
            const auto gp = at(h, 0, 0), gn = at(-h, 0, 0), dp = at(0, h, 0), dn = at(0, -h, 0);
            const double scale = std::fabs(r.ids.v) + 1e-12;
            // A conductance that would come out negative is taken as zero, as published.
            EXPECT_NEAR(r.ids.dg, std::fmax((gp.ids - gn.ids) / (2 * h), 0.0), 1e-3 * scale);
            EXPECT_NEAR(r.ids.dd, std::fmax((dp.ids - dn.ids) / (2 * h), 0.0), 1e-3 * scale);
            const double cscale = 1e-3 * p.wlCox;
            EXPECT_NEAR(r.qgate.dg, (gp.qgate - gn.qgate) / (2 * h), cscale);
            EXPECT_NEAR(r.qdrn.dd, (dp.qdrn - dn.qdrn) / (2 * h), cscale);
            // The gate sees at most the whole oxide capacitance.
            EXPECT_LE(r.qgate.dg, p.wlCox * (1.0 + 1e-9));
            EXPECT_GE(r.qgate.dg, -1e-18);
            if (xpart >= 1.0 && vd >= 6.0 && vg <= 3.0) {
              EXPECT_EQ(r.qdrn.v, 0.0);
            }
          }
        }
      }
    }
  }
}

// The published size dependence: P + PL / Leff + PW / Weff with the sizes in micrometres after
// DL and DW, the mobilities as beta terms of Cox Weff / Leff, and the clamps of PHI, K1, K2.
TEST_F(Bsim1Test, SizeDependentParametersFollowTheEffectiveSize) {
  const B1Card card{false, {{"TOX", 0.025}, {"DL", 0.5}, {"DW", 1.0}, {"VFB", -0.7}, {"VFBL", 0.3}, {"VFBW", -0.9},
                            {"PHI", 0.7}, {"K1", 1.0}, {"K2", 0.05}, {"MUZ", 600}, {"MUS", 500}, {"X3MS", -4},
                            {"VDD", 5}, {"U0", 0.05}}};
  const auto device = MakeB1Device(card, 10e-6, 2e-6);
  ASSERT_EQ(device->status, kOk);
  const Bsim1InstanceData& p = *device->record.bsim1;
  // Leff 1.5 um, Weff 9 um.
  EXPECT_NEAR(p.vfb, -0.7 + 0.3 / 1.5 - 0.9 / 9.0, 1e-12);
  const double cox = 3.453e-13 / (0.025e-4);
  EXPECT_NEAR(p.cox, cox, 1e-12 * cox);
  EXPECT_NEAR(p.betaZero, 600 * cox * 9.0 / 1.5, 1e-9 * p.betaZero);
  EXPECT_NEAR(p.betaVdd, 500 * cox * 9.0 / 1.5, 1e-9 * p.betaVdd);
  EXPECT_EQ(p.betaVddD, 0.0);  // a negative X3MS term is taken as 0
  EXPECT_NEAR(p.vth0, p.vfb + 0.7 + std::sqrt(0.7) - 0.05 * 0.7, 1e-12);
  EXPECT_NEAR(p.wlCox, cox * 1.5e-6 * 9e-6 * 1e4, 1e-25);

  const auto clamped = MakeB1Device({false, {{"TOX", 0.025}, {"PHI", 0.05}, {"K1", -0.2}, {"K2", -0.1}, {"VDD", 5}}},
                                    10e-6, 2e-6);
  ASSERT_EQ(clamped->status, kOk);
  EXPECT_EQ(clamped->record.bsim1->phi, 0.1);
  EXPECT_EQ(clamped->record.bsim1->k1, 1e-50);
  EXPECT_EQ(clamped->record.bsim1->k2, 1e-50);
}

// A device narrower or shorter than DW or DL stops the update with its message and value.
TEST_F(Bsim1Test, SizeChecksShowTheirMessages) {
  struct Case {
    double dl, dw;
    int id;
    double value;
  };
  const Case cases[] = {
      {0.0, 0.0, 0, 0.0},
      {0.0, 12.0, kBsim3WeffMessage, 10e-6 - 12e-6},
      {2.5, 0.0, kBsim3LeffMessage, 2e-6 - 2.5e-6},
      {2.5, 12.0, kBsim3WeffMessage, 10e-6 - 12e-6},  // the width is checked first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "DL " << c.dl << " DW " << c.dw);
    const size_t before = sink_.Messages().size();
    const auto device =
        MakeB1Device({false, {{"TOX", 0.02}, {"DL", c.dl}, {"DW", c.dw}, {"VDD", 5}}}, 10e-6, 2e-6);
    if (c.id == 0) {
      EXPECT_EQ(device->status, kOk);
      EXPECT_EQ(sink_.Messages().size(), before);
      continue;
    }
    EXPECT_EQ(device->status, kErrorReported);
    ASSERT_EQ(sink_.Messages().size(), before + 1);
    const RecordedMessage& shown = sink_.Messages().back();
    EXPECT_EQ(shown.message_id, c.id);
    char value[32];
    std::snprintf(value, sizeof value, "%g", c.value);
    EXPECT_NE(shown.text.find(value), std::string::npos) << shown.text;
  }
}

}  // namespace
