// What the rest of the program asks of the analysis runs: which analysis is set up on the
// current circuit and whether a run of the engine is in progress.
#pragma once

// The kind of the analysis set up on the current circuit (0 transient, 1 AC, 2 DC), or -1 when
// none is.
int RunningAnalysisKind();

// Whether a run of the engine is in progress.
bool EngineRunInProgress();
