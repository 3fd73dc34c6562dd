#include "models/opamp.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

using OpampTest = AnalogCircuitTest;

// An inverting stage: 1 V through 1k into the inverting input (node 2), 10k feedback to the
// output (node 3), the non-inverting input grounded. The opamp is one transconductance stage
// G = A / ROUT driving its 1 ohm output resistance, so its open-loop gain is A.
TEST_F(OpampTest, InvertingStageLevelOne) {
  constexpr double kGain = 2e5;
  constexpr double kRout = 1.0;
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 2, 1000.0);
  AddResistor(2, 3, 10000.0);
  AddResistor(3, 0, kRout);
  Opamp& op = Add<Opamp>(kOpampList);
  op.inputPlus = 0;
  op.inputMinus = 2;
  op.output = 3;
  op.stageConductance = kGain / kRout;
  ASSERT_EQ(Build(3), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_EQ(state.loadCount, 3);
  EXPECT_EQ(state.solveCount, 2);
  // Node 2: (v2 - 1)/1k + (v2 - v3)/10k = 0; node 3: (v3 - v2)/10k + v3/Rout = -G v2.
  const double a11 = 1e-3 + 1e-4, a12 = -1e-4, b1 = 1e-3;
  const double a21 = -1e-4 + kGain / kRout, a22 = 1e-4 + 1.0 / kRout;
  const double det = a11 * a22 - a12 * a21;
  const double v3 = (a11 * 0.0 - a21 * b1) / det;
  EXPECT_NEAR(V(3), v3, 1e-9);
  EXPECT_NEAR(V(3), -10.0, 1e-3);
  EXPECT_EQ(op.stateWord, 6);
}

// Level 2: three stages through two internal nodes; each stage drives 1 ohm to ground, so the
// open-loop gain is G^3.
TEST_F(OpampTest, FollowerLevelTwo) {
  AddVoltageSource(1, 0, 0.5);
  Opamp& op = Add<Opamp>(kOpampList);
  op.level = 2.0;
  op.inputPlus = 1;
  op.inputMinus = 4;
  op.internal1 = 2;
  op.internal2 = 3;
  op.output = 4;
  op.stageConductance = 100.0;
  AddResistor(2, 0, 1.0);
  AddResistor(3, 0, 1.0);
  AddResistor(4, 0, 1.0);
  ASSERT_EQ(Build(4), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_NEAR(V(4), 0.5 * 1e6 / (1e6 + 1.0), 1e-9);
}

}  // namespace
