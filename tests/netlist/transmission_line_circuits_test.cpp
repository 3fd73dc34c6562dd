// Transmission lines built from schematic parts and run on the engine: the ideal line's
// reflections against the lattice diagram, its F/NL form and its messages; the lossy line's
// cases, their messages, and an LC line against the ideal line of the same Z0 and delay.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "engine/device_list_table.h"
#include "engine/simulation_options.h"
#include "models/ideal_line.h"
#include "models/lossy_line.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

constexpr int kLineCode = 15;

class TransmissionLineCircuitsTest : public SchematicCircuitTest {
 protected:
  // A pulse of 1 V from 1 ns (0.1 ns edges, 20 ns wide) through rs into the line, which ends in rl.
  void Drive(const char* rs, const char* line_value, const char* rl, const char* model = nullptr) {
    ClearSchematic();
    V("V1", 1, 0, "PULSE(0 1 1N 0.1N 0.1N 20N 100N)");
    R("RS", 1, 2, rs);
    Part(kLineCode, "T1", {2, 0, 3, 0}, line_value, model);
    R("RL", 3, 0, rl);
  }
  IdealLine& FirstIdealLine() {
    return *static_cast<IdealLine*>(run_.deviceLists[kIdealTransmissionLineList].items.head);
  }
};

// Lattice diagram: the launched wave is Z0 / (Z0 + RS); the load and the source reflect with
// (R - Z0) / (R + Z0).
TEST_F(TransmissionLineCircuitsTest, IdealLineReflectionsArriveAtTheRightTimesAndHeights) {
  struct Case {
    const char* rs;
    const char* rl;
    double time;  // ns
    double far;   // V(3)
    double near;  // V(2)
  };
  const Case cases[] = {
      {"50", "50", 2.5, 0.0, 0.5},          // matched: before the delay the far end is quiet
      {"50", "50", 4.0, 0.5, 0.5},          // and then holds half the source
      {"10", "200", 2.9, 0.0, 50.0 / 60},   // the launched wave
      {"10", "200", 4.5, 1.6 * 50.0 / 60, 50.0 / 60},  // arrives and reflects with +0.6
      // The reflection (0.5 V) returns to the source and reflects with -2/3.
      {"10", "200", 6.5, 1.6 * 50.0 / 60, 50.0 / 60 + 0.5 * (1.0 - 40.0 / 60)},
      {"10", "200", 8.5, 1.6 * (50.0 / 60 - 0.5 * 40.0 / 60), 50.0 / 60 + 0.5 * (1.0 - 40.0 / 60)},
  };
  for (const Case& c : cases) {
    Drive(c.rs, "Z0=50 TD=2N", c.rl);
    ASSERT_EQ(Build(), kOk) << LastMessageText();
    ASSERT_EQ(Transient("12n", "0.05n"), kOk) << LastMessageText();
    EXPECT_NEAR(At(Waveform(3), c.time * 1e-9), c.far, 2e-3) << c.rs << " " << c.rl << " at " << c.time;
    EXPECT_NEAR(At(Waveform(2), c.time * 1e-9), c.near, 2e-3) << c.rs << " " << c.rl << " at " << c.time;
  }
}

// Every corner of the wave entering a port is a time point at the other port one delay later,
// the end of a ramp as well as its start, so the delayed edge keeps its shape: the far end
// reaches its full height at the arrival of the ramp's top, and the reflection's corners are
// points at the source end one delay after that.
TEST_F(TransmissionLineCircuitsTest, IdealLineCornersArriveAsTimePoints) {
  Drive("10", "Z0=50 TD=2N", "200");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(Transient("12n", "0.05n"), kOk) << LastMessageText();
  const auto far = Waveform(3);
  const auto near = Waveform(2);
  const auto point_at = [](const std::vector<std::pair<double, double>>& w, double t) {
    return std::find_if(w.begin(), w.end(), [&](const auto& p) { return std::fabs(p.first - t) < 1e-15; });
  };
  struct Case {
    bool far_end;
    double time;   // ns: the arrival of a corner
    double value;  // the node voltage there
  };
  const double launched = 50.0 / 60;
  const Case cases[] = {
      {true, 3.0, 0.0},                                   // the foot of the rising edge
      {true, 3.1, 1.6 * launched},                        // its top, the full height at once
      {false, 5.0, launched},                             // the reflection's foot back at the source
      {false, 5.1, launched + 0.5 * (1.0 - 40.0 / 60)},  // and its top
  };
  for (const Case& c : cases) {
    const auto& w = c.far_end ? far : near;
    const auto found = point_at(w, c.time * 1e-9);
    ASSERT_NE(found, w.end()) << "no time point at " << c.time << " ns";
    EXPECT_NEAR(found->second, c.value, 1e-3) << c.time << " ns";
  }
}

