#include "engine/node_conditions.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "engine/device_passes.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

using NodeConditionsTest = AnalogCircuitTest;

// 1 mA into 1k at node 1, with a node set of 3 V there.
class NodeSetTest : public NodeConditionsTest {
 protected:
  void BuildCircuit() {
    AddCurrentSource(0, 1, 1e-3);
    AddResistor(1, 0, 1000.0);
    state.nodeConditions.push_back({'V', 1, 0, 3.0, 0});
    state.nodeSetPresent = 1;
    ASSERT_EQ(Build(1), kOk);
  }
  double Diagonal() { return *state.Matrix()->GetElement(1, 1); }
};

TEST_F(NodeSetTest, HoldsTheNodeOnlyWhileTheOperatingPointStarts) {
  BuildCircuit();
  state.EngineInitMode = kLoadJunctionInit;
  ASSERT_EQ(LoadAllDevices(state), kOk);
  EXPECT_NEAR(Diagonal(), 1e6 + 1e-3, 1e-6);
  EXPECT_NEAR(state.rightHandSide[1], 3e6 + 1e-3, 1e-6);
  state.EngineInitMode = kLoadFloat;
  ASSERT_EQ(LoadAllDevices(state), kOk);
  EXPECT_NEAR(Diagonal(), 1e-3, 1e-15);
}

TEST_F(NodeSetTest, OperatingPointLeavesTheNodeSetBehind) {
  BuildCircuit();
  ASSERT_EQ(OperatingPoint(), kOk);
  // The first solve sits at the node set and the float load after it is forced not to
  // converge; released from the node set, the node moves in the second solve and settles in the
  // third, so the fourth load converges.
  EXPECT_EQ(state.loadCount, 4);
  EXPECT_NEAR(V(1), 1.0, 1e-9);
}

TEST_F(NodeSetTest, TransientLoadsStampTheIdleConductance) {
  BuildCircuit();
  state.AnalysisPhase = kAnalysisTransient;
  for (const int mode : {kLoadJunctionInit, kLoadInitFix, kLoadTransientInit, kLoadPredictor}) {
    state.EngineInitMode = mode;
    ASSERT_EQ(LoadAllDevices(state), kOk);
    EXPECT_NEAR(Diagonal(), 1e-3, 1e-15) << mode;
  }
}

TEST_F(NodeConditionsTest, InitialConditionsHoldEveryDcLoad) {
  AddCurrentSource(0, 1, 1e-3);
  AddResistor(1, 0, 1000.0);
  state.nodeConditions.push_back({'V', 1, 0, 2.0, 0});
  state.nodeConditions.push_back({'I', 1, 0, 1e-3, 0});
  state.initialConditionsPresent = 1;
  ASSERT_EQ(Build(1), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  // 1e6 S to 2 V against 1k with 1 mA in and 1 mA out.
  EXPECT_NEAR(V(1), 2.0 * 1e6 / (1e6 + 1e-3), 1e-9);
}

}  // namespace
