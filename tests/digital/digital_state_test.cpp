#include <gtest/gtest.h>

#include "digital/digital_state.h"
#include "digital/digital_tables.h"
#include "tests/digital/digital_fixture.h"

namespace {

TEST(DigitalStrength, ResistanceMapsOntoTheLogScaleBetweenTheOptions) {
  struct Case {
    double ohms;
    int strength;
  };
  // Defaults DIGDRVF 2 and DIGDRVZ 20K: ln(100) - ln(20K) = -5.298 truncates to -5 before scaling.
  for (const Case& c : {Case{100.0, 34}, Case{2.0, 63}, Case{0.5, 63}, Case{20e3, 0}, Case{1e9, 0}}) {
    EXPECT_EQ(DriveStrengthOfResistance(c.ohms, 2.0, 20e3), c.strength) << c.ohms;
  }
  // Limits at or below 0.001 count as 0.001.
  EXPECT_EQ(DriveStrengthOfResistance(0.001, 0.0, 20e3), 63);
}

TEST(DigitalState, LettersLevelsAndJkTable) {
  EXPECT_EQ(DigitalStateChar(507), '1');
  EXPECT_EQ(DigitalStateChar(3), 'Z');
  EXPECT_EQ(DigitalFinalLevel(MakeState(kDigitalLevelRising, 63)), 3);
  EXPECT_EQ(DigitalLevelOfChar('?'), 5);
  EXPECT_EQ(DigitalLevelOfChar('z'), kNoStateLevel);
  // J K Q -> next; 2 is X.
  struct Case {
    int j, k, q, next;
  };
  for (const Case& c : {Case{0, 1, 1, 0}, Case{1, 0, 0, 1}, Case{1, 1, 0, 1}, Case{1, 1, 1, 0}, Case{0, 0, 1, 1},
                        Case{1, 1, 2, 2}, Case{2, 0, 1, 1}, Case{2, 0, 0, 2}, Case{0, 2, 0, 0}, Case{2, 2, 2, 2}}) {
    EXPECT_EQ(kJkNextState.next[c.j][c.k][c.q], c.next) << c.j << c.k << c.q;
  }
}

// Two sources drive one node; the table gives their strengths and levels and the result.
TEST(DigitalResolution, StrongestDriverWinsUnlessTheOtherComesWithinTheOverdriveMargin) {
  struct Case {
    int strength_a, level_a, strength_b, level_b;
    const char* expected;  // letter and strength
  };
  const Case cases[] = {
      {40, 0, 40, 3, "X40"},  // equal strengths, different levels
      {40, 0, 37, 3, "X40"},  // within DIGOVRDRV 3
      {40, 0, 36, 3, "040"},  // beyond it: the stronger level
      {36, 3, 40, 0, "040"},  // order of the drivers does not matter
      {40, 3, 40, 3, "140"},  // agreeing drivers
      {40, 1, 40, 3, "X40"},  // R against 1 differs
      {0, 3, 20, 0, "020"},   // a floating driver counts for nothing
      {0, 3, 0, 0, "Z0"},     // nothing drives the node
  };
  for (const Case& c : cases) {
    DigitalCircuit circuit(1);
    const int a = circuit.AddSource(1);
    const int b = circuit.AddSource(1);
    DigitalEngine& engine = circuit.Build();
    engine.operatingPoint = true;
    ResolveDigitalNode(engine, c.strength_a, c.strength_a, 1, a, MakeState(c.level_a, c.strength_a), 0);
    const DigitalState s = ResolveDigitalNode(engine, c.strength_b, c.strength_b, 1, b, MakeState(c.level_b, c.strength_b), 0);
    const std::string got = std::string(1, DigitalStateChar(static_cast<uint16_t>(s))) + std::to_string(StateStrength(s));
    EXPECT_EQ(got, c.expected) << c.strength_a << "/" << c.level_a << " vs " << c.strength_b << "/" << c.level_b;
  }
}

TEST(DigitalTables, DriversAndReadersAreListedOncePerDevice) {
  DigitalCircuit circuit(4);
  circuit.AddSource(1);
  circuit.Add(kPrimitiveAnd, {1, 1}, {2});                            // reads node 1 twice
  circuit.SetGateWidth(circuit.Add(kPrimitiveAo, {1, 2, 1, 2}, {3}), 2);  // groups of two
  circuit.AddFlipFlop(kPrimitiveDff, {1, 1, 1, 2}, 3, 4, {0, 0, 0});           // Q on node 3 too
  DigitalEngine& engine = circuit.Build();
  const DigitalTables& t = engine.tables;
  // Node 1: read by the AND (once, its repeat left empty), the AO (once) and the flip-flop.
  std::vector<int32_t> readers(t.readers.begin() + t.readerFirst[1], t.readers.begin() + t.readerFirst[1] + t.readerCount[1]);
  EXPECT_EQ(readers, (std::vector<int32_t>{2, 0, 3, 0, 4, 0, 0}));
  EXPECT_EQ(t.driverCount[3], 2);
  // The AO keeps its group width and count before the output; the flip-flop has QB, then Q last.
  EXPECT_EQ(t.pool[static_cast<size_t>(t.CountIndex(3) - 3)], 2);
  EXPECT_EQ(t.pool[static_cast<size_t>(t.CountIndex(3) - 2)], 2);
  EXPECT_EQ(t.OutputNode(4, 1), 3);
  EXPECT_EQ(t.OutputNode(4, 2), 4);
  DigitalTables bad;
  DigitalDeviceSpec outside;
  outside.code = kPrimitiveBuf;
  outside.inputs = {3};
  outside.outputs = {1};
  EXPECT_NE(BuildDigitalRunTables(bad, 2, {outside}, DigitalStrengthLimits{}), 0);
}

}  // namespace
