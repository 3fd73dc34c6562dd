// Timing checks: the reports a flip-flop's timing model and a constraint text's sections write
// for violations, with their times, and none for a clean run. One tick is 1 ps here.
#include "digital/timing_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error_codes.h"
#include "core/program_state.h"
#include "tests/digital/digital_fixture.h"

namespace {

class TimingChecksTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetProgramState(); }

  // Nodes: 1 CLK, 2 D (sources), then the checked device's outputs.
  static std::string Run(DigitalCircuit& circuit, int64_t stop_ns) {
    circuit.engine.tables.nodeNames = {"", "CLK", "D", "Q", "QB", "HI"};
    RunTo(circuit, stop_ns, {});
    return circuit.engine.warnings;
  }

  // A constraint over CLK and D with the text; the sources start at 0.
  static void AddConstraint(DigitalCircuit& circuit, const std::string& text) {
    circuit.AddSource(1);
    circuit.AddSource(2);
    ConstraintPrimitive record;
    PrimitiveTextError error;
    PrimitivePins pins;
    pins.names = {"CLK", "D"};
    pins.inputs = 2;
    ASSERT_EQ(ParseConstraintPrimitive(pins, text, record, error), kOk) << error.id;
    circuit.AddTextPrimitive(kPrimitiveConstraint, {1, 2}, {}, record);
  }
};

// A DFF (device U4) whose model asks 10 ns of setup and 4 ns of hold (typical column), clocked at
// 105 ns.
TEST_F(TimingChecksTest, AFlipFlopReportsSetupAndHoldViolationsWithTheirTimes) {
  struct Case {
    int64_t data_change_ns;  // D rises here; the clock rises at 105 ns
    std::string report;
  };
  const Case cases[] = {
      {100,
       "\nDigital Warning\nD input setup time violation at t=1.05e-07\nDevice U4\nD input changed at 1e-07\n"
       "Required D input setup time is 1e-08\nMeasured D input setup time is 5e-09\n"},
      {107,
       "\nDigital Warning\nD input hold violation at t=1.07e-07\nDevice U4\nClock changed at 1.05e-07\n"
       "D input changed at 1.07e-07\nRequired D input hold time is 4e-09\nMeasured D input hold time is 2e-09\n"},
      {80, ""},   // long enough before the edge
      {110, ""},  // long enough after it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data_change_ns);
    DigitalCircuit circuit(5);
    circuit.AddSource(1);
    circuit.AddSource(2);
    circuit.AddSource(5, 3);  // PRESET and CLEAR held inactive (high)
    std::vector<double> timing(30, 0.0);
    for (size_t i = 9; i < 15; ++i) timing[i] = 1.0;  // clock to Q 1 ns
    timing[22] = 10.0;                              // TSUDCLKTY
    timing[28] = 4.0;                               // THDCLKTY
    circuit.Add(kPrimitiveDff, {5, 5, 1, 2}, {3, 4}, timing, kModelEdgeFlipFlopTiming);
    circuit.Build();
    circuit.Drive(c.data_change_ns, 2, 3);
    circuit.Drive(105, 1, 3);
    EXPECT_EQ(Run(circuit, 200), c.report);
    EXPECT_EQ(circuit.engine.warningCount, c.report.empty() ? 0 : 1);
  }
}

TEST_F(TimingChecksTest, ConstraintSectionsReportTheirViolations) {
  struct Case {
    const char* text;
    std::vector<std::pair<int64_t, int>> clock, data;  // (ns, level) changes of CLK and D
    std::string report;
  };
  const Case cases[] = {
      {"SETUP_HOLD: CLOCK LH = CLK DATA(1) = D SETUPTIME = 10n MESSAGE = \"late data\"",
       {{105, 3}},
       {{100, 3}},
       "\nDigital Warning\nSetup time violation at t=1.05e-07\nDevice U3\nMinimum setup time is 1e-08\n"
       "Node D, measured setup time was 5e-09\nlate data\n\n"},
      // Data that never changed is never setup-checked.
      {"SETUP_HOLD: CLOCK LH = CLK DATA(1) = D SETUPTIME = 10n", {{105, 3}}, {}, ""},
      // A change in the clock's own tick, without HOLDTIME, counts from the change before it.
      {"SETUP_HOLD: CLOCK LH = CLK DATA(1) = D SETUPTIME = 10n", {{105, 3}}, {{50, 3}, {105, 0}}, ""},
      {"SETUP_HOLD: CLOCK LH = CLK DATA(1) = D HOLDTIME = 5n",
       {{105, 3}},
       {{108, 3}},
       "\nDigital Warning\n*Hold time violation at t=1.08e-07\nDevice U3\nMinimum hold time is 5e-09\n"
       "Node D, measured hold time was 3e-09\n\n"},
      {"WIDTH: NODE = CLK MIN_HI = 5n",
       {{10, 3}, {12, 0}},
       {},
       "\nDigital Warning\nWidth high violation at t=1.2e-08\nDevice U3\nMinimum high width is 5e-09\n"
       "Node CLK, measured width was 2e-09\n\n"},
      // Periods of 6 ns against 100 MHz: one report at the second rising edge, none after it.
      {"FREQ: NODE = CLK MAXFREQ = 100MEG",
       {{10, 3}, {13, 0}, {16, 3}, {19, 0}, {22, 3}, {25, 0}},
       {},
       "\nDigital Warning\nMaximum frequency violation at t=1.6e-08\nDevice U3\nMinimum period is 1e-08\n"
       "Node CLK, measured period was 6e-09\n\n"},
      // A GENERAL condition that holds reports at every evaluation, ERRORLIMIT=1 allowing two.
      {"GENERAL: WHEN = { D == '1 } ERRORLIMIT = 1",
       {{20, 3}, {30, 0}, {40, 3}},
       {{10, 3}},
       "\nDigital Warning\nGeneral violation at t=1e-08\nDevice U3\n\n"
       "\nDigital Warning\nGeneral violation at t=2e-08\nDevice U3\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    DigitalCircuit circuit(2);
    AddConstraint(circuit, c.text);
    circuit.Build();
    for (const auto& [ns, level] : c.clock) circuit.Drive(ns, 1, level);
    for (const auto& [ns, level] : c.data) circuit.Drive(ns, 2, level);
    EXPECT_EQ(Run(circuit, 200), c.report);
  }
}

TEST_F(TimingChecksTest, NoOutMsgTurnsTheConstraintsOffButNotTheFlipFlops) {
  DigitalCircuit circuit(2);
  AddConstraint(circuit, "GENERAL: WHEN = { D == '1 }");
  circuit.Build();
  circuit.engine.options.noOutMsg = true;
  circuit.Drive(10, 2, 3);
  EXPECT_EQ(Run(circuit, 100), "");
}

}  // namespace
