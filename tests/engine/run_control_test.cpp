#include "engine/run_control.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/message_subjects.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "engine/recording_run_host.h"
#include "engine/simulation_options.h"
#include "expr/expr_engine_values.h"

namespace {

class FakeWindow : public MessageWindow {
 public:
  int WindowKind() const override { return 5; }
  std::string FrameTitle() const override { return "window"; }
};

// PollRunKeys only hands the draw target on to the host, which never reads it here.
RunDrawTarget* const kDrawTarget = reinterpret_cast<RunDrawTarget*>(0x1000);

class RunControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink;
    host.SetWindows(&main_window, &plot_window);
    host.SetClock(1000.0);
    RunFlags().startTime = 1000.0;
    SetRunHost(&host);
  }
  void TearDown() override {
    SetRunHost(nullptr);
    ResetMessageRoutes();
    ResetProgramState();
  }

  RecordingMessageSink sink;
  RecordingRunHost host;
  FakeWindow main_window;
  FakeWindow plot_window;
  FakeWindow limits_dialog;
};

TEST_F(RunControlTest, KeyboardIsReadOnlyOnEveryNthCall) {
  for (int call = 1; call <= 5; ++call) EXPECT_EQ(PollRunKeys(nullptr, 6), 0);
  EXPECT_EQ(host.KeyReads(), 0);
  PollRunKeys(nullptr, 6);
  EXPECT_EQ(host.KeyReads(), 1);
  for (int call = 1; call <= 6; ++call) PollRunKeys(nullptr, 6);
  EXPECT_EQ(host.KeyReads(), 2);
}

TEST_F(RunControlTest, EscStopsTheRunAndStaysPending) {
  host.ScriptKeys({kEscapeKey});
  EXPECT_EQ(PollRunKeys(nullptr, 1), kEscapeKey);
  EXPECT_EQ(RunFlags().stopFlag, 1);
  for (int call = 0; call < 3; ++call) EXPECT_EQ(PollRunKeys(nullptr, 1), kEscapeKey);
  EXPECT_EQ(host.KeyReads(), 1);
}

TEST_F(RunControlTest, PTogglesPlotUpdatesOnceAndIsConsumed) {
  host.ScriptKeys({'p', 'P'});
  EXPECT_EQ(PollRunKeys(kDrawTarget, 1), 0);
  EXPECT_FALSE(host.PlotUpdates());
  EXPECT_EQ(RunFlags().pendingKey, 0);
  EXPECT_EQ(PollRunKeys(kDrawTarget, 1), 0);
  EXPECT_TRUE(host.PlotUpdates());
  EXPECT_EQ(host.KeyReads(), 2);
  EXPECT_EQ(RunFlags().stopFlag, 0);
}

TEST_F(RunControlTest, PWithoutDrawTargetStaysPendingAndOtherKeysAreDropped) {
  host.ScriptKeys({'x', 'P'});
  EXPECT_EQ(PollRunKeys(nullptr, 1), 0);
  EXPECT_EQ(RunFlags().pendingKey, 0);
  EXPECT_EQ(PollRunKeys(nullptr, 1), 'P');
  EXPECT_EQ(PollRunKeys(nullptr, 1), 'P');
  EXPECT_EQ(host.KeyReads(), 2);
  EXPECT_TRUE(host.PlotUpdates());
}

TEST_F(RunControlTest, QuietRunsAndRunModeThreeReadNoKeys) {
  host.ScriptKeys({kEscapeKey});
  host.SetQuietRun(true);
  EXPECT_EQ(PollRunKeys(nullptr, 1), 0);
  host.SetQuietRun(false);
  host.SetPlotRunMode(3);
  EXPECT_EQ(PollRunKeys(nullptr, 1), 0);
  EXPECT_EQ(host.KeyReads(), 0);
  EXPECT_EQ(RunFlags().stopFlag, 0);
}

TEST_F(RunControlTest, CpuTimeLimitStopsTheRunWithItsMessage) {
  SimulationOptionTexts[FindSimulationOption("CPTIME")] = "10";
  LoadSimulationOptions(true);
  host.SetClock(RunFlags().startTime + 10.0);  // at the limit: the run goes on
  EXPECT_EQ(PollRunKeys(nullptr, 1), 0);
  EXPECT_TRUE(sink.Messages().empty());

  host.SetPlotRunMode(3);  // the limit holds even when no keys are read
  host.SetClock(RunFlags().startTime + 10.5);
  EXPECT_EQ(PollRunKeys(nullptr, 1), kEscapeKey);
  EXPECT_EQ(RunFlags().stopFlag, 1);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(sink.Messages()[0].text.rfind("CPTIME exceeded. Aborting the run.", 0), 0u);
  EXPECT_EQ(sink.Messages()[0].message_id, kErrorCpuTimeLimit);
  EXPECT_EQ(sink.Messages()[0].owner, &plot_window);
  EXPECT_EQ(PollRunKeys(nullptr, 1), kEscapeKey);
  EXPECT_EQ(sink.Messages().size(), 1u);
}

