/*
 * Tests a table view over an engine's solution vectors and digital node states: reading cells as
 * text, editing them, writing them out as .IC statements or a listing, and clearing them.
 * StateRowsFixture holds the engine state and builds the rows over it, while ThreeNodeDigital
 * keeps digital states in a plain array. Edits go in through the rows and are checked directly in
 * f.state and digital.states, so both must outlive the rows.
 */
#include "plots/state/state_variable_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/digital_run.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"

namespace {

// Digital nodes 1..3 with their three state arrays.
class ThreeNodeDigital : public DigitalRun {
 public:
  int NodeCount() const override { return 3; }
  const uint16_t* NodeState(int) const override { return nullptr; }
  int PrepareRun(TimeEventQueue&, double, double, bool) override { return 0; }
  int PrepareOperatingPoints(TimeEventQueue&) override { return 0; }
  int SettleOperatingPoint() override { return 0; }
  int SettleTick(uint32_t) override { return 0; }
  void AcceptPoint() override {}
  void RejectPoint() override {}
  uint16_t NodeStateOf(int array, int node) const override { return states[static_cast<size_t>(array)][static_cast<size_t>(node)]; }
  void SetNodeStateOf(int array, int node, uint16_t state) override {
    states[static_cast<size_t>(array)][static_cast<size_t>(node)] = state;
  }
  int ApplyInterfaceLevels(std::span<const InterfaceLevel>, double, bool) override { return 0; }
  int ConvertAdcs(std::span<const AdcReading>, double, bool) override { return 0; }
  void AddWarning(const std::string&) override {}
  std::string TakeWarnings() override { return {}; }
  int WarningCount() const override { return 0; }
  // Full strength (0x1f8) at level 0 (low), 3 (high) and 3.
  std::array<std::array<uint16_t, 4>, 3> states{{{0, 0x1f8, 0x1fb, 0x1fb}, {0, 0x1f8, 0x1fb, 0x1fb}, {0, 0x1f8, 0x1fb, 0x1fb}}};
};

// Two analog nodes (IN 1 V, OUT 0.5 V) and three inductors (currents 1 mA, 2 mA, 3 mA), the
// second inductor without a name.
struct StateRowsFixture {
  StateRowsFixture() {
    state.nodeCount = 2;
    // Node n is at index n and inductor i at nodeCount + i, so with two nodes L1's 1 mA is at
    // index 3 and X1.L3's 3 mA at index 5.
    state.solution = {0.0, 1.0, 0.5, 1e-3, 2e-3, 3e-3};
    state.newerTimePoint = state.solution;
    state.olderTimePoint = state.solution;
  }
  StateVariableRows Rows(DigitalRun* digital) {
    StateVariableNames names;
    names.nodes = {"", "IN", "OUT"};
    // Names count from 1 like the vectors, so entry 0 is blank. The blank at 2 is an inductor with
    // a current but no name to write it under.
    names.inductors = {"", "L1", "", "X1.L3"};
    if (digital != nullptr) names.digitalNodes = {"", "CLK", "Q"};
    return StateVariableRows(state, digital, names, 3);
  }
  RunContext run;
  // Constructed from run, so run has to stay declared above it.
  EngineState state{run};
};

TEST(StateVariableRows, RowsShowEachColumnUpToItsOwnCount) {
  StateRowsFixture f;
  ThreeNodeDigital digital;
  StateVariableRows rows = f.Rows(&digital);
  EXPECT_EQ(rows.RowCount(), 3);
  EXPECT_EQ(rows.NamedDigitalNodes(), 2);
  EXPECT_EQ(rows.VoltageText(1), "+1.00000e+00");
  EXPECT_EQ(rows.VoltageText(2), "+5.00000e-01");
  EXPECT_EQ(rows.VoltageText(3), "");  // past the analog nodes
  EXPECT_EQ(rows.NodeName(3), "");
  EXPECT_EQ(rows.CurrentText(3), "+3.00000e-03");
  EXPECT_EQ(rows.InductorName(3), "X1.L3");
  EXPECT_EQ(rows.LevelText(1), "0");
  EXPECT_EQ(rows.LevelText(2), "1");
  EXPECT_EQ(rows.LevelText(3), "");  // node 3 has no name
}

TEST(StateVariableRows, EditsGoIntoTheVectorsAndStatesTheyBelongTo) {
  StateRowsFixture f;
  ThreeNodeDigital digital;
  StateVariableRows rows = f.Rows(&digital);
  // A voltage into all three vectors, a current into the present and the newer point only.
  EXPECT_TRUE(rows.SetVoltage(2, "1k"));
  EXPECT_EQ(f.state.solution[2], 1000.0);
  EXPECT_EQ(f.state.newerTimePoint[2], 1000.0);
  EXPECT_EQ(f.state.olderTimePoint[2], 1000.0);
  // The cell already holds 1000 from "1k", so the same value typed another way is no change and
  // returns false.
  EXPECT_FALSE(rows.SetVoltage(2, "1000"));
  EXPECT_TRUE(rows.SetCurrent(1, "1k"));
  EXPECT_EQ(f.state.solution[3], 1000.0);
  EXPECT_EQ(f.state.newerTimePoint[3], 1000.0);
  EXPECT_EQ(f.state.olderTimePoint[3], 1e-3);
  EXPECT_FALSE(rows.SetVoltage(3, "5"));  // no such node
  // With two nodes, index 3 is L1's current, so a voltage edit without a range check would
  // overwrite the 1000 just set there.
  EXPECT_EQ(f.state.solution[3], 1000.0);
  // "r" keeps the full strength in all three arrays; "k" changes nothing.
  EXPECT_TRUE(rows.SetLevel(1, "r"));
  // 0x1f9 is the strength 0x1f8 with level 1 in the low bits; node 1 began at level 0.
  for (int array = 0; array < 3; ++array) EXPECT_EQ(digital.states[static_cast<size_t>(array)][1], 0x1f9);
  EXPECT_EQ(rows.LevelText(1), "R");
  EXPECT_FALSE(rows.SetLevel(2, "k"));
  EXPECT_EQ(rows.LevelText(2), "1");
}

TEST(StateVariableRows, IcStatementsWrapAtTheWidthAndSkipUnnamedItems) {
  StateRowsFixture f;
  ThreeNodeDigital digital;
  StateVariableRows rows = f.Rows(&digital);
  const std::vector<std::string> wide = rows.IcStatements(80);
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_EQ(wide[0], ".IC V(IN)=1 V(OUT)=0.5");
  EXPECT_EQ(wide[1], ".IC D(CLK)=0 D(Q)=1");
  EXPECT_EQ(wide[2], ".IC I(L1)=0.001 I(X1.L3)=0.003");
  const std::vector<std::string> narrow = rows.IcStatements(12);
  // The first item fills 11 characters and the next would pass 12, so it moves to a "+"
  // continuation within the same string. An item is not split: the continuation is 13 characters
  // long.
  EXPECT_EQ(narrow[0], ".IC V(IN)=1\r\n+  V(OUT)=0.5");
  // Without digital nodes the levels make no statement.
  StateRowsFixture g;
  EXPECT_EQ(g.Rows(nullptr).IcStatements(80).size(), 2u);
}

TEST(StateVariableRows, TheListingHasAColumnPerKindPresent) {
  StateRowsFixture f;
  const std::string listing = f.Rows(nullptr).Listing();
  // Each heading is right-aligned in its column, 13 characters in 27 and 17 in 25. The match is
  // exact up to '\n', so no carriage return may precede it, unlike in a wrapped .IC statement.
  EXPECT_EQ(listing.substr(0, listing.find('\n')),
            " " + std::string(27 - 13, ' ') + "Node Voltages" + std::string(25 - 17, ' ') + "Inductor Currents");
  EXPECT_NE(listing.find(" IN            +1.00000e+00    L1       +1.00000e-03"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Node Levels"), std::string::npos);
}

}  // namespace

namespace {

// Clear starts the next run from nothing: voltages, currents, the integration states of every
// kept point, and every digital node unknown at full strength.
TEST(StateVariableRows, ClearZeroesTheVectorsAndIntegrationStatesAndMakesEveryDigitalNodeX) {
  StateRowsFixture f;
  // The fixture sets neither of these, so they need non-zero values here for the zero check to
  // prove anything.
  f.state.charges = {1e-9, 2e-9, 3e-9, 4e-9};
  f.state.chargeCurrents = {1e-3, 2e-3, 3e-3, 4e-3};
  ThreeNodeDigital digital;
  StateVariableRows rows = f.Rows(&digital);
  rows.ClearValues();
  for (const std::vector<double>* v : {&f.state.solution, &f.state.newerTimePoint, &f.state.olderTimePoint,
                                        &f.state.charges, &f.state.chargeCurrents}) {
    for (const double value : *v) EXPECT_EQ(value, 0.0);
  }
  for (int array = 0; array < 3; ++array) {
    // 508 is 0x1fc, strength 0x1f8 with level 4, which shows as X. Node 3 is cleared too, although
    // it has no name.
    for (int node = 1; node <= 3; ++node) EXPECT_EQ(digital.states[static_cast<size_t>(array)][static_cast<size_t>(node)], 508);
  }
  EXPECT_EQ(rows.LevelText(1), "X");
  EXPECT_EQ(rows.VoltageText(1), "+0.00000e+00");
}

}  // namespace
