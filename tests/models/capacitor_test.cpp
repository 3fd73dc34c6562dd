#include "models/capacitor.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/error_codes.h"
#include "engine/device_passes.h"
#include "engine/integration.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

using CapacitorTest = AnalogCircuitTest;

TEST_F(CapacitorTest, IsOpenAtTheOperatingPointAndHoldsItsCharge) {
  AddVoltageSource(1, 0, 2.0);
  AddResistor(1, 2, 1000.0);
  CapacitorDevice& c = AddCapacitor(2, 0, 1e-6);
  AddResistor(2, 0, 1000.0);
  ASSERT_EQ(Build(2), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_EQ(state.loadCount, 3);
  EXPECT_NEAR(V(2), 1.0, 1e-9);
  EXPECT_NEAR(state.charges[static_cast<size_t>(c.stateIndex)], 1e-6, 1e-15);
}

TEST_F(CapacitorTest, ZeroValueTakesTheTinyFloor) {
  CapacitorDevice& c = AddCapacitor(1, 0, 0.0);
  AddResistor(1, 0, 1.0);
  ASSERT_EQ(Build(1), kOk);
  EXPECT_EQ(c.value, 1e-20);
}

struct VoltageCase {
  double v;
  double taken;
};

// A voltage of exactly 0 stays 0; a nonzero magnitude at or below 1e-50 is taken as 1e-50.
const VoltageCase kVoltageCases[] = {{0.0, 0.0}, {1e-60, 1e-50}, {-1e-60, -1e-50}, {0.25, 0.25}};

TEST_F(CapacitorTest, TinyVoltagesAreRaised) {
  CapacitorDevice& c = AddCapacitor(1, 0, 2.0);
  AddResistor(1, 0, 1.0);
  ASSERT_EQ(Build(1), kOk);
  state.EngineInitMode = kLoadFloat;
  for (const VoltageCase& v : kVoltageCases) {
    state.solution[1] = v.v;
    ASSERT_EQ(LoadAllDevices(state), kOk);
    EXPECT_EQ(state.charges[static_cast<size_t>(c.stateIndex)], 2.0 * v.taken) << v.v;
  }
}

TEST_F(CapacitorTest, NonlinearChargeFollowsTheVoltageCoefficients) {
  CapacitorDevice& c = AddCapacitor(1, 0, 1e-6);
  c.hasModel = true;
  c.nonlinear = true;
  c.vc1 = 0.1;
  c.vc2 = 0.01;
  AddResistor(1, 0, 1.0);
  ASSERT_EQ(Build(1), kOk);
  state.EngineInitMode = kLoadFloat;
  state.solution[1] = 2.0;
  ASSERT_EQ(LoadAllDevices(state), kOk);
  EXPECT_NEAR(c.capacitance, 1e-6 * (1 + 0.2 + 0.04), 1e-18);
  EXPECT_NEAR(state.charges[static_cast<size_t>(c.stateIndex)],
              1e-6 * (2.0 + 0.5 * 0.1 * 4.0 + 0.01 * 8.0 / 3.0), 1e-18);
}

// A capacitor's base capacitance is gathered from its record when a point starts: a value (or a
// temperature factor) changed before a DC sweep's point or a transient run is the one its
// charge and capacitance come from, at that load and at the plain iterations after it.
TEST_F(CapacitorTest, AValueChangedBeforeAPointIsLoadedThroughoutThePoint) {
  struct Case {
    const char* point;
    int analysis;
    int firstLoad;
    double farads;
    double temperatureFactor;
  };
  CapacitorDevice& c = AddCapacitor(1, 0, 1e-6);
  AddResistor(1, 0, 1.0);
  ASSERT_EQ(Build(1), kOk);
  const auto charge = [&] { return state.charges[static_cast<size_t>(c.stateIndex)]; };
  for (const Case& k : {Case{"DC sweep point", kAnalysisDc, kLoadPredictor, 2e-6, 1.0},
                        Case{"operating point", kAnalysisDc, kLoadJunctionInit, 2e-6, 1.5},
                        Case{"transient run", kAnalysisTransient, kLoadTransientInit, 3e-6, 1.0}}) {
    SCOPED_TRACE(k.point);
    c.value = k.farads;
    c.temperatureFactor = k.temperatureFactor;
    state.AnalysisPhase = k.analysis;
    state.EngineInitMode = k.firstLoad;
    state.solution[1] = 2.0;
    ASSERT_EQ(LoadAllDevices(state), kOk);
    EXPECT_DOUBLE_EQ(c.capacitance, k.farads * k.temperatureFactor);
    state.AnalysisPhase = kAnalysisDc;
    state.EngineInitMode = kLoadFloat;
    ASSERT_EQ(LoadAllDevices(state), kOk);
    EXPECT_DOUBLE_EQ(charge(), 2.0 * k.farads * k.temperatureFactor);
  }
}

TEST_F(CapacitorTest, ATransientLoadIntegratesTheCharge) {
  // Backward Euler over 1 us from 1 V to 2 V on 1 uF: the current is C dV / h = 1 A, and the
  // companion source C / h * q_old / C = 1 A (on the right-hand side, into the plus node).
  CapacitorDevice& c = AddCapacitor(1, 0, 1e-6);
  AddResistor(1, 0, 1.0);
  ASSERT_EQ(Build(1), kOk);
  state.AnalysisPhase = kAnalysisTransient;
  state.EngineInitMode = kLoadFloat;
  state.integrationMethod = kMethodTrapezoid;
  state.integrationOrder = 1;
  ASSERT_TRUE(ComputeIntegrationCoefficients(kMethodTrapezoid, 1, std::vector<double>{1e-6}, state.ag));
  state.charges[static_cast<size_t>(c.stateIndex) + 1] = 1e-6;
  state.solution[1] = 2.0;
  ASSERT_EQ(LoadAllDevices(state), kOk) << LastErrorText();
  EXPECT_NEAR(state.chargeCurrents[static_cast<size_t>(c.stateIndex)], 1.0, 1e-12);
  EXPECT_NEAR(state.rightHandSide[1], 1.0, 1e-12);
}

}  // namespace
