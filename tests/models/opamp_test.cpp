#include "models/opamp.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "engine/device_passes.h"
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
  OpampDevice& op = Add<OpampDevice>(kOpampList);
  op.plusInput = 0;
  op.minusInput = 2;
  op.outputNode = 3;
  op.stageGm = kGain / kRout;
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
  OpampDevice& op = Add<OpampDevice>(kOpampList);
  op.level = 2.0;
  op.plusInput = 1;
  op.minusInput = 4;
  op.stageNode1 = 2;
  op.stageNode2 = 3;
  op.outputNode = 4;
  op.stageGm = 100.0;
  AddResistor(2, 0, 1.0);
  AddResistor(3, 0, 1.0);
  AddResistor(4, 0, 1.0);
  ASSERT_EQ(Build(4), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_NEAR(V(4), 0.5 * 1e6 / (1e6 + 1.0), 1e-9);
}

}  // namespace

namespace {

using OpampSlewTest = AnalogCircuitTest;

// Outside the operating point the first stage of a level-2 opamp carries at most
// B x SRP (B = the compensation capacitance / A^(2/3)): beyond that its conductance is cut off
// and the limit current is injected into the first internal node instead.
TEST_F(OpampSlewTest, FirstStageIsSlewLimited) {
  CapacitorDevice& compensation = AddCapacitor(2, 3, 8e-3);
  OpampDevice& op = Add<OpampDevice>(kOpampList);
  op.level = 2.0;
  op.plusInput = 1;
  op.minusInput = 4;
  op.stageNode1 = 2;
  op.stageNode2 = 3;
  op.outputNode = 4;
  op.stageGm = 100.0;
  op.openLoopGain = 8.0;  // A^(2/3) = 4, so B = 2e-3
  op.slewRatePlus = 0.5;
  op.slewRateMinus = 0.25;
  op.compensation = &compensation;
  AddVoltageSource(1, 0, 1.0);
  AddResistor(2, 0, 1.0);
  AddResistor(3, 0, 1.0);
  AddResistor(4, 0, 1.0);
  ASSERT_EQ(Build(4), kOk);
  state.OperatingPointFlag = 0;
  state.EngineInitMode = kLoadFloat;

  struct SlewCase {
    double v_in;
    double rhs;  // what the first stage injects into internal node 1
    bool cut_off;
  };
  const SlewCase cases[] = {{1.0, 1e-3, true}, {-1.0, -0.5e-3, true}, {1e-6, 0.0, false}};
  for (const SlewCase& c : cases) {
    state.solution[1] = c.v_in;
    ASSERT_EQ(LoadAllDevices(state), kOk);
    EXPECT_DOUBLE_EQ(state.rightHandSide[2], c.rhs) << c.v_in;
    EXPECT_DOUBLE_EQ(*state.Matrix()->GetElement(2, 1), c.cut_off ? -1e-50 : -100.0) << c.v_in;
  }
}

}  // namespace