TEST_F(RunControlTest, RunErrorIsShownOnceOverTheLimitsDialogAtItsField) {
  host.SetLimitsDialog(&limits_dialog);
  ReportRunError(kLocateLimitsField, 2, "1,,3", kErrorMissingParameter);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_NE(sink.Messages()[0].text.find("Missing parameter."), std::string::npos);
  EXPECT_NE(sink.Messages()[0].text.find("1,,3"), std::string::npos);
  EXPECT_EQ(sink.Messages()[0].owner, &limits_dialog);
  EXPECT_EQ(host.FocusedLimitsField(), 2);
  EXPECT_TRUE(host.PlottingStopped());
  EXPECT_FALSE(host.LastRunCompleted());
  EXPECT_EQ(RunFlags().fatalError, 1);

  ReportRunError(kLocateWaveformRow, 1, "", kErrorOutOfMemory);
  EXPECT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(host.EraseCount(), 2);
  EXPECT_EQ(host.LimitsDialogOpened(), 1);
  EXPECT_FALSE(host.FocusedWaveformRow().has_value());
  EXPECT_EQ(RunFlags().fatalError, 1);
}

TEST_F(RunControlTest, RunErrorOwnerAndLocationFollowTheRunMode) {
  struct Case {
    bool quiet;
    int run_mode;
    bool dialog_opens;
    MessageWindow* owner;
    int fatal_flag;
    bool last_run_completed;
  };
  const Case cases[] = {
      {true, 0, false, &main_window, 0, true},     // quiet: only the message
      {false, 1, true, &limits_dialog, 1, true},   // the dialog opens; mode 1 keeps completion
      {false, 2, false, &main_window, 1, true},    // no dialog in other modes
  };
  for (const Case& c : cases) {
    RecordingMessageSink case_sink;
    ProgramMessageRoutes().sink = &case_sink;
    RecordingRunHost case_host;
    case_host.SetWindows(&main_window, &plot_window);
    case_host.SetLimitsDialog(&limits_dialog);
    case_host.SetQuietRun(c.quiet);
    case_host.SetPlotRunMode(c.run_mode);
    RunFlags().fatalError = 0;
    const std::array<MessageArg, 3> args{"X1", "V(X1)", ""};
    ReportRunErrorEx(case_host, kLocateWaveformRow, 4, "", 10402, args);
    ASSERT_EQ(case_sink.Messages().size(), 1u) << "mode " << c.run_mode;
    EXPECT_EQ(case_sink.Messages()[0].text, "Unknown identifier 'X1' in 'V(X1)'.\n");
    EXPECT_EQ(case_sink.Messages()[0].owner, c.owner) << "mode " << c.run_mode;
    EXPECT_EQ(case_host.LimitsDialogOpened(), c.dialog_opens ? 1 : 0);
    EXPECT_EQ(case_host.FocusedWaveformRow().has_value(), c.dialog_opens);
    EXPECT_EQ(case_host.EraseCount(), c.quiet ? 0 : 1);
    EXPECT_EQ(RunFlags().fatalError, c.fatal_flag);
    EXPECT_EQ(case_host.LastRunCompleted(), c.last_run_completed);
  }
}

TEST_F(RunControlTest, AnalysisStatusNamesTheRunningKind) {
  ExprValues().runningAnalysisKind = 1;
  ShowAnalysisStatus();
  EXPECT_EQ(host.ModeTextShown(), 1);
  EXPECT_EQ(host.StatusPrompts(), std::vector<std::string>{"Running AC Analysis."});
  host.SetStatusBarShown(false);
  ShowAnalysisStatus();
  EXPECT_EQ(host.ModeTextShown(), 1);
}

TEST(RecordingRunHostTest, RecordsEveryAcceptedPointOfEachRun) {
  RecordingRunHost host;
  host.BeginRun(0, 27.0);
  const double first[] = {1.0, 2.0};
  const double second[] = {3.0, 4.0};
  host.AcceptPoint(0.0, first);
  host.AcceptPoint(1e-3, second);
  host.EndRun(kErrorStoppedByUser);
  host.AcceptPoint(5.0, first);  // outside a run: kept in a run of its own
  ASSERT_EQ(host.Runs().size(), 2u);
  const RecordedRun& run = host.Runs()[0];
  EXPECT_EQ(run.analysisKind, 0);
  EXPECT_EQ(run.x, (std::vector<double>{0.0, 1e-3}));
  EXPECT_EQ(run.values[1], (std::vector<double>{3.0, 4.0}));
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.result, kErrorStoppedByUser);
  EXPECT_EQ(host.Runs()[1].x, std::vector<double>{5.0});
  EXPECT_FALSE(host.Runs()[1].ended);
}

}  // namespace
