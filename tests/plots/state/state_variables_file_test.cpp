#include "plots/state/state_variables_file.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "core/binary_file.h"
#include "core/error_codes.h"
#include "engine/analysis_limits.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "tests/netlist/text_circuit_fixture.h"
#include "tests/support/temporary_folder.h"

namespace {

// An RC low-pass charged from a 1 V source: the capacitor's voltage at OUT rises as
// 1 - exp(-t / 1 ms) from 0 when the run starts without an operating point.
constexpr const char* kRcCircuit = "rc\nV1 IN 0 1\nR1 IN OUT 1K\nC1 OUT 0 1U\n.END\n";

class StateVariablesFileTest : public TextCircuitTest {
 protected:
  void SetUp() override {
    TextCircuitTest::SetUp();
    path_ = folder_.Path("rc.top");
  }

  // A run without an operating point over 1 ms, its state variables zeroed or read.
  int RunFromState(int state_variables_mode) {
    StateVariablesFile file(driver_->Context(), path_);
    inputs_.stateVariables = &file;
    inputs_.options = static_cast<uint32_t>(state_variables_mode) << kLimitsStateVariablesShift;
    inputs_.limits[kTransientTimeRange] = "1m";
    inputs_.limits[kTransientMaxStep] = "10u";
    const int result = driver_->RunSetUpAnalysis(inputs_, results_);
    inputs_.stateVariables = nullptr;
    return result;
  }

  int Transfer(int mode, const std::string& name) {
    return TransferStateFile(mode, name, {.context = &driver_->Context(), .maxStep = 1e-5});
  }

  EngineState& Engine() { return *driver_->Engine(); }

  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::vector<uint8_t> ReadBytes(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TemporaryFolder folder_;
  std::string path_;
};

TEST_F(StateVariablesFileTest, ReadRunStartsWhereTheWrittenRunEnded) {
  ASSERT_EQ(BuildText(kRcCircuit), kOk) << LastMessageText();
  ASSERT_EQ(RunFromState(kStateVariablesZero), kOk) << LastMessageText();
  const auto first = NodeWaveform("OUT");
  ASSERT_NEAR(first.back().second, 1.0 - std::exp(-1.0), 2e-3);
  ASSERT_EQ(Transfer(kStateFileWrite, path_), kOk);

  ASSERT_EQ(RunFromState(kStateVariablesRead), kOk) << LastMessageText();
  const auto second = NodeWaveform("OUT");
  // The first point of the new run is the last point of the run before, exactly.
  EXPECT_EQ(second.front().first, 0.0);
  EXPECT_EQ(second.front().second, first.back().second);
  // And the charging goes on from there: 1 - exp(-2) after another time constant.
  EXPECT_NEAR(second.back().second, 1.0 - std::exp(-2.0), 3e-3);
  for (size_t i = 1; i < second.size(); ++i) ASSERT_GE(second[i].second, second[i - 1].second - 1e-9) << i;
}

// The state kept in memory (what the run after an edit in the State Variables editor starts
// from) is where every run of the analysis starts, here one run per temperature.
TEST_F(StateVariablesFileTest, EveryRunStartsFromTheKeptState) {
  ASSERT_EQ(BuildText(kRcCircuit), kOk) << LastMessageText();
  ASSERT_EQ(RunFromState(kStateVariablesZero), kOk) << LastMessageText();
  const double kept_out = NodeWaveform("OUT").back().second;
  StateVariablesSnapshot kept(driver_->Context());

  inputs_.stateVariables = &kept;
  inputs_.options = static_cast<uint32_t>(kStateVariablesRead) << kLimitsStateVariablesShift;
  inputs_.temperatureIsList = true;
  inputs_.limits[kTransientTemperature] = "27,50";
  results_.ClearRecord();
  ASSERT_EQ(driver_->RunSetUpAnalysis(inputs_, results_), kOk) << LastMessageText();
  inputs_.stateVariables = nullptr;
  const int out = NetOf("OUT");
  ASSERT_EQ(results_.Runs().size(), 2u);
  for (const RecordedRun& run : results_.Runs()) {
    ASSERT_FALSE(run.x.empty());
    EXPECT_EQ(run.x.front(), 0.0);
    EXPECT_EQ(run.values.front()[static_cast<size_t>(out - 1)], kept_out);
    // The charging goes on from there.
    EXPECT_GT(run.values.back()[static_cast<size_t>(out - 1)], kept_out + 0.1);
  }
}

TEST_F(StateVariablesFileTest, WrittenStateComesBackUnchanged) {
  ASSERT_EQ(BuildText(kRcCircuit), kOk) << LastMessageText();
  ASSERT_EQ(RunFromState(kStateVariablesZero), kOk) << LastMessageText();
  ASSERT_EQ(Transfer(kStateFileWrite, path_), kOk);
  const std::vector<std::vector<double>> saved = {Engine().solution, Engine().newerTimePoint,
                                                  Engine().olderTimePoint, Engine().charges, Engine().chargeCurrents};
  const double next_step = Engine().nextStep;
  const std::array<double, 7> history = Engine().stepHistory;
  ASSERT_FALSE(Engine().charges.empty());
  // The file holds the 24-byte header, the length and the block the circuit needs.
  const std::vector<uint8_t> bytes = ReadBytes(path_);
  ASSERT_EQ(bytes.size(), 28 + StateBlockLength(driver_->Context(), 0));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "TOP");

