#include "engine/analysis_runs.h"

#include "core/program_state.h"
#include "expr/expr_engine_values.h"

namespace {

thread_local int runs_in_progress = 0;

const ProgramStateJoin kAnalysisRunsReset([] { runs_in_progress = 0; });

}  // namespace

int RunningAnalysisKind() { return ExprValues().runningAnalysisKind; }

void SetRunningAnalysis(int kind, double analysis_value) {
  ExprValues().runningAnalysisKind = kind;
  ExprValues().analysis = analysis_value;
}

bool EngineRunInProgress() { return runs_in_progress > 0; }

EngineRunScope::EngineRunScope() { ++runs_in_progress; }

EngineRunScope::~EngineRunScope() { --runs_in_progress; }
