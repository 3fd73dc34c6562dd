// What the rest of the program asks of the analysis runs: which analysis is set up on the
// current circuit and whether a run of the engine is in progress.
#pragma once

class RunContext;

// The kind of the analysis set up in the run (0 transient, 1 AC, 2 DC), or -1 when none is.
int RunningAnalysisKind(const RunContext& run);

// Sets the analysis that is set up in the run (-1 none) and the value the expression variable
// ANALYSIS reads: the kind for an analysis with a window, 3, 4 or 5 for the quiet runs of Dynamic
// DC, the transfer function and the sensitivity analysis, -1 for none.
void SetRunningAnalysis(RunContext& run, int kind, double analysis_value);

// Whether a run of the engine is in progress.
bool EngineRunInProgress();

// Marks a run of the engine as in progress for as long as it lives.
class EngineRunScope {
 public:
  EngineRunScope();
  ~EngineRunScope();
  EngineRunScope(const EngineRunScope&) = delete;
  EngineRunScope& operator=(const EngineRunScope&) = delete;
};
