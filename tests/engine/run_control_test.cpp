/*
 * Checks how a run is interrupted and how its errors reach the user. Polling reads scripted keys
 * and a settable clock from a recording status, and sets the stop flag in the run's control
 * record. Error reports go through the program's message routes to a recording sink, while their
 * effects on dialogs and plots land in recording results. A scope object ties the run to its
 * inputs and results, so it must be alive while these calls are made. The last test checks the
 * recording results class itself.
 */
#include "engine/run_control.h"

#include <gtest/gtest.h>

#include <string>

#include "core/error_codes.h"
#include "core/message_routes.h"
#include "core/message_subjects.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "engine/current_run.h"
#include "engine/recording_run_results.h"
#include "engine/recording_run_status.h"
#include "engine/run_inputs.h"
#include "engine/simulation_options.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"

namespace {

class FakeWindow : public MessageWindow {
 public:
  int WindowKind() const override { return 5; }
  std::string FrameTitle() const override { return "window"; }
};

// PollRunKeys only hands the draw target on to the run's results, which never read it here.
RunDrawTarget* const kDrawTarget = reinterpret_cast<RunDrawTarget*>(0x1000);

class RunControlTest : public ::testing::Test {
 protected:
  // Message routes and option settings are program-wide, so they are reset before and after each
  // test to keep one test's sink or option texts from reaching the next.
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink;
    inputs.messageOwner = &plot_window;
    // The clock equals the start time, so no time has been used when a test begins; the time limit
    // test moves only the clock.
    status.SetClock(1000.0);
    run.control.startTime = 1000.0;
  }
  void TearDown() override {
    ResetMessageRoutes();
    ResetProgramState();
  }

  RecordingMessageSink sink;
  RecordingRunStatus status;
  RecordingRunResults results;
  // The run reads its keys and shows its texts on the status its inputs name.
  RunInputs inputs{.status = &status};
  // The run under test: not the thread's own, so that what reaches it came through the calls.
  RunContext run;
  // Declared after the run, inputs and results it refers to, because members are built in this
  // order and destroyed in reverse: the scope ends while all three still exist.
  const CurrentRunScope in_run{run, inputs, results};
  FakeWindow plot_window;
  FakeWindow limits_dialog;
};

TEST_F(RunControlTest, KeyboardIsReadOnlyOnEveryNthCall) {
  // With an interval of 6, calls 1 to 5 return 0 without touching the keyboard, the sixth reads
  // it, and the next read comes on the twelfth.
  for (int call = 1; call <= 5; ++call) EXPECT_EQ(PollRunKeys(run, nullptr, 6), 0);
  EXPECT_EQ(status.KeyReads(), 0);
  PollRunKeys(run, nullptr, 6);
  EXPECT_EQ(status.KeyReads(), 1);
  for (int call = 1; call <= 6; ++call) PollRunKeys(run, nullptr, 6);
  EXPECT_EQ(status.KeyReads(), 2);
}

TEST_F(RunControlTest, EscStopsTheRunAndStaysPending) {
  status.ScriptKeys({kEscapeKey});
  EXPECT_EQ(PollRunKeys(run, nullptr, 1), kEscapeKey);
  EXPECT_EQ(run.control.stopFlag, 1);
  // Later polls return the pending Escape without reading again, so callers that poll further down
  // the line also see the stop.
  for (int call = 0; call < 3; ++call) EXPECT_EQ(PollRunKeys(run, nullptr, 1), kEscapeKey);
  EXPECT_EQ(status.KeyReads(), 1);
}

TEST_F(RunControlTest, PTogglesPlotUpdatesOnceAndIsConsumed) {
  // Two keys are needed to show that the first was consumed: p turns updates off and P turns them
  // on again, each with its own read.
  status.ScriptKeys({'p', 'P'});
  EXPECT_EQ(PollRunKeys(run, kDrawTarget, 1), 0);
  EXPECT_FALSE(results.PlotUpdates());
  EXPECT_EQ(run.control.pendingKey, 0);
  EXPECT_EQ(PollRunKeys(run, kDrawTarget, 1), 0);
  EXPECT_TRUE(results.PlotUpdates());
  EXPECT_EQ(status.KeyReads(), 2);
  EXPECT_EQ(run.control.stopFlag, 0);
}