TEST_F(TransmissionLineCircuitsTest, IdealLineFromFrequencyAndLengthTakesTheirDelay) {
  struct Case {
    const char* value;
    double delay;
  };
  for (const Case& c : {Case{"Z0=50 F=250MEG NL=0.5", 2e-9}, Case{"Z0=50 F=100MEG", 2.5e-9},
                        Case{"Z0=50 TD=3N", 3e-9}}) {
    Drive("50", c.value, "50");
    ASSERT_EQ(Build(), kOk) << LastMessageText();
    EXPECT_DOUBLE_EQ(FirstIdealLine().delay, c.delay) << c.value;
    // The line halves any longer step.
    EXPECT_DOUBLE_EQ(LimitStepIdealLines(state_, run_.deviceLists[kIdealTransmissionLineList]), 0.5 * c.delay);
  }
}

TEST_F(TransmissionLineCircuitsTest, IdealLineParametersAreChecked) {
  struct Case {
    const char* value;
    int id;
  };
  for (const Case& c : {Case{"Z0=50 F=0", 10867}, Case{"Z0=50 F=1G NL=0", 10867}, Case{"TD=1N", 10859}}) {
    Drive("50", c.value, "50");
    NewMessageIds();
    EXPECT_NE(Build(), kOk) << c.value;
    const std::vector<int> ids = NewMessageIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), c.id), ids.end()) << c.value;
  }
}

TEST_F(TransmissionLineCircuitsTest, IdealLineImpedanceHasAFloor) {
  IdealLine line;
  double model[2] = {0.0, 1e-9};
  line.model = model;
  EXPECT_EQ(IdealLineImpedance(line), 0.001);
  model[0] = 75.0;
  EXPECT_EQ(IdealLineImpedance(line), 75.0);
}

// An LC line is lossless: it behaves as the ideal line of Z0 = sqrt(L/C), TD = LEN sqrt(LC).
TEST_F(TransmissionLineCircuitsTest, LosslessLcLineMatchesTheIdealLine) {
  circuit_.textArea = ".MODEL LC TRN (L=250N C=100P LEN=0.4)";
  Drive("10", nullptr, "200", "LC");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(Transient("12n", "0.05n"), kOk) << LastMessageText();
  const auto lossless = Waveform(3);
  EXPECT_NEAR(LossyLineDelayLimit(state_, run_.deviceLists[kLossyTransmissionLineList]), 2e-9, 1e-21);
  Drive("10", "Z0=50 TD=2N", "200");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(Transient("12n", "0.05n"), kOk) << LastMessageText();
  const auto ideal = Waveform(3);
  // Between the arrivals (the edges come at odd nanoseconds).
  for (double t = 0.5e-9; t < 12e-9; t += 1e-9) EXPECT_NEAR(At(lossless, t), At(ideal, t), 5e-3) << t;
}

// An RC line settles to the DC divider of its series resistance; it has no delay to limit the
// step.
TEST_F(TransmissionLineCircuitsTest, RcLineSettlesToItsResistance) {
  circuit_.textArea = ".MODEL RC TRN (R=1K C=1P LEN=1)";
  Drive("100", nullptr, "10K", "RC");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(Transient("20n", "0.05n"), kOk) << LastMessageText();
  EXPECT_EQ(LossyLineDelayLimit(state_, run_.deviceLists[kLossyTransmissionLineList]), 1e30);
  EXPECT_NEAR(At(Waveform(3), 19e-9), 10e3 / 11.1e3, 1e-3);
}

// An RG line is a resistive two-port: at DC an open far end sees V1 / cosh(LEN sqrt(RG)).
TEST_F(TransmissionLineCircuitsTest, RgLineIsTheCoshDivider) {
  circuit_.textArea = ".MODEL RG TRN (R=10 G=0.1 LEN=2)";
  ClearSchematic();
  V("V1", 1, 0, "DC 1");
  Part(kLineCode, "T1", {1, 0, 2, 0}, nullptr, "RG");
  R("RL", 2, 0, "1G");
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(OperatingPoint(), kOk) << LastMessageText();
  EXPECT_NEAR(V(2), 1.0 / std::cosh(2.0), 1e-6);
}

