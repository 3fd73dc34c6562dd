/*
 * Keeps a plain, unowned pointer to the named session and works out the open kind, solution, run
 * and field context from it, so a null session and one whose kind is -1 both fall back to nothing
 * open.
 */
#include "plots/open_analysis.h"

#include "core/program_state.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "plots/analysis_session.h"

namespace {

AnalysisSession* ProgramSession = nullptr;

const ProgramStateJoin kOpenAnalysisReset([] { ProgramSession = nullptr; });

}  // namespace

void SetProgramAnalysisSession(AnalysisSession* session) { ProgramSession = session; }

const AnalysisSession* ProgramAnalysisSession() { return ProgramSession; }

int OpenAnalysisKind() { return ProgramSession != nullptr ? ProgramSession->OpenKind() : -1; }

const double* OpenAnalysisSolution() {
  // Any kind but -1 also proves ProgramSession is non-null, so it can be followed below.
  if (OpenAnalysisKind() == -1) return nullptr;
  return ProgramSession->RunExpressions().values.realSolution;
}

RunContext* OpenAnalysisRun() { return OpenAnalysisKind() != -1 ? &ProgramSession->Driver().Context() : nullptr; }

ExprContext& FieldExpressionContext() {
  RunContext* const open = OpenAnalysisRun();
  return open != nullptr ? open->expr : ThreadExprContext();
}
