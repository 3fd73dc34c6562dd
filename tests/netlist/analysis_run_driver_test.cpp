#include "netlist/analysis_run_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "engine/analysis_runs.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/gmin_stepping.h"
#include "engine/run_control.h"
#include "engine/run_inputs.h"
#include "engine/run_status.h"
#include "engine/simulation_options.h"
#include "engine/transient_run.h"
#include "expr/constant_expression.h"
#include "models/device_kind_table.h"
#include "models/independent_source.h"
#include "models/resistor.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {


// A resistor with a 1 mA current source across it, so that the circuit's one node sits at 1 V.
class AnalysisRunDriverTest : public SchematicCircuitTest {
 protected:
  void SetUp() override {
    SchematicCircuitTest::SetUp();
    R("R1", 1, 0, "1k");
    I("I1", 0, 1, "1m");
    inputs_.limits[kTransientTimeRange] = "1m";
  }
  void TearDown() override {
    ClearAllDeviceLists(run_.deviceLists);
    SetRunningAnalysis(run_, -1, -1.0);
    SchematicCircuitTest::TearDown();
  }
};

TEST_F(AnalysisRunDriverTest, AStartBuildsAndReadiesAndTheEndUndoesItAll) {
  AnalysisRunDriver driver(circuit_);
  driver.RunAnalysis(kKindTransient, false);
  EXPECT_TRUE(sink_.Messages().empty());
  EXPECT_EQ(status_.StatusPrompts().front(), "Wait");
  EXPECT_TRUE(driver.WindowsHidden);
  EXPECT_EQ(RunningAnalysisKind(driver.Context()), 0);
  EXPECT_EQ(driver.Context().expr.values.analysis, 0.0);
  EXPECT_EQ(driver.RunTimeSeconds, 0.0);
  EXPECT_GE(driver.SetupSeconds, 0.0);
  ASSERT_NE(driver.Engine(), nullptr);
  EXPECT_EQ(driver.Engine()->nodeCount, 1);

  // A run of the analysis set up: the node charges to 1 V through the points of the run.
  TransientLoop loop;
  ASSERT_EQ(driver.RunSetUpAnalysis(inputs_, results_, loop), 0);
  ASSERT_EQ(results_.Runs().size(), 1u);
  EXPECT_EQ(results_.Runs()[0].temperature, 27.0);
  EXPECT_NEAR(results_.Runs()[0].x.back(), 1e-3, 1e-15);
  EXPECT_NEAR(results_.Runs()[0].values.back()[0], 1.0, 1e-6);
  EXPECT_FALSE(EngineRunInProgress());

  driver.EndAnalysis(false);
  EXPECT_EQ(RunningAnalysisKind(driver.Context()), -1);
  EXPECT_EQ(driver.Context().expr.values.analysis, -1.0);
  EXPECT_EQ(driver.Engine(), nullptr);
  EXPECT_EQ(driver.Context().deviceLists[kResistorList].items.count, 0);
  EXPECT_EQ(driver.RunSetUpAnalysis(inputs_, results_), kErrorReported);
}

// The Gmin stepping preference and the DSP point limit are program-wide; the run takes them in
// its inputs as it starts and never reads them while it runs.
TEST_F(AnalysisRunDriverTest, TheRunTakesTheProgramWideTransientSettingsAsItStarts) {
  AnalysisRunDriver driver(circuit_);
  driver.RunAnalysis(kKindTransient, false);
  TransientLoop loop;
  ASSERT_EQ(driver.RunSetUpAnalysis(inputs_, results_, loop), 0);
  EXPECT_TRUE(loop.settings.gminStepping);
  // RELTOL 1e-3 asks for 2^9 samples.
  EXPECT_EQ(loop.settings.dspSampleCount, 512);

  GminSteppingPreference = false;
  DspPointLimit = 256;
  TransientLoop changed;
  const int result = driver.RunSetUpAnalysis(inputs_, results_, changed);
  GminSteppingPreference = true;
  DspPointLimit = kDefaultDspPointLimit;
  ASSERT_EQ(result, 0);
  EXPECT_FALSE(changed.settings.gminStepping);
  EXPECT_EQ(changed.settings.dspSampleCount, 256);
  driver.EndAnalysis(false);
}