TEST_F(RunControlTest, PWithoutDrawTargetStaysPendingAndOtherKeysAreDropped) {
  // The x is read and forgotten. P needs a draw target to act, so without one it stays pending and
  // is returned again: three polls make two reads, and plot updates stay on.
  status.ScriptKeys({'x', 'P'});
  EXPECT_EQ(PollRunKeys(run, nullptr, 1), 0);
  EXPECT_EQ(run.control.pendingKey, 0);
  EXPECT_EQ(PollRunKeys(run, nullptr, 1), 'P');
  EXPECT_EQ(PollRunKeys(run, nullptr, 1), 'P');
  EXPECT_EQ(status.KeyReads(), 2);
  EXPECT_TRUE(results.PlotUpdates());
}

TEST_F(RunControlTest, QuietRunsAndRunModeThreeReadNoKeys) {
  // A key that would stop the run is waiting throughout, so the clear stop flag at the end shows
  // it was not read. Quiet is switched off again before mode 3 is set, so that each condition is
  // tested alone.
  status.ScriptKeys({kEscapeKey});
  inputs.quiet = true;
  EXPECT_EQ(PollRunKeys(run, nullptr, 1), 0);
  inputs.quiet = false;
  inputs.plotRunMode = 3;
  EXPECT_EQ(PollRunKeys(run, nullptr, 1), 0);
  EXPECT_EQ(status.KeyReads(), 0);
  EXPECT_EQ(run.control.stopFlag, 0);
}

TEST_F(RunControlTest, CpuTimeLimitStopsTheRunWithItsMessage) {
  SimulationOptionTexts[FindSimulationOption("CPTIME")] = "10";
  // The option text alone does not affect this run; loading turns it into the limit the poll
  // compares with.
  LoadSimulationOptions(run, OptionRows::kAll);
  // The comparison is strict: with a limit of 10, an elapsed 10.0 passes and 10.5 stops the run.
  status.SetClock(run.control.startTime + 10.0);  // at the limit: the run goes on
  EXPECT_EQ(PollRunKeys(run, nullptr, 1), 0);
  EXPECT_TRUE(sink.Messages().empty());

  inputs.plotRunMode = 3;  // the limit holds even when no keys are read
  status.SetClock(run.control.startTime + 10.5);
  EXPECT_EQ(PollRunKeys(run, nullptr, 1), kEscapeKey);
  EXPECT_EQ(run.control.stopFlag, 1);
  ASSERT_EQ(sink.Messages().size(), 1u);
  // Finding the text at position 0 means the message starts with it; whatever follows is left
  // open.
  EXPECT_EQ(sink.Messages()[0].text.rfind("CPTIME exceeded. Aborting the run.", 0), 0u);
  EXPECT_EQ(sink.Messages()[0].message_id, kErrorCpuTimeLimit);
  EXPECT_EQ(sink.Messages()[0].owner, &plot_window);
  // The stop is reported as a pending Escape, so polling again returns it without a second
  // message.
  EXPECT_EQ(PollRunKeys(run, nullptr, 1), kEscapeKey);
  EXPECT_EQ(sink.Messages().size(), 1u);
}

