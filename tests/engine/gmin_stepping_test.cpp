#include "engine/gmin_stepping.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "engine/device_kinds.h"
#include "engine/transient_run.h"
#include "models/device_kind_table.h"
#include "tests/models/analog_circuit_fixture.h"

namespace {

// Resistors that refuse to converge until Gmin stepping leads them there in steps of at most a
// factor of 20 in the extra conductance, and down to GMIN, before the last solve without it: a
// stand-in for a circuit that plain Newton and source stepping cannot solve.
struct StubbornResistors {
  double current = 0.0;   // the extra conductance of the present solve
  double previous = 0.0;  // that of the solve before
  bool refusing = true;
  std::vector<double> conductances;  // each new extra conductance met, in order
};
StubbornResistors stubborn;

int LoadStubbornResistors(EngineState& state, DeviceList& list) {
  const int result = LoadResistors(state, list);
  const double g = state.gminSteppingConductance;
  if (g != stubborn.current) {
    stubborn.previous = stubborn.current;
    stubborn.current = g;
    stubborn.conductances.push_back(g);
    if (g == 0.0) {
      stubborn.refusing = !(stubborn.previous > 0.0 && stubborn.previous <= 1.5 * state.run.expr.values.gmin);
    } else {
      stubborn.refusing = stubborn.previous > 0.0 && stubborn.previous / g > 20.0;
    }
  }
  if (stubborn.refusing) ++state.NonConvergenceCount;
  return result;
}

// Resistors whose loads meet a singular matrix until their elements are reserved a second time.
int resistor_setups = 0;
int singular_until_setup = 0;

int SetupCountedResistors(EngineState& state, DeviceList& list) {
  ++resistor_setups;
  return SetupResistors(state, list);
}

int LoadSingularResistors(EngineState& state, DeviceList& list) {
  const int result = LoadResistors(state, list);
  if (state.setupDone != 0 && resistor_setups < singular_until_setup) return kErrorSingularMatrix;
  return result;
}

class OperatingPointFallbackTest : public AnalogCircuitTest {
 protected:
  void SetUp() override {
    AnalogCircuitTest::SetUp();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink;
    stubborn = {};
    resistor_setups = 0;
    run.options.ITL1 = 8;
    inputs.quiet = false;
    inputs.options = kLimitsOperatingPoint | kLimitsOperatingPointOnly;
    inputs.limits[kTransientTimeRange] = "1m";
    AddVoltageSource(1, 0, 2.0);
    AddResistor(1, 2, 1000.0);
    AddResistor(2, 0, 1000.0);
    const int unknowns = NumberStateVariables(run.deviceLists, 2);
    state.SizeVectors(2, unknowns - 2, 0);
  }
  void TearDown() override {
    InstallModelDeviceKinds();
    ResetMessageRoutes();
    AnalogCircuitTest::TearDown();
  }

  void InstallResistorRoutines(DeviceListPass setup, DeviceListPass load) {
    table_ = DeviceKindTable;
    table_[kResistorList].setup = setup;
    table_[kResistorList].load = load;
    InstallDeviceKinds(table_);
  }

  RecordingMessageSink sink;
  TransientLoop loop;
  std::array<DeviceKindRow, kDeviceListCount> table_{};
};

TEST_F(OperatingPointFallbackTest, GminSteppingRescuesWhatNewtonAndSourceSteppingMiss) {
  InstallResistorRoutines(&SetupResistors, &LoadStubbornResistors);
  ASSERT_EQ(RunTransientAnalysis(state, inputs, results, loop), kOk);
  EXPECT_NEAR(V(2), 1.0, 1e-9);
  EXPECT_TRUE(sink.Messages().empty());
  // The series of 5 steps (factors of 100) fails at its second solve; the series of 10 (factors
  // of 10) runs from 1e10 x GMIN down to GMIN, and the last solve has no extra conductance.
  const double gmin = run.expr.values.gmin;
  ASSERT_EQ(stubborn.conductances.size(), 2u + 11u + 1u);
  EXPECT_NEAR(stubborn.conductances[0], gmin * 1e10, gmin * 1e-2);
  EXPECT_NEAR(stubborn.conductances[1], gmin * 1e8, gmin * 1e-4);
  for (int i = 0; i <= 10; ++i) {
    const double expected = gmin * std::pow(10.0, 10 - i);
    EXPECT_NEAR(stubborn.conductances[static_cast<size_t>(2 + i)], expected, expected * 1e-9) << i;
  }
  EXPECT_EQ(stubborn.conductances.back(), 0.0);
  EXPECT_EQ(state.gminSteppingConductance, 0.0);
  EXPECT_FALSE(loop.operatingPointRetried);
}

TEST_F(OperatingPointFallbackTest, WithoutGminSteppingTheOperatingPointFailsWithItsMessage) {
  InstallResistorRoutines(&SetupResistors, &LoadStubbornResistors);
  inputs.gminStepping = false;
  EXPECT_EQ(RunTransientAnalysis(state, inputs, results, loop), kErrorReported);
  EXPECT_TRUE(stubborn.conductances.empty());
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].text.rfind("Failed to converge in specified number of iterations at time=0.", 0), 0u);
  EXPECT_EQ(results.Runs().back().result, kErrorReported);
}

TEST_F(OperatingPointFallbackTest, ASingularMatrixIsRetriedOnceWithAFreshMatrix) {
  InstallResistorRoutines(&SetupCountedResistors, &LoadSingularResistors);
  singular_until_setup = 2;  // the second set-up (the fresh matrix) cures it
  ASSERT_EQ(RunTransientAnalysis(state, inputs, results, loop), kOk);
  EXPECT_TRUE(loop.operatingPointRetried);
  EXPECT_EQ(resistor_setups, 2);
  EXPECT_NEAR(V(2), 1.0, 1e-9);

  // A matrix that stays singular ends the run with the error after the one retry.
  state.DestroyMatrix();
  resistor_setups = 0;
  singular_until_setup = 100;
  status.ClearRecord();
  results.ClearRecord();
  EXPECT_EQ(RunTransientAnalysis(state, inputs, results, loop), kErrorSingularMatrix);
  EXPECT_TRUE(loop.operatingPointRetried);
  EXPECT_EQ(resistor_setups, 2);
  EXPECT_EQ(results.Runs().back().result, kErrorSingularMatrix);
}

}  // namespace
