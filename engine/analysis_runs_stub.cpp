// The analysis runs are not built yet: no run is ever in progress.
#include "engine/analysis_runs.h"

bool EngineRunInProgress() { return false; }