TEST_F(RunControlTest, RunErrorIsShownOnceOverTheLimitsDialogAtItsField) {
  results.SetLimitsDialog(&limits_dialog);
  ReportRunError(run, kLocateLimitsField, 2, "1,,3", kErrorMissingParameter);
  ASSERT_EQ(sink.Messages().size(), 1u);
  EXPECT_NE(sink.Messages()[0].text.find("Missing parameter."), std::string::npos);
  EXPECT_NE(sink.Messages()[0].text.find("1,,3"), std::string::npos);
  EXPECT_EQ(sink.Messages()[0].owner, &limits_dialog);
  EXPECT_EQ(results.FocusedLimitsField(), 2);
  EXPECT_TRUE(results.PlottingStopped());
  EXPECT_FALSE(results.LastRunCompleted());
  EXPECT_EQ(run.control.fatalError, 1);

  // The first report left fatalError set, so this one shows no message, opens no dialog and
  // focuses no row; it still erases the plot, which brings the count to 2.
  ReportRunError(run, kLocateWaveformRow, 1, "", kErrorOutOfMemory);
  EXPECT_EQ(sink.Messages().size(), 1u);
  EXPECT_EQ(results.EraseCount(), 2);
  EXPECT_EQ(results.LimitsDialogOpened(), 1);
  EXPECT_FALSE(results.FocusedWaveformRow().has_value());
  EXPECT_EQ(run.control.fatalError, 1);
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
      {true, 0, false, nullptr, 0, true},          // quiet: only the message, over the main window
      {false, 1, true, &limits_dialog, 1, true},   // the dialog opens; mode 1 keeps completion
      {false, 2, false, nullptr, 1, true},         // no dialog in other modes
  };
  for (const Case& c : cases) {
    RecordingMessageSink case_sink;
    ProgramMessageRoutes().sink = &case_sink;
    RecordingRunResults case_results;
    RunInputs case_inputs;
    case_results.SetLimitsDialog(&limits_dialog);
    case_inputs.quiet = c.quiet;
    case_inputs.plotRunMode = c.run_mode;
    // Binds the same run to this case's own inputs and results, so the counts checked below start
    // at zero for each case.
    const CurrentRunScope case_run(run, case_inputs, case_results);
    // Must be cleared for each case: the flag left by the mode 1 case would silence the message
    // expected in mode 2.
    run.control.fatalError = 0;
    // The first two arguments fill the identifier and the expression in the message; the empty
    // third does not show in it.
    const std::array<MessageArg, 3> args{"X1", "V(X1)", ""};
    ReportRunErrorEx(run, kLocateWaveformRow, 4, "", 10402, args);
    ASSERT_EQ(case_sink.Messages().size(), 1u) << "mode " << c.run_mode;
    EXPECT_EQ(case_sink.Messages()[0].text, "Unknown identifier 'X1' in 'V(X1)'.\n");
    EXPECT_EQ(case_sink.Messages()[0].owner, c.owner) << "mode " << c.run_mode;
    EXPECT_EQ(case_results.LimitsDialogOpened(), c.dialog_opens ? 1 : 0);
    EXPECT_EQ(case_results.FocusedWaveformRow().has_value(), c.dialog_opens);
    EXPECT_EQ(case_results.EraseCount(), c.quiet ? 0 : 1);
    EXPECT_EQ(run.control.fatalError, c.fatal_flag);
    EXPECT_EQ(case_results.LastRunCompleted(), c.last_run_completed);
  }
}

TEST_F(RunControlTest, AnalysisStatusNamesTheRunningKind) {
  run.expr.values.runningAnalysisKind = 1;
  ShowAnalysisStatus(run);
  EXPECT_EQ(status.ModeTextShown(), 1);
  EXPECT_EQ(status.StatusPrompts(), std::vector<std::string>{"Running AC Analysis."});
  status.SetStatusBarShown(false);
  // With the status bar hidden the call shows nothing, so the count stays at 1.
  ShowAnalysisStatus(run);
  EXPECT_EQ(status.ModeTextShown(), 1);
}

TEST(RecordingRunResultsTest, RecordsEveryAcceptedPointOfEachRun) {
  RecordingRunResults results;
  results.BeginRun({.analysisKind = 0, .temperature = 27.0});
  const double first[] = {1.0, 2.0};
  const double second[] = {3.0, 4.0};
  results.AcceptPoint(0.0, first);
  results.AcceptPoint(1e-3, second);
  results.EndRun(kErrorStoppedByUser);
  // No run is open after EndRun, so this point starts a second record, which is not marked as
  // ended because no EndRun follows.
  results.AcceptPoint(5.0, first);  // outside a run: kept in a run of its own
  ASSERT_EQ(results.Runs().size(), 2u);
  const RecordedRun& run = results.Runs()[0];
  EXPECT_EQ(run.analysisKind, 0);
  EXPECT_EQ(run.x, (std::vector<double>{0.0, 1e-3}));
  EXPECT_EQ(run.values[1], (std::vector<double>{3.0, 4.0}));
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.result, kErrorStoppedByUser);
  EXPECT_EQ(results.Runs()[1].x, std::vector<double>{5.0});
  EXPECT_FALSE(results.Runs()[1].ended);
}

}  // namespace