  for (std::vector<double>* v : {&Engine().solution, &Engine().newerTimePoint, &Engine().olderTimePoint,
                                 &Engine().charges, &Engine().chargeCurrents}) {
    std::fill(v->begin(), v->end(), 0.0);
  }
  Engine().nextStep = 0.0;
  Engine().stepHistory.fill(0.0);
  ASSERT_EQ(Transfer(kStateFileRead, path_), kOk);
  const std::vector<std::vector<double>> restored = {Engine().solution, Engine().newerTimePoint,
                                                     Engine().olderTimePoint, Engine().charges,
                                                     Engine().chargeCurrents};
  EXPECT_EQ(restored, saved);
  EXPECT_EQ(Engine().nextStep, next_step);
  EXPECT_EQ(Engine().stepHistory, history);
}

TEST_F(StateVariablesFileTest, StepHistoryZerosTakeTheLargestStepOrTheMaximumStep) {
  ASSERT_EQ(BuildText(kRcCircuit), kOk) << LastMessageText();
  struct Case {
    std::array<double, 7> history;
    std::array<double, 7> expected;
  };
  const Case cases[] = {
      {{1e-6, 0, 3e-6, 0, 2e-6, 0, 0}, {1e-6, 3e-6, 3e-6, 3e-6, 2e-6, 3e-6, 3e-6}},
      // All zero: the run's largest step (1e-5 here); the newest entry is the step taken and stays.
      {{0, 0, 0, 0, 0, 0, 0}, {0, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5, 1e-5}},
  };
  for (const Case& c : cases) {
    Engine().stepHistory = c.history;
    ASSERT_EQ(Transfer(kStateFileWrite, path_), kOk);
    EXPECT_EQ(Engine().stepHistory, c.expected);
  }
}

TEST_F(StateVariablesFileTest, UnfitFilesAreRefusedAndChangeNothing) {
  ASSERT_EQ(BuildText(kRcCircuit), kOk) << LastMessageText();
  ASSERT_EQ(RunFromState(kStateVariablesZero), kOk) << LastMessageText();
  ASSERT_EQ(Transfer(kStateFileWrite, path_), kOk);
  const std::vector<uint8_t> good = ReadBytes(path_);
  const std::vector<double> solution = Engine().solution;

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    int result;
    const char* message;
  };
  std::vector<uint8_t> other_tag = good;
  other_tag[0] = 'C';
  std::vector<uint8_t> other_version = good;
  other_version[4] = 2;
  // The stored length (int32 after the 24-byte header) made longer by `more` bytes.
  auto lengthened = [&good](int32_t more) {
    std::vector<uint8_t> bytes = good;
    int32_t length = 0;
    std::memcpy(&length, bytes.data() + 24, 4);
    length += more;
    std::memcpy(bytes.data() + 24, &length, 4);
    return bytes;
  };
  std::vector<uint8_t> longer = lengthened(24);  // as written for a circuit with one node more
  longer.insert(longer.end(), 24, 0);
  const std::vector<uint8_t> claims_more = lengthened(24);  // a block longer than the file
  std::vector<uint8_t> cut = good;
  cut.resize(good.size() / 2);
  std::vector<uint8_t> trailing = good;
  trailing.push_back(0);
  // The count of pending events given again before them (none here), ahead of the times (16
  // bytes) and the spare byte, made to claim five events that are not there.
  std::vector<uint8_t> more_events = good;
  const int32_t five = 5;
  std::memcpy(more_events.data() + more_events.size() - 21, &five, 4);
  const std::vector<Case> cases = {
      {"another type", other_tag, kErrorReported, "This File is not a recognizable format."},
      {"another version", other_version, kErrorReported, "Obsolete state variables file."},
      {"another circuit", longer, kErrorReported, "Obsolete state variables file."},
      {"cut short", cut, kErrorBadFormat, nullptr},
      {"a length past the end", claims_more, kErrorBadFormat, nullptr},
      {"a byte after the block", trailing, kErrorBadFormat, nullptr},
      {"a second event count past the block", more_events, kErrorBadFormat, nullptr},
      {"only a header", std::vector<uint8_t>(good.begin(), good.begin() + 10), kErrorReported,
       "This File is not a recognizable format."},
  };
  const std::string name = folder_.Path("bad.top");
  for (const Case& c : cases) {
    WriteBytes(name, c.bytes);
    std::fill(Engine().solution.begin(), Engine().solution.end(), 0.5);
    NewMessageIds();
    EXPECT_EQ(Transfer(kStateFileRead, name), c.result) << c.what;
    if (c.message != nullptr) {
      EXPECT_NE(LastMessageText().find(c.message), std::string::npos) << c.what << ": " << LastMessageText();
      EXPECT_NE(LastMessageText().find("bad.top"), std::string::npos) << c.what << ": " << LastMessageText();
    }
    for (const double v : Engine().solution) EXPECT_EQ(v, 0.5) << c.what;
  }
  EXPECT_EQ(Transfer(kStateFileRead, folder_.Path("missing.top")), FileErrorCode(ENOENT));
}

