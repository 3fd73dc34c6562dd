#include "expr/expr_engine_values.h"

#include "core/program_state.h"

namespace {

// The context of a thread outside any run, and the one made active over it (null: its own).
thread_local ExprContext own_context;
thread_local ExprContext* active_context = nullptr;

// The thread's own context: the one it works in outside any run. GMIN is loaded again by the
// option table's reset, which runs after this one.
const ProgramStateJoin kEngineValuesJoin([] { ResetExprEngineValues(own_context); });

}  // namespace

ExprContext& ThreadActiveExprContext() { return active_context != nullptr ? *active_context : own_context; }

ExprContext& ThreadExprContext() { return own_context; }

ExprContext* SetThreadActiveExprContext(ExprContext* context) {
  ExprContext* const previous = active_context;
  active_context = context == &own_context ? nullptr : context;
  return previous;
}

ScopedExprContext::ScopedExprContext(ExprContext& context) : previous_(SetThreadActiveExprContext(&context)) {}

ScopedExprContext::~ScopedExprContext() { SetThreadActiveExprContext(previous_); }

void ResetExprEngineValues(ExprContext& context) { context.values = ExprEngineValues{}; }
