// The digital example circuits run as the batch runs them: their numeric output's digital
// columns, one row per nanosecond, against event lists worked out by hand from the circuits'
// delays. Every event lies half-way between two rows, so each row has one right state.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/app/digital_batch_fixture.h"

namespace {

class DigitalExamplesTest : public DigitalBatchTest {};

// Rising clock edges at 5.5 + 20 k ns; a count of n shows from the n-th edge + the delay.
std::vector<DigitalColumn> CounterColumns(double delay) {
  std::vector<DigitalColumn> columns = {{"D(CLK)", '0', {}}, {"D(Q0)", '0', {}}, {"D(Q1)", '0', {}},
                                 {"D(Q2)", '0', {}}, {"D(Q3)", '0', {}}};
  for (double t = 5.5; t < 200; t += 10) columns[0].events.push_back({t, (static_cast<int>(t) / 10) % 2 == 0 ? '1' : '0'});
  for (int n = 1; n <= 10; ++n) {
    const double at = 5.5 + 20 * (n - 1) + delay;
    for (int bit = 0; bit < 4; ++bit) {
      const bool before = ((n - 1) >> bit & 1) != 0;
      const bool after = (n >> bit & 1) != 0;
      if (before != after) columns[static_cast<size_t>(bit) + 1].events.push_back({at, after ? '1' : '0'});
    }
  }
  return columns;
}

TEST_F(DigitalExamplesTest, TheCounterCountsTheClockEdgesWithTypicalMinimumAndMaximumDelays) {
  const std::string text = ExampleCircuitText("digital_counter.ckt");
  ExpectColumns(RunTable(text, "D(CLK)"), CounterColumns(3.0), 200);
  // DIGMNTYMX chooses the column of every delay: the typical 3 ns gives 1.2 ns and 4.8 ns.
  const std::string options = ".OPTIONS DIGINITSTATE=0";
  for (const auto& [mode, delay] : std::map<std::string, double>{{"1", 1.2}, {"3", 4.8}}) {
    std::string changed = text;
    changed.replace(changed.find(options), options.size(), options + " DIGMNTYMX=" + mode);
    SCOPED_TRACE("DIGMNTYMX=" + mode);
    ExpectColumns(RunTable(changed, "D(CLK)"), CounterColumns(delay), 200);
  }
}

TEST_F(DigitalExamplesTest, TheShiftRegisterMovesItsInputOneStageAtEachEdge) {
  ExpectColumns(RunTable(ExampleCircuitText("digital_shift_register.ckt"), "D(DIN)"),
                {{"D(DIN)", '0', {{12.5, '1'}, {32.5, '0'}, {52.5, '1'}, {92.5, '0'}}},
                 {"D(Q0)", '0', {{28.5, '1'}, {48.5, '0'}, {68.5, '1'}, {108.5, '0'}}},
                 {"D(Q1)", '0', {{48.5, '1'}, {68.5, '0'}, {88.5, '1'}, {128.5, '0'}}},
                 {"D(Q2)", '0', {{68.5, '1'}, {88.5, '0'}, {108.5, '1'}, {148.5, '0'}}},
                 {"D(Q3)", '0', {{88.5, '1'}, {108.5, '0'}, {128.5, '1'}, {168.5, '0'}}}},
                200);
}

TEST_F(DigitalExamplesTest, TheRingOscillatesWithThreeRisesAndThreeFallsAPeriod) {
  // EN rises at 10.5; N1 falls 2 ns later, and each gate then follows the one before it.
  DigitalColumn n1{"D(N1)", '1', {}}, n2{"D(N2)", '0', {}}, n3{"D(N3)", '1', {}};
  for (double t = 10.5; t < 60;) {
    for (DigitalColumn* c : {&n1, &n2, &n3}) {
      const bool falls = c->events.empty() ? c->initial == '1' : c->events.back().state == '1';
      t += falls ? 2 : 3;
      if (t < 60) c->events.push_back({t, falls ? '0' : '1'});
    }
  }
  ExpectColumns(RunTable(ExampleCircuitText("digital_inverter_ring.ckt"), "D(EN)"),
                {{"D(EN)", '0', {{10.5, '1'}}}, n1, n2, n3}, 60);
}

// The ring once more, beside an RC stage driven by a pulse: the analog steps and the digital
// events share the time loop, and the digital columns are the same.
TEST_F(DigitalExamplesTest, AnAnalogPartBesideTheRingLeavesItsEventsAlone) {
  std::string text = ExampleCircuitText("digital_inverter_ring.ckt");
  text.insert(text.find("UEN"), "V1 A 0 PULSE(0 1 3N 1N 1N 7N 20N)\nR1 A B 1K\nC1 B 0 2P\n");
  const std::vector<std::vector<std::string>> rows = RunTable(text, "D(EN)");
  ASSERT_EQ(rows.size(), 61u) << Messages();
  std::string n1;
  for (const auto& row : rows) n1 += row.size() > 2 ? row[2][0] : '-';
  // N1 falls 2 ns after EN rises at 10.5, then changes every 7.5 ns (falls after 2, rises after 3 of each).
  EXPECT_EQ(n1.substr(0, 30), std::string(13, '1') + std::string(8, '0') + std::string(7, '1') + "00");
}

// A ring of gates without delay cannot settle once it is enabled: the run stops with a message
// naming the time instead of running for ever.
TEST_F(DigitalExamplesTest, AZeroDelayRingStopsTheRunWithAMessage) {
  RunTable("Zero-delay ring\nUEN STIM(1,1) $G_DPWR $G_DGND EN IO\n+ 0NS 0 10.5NS 1\n"
           "U1 NAND(2) $G_DPWR $G_DGND EN N3 N1 NODELAY IO\nU2 INV $G_DPWR $G_DGND N1 N2 NODELAY IO\n"
           "U3 INV $G_DPWR $G_DGND N2 N3 NODELAY IO\n.MODEL NODELAY UGATE ()\n.MODEL IO UIO ()\n"
           ".TRAN 1NS 20NS\n.PRINT TRAN D(N1)\n.END\n",
           "D(N1)");
  ASSERT_FALSE(sink_.Messages().empty());
  EXPECT_EQ(sink_.Messages().back().message_id, 14190) << Messages();
  EXPECT_NE(sink_.Messages().back().text.find("1.05e-08"), std::string::npos) << Messages();
}

TEST_F(DigitalExamplesTest, TwoEnabledDriversMakeTheBusUnknownAndNoneLetItFloat) {
  ExpectColumns(RunTable(ExampleCircuitText("digital_tristate_bus.ckt"), "D(EN1)"),
                {{"D(EN1)", '0', {{10.5, '1'}, {50.5, '0'}}},
                 {"D(EN2)", '0', {{30.5, '1'}, {70.5, '0'}}},
                 {"D(BUS)", 'Z', {{13.5, '1'}, {33.5, 'X'}, {54.5, '0'}, {74.5, 'Z'}}}},
                90);
}

TEST_F(DigitalExamplesTest, TheLatchFollowsWhileOpenAndHoldsWhileClosed) {
  ExpectColumns(RunTable(ExampleCircuitText("digital_latch.ckt"), "D(G)"),
                {{"D(G)", '0', {{10.5, '1'}, {30.5, '0'}, {60.5, '1'}, {80.5, '0'}}},
                 {"D(D)", '1', {{20.5, '0'}, {25.5, '1'}, {40.5, '0'}}},
                 {"D(Q)", '0', {{13.5, '1'}, {22.5, '0'}, {27.5, '1'}, {63.5, '0'}}}},
                100);
}

// A LOGIC text, a pin-delay text and a constraint text read from the U lines of a text circuit:
// S rises 2 ns after A (10.5), C 2 ns after B (30.5) while S falls 5 ns after it; A falling at
// 50.5 drops C (55.5) and raises S (52.5). OE at 1 from 70.5 floats both outputs (2 ns later)
// until 90.5, when S (B fell at 80.5, so 0) is driven again.
TEST_F(DigitalExamplesTest, TheHalfAdderTextsGiveTheirDelayedOutputs) {
  ExpectColumns(RunTable(ExampleCircuitText("digital_logic_expression.ckt"), "D(A)"),
                {{"D(A)", '0', {{10.5, '1'}, {50.5, '0'}}},
                 {"D(B)", '0', {{30.5, '1'}, {80.5, '0'}}},
                 {"D(OE)", '0', {{70.5, '1'}, {90.5, '0'}}},
                 {"D(SD)", '0', {{12.5, '1'}, {35.5, '0'}, {52.5, '1'}, {72.5, 'Z'}, {92.5, '0'}}},
                 {"D(CD)", '0', {{32.5, '1'}, {55.5, '0'}, {72.5, 'Z'}, {92.5, '0'}}}},
                100);
}

// The texts' mistakes stop the build with the message of the text and the part it names.
TEST_F(DigitalExamplesTest, AMistakeInAPrimitiveTextStopsTheRun) {
  const std::string head = "Bad text\nUIN STIM(2,11) $G_DPWR $G_DGND A B IO\n+ 0NS 00\n";
  const std::string tail = ".MODEL NODELAY UGATE ()\n.MODEL IO UIO ()\n.TRAN 1NS 10NS\n.PRINT TRAN D(A)\n.END\n";
  const std::pair<std::string, int> cases[] = {
      {"U1 LOGICEXP(2,1) $G_DPWR $G_DGND A B Y NODELAY IO LOGIC: A = { B }\n", 13222},
      {"U1 LOGICEXP(2,1) $G_DPWR $G_DGND A B Y NODELAY IO Y = { B }\n", 13221},
      {"U1 PINDLY(1,0,0) $G_DPWR $G_DGND A Y IO PINDLY: A = { DELAY(1NS,2NS,3NS) }\n", 13223},
      {"U1 CONSTRAINT(2) $G_DPWR $G_DGND A B IO SETUP_HOLD: CLOCK LH = Q\n", 13231},
  };
  for (const auto& [line, id] : cases) {
    SCOPED_TRACE(line);
    const size_t before = sink_.Messages().size();
    RunTable(head + line + tail, "D(A)");
    ASSERT_GT(sink_.Messages().size(), before);
    EXPECT_EQ(sink_.Messages()[before].message_id, id) << Messages();
  }
}

// The flip-flop's setup and hold limits: D falling 2 ns before the edge at 30.5 ns and rising
// 1 ns after the edge at 50.5 ns are each reported, with their times, in the numeric output; the
// same circuit with D's changes kept 5 ns from every edge reports nothing.
TEST_F(DigitalExamplesTest, SetupAndHoldViolationsAreReportedInTheNumericOutput) {
  const std::string text = ExampleCircuitText("digital_setup_hold.ckt");
  RunTable(text, "D(CLK)");
  const std::string output = folder_.Read("circuit.TNO");
  const std::string setup =
      "Digital Warning\r\nD input setup time violation at t=3.05e-08\r\nDevice UFF\r\n"
      "D input changed at 2.85e-08\r\nRequired D input setup time is 4e-09\r\n"
      "Measured D input setup time is 2e-09\r\n";
  const std::string hold =
      "Digital Warning\r\nD input hold violation at t=5.15e-08\r\nDevice UFF\r\nClock changed at 5.05e-08\r\n"
      "D input changed at 5.15e-08\r\nRequired D input hold time is 2e-09\r\nMeasured D input hold time is 1e-09\r\n";
  EXPECT_NE(output.find(setup), std::string::npos) << output;
  EXPECT_NE(output.find(hold), std::string::npos) << output;
  size_t count = 0;
  for (size_t at = output.find("Digital Warning"); at != std::string::npos; at = output.find("Digital Warning", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 2u);

  std::string clean = text;
  const std::string changes = "+ 0NS 0 15.5NS 1 28.5NS 0 51.5NS 1 75.5NS 0";
  clean.replace(clean.find(changes), changes.size(), "+ 0NS 0 15.5NS 1 25.5NS 0 55.5NS 1 75.5NS 0");
  RunTable(clean, "D(CLK)");
  EXPECT_EQ(folder_.Read("circuit.TNO").find("Digital Warning"), std::string::npos);
}

}  // namespace
