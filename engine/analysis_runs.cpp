#include "engine/analysis_runs.h"

#include "expr/expr_engine_values.h"

int RunningAnalysisKind() { return ExprEngine.runningAnalysisKind; }