TEST_F(StateVariablesFileTest, ReadModeWithoutAFileStopsTheRunWithAMessage) {
  ASSERT_EQ(BuildText(kRcCircuit), kOk) << LastMessageText();
  EXPECT_EQ(RunFromState(kStateVariablesRead), kErrorReported);
  EXPECT_NE(LastMessageText().find("rc.top"), std::string::npos) << LastMessageText();
}

TEST_F(StateVariablesFileTest, LoadOpStartsTheOperatingPointFromTheFile) {
  // A .LOADOP circuit reads the file before its operating point; the operating point it finds
  // from there is the circuit's own.
  ASSERT_EQ(BuildText(kRcCircuit), kOk) << LastMessageText();
  ASSERT_EQ(RunFromState(kStateVariablesZero), kOk) << LastMessageText();
  ASSERT_EQ(Transfer(kStateFileWrite, path_), kOk);
  StateVariablesFile file(driver_->Context(), path_);
  inputs_.stateVariables = &file;
  inputs_.loadOperatingPoint = true;
  ASSERT_EQ(RunOperatingPoint(), kOk) << LastMessageText();
  EXPECT_NEAR(NodeVoltage("OUT"), 1.0, 1e-9);

  inputs_.stateVariables = nullptr;
  EXPECT_EQ(RunOperatingPoint(), kErrorReported);
  EXPECT_NE(LastMessageText().find("no state variables file"), std::string::npos) << LastMessageText();
}

}  // namespace
