#include "expr/expr_engine_values.h"

ExprEngineValues ExprEngine;

void ResetExprEngineValues() { ExprEngine = ExprEngineValues{}; }