// An open analysis keeps its values to itself: between its runs the thread reads its own values
// (a number typed without a context, a run made meanwhile, the program's load of the settings),
// and the analysis's values are read by naming its context.
TEST_F(AnalysisRunDriverTest, AnOpenAnalysisKeepsItsValuesToItsContext) {
  AnalysisRunDriver driver(circuit_);
  driver.RunAnalysis(kKindTransient, false);
  ASSERT_EQ(driver.RunSetUpAnalysis(inputs_, results_), 0);
  ASSERT_DOUBLE_EQ(driver.Context().expr.values.tMax, 1e-3);
  driver.Context().options.RELTOL = 0.004;

  ASSERT_NE(ThreadRun().expr.values.tMax, 1e-3);
  EXPECT_DOUBLE_EQ(ParseValue("TMAX/2", driver.Context().expr), 0.5e-3);
  EXPECT_DOUBLE_EQ(ParseValue("TMAX/2"), ThreadRun().expr.values.tMax / 2);
  const RunContext made;
  EXPECT_EQ(RunningAnalysisKind(made), -1);
  EXPECT_DOUBLE_EQ(made.options.RELTOL, ThreadRun().options.RELTOL);
  LoadSimulationOptions();
  EXPECT_DOUBLE_EQ(driver.Context().options.RELTOL, 0.004);
  EXPECT_NE(ThreadRun().options.RELTOL, 0.004);
  driver.EndAnalysis(false);
}

TEST_F(AnalysisRunDriverTest, AnErrorThatEndedAnEarlierAnalysisDoesNotFailTheNextOne) {
  AnalysisRunDriver driver(circuit_);
  driver.Context().control.fatalError = 1;
  driver.QuietRun = true;
  driver.RunAnalysis(kKindTransient, false);
  ASSERT_EQ(driver.RunSetUpAnalysis(inputs_, results_), 0);
  EXPECT_NEAR(driver.Engine()->solution[1], 1.0, 1e-6);
  driver.EndAnalysis(true);
}

TEST_F(AnalysisRunDriverTest, TheCpuTimeLimitCountsFromTheStartOfTheRun) {
  // A machine up for days and a limit of one second: the run's own time is what counts.
  status_.SetClock(500000.0);
  SimulationOptionTexts[FindSimulationOption("CPTIME")] = "1";
  AnalysisRunDriver driver(circuit_);
  driver.RunAnalysis(kKindTransient, false);
  ASSERT_EQ(driver.RunSetUpAnalysis(inputs_, results_), 0);
  EXPECT_EQ(driver.Context().control.stopFlag, 0);
  EXPECT_TRUE(sink_.Messages().empty());
  EXPECT_NEAR(results_.Runs().back().values.back()[0], 1.0, 1e-6);
  EXPECT_EQ(driver.Context().control.startTime, 500000.0);
  driver.EndAnalysis(true);
}

// An analysis given no status keeps the program's status as it stood at the start for its build
// and its runs, even when another one is installed meanwhile; a run whose inputs name a status
// shows on that one.
TEST_F(AnalysisRunDriverTest, TheAnalysisKeepsTheStatusItStartedOn) {
  status_.SetClock(500000.0);
  AnalysisRunDriver driver(circuit_);
  driver.RunAnalysis(kKindTransient, false);
  EXPECT_EQ(status_.StatusPrompts().front(), "Wait");
  EXPECT_EQ(&driver.Context().Status(), &status_);
  RecordingRunStatus later;
  later.SetClock(7.0);
  SetRunStatus(&later);
  EXPECT_EQ(&driver.Context().Status(), &status_);
  ASSERT_EQ(driver.RunSetUpAnalysis(inputs_, results_), 0);
  EXPECT_EQ(driver.Context().control.startTime, 500000.0);
  SetRunStatus(&status_);
  EXPECT_GT(status_.ModeTextShown(), 0);
  EXPECT_GT(status_.KeyReads(), 0);
  EXPECT_EQ(later.ModeTextShown(), 0);
  EXPECT_EQ(later.KeyReads(), 0);
  EXPECT_TRUE(later.StatusPrompts().empty());

  RecordingRunStatus named;
  named.SetClock(42.0);
  inputs_.status = &named;
  ASSERT_EQ(driver.RunSetUpAnalysis(inputs_, results_), 0);
  inputs_.status = nullptr;
  EXPECT_EQ(driver.Context().control.startTime, 42.0);
  EXPECT_GT(named.KeyReads(), 0);
  EXPECT_EQ(&driver.Context().Status(), &status_);
  driver.EndAnalysis(true);
}

