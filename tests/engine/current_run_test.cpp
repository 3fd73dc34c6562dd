#include "engine/current_run.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/recording_run_results.h"
#include "engine/recording_run_status.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "engine/run_inputs.h"
#include "engine/run_status.h"

namespace {

// A run's inputs and results are its context's: a scope binds them to the context, an inner
// scope hides them until it ends, and another context (another thread's run) sees only its own.
TEST(CurrentRun, ScopesBindTheRunToItsContextAndNest) {
  RunContext run;
  EXPECT_FALSE(run.Inputs().quiet);
  RunInputs outer_inputs;
  outer_inputs.plotRunMode = 1;
  RecordingRunResults outer_results;
  RecordingRunStatus outer_status;
  outer_inputs.status = &outer_status;
  {
    const CurrentRunScope outer(run, outer_inputs, outer_results);
    EXPECT_EQ(&run.Inputs(), &outer_inputs);
    EXPECT_EQ(&run.Results(), &outer_results);
    EXPECT_EQ(&run.Status(), &outer_status);
    {
      RunInputs inner_inputs;
      RecordingRunResults inner_results;
      const CurrentRunScope inner(run, inner_inputs, inner_results);
      EXPECT_EQ(&run.Results(), &inner_results);
    }
    EXPECT_EQ(&run.Results(), &outer_results);

    int other_run_mode = -1;
    RunResults* other_results = nullptr;
    RunStatus* other_status = nullptr;
    std::thread other([&] {
      RunContext other_run;
      other_run_mode = other_run.Inputs().plotRunMode;
      other_results = &other_run.Results();
      other_status = &other_run.Status();
    });
    other.join();
    EXPECT_EQ(other_run_mode, kRunModeNormal);
    EXPECT_NE(other_results, &outer_results);
    EXPECT_NE(other_status, &outer_status);
  }
  EXPECT_NE(&run.Results(), &outer_results);
  EXPECT_EQ(&run.Inputs(), &NoRunInputs());
  EXPECT_NE(&run.Status(), &outer_status);
}

// A run shows its texts on the status its inputs name, else on the status its context shows on
// as it starts (the program's for a context given none), chosen once where it starts: a status
// installed meanwhile and a thread that reads the run find the same status, and an inner run's
// status gives way to the outer one's when it ends.
TEST(CurrentRun, ARunKeepsTheStatusItStartedWith) {
  RunContext run;
  RecordingRunStatus thread_status;
  RecordingRunStatus named_status;
  RecordingRunStatus installed_later;
  SetRunStatus(&thread_status);
  EXPECT_EQ(&run.Status(), &thread_status);
  RecordingRunResults results;
  const RunInputs inputs;
  const CurrentRunScope in_run(run, inputs, results);
  SetRunStatus(&installed_later);
  EXPECT_EQ(&run.Status(), &thread_status);
  {
    RunInputs named;
    named.status = &named_status;
    const CurrentRunScope inner(run, named, results);
    EXPECT_EQ(&run.Status(), &named_status);
    ShowAnalysisStatus(run);
  }
  EXPECT_EQ(named_status.ModeTextShown(), 1);
  EXPECT_EQ(thread_status.ModeTextShown(), 0);
  EXPECT_EQ(&run.Status(), &thread_status);
  RunStatus* seen = nullptr;
  std::thread other([&] { seen = &run.Status(); });
  other.join();
  EXPECT_EQ(seen, &thread_status);
  EXPECT_TRUE(installed_later.StatusPrompts().empty() && installed_later.ModeTextShown() == 0);
  SetRunStatus(nullptr);
}

// A run without a status of its own shows on the status of the analysis set up in its context
// (its driver bound one), not on the program's.
TEST(CurrentRun, ARunWithoutAStatusShowsOnItsAnalysisStatus) {
  RunContext run;
  RecordingRunStatus analysis_status;
  RecordingRunStatus thread_status;
  run.boundStatus = &analysis_status;
  SetRunStatus(&thread_status);
  RecordingRunResults results;
  const RunInputs inputs;
  {
    const CurrentRunScope in_run(run, inputs, results);
    ShowAnalysisStatus(run);
  }
  EXPECT_EQ(analysis_status.ModeTextShown(), 1);
  EXPECT_EQ(thread_status.ModeTextShown(), 0);
  EXPECT_EQ(&run.Status(), &analysis_status);
  SetRunStatus(nullptr);
}

// The windows reach the program's status and the thread's own run whatever a run on their
// thread was given: a run's own status and a context made current hide neither.
TEST(CurrentRun, TheProgramStatusAndTheThreadsOwnRunStayWhateverARunBinds) {
  RecordingRunStatus installed;
  SetRunStatus(&installed);
  RecordingRunStatus bound;
  RunContext run;
  {
    RunInputs inputs;
    inputs.status = &bound;
    RecordingRunResults results;
    const ScopedRunContext in_run(run);
    const CurrentRunScope run_scope(run, inputs, results);
    EXPECT_EQ(&run.Status(), &bound);
    EXPECT_EQ(&ProgramRunStatus(), &installed);
    EXPECT_EQ(&ThreadActiveExprContext(), &run.expr);
    EXPECT_NE(&ThreadRun(), &run);
    ProgramRunStatus().ShowStatusPrompt("window text");
    EXPECT_TRUE(bound.StatusPrompts().empty()) << "the run's status keeps to the run's texts";
  }
  EXPECT_EQ(&run.Status(), &installed);
  EXPECT_EQ(&ThreadActiveExprContext(), &ThreadRun().expr);
  SetRunStatus(nullptr);
  EXPECT_NE(&ProgramRunStatus(), &installed);
}

}  // namespace
