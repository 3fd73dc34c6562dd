/*
 * Run progress is a per-thread count that EngineRunScope objects raise and lower, while the
 * analysis kind and value sit in each run's expression values.
 */
#include "engine/analysis_runs.h"

#include "core/program_state.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"

namespace {

// A count, not a flag: an inner scope ending leaves the outer run in progress.
thread_local int runs_in_progress = 0;

const ProgramStateJoin kAnalysisRunsReset([] { runs_in_progress = 0; });

}  // namespace

int RunningAnalysisKind(const RunContext& run) { return run.expr.values.runningAnalysisKind; }

void SetRunningAnalysis(RunContext& run, int kind, double analysis_value) {
  run.expr.values.runningAnalysisKind = kind;
  run.expr.values.analysis = analysis_value;
}

bool EngineRunInProgress() { return runs_in_progress > 0; }

EngineRunScope::EngineRunScope() { ++runs_in_progress; }

EngineRunScope::~EngineRunScope() { --runs_in_progress; }
