#include "models/resistor.h"

#include <gtest/gtest.h>

#include "tests/models/analog_circuit_fixture.h"
#include "core/error_codes.h"
#include "engine/device_passes.h"
#include "engine/non_convergence.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiler.h"
#include "expr/expr_parse_request.h"

namespace {

using ResistorTest = AnalogCircuitTest;

// The Gmin (1 pS) that the factorization adds on every diagonal moves a node by about 1e-12 /
// (its conductance) of its voltage: some nanovolts here. The tolerance covers it.
constexpr double kTolerance = 1e-8;

TEST_F(ResistorTest, DividerConvergesAfterThreeLoadsAndTwoSolves) {
  AddVoltageSource(1, 0, 10.0);
  AddResistor(1, 2, 1000.0);
  AddResistor(2, 0, 3000.0);
  ASSERT_EQ(Build(2), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_EQ(state.loadCount, 3);
  EXPECT_EQ(state.solveCount, 2);
  EXPECT_EQ(state.iterationCount, 3);
  EXPECT_NEAR(V(1), 10.0, kTolerance);
  EXPECT_NEAR(V(2), 7.5, kTolerance);
  // The source current, out of its plus terminal through the divider.
  EXPECT_NEAR(state.solution[3], -10.0 / 4000.0, kTolerance);
  EXPECT_NEAR(state.powerDissipated, 10.0 * 10.0 / 4000.0, 1e-9);
  EXPECT_NEAR(state.powerGenerated, 10.0 * 10.0 / 4000.0, 1e-9);
}

TEST_F(ResistorTest, UnbalancedBridge) {
  // 12 V across two dividers, 1k/2k and 3k/1k, with 5k between their middles.
  AddVoltageSource(1, 0, 12.0);
  AddResistor(1, 2, 1000.0);
  AddResistor(2, 0, 2000.0);
  AddResistor(1, 3, 3000.0);
  AddResistor(3, 0, 1000.0);
  AddResistor(2, 3, 5000.0);
  ASSERT_EQ(Build(3), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_EQ(state.loadCount, 3);
  EXPECT_EQ(state.solveCount, 2);
  // Nodal equations solved by hand: v2 (1/1k + 1/2k + 1/5k) - v3/5k = 12/1k,
  // v3 (1/3k + 1/1k + 1/5k) - v2/5k = 12/3k.
  const double a11 = 1e-3 + 0.5e-3 + 0.2e-3, a12 = -0.2e-3, b1 = 12e-3;
  const double a22 = 1.0 / 3000.0 + 1e-3 + 0.2e-3, b2 = 4e-3;
  const double det = a11 * a22 - a12 * a12;
  EXPECT_NEAR(V(2), (b1 * a22 - a12 * b2) / det, kTolerance);
  EXPECT_NEAR(V(3), (a11 * b2 - a12 * b1) / det, kTolerance);
}

TEST_F(ResistorTest, CurrentSourceIntoResistor) {
  AddCurrentSource(0, 1, 2e-3);
  AddResistor(1, 0, 500.0);
  ASSERT_EQ(Build(1), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_NEAR(V(1), 1.0, kTolerance);
  EXPECT_NEAR(state.powerGenerated, 2e-3, 1e-12);
}

TEST_F(ResistorTest, ZeroValueIsLoadedWithRmin) {
  ResistorDevice& r = AddResistor(1, 0, 0.0);
  AddCurrentSource(0, 1, 1.0);
  ASSERT_EQ(Build(1), kOk);
  EXPECT_EQ(r.value, run.options.RMIN);
  EXPECT_EQ(r.resistance, run.options.RMIN);
}

TEST_F(ResistorTest, ModelMultiplierScalesTheResistance) {
  ResistorDevice& r = AddResistor(1, 0, 100.0);
  r.hasModel = true;
  r.modelMultiplier = 2.5;
  r.temperatureFactor = 1.2;
  AddCurrentSource(0, 1, 1e-3);
  ASSERT_EQ(Build(1), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_DOUBLE_EQ(r.resistance, 300.0);
  EXPECT_NEAR(V(1), 0.3, kTolerance);
}

TEST_F(ResistorTest, IterationLimitOfOneFailsWithoutSolving) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 0, 1.0);
  ASSERT_EQ(Build(1), kOk);
  state.EngineInitMode = kLoadJunctionInit;
  state.solveCount = 0;
  EXPECT_EQ(NewtonIterate(state, nullptr, 1, run.expr.values.gmin), kErrorFailedToConverge);
  EXPECT_EQ(state.solveCount, 0);
  EXPECT_EQ(state.rejectFlag, 1);
}

TEST_F(ResistorTest, TransientOperatingPointWithInitialConditionsLoadsOnce) {
  AddVoltageSource(1, 0, 1.0);
  AddResistor(1, 0, 1.0);
  ASSERT_EQ(Build(1), kOk);
  state.OperatingPointKind = kDcTransientOperatingPoint;
  state.UicFlag = 1;
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_EQ(state.loadCount, 1);
  EXPECT_EQ(state.solveCount, 0);
}

// The load works from fields it gathers from the records when a point starts: a value changed
// before an operating point, a DC sweep's point (its first load a predictor) or a transient run
// is the value loaded there and at every iteration after.
TEST_F(ResistorTest, AValueChangedBeforeAPointIsLoadedThroughoutThePoint) {
  struct Case {
    const char* point;
    int analysis;
    int OperatingPointKind;
    int firstLoad;
    double ohms;
  };
  ResistorDevice& r = AddResistor(1, 0, 1000.0);
  AddCurrentSource(0, 1, 1e-3);
  ASSERT_EQ(Build(1), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  ASSERT_NEAR(V(1), 1.0, kTolerance);
  // A transient that starts from saved values (.LOADOP, or going on from the last run's state)
  // solves its operating point from a plain iteration: a series of runs changes values between
  // them (a step, a temperature) without the junction set-up that gathers them.
  for (const Case& c :
       {Case{"operating point", kAnalysisDc, kDcOperatingPoint, kLoadJunctionInit, 2000.0},
        Case{"DC sweep point", kAnalysisDc, kDcSweep, kLoadPredictor, 3000.0},
        Case{"transient run", kAnalysisTransient, kDcTransientOperatingPoint, kLoadTransientInit, 4000.0},
        Case{"transient from saved values", kAnalysisDc, kDcTransientOperatingPoint, kLoadFloat, 5000.0}}) {
    SCOPED_TRACE(c.point);
    r.value = c.ohms;
    state.AnalysisPhase = c.analysis;
    state.OperatingPointKind = c.OperatingPointKind;
    state.EngineInitMode = c.firstLoad;
    ASSERT_EQ(NewtonIterate(state, nullptr, run.options.ITL1, run.expr.values.gmin), kOk);
    EXPECT_EQ(r.resistance, c.ohms);
    EXPECT_NEAR(V(1), 1e-3 * c.ohms, kTolerance);
    // The current of the last load, from the converged voltage.
    EXPECT_NEAR(r.current, 1e-3, 1e-12);
  }
}

// A D/A interface's load sets the value of its output resistors at every iteration, before the
// resistors load: a plain iteration loads the value it set.
TEST_F(ResistorTest, AValueAnInterfaceSetsIsLoadedAtEveryIteration) {
  ResistorDevice& r = AddResistor(1, 0, 1000.0);
  r.valueSetByInterface = true;
  AddCurrentSource(0, 1, 1e-3);
  ASSERT_EQ(Build(1), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  ASSERT_NEAR(V(1), 1.0, kTolerance);
  r.value = 5000.0;
  state.EngineInitMode = kLoadFloat;
  ASSERT_EQ(NewtonIterate(state, nullptr, run.options.ITL1, run.expr.values.gmin), kOk);
  EXPECT_EQ(r.resistance, 5000.0);
  EXPECT_NEAR(V(1), 5.0, kTolerance);
}

TEST_F(ResistorTest, TwoCircuitsOneAfterTheOtherShareNothing) {
  AddVoltageSource(1, 0, 5.0);
  AddResistor(1, 2, 1000.0);
  AddResistor(2, 0, 1000.0);
  ASSERT_EQ(Build(2), kOk);
  ASSERT_EQ(OperatingPoint(), kOk);
  EXPECT_NEAR(V(2), 2.5, kTolerance);
  FinishSimulationRun(state);

  EngineState second{run};
  AddVoltageSource(1, 0, 3.0);
  AddResistor(1, 0, 10.0);
  second.SizeVectors(1, NumberStateVariables(run.deviceLists, 1) - 1, 0);
  second.AnalysisPhase = kAnalysisDc;
  ASSERT_EQ(InitAnalysisNumerics(second, true), kOk);
  second.EngineInitMode = kLoadJunctionInit;
  ASSERT_EQ(NewtonIterate(second, nullptr, 100, run.expr.values.gmin), kOk);
  EXPECT_NEAR(second.solution[1], 3.0, kTolerance);
  EXPECT_NEAR(second.solution[2], -0.3, kTolerance);
}

}  // namespace

namespace {

using ResistorExpressionTest = AnalogCircuitTest;

// A resistance that follows TIME: every change between two loads is an iterated quantity that
// has not settled, recorded with the value it moved from.
TEST_F(ResistorExpressionTest, ValueChangeIsANonConvergence) {
  ResistorDevice& r = AddResistor(1, 0, 1.0);
  r.valueExpression = std::make_unique<CRPNHeader>();
  ExprParse request;
  InitExprParse(request, "1000*(1+TIME)", r.valueExpression.get(),
                kExprInTransient | kExprInPlotLimits, 0x7C840, run.expr);
  request.quiet = 1;
  ASSERT_EQ(CompileExpression(request), kOk) << LastErrorText();
  AddCurrentSource(0, 1, 1e-3);
  ASSERT_EQ(Build(1), kOk);  // the first load moves it from 0
  EXPECT_EQ(r.resistance, 1000.0);

  state.setupDone = 1;
  state.NonConvergenceCount = 0;
  state.nonConvergenceEntries = 0;
  ASSERT_EQ(LoadAllDevices(state), kOk);
  EXPECT_EQ(state.NonConvergenceCount, 0);

  run.expr.values.time = 1.0;
  ASSERT_EQ(LoadAllDevices(state), kOk);
  EXPECT_EQ(r.resistance, 2000.0);
  EXPECT_EQ(r.nominalValue, 2000.0);
  EXPECT_EQ(state.NonConvergenceCount, 1);
  ASSERT_EQ(state.nonConvergenceEntries, 1);
  EXPECT_EQ(state.nonConvergence[0].code, kNonConvergenceResistor);
  EXPECT_EQ(state.nonConvergence[0].value, 1000.0);
}

}  // namespace
