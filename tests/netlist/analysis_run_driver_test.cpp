#include "netlist/analysis_run_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/error_codes.h"
#include "engine/analysis_runs.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/run_control.h"
#include "engine/simulation_options.h"
#include "engine/transient_run.h"
#include "models/device_kind_table.h"
#include "models/independent_source.h"
#include "models/resistor.h"
#include "tests/netlist/schematic_circuit_fixture.h"

namespace {

using Texts = std::vector<std::string>;

// The circuit window's side, recording each call in order.
class RecordingRunWindow : public CircuitRunWindow {
 public:
  bool HasWindow() const override { return true; }
  void MakeCurrent() override { Note("make current"); }
  void ClearCurrent() override { Note("clear current"); }
  bool TransferFunctionDialogOpen() const override { return transferFunction; }
  bool SensitivityDialogOpen() const override { return sensitivity; }
  void ResetRegionRectangle() override { Note("region rectangle"); }
  void SavePlacement() override { Note("save placement"); }
  void CloseDocumentWindowsAtRunStart() override { Note("close at start"); }
  void CloseDocumentWindowsAtRunEnd() override { Note("close at end"); }
  void ResetRegionSelection() override { Note("region selection"); }
  void SetTextReadOnly(bool read_only) override { Note(read_only ? "read-only" : "writable"); }
  bool OpenNumericOutput() override {
    Note("open output");
    return true;
  }
  void WriteNumericOutput() override { Note("write output"); }
  void CloseNumericOutput() override { Note("close output"); }
  void DeleteNumericOutputFile() override { Note("delete output"); }
  int PrepareTransient() override { return PrepareWindow(0); }
  int PrepareAc() override { return PrepareWindow(1); }
  int PrepareDc() override { return PrepareWindow(2); }
  void PrepareQuietLimits(int kind) override { Note("quiet limits " + std::to_string(kind)); }
  void ShowWarningsNotice() override { Note("warnings notice"); }
  void ArrangeRunWindows() override { windowsArranged = true; }
  void RestoreWindowsAfterRun() override { windowsArranged = false; }
  void ShowErrorLocation() override { Note("error location"); }
  void CloseStateVariablesEditor() override { Note("close state editor"); }
  void RefreshLimitsDialog() override { Note("refresh limits"); }
  void ClearGraphs() override { Note("clear graphs"); }
  void FreeProbeWaveforms() override { Note("free probes"); }
  void SetMainRedraw(bool on) override { Note(on ? "redraw on" : "redraw off"); }
  void UpdateTextAnalysisStatements() override { Note("text statements"); }
  void RestoreCircuitFrame() override { Note("restore frame"); }

  void Note(const std::string& call) { calls.push_back(call); }
  int PrepareWindow(int kind) {
    Note("prepare window " + std::to_string(kind));
    return 0;
  }

  Texts calls;
  bool windowsArranged = false;
  bool transferFunction = false;
  bool sensitivity = false;
};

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
    ClearAllDeviceLists();
    SetRunningAnalysis(-1, -1.0);
    SchematicCircuitTest::TearDown();
  }

  RecordingRunWindow window_;
};

TEST_F(AnalysisRunDriverTest, AStartBuildsAndReadiesInOrderAndTheEndUndoesItAll) {
  AnalysisRunDriver driver(circuit_, &window_);
  driver.RunAnalysis(kKindTransient, false);
  EXPECT_TRUE(sink_.Messages().empty());
  EXPECT_EQ(window_.calls, (Texts{"make current", "region rectangle", "save placement", "close at start",
                                  "region selection", "read-only", "open output", "prepare window 0",
                                  "close output"}));
  EXPECT_EQ(status_.StatusPrompts().front(), "Wait");
  EXPECT_TRUE(window_.windowsArranged);
  EXPECT_TRUE(driver.windowsHidden);
  EXPECT_EQ(RunningAnalysisKind(), 0);
  EXPECT_EQ(ExprValues().analysis, 0.0);
  EXPECT_EQ(driver.runTimeSeconds, 0.0);
  EXPECT_GE(driver.setupSeconds, 0.0);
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

  window_.calls.clear();
  driver.EndAnalysis(false);
  EXPECT_EQ(window_.calls, (Texts{"close state editor", "refresh limits", "redraw off", "clear graphs", "writable",
                                  "delete output", "close at end", "redraw on", "redraw off", "free probes",
                                  "restore frame"}));
  EXPECT_FALSE(window_.windowsArranged);
  EXPECT_EQ(RunningAnalysisKind(), -1);
  EXPECT_EQ(ExprValues().analysis, -1.0);
  EXPECT_EQ(driver.Engine(), nullptr);
  EXPECT_EQ(RunDeviceLists()[kResistorList].items.count, 0);
  EXPECT_EQ(driver.RunSetUpAnalysis(inputs_, results_), kErrorReported);
}

