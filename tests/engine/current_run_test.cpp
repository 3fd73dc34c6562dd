#include "engine/current_run.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/recording_run_results.h"
#include "engine/recording_run_status.h"
#include "engine/run_inputs.h"
#include "engine/run_status.h"

namespace {

// A run's inputs, results and status are the calling thread's: a scope binds them, an inner
// scope hides them until it ends, and another thread sees only its own.
TEST(CurrentRun, ScopesBindTheRunToTheirThreadAndNest) {
  EXPECT_FALSE(CurrentRunInputs().quiet);
  RunInputs outer_inputs;
  outer_inputs.plotRunMode = 1;
  RecordingRunResults outer_results;
  RecordingRunStatus outer_status;
  {
    const CurrentRunScope outer(outer_inputs, outer_results);
    const RunStatusScope outer_status_scope(outer_status);
    EXPECT_EQ(&CurrentRunInputs(), &outer_inputs);
    EXPECT_EQ(&CurrentRunResults(), &outer_results);
    EXPECT_EQ(&CurrentRunStatus(), &outer_status);
    {
      RunInputs inner_inputs;
      RecordingRunResults inner_results;
      const CurrentRunScope inner(inner_inputs, inner_results);
      EXPECT_EQ(&CurrentRunResults(), &inner_results);
    }
    EXPECT_EQ(&CurrentRunResults(), &outer_results);

    const RunInputs* other_inputs = nullptr;
    RunResults* other_results = nullptr;
    RunStatus* other_status = nullptr;
    std::thread other([&] {
      other_inputs = &CurrentRunInputs();
      other_results = &CurrentRunResults();
      other_status = &CurrentRunStatus();
    });
    other.join();
    EXPECT_NE(other_inputs, &outer_inputs);
    EXPECT_EQ(other_inputs->plotRunMode, kRunModeNormal);
    EXPECT_NE(other_results, &outer_results);
    EXPECT_NE(other_status, &outer_status);
  }
  EXPECT_NE(&CurrentRunResults(), &outer_results);
  EXPECT_NE(&CurrentRunStatus(), &outer_status);
}

}  // namespace