// Lines of equal parameters share one computation of their convolution coefficients; each line
// still follows its own drive, and a line of other parameters keeps its own coefficients. Every
// far end matches the run of its line alone.
TEST_F(TransmissionLineCircuitsTest, LinesOfEqualModelsShareCoefficientsAndKeepTheirOwnWaveforms) {
  struct Line {
    const char* model;
    const char* pulse;
  };
  const Line lines[] = {
      {"L20", "PULSE(0 1 1N 0.2N 0.2N 4N 40N)"},
      {"L20", "PULSE(0 -0.5 3N 0.5N 0.5N 2N 40N)"},  // the same kernels, another drive
      {"L60", "PULSE(0 1 1N 0.2N 0.2N 4N 40N)"},     // the first drive on a line of more loss
  };
  circuit_.textArea = ".MODEL L20 TRN (R=20 L=250N C=100P LEN=0.4)\n.MODEL L60 TRN (R=60 L=250N C=100P LEN=0.4)";
  const auto add_line = [&](int k, const Line& line) {
    const std::string n = std::to_string(k);
    V(("V" + n).c_str(), 3 * k - 2, 0, line.pulse);
    R(("RS" + n).c_str(), 3 * k - 2, 3 * k - 1, "50");
    Part(kLineCode, ("T" + n).c_str(), {3 * k - 1, 0, 3 * k, 0}, nullptr, line.model);
    R(("RL" + n).c_str(), 3 * k, 0, "100");
  };
  std::vector<std::vector<std::pair<double, double>>> alone;
  for (const Line& line : lines) {
    ClearSchematic();
    add_line(1, line);
    ASSERT_EQ(Build(), kOk) << LastMessageText();
    ASSERT_EQ(Transient("15n", "0.02n"), kOk) << LastMessageText();
    alone.push_back(Waveform(3));
  }
  ClearSchematic();
  for (int k = 1; k <= 3; ++k) add_line(k, lines[k - 1]);
  ASSERT_EQ(Build(), kOk) << LastMessageText();
  ASSERT_EQ(Transient("15n", "0.02n"), kOk) << LastMessageText();
  auto* first = static_cast<LossyLine*>(run_.deviceLists[kLossyTransmissionLineList].items.head);
  ASSERT_NE(first, nullptr);
  auto* second = static_cast<LossyLine*>(first->next);
  auto* third = static_cast<LossyLine*>(second->next);
  EXPECT_EQ(first->model->coefficientsOwner, nullptr);
  EXPECT_EQ(second->model->coefficientsOwner, first->model);
  EXPECT_EQ(third->model->coefficientsOwner, nullptr);
  for (int k = 1; k <= 3; ++k) {
    const auto together = Waveform(3 * k);
    // Between the corners (all on tenths of a nanosecond), where the two runs' points differ.
    for (double t = 0.35e-9; t < 15e-9; t += 0.5e-9) {
      EXPECT_NEAR(At(together, t), At(alone[static_cast<size_t>(k - 1)], t), 2e-3) << "line " << k << " at " << t;
    }
  }
}

TEST_F(TransmissionLineCircuitsTest, UnsupportedLossyLinesAreRefused) {
  struct Case {
    const char* model;
    int id;
  };
  for (const Case& c : {Case{".MODEL X TRN (R=1 L=1N C=1P)", kLossyLineLengthMissing},
                        Case{".MODEL X TRN (C=1P LEN=1)", kLossyLineTooFewValues},
                        Case{".MODEL X TRN (G=0.5 L=1N C=1P LEN=1)", kLossyLineUnsupported},
                        Case{".MODEL X TRN (R=1 L=1N LEN=1)", kLossyLineUnsupported}}) {
    circuit_.textArea = c.model;
    Drive("50", nullptr, "50", "X");
    ASSERT_EQ(Build(), kOk) << c.model << LastMessageText();
    NewMessageIds();
    // The models are checked before any run.
    EXPECT_EQ(UpdateLossyLines(state_, run_.deviceLists[kLossyTransmissionLineList]), kErrorReported) << c.model;
    const std::vector<int> ids = NewMessageIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), c.id), ids.end()) << c.model;
  }
}

}  // namespace
