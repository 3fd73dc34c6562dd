#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "tests/digital/digital_fixture.h"

namespace {

// Nodes: 1 PRESET, 2 CLEAR, 3 CLOCK (or GATE), 4 D (or J, S), 5 K (or R), 6 Q, 7 QB.
TEST(FlipFlops, DffTakesDOnTheRisingEdgeWithTheClockToOutputDelay) {
  DigitalCircuit circuit(7);
  circuit.AddSource(1, 3);
  circuit.AddSource(2, 3);
  circuit.AddSource(3, 0);
  circuit.AddSource(4, 0);
  circuit.AddFlipFlop(kPrimitiveDff, {1, 2, 3, 4}, 6, 7, {2, 4, 6});
  circuit.Build();
  EXPECT_EQ(circuit.Letter(6), '0');  // DIGINITSTATE 0
  EXPECT_EQ(circuit.Letter(7), '1');
  circuit.Drive(5, 4, 3);
  circuit.Drive(10, 3, 3);
  circuit.Drive(20, 3, 0);  // the falling edge changes nothing
  circuit.Drive(20, 4, 0);
  circuit.Drive(30, 3, 3);
  circuit.Drive(40, 1, 0);  // PRESET sets Q
  EXPECT_EQ(RunTo(circuit, 100, {6, 7}), (Changes{"14:6=1", "14:7=0", "34:6=0", "34:7=1", "40:6=1", "40:7=0"}));
}

TEST(FlipFlops, JkffReleasingPresetAndClearTogetherGivesUnknownOutputs) {
  DigitalCircuit circuit(7);
  circuit.AddSource(1, 0);
  circuit.AddSource(2, 0);
  circuit.AddSource(3, 3);
  circuit.AddSource(4, 3);
  circuit.AddSource(5, 3);
  circuit.AddFlipFlop(kPrimitiveJkff, {1, 2, 3, 4, 5}, 6, 7, {1, 1, 1});
  circuit.Build();
  circuit.Drive(10, 1, 3);
  circuit.Drive(10, 2, 3);
  circuit.Drive(20, 2, 0);  // CLEAR: Q 0
  circuit.Drive(30, 2, 3);
  circuit.Drive(40, 3, 0);  // falling clock with J = K = 1 toggles
  circuit.Drive(50, 3, 3);
  circuit.Drive(60, 3, 0);
  EXPECT_EQ(RunTo(circuit, 100, {6}), (Changes{"10:6=X", "20:6=0", "41:6=1", "61:6=0"}));
}

TEST(FlipFlops, LatchFollowsDWhileTheGateIsOpenAndHoldsWhenClosed) {
  DigitalCircuit circuit(7);
  circuit.AddSource(1, 3);
  circuit.AddSource(2, 3);
  circuit.AddSource(3, 0);
  circuit.AddSource(4, 0);
  circuit.AddFlipFlop(kPrimitiveDltch, {1, 2, 3, 4}, 6, 7, {2, 2, 2});
  circuit.Build();
  circuit.Drive(10, 4, 3);  // gate closed: held
  circuit.Drive(20, 3, 3);  // gate opens: Q takes D
  circuit.Drive(30, 4, 0);  // follows
  circuit.Drive(40, 3, 0);  // closes
  circuit.Drive(50, 4, 3);  // held
  EXPECT_EQ(RunTo(circuit, 100, {6}), (Changes{"22:6=1", "32:6=0"}));
}

// S and R both high with the gate open drive Q and QB high (QB already is); closing the gate
// lets the cross-coupled pair fall back to Q low.
TEST(FlipFlops, SrffWithSetAndResetBothHighDrivesBothOutputsHigh) {
  DigitalCircuit circuit(7);
  circuit.AddSource(1, 3);
  circuit.AddSource(2, 3);
  circuit.AddSource(3, 0);
  circuit.AddSource(4, 0);
  circuit.AddSource(5, 0);
  circuit.AddFlipFlop(kPrimitiveSrff, {1, 2, 3, 4, 5}, 6, 7, {1, 1, 1});
  circuit.Build();
  circuit.Drive(10, 4, 3);
  circuit.Drive(10, 5, 3);
  circuit.Drive(20, 3, 3);
  circuit.Drive(30, 3, 0);
  EXPECT_EQ(RunTo(circuit, 100, {6, 7}), (Changes{"21:6=1", "31:6=0"}));
  EXPECT_EQ(circuit.Letter(7), '1');
}

// A 4-bit synchronous counter: DFFs with D0 = NOT Q0, D1 = Q1 XOR Q0, D2 = Q2 XOR (Q1 AND Q0),
// D3 = Q3 XOR (Q2 AND Q1 AND Q0); the clock rises every 100 ns from 50 ns.
// Nodes: 1 high, 2 clock, 3-6 Q0-Q3, 7-10 QB0-QB3, 11-13 D1-D3, 14 Q1.Q0, 15 Q2.Q1.Q0.
Changes CountWith(int mode) {
  DigitalCircuit circuit(15);
  circuit.AddSource(1, 3);
  circuit.AddSource(2, 0);
  const std::vector<double> gate = {1, 2, 3, 1, 2, 3};
  int ff[4];
  ff[0] = circuit.AddFlipFlop(kPrimitiveDff, {1, 1, 2, 7}, 3, 7, {3, 5, 8});
  ff[1] = circuit.AddFlipFlop(kPrimitiveDff, {1, 1, 2, 11}, 4, 8, {3, 5, 8});
  ff[2] = circuit.AddFlipFlop(kPrimitiveDff, {1, 1, 2, 12}, 5, 9, {3, 5, 8});
  ff[3] = circuit.AddFlipFlop(kPrimitiveDff, {1, 1, 2, 13}, 6, 10, {3, 5, 8});
  for (int d : ff) circuit.SetDelayMode(d, mode);
  circuit.SetDelayMode(circuit.Add(kPrimitiveXor, {4, 3}, {11}, gate), mode);
  circuit.SetDelayMode(circuit.Add(kPrimitiveAnd, {4, 3}, {14}, gate), mode);
  circuit.SetDelayMode(circuit.Add(kPrimitiveXor, {5, 14}, {12}, gate), mode);
  circuit.SetDelayMode(circuit.Add(kPrimitiveAnd, {5, 4, 3}, {15}, gate), mode);
  circuit.SetDelayMode(circuit.Add(kPrimitiveXor, {6, 15}, {13}, gate), mode);
  circuit.Build();
  circuit.Clock(2, 50, 50, 16);
  return RunTo(circuit, 800, {3, 4, 5, 6});
}

TEST(DigitalExamples, SynchronousCounterCountsOnEveryRisingEdge) {
  // Hand-worked: Q0 at every edge, Q1 every second, Q2 every fourth, Q3 at the eighth.
  EXPECT_EQ(CountWith(kDelayTypical),
            (Changes{"55:3=1", "155:3=0", "155:4=1", "255:3=1", "355:3=0", "355:4=0", "355:5=1", "455:3=1", "555:3=0",
                     "555:4=1", "655:3=1", "755:3=0", "755:4=0", "755:5=0", "755:6=1"}));
  EXPECT_EQ(CountWith(kDelayMinimum).front(), "53:3=1");
  EXPECT_EQ(CountWith(kDelayMaximum).back(), "758:6=1");
}

// A 4-stage shift register: the input is 1 from 20 to 120 ns; the clock rises every 100 ns from 50.
TEST(DigitalExamples, ShiftRegisterMovesOneStagePerClock) {
  DigitalCircuit circuit(11);
  circuit.AddSource(1, 3);
  circuit.AddSource(2, 0);
  circuit.AddSource(3, 0);
  const int32_t q[4] = {4, 5, 6, 7};
  int32_t d = 3;
  for (int k = 0; k < 4; ++k) {
    circuit.AddFlipFlop(kPrimitiveDff, {1, 1, 2, d}, q[k], 8 + k, {4, 4, 4});
    d = q[k];
  }
  circuit.Build();
  circuit.Drive(20, 3, 3);
  circuit.Drive(120, 3, 0);
  circuit.Clock(2, 50, 50, 12);
  EXPECT_EQ(RunTo(circuit, 600, {4, 5, 6, 7}),
            (Changes{"54:4=1", "154:4=0", "154:5=1", "254:5=0", "254:6=1", "354:6=0", "354:7=1", "454:7=0"}));
}

}  // namespace
