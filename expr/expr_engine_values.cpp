#include "expr/expr_engine_values.h"

#include "core/program_state.h"
ExprEngineValues ExprEngine;

void ResetExprEngineValues() { ExprEngine = ExprEngineValues{}; }

namespace {

// GMIN is loaded again by the option table's reset, which runs after this one.
const ProgramStateJoin kEngineValuesJoin(&ResetExprEngineValues);

}  // namespace