// A driver given a status starts, builds and runs every analysis on it, however often it starts
// one: the program's status shows nothing of them.
TEST_F(AnalysisRunDriverTest, ADriverGivenAStatusShowsItsAnalysesThereAlone) {
  RecordingRunStatus own;
  own.SetClock(42.0);
  AnalysisRunDriver driver(circuit_, &own);
  for (int start = 0; start < 2; ++start) {
    driver.RunAnalysis(kKindTransient, false);
    EXPECT_EQ(&driver.Context().Status(), &own);
    ASSERT_EQ(driver.RunSetUpAnalysis(inputs_, results_), 0);
    EXPECT_EQ(driver.Context().control.startTime, 42.0);
    driver.EndAnalysis(true);
  }
  EXPECT_EQ(std::count(own.StatusPrompts().begin(), own.StatusPrompts().end(), "Wait"), 2);
  EXPECT_GT(own.KeyReads(), 0);
  EXPECT_TRUE(status_.StatusPrompts().empty()) << ::testing::PrintToString(status_.StatusPrompts());
  EXPECT_EQ(status_.ModeTextShown(), 0);
  EXPECT_EQ(status_.KeyReads(), 0);
}

TEST_F(AnalysisRunDriverTest, QuietStartsSetAnalysisToTheirValueAndPutNoWindowsAside) {
  for (const double value : {kAnalysisDynamicDc, kAnalysisTransferFunction, kAnalysisSensitivity}) {
    AnalysisRunDriver driver(circuit_);
    driver.QuietRun = true;
    driver.quietAnalysisValue = value;
    driver.RunAnalysis(kKindTransient, false);
    EXPECT_EQ(driver.Context().expr.values.analysis, value);
    EXPECT_EQ(RunningAnalysisKind(driver.Context()), 0);
    EXPECT_FALSE(driver.WindowsHidden);
    // The quiet run computes the operating point only.
    ASSERT_EQ(driver.RunSetUpAnalysis(inputs_, results_), 0);
    EXPECT_NEAR(driver.Engine()->solution[1], 1.0, 1e-6);
    driver.EndAnalysis(true);
    EXPECT_EQ(driver.Context().expr.values.analysis, -1.0);
  }
}

TEST_F(AnalysisRunDriverTest, ABuildOnlyRequestStopsAfterTheBuild) {
  const int build_only = 1;
  CircuitBuild(circuit_).BuildOnlyRequest = &build_only;
  AnalysisRunDriver driver(circuit_);
  EXPECT_EQ(driver.StartAnalysis(kKindTransient), 0);
  EXPECT_EQ(RunningAnalysisKind(driver.Context()), 0);
  EXPECT_EQ(driver.Context().deviceLists[kResistorList].items.count, 1);
  driver.EndAnalysis(true);
  CircuitBuild(circuit_).BuildOnlyRequest = nullptr;
}

TEST_F(AnalysisRunDriverTest, AFailedBuildNamesItsPartAndEndsTheAnalysis) {
  // A sample-and-hold source with neither a trigger nor a period cannot be built: the build
  // fails with the message naming it.
  SchematicItem& bad = Part(135, "B1", {1, 0}, "1");
  AnalysisRunDriver driver(circuit_);
  driver.RunAnalysis(kKindTransient, false);
  EXPECT_NE(driver.BuildError, 0);
  EXPECT_FALSE(driver.WindowsHidden);
  EXPECT_EQ(driver.errorPlace.part, &bad);
  EXPECT_EQ(RunningAnalysisKind(driver.Context()), -1);
  EXPECT_EQ(driver.Context().expr.values.analysis, -1.0);
  EXPECT_EQ(driver.Engine(), nullptr);
  // The build's own message only.
  EXPECT_EQ(sink_.Messages().size(), 1u);
}

}  // namespace