TEST_F(AnalysisRunDriverTest, AnErrorThatEndedAnEarlierAnalysisDoesNotFailTheNextOne) {
  RunFlags().fatalError = 1;
  AnalysisRunDriver driver(circuit_, &window_);
  driver.quietRun = true;
  driver.RunAnalysis(kKindTransient, false);
  ASSERT_EQ(driver.RunSetUpAnalysis(inputs_, results_), 0);
  EXPECT_NEAR(driver.Engine()->solution[1], 1.0, 1e-6);
  driver.EndAnalysis(true);
}

TEST_F(AnalysisRunDriverTest, TheCpuTimeLimitCountsFromTheStartOfTheRun) {
  // A machine up for days and a limit of one second: the run's own time is what counts.
  status_.SetClock(500000.0);
  SimulationOptionTexts[FindSimulationOption("CPTIME")] = "1";
  AnalysisRunDriver driver(circuit_, &window_);
  driver.RunAnalysis(kKindTransient, false);
  ASSERT_EQ(driver.RunSetUpAnalysis(inputs_, results_), 0);
  EXPECT_EQ(RunFlags().stopFlag, 0);
  EXPECT_TRUE(sink_.Messages().empty());
  EXPECT_NEAR(results_.Runs().back().values.back()[0], 1.0, 1e-6);
  EXPECT_EQ(RunFlags().startTime, 500000.0);
  driver.EndAnalysis(true);
}

TEST_F(AnalysisRunDriverTest, QuietStartsSetAnalysisByTheirDialogAndLeaveTheWindowsAlone) {
  struct Case {
    bool transferFunction;
    bool sensitivity;
    double analysis;
  };
  for (const Case& c : {Case{false, false, 3.0}, Case{true, false, 4.0}, Case{false, true, 5.0}}) {
    window_.calls.clear();
    window_.transferFunction = c.transferFunction;
    window_.sensitivity = c.sensitivity;
    AnalysisRunDriver driver(circuit_, &window_);
    driver.quietRun = true;
    driver.RunAnalysis(kKindTransient, false);
    EXPECT_EQ(ExprValues().analysis, c.analysis);
    EXPECT_EQ(RunningAnalysisKind(), 0);
    EXPECT_EQ(window_.calls, (Texts{"make current", "open output", "quiet limits 0", "close output"}));
    EXPECT_FALSE(window_.windowsArranged);
    // The quiet run computes the operating point only.
    ASSERT_EQ(driver.RunSetUpAnalysis(inputs_, results_), 0);
    EXPECT_NEAR(driver.Engine()->solution[1], 1.0, 1e-6);
    driver.EndAnalysis(true);
    EXPECT_EQ(ExprValues().analysis, -1.0);
  }
}

TEST_F(AnalysisRunDriverTest, ABuildOnlyRequestStopsAfterTheBuild) {
  const int build_only = 1;
  CircuitBuild(circuit_).analysisDialogActive = &build_only;
  AnalysisRunDriver driver(circuit_, &window_);
  EXPECT_EQ(driver.StartAnalysis(kKindTransient), 0);
  EXPECT_EQ(RunningAnalysisKind(), 0);
  EXPECT_EQ(RunDeviceLists()[kResistorList].items.count, 1);
  for (const char* skipped : {"open output", "prepare window 0"}) {
    EXPECT_EQ(std::count(window_.calls.begin(), window_.calls.end(), skipped), 0) << skipped;
  }
  driver.EndAnalysis(true);
  CircuitBuild(circuit_).analysisDialogActive = nullptr;
}

TEST_F(AnalysisRunDriverTest, AFailedBuildLeavesTheWindowsAndEndsTheAnalysis) {
  // A sample-and-hold source with neither a trigger nor a period cannot be built: the build
  // fails with the message naming it.
  Part(135, "B1", {1, 0}, "1");
  AnalysisRunDriver driver(circuit_, &window_);
  driver.RunAnalysis(kKindTransient, false);
  EXPECT_NE(driver.buildError, 0);
  EXPECT_FALSE(window_.windowsArranged);
  EXPECT_FALSE(driver.windowsHidden);
  EXPECT_EQ(window_.calls, (Texts{"make current", "region rectangle", "save placement", "close at start",
                                  "clear graphs", "writable", "close at end", "free probes", "clear current",
                                  "error location"}));
  EXPECT_EQ(RunningAnalysisKind(), -1);
  EXPECT_EQ(ExprValues().analysis, -1.0);
  EXPECT_EQ(driver.Engine(), nullptr);
  // The build's own message only.
  EXPECT_EQ(sink_.Messages().size(), 1u);
}

}  // namespace
