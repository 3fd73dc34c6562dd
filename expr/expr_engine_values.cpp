#include "expr/expr_engine_values.h"

#include "core/program_state.h"

namespace {

// The context of a thread outside any run, and the one made current over it (null: its own).
thread_local ExprContext own_context;
thread_local ExprContext* current_context = nullptr;

// The thread's own context: the one it works in outside any run. GMIN is loaded again by the
// option table's reset, which runs after this one.
const ProgramStateJoin kEngineValuesJoin([] { ResetExprEngineValues(own_context); });

}  // namespace

ExprContext& CurrentExprContext() { return current_context != nullptr ? *current_context : own_context; }

ExprContext& ThreadExprContext() { return own_context; }

ExprContext* SetCurrentExprContext(ExprContext* context) {
  ExprContext* const previous = current_context;
  current_context = context == &own_context ? nullptr : context;
  return previous;
}

ScopedExprContext::ScopedExprContext(ExprContext& context) : previous_(SetCurrentExprContext(&context)) {}

ScopedExprContext::~ScopedExprContext() { SetCurrentExprContext(previous_); }

void ResetExprEngineValues(ExprContext& context) { context.values = ExprEngineValues{}; }
