#include "expr/constant_expression.h"

#include "core/error_codes.h"
#include "core/number_parse.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiled.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator.h"

double EvaluateConstantExpression(const std::string& text, int* error, ExprCompileSession* within) {
  // A quiet compile outside any analysis: a failure stays the pending error text. The
  // expression lives for this call only: a literal argument compiles in the context of the
  // compile that reads it, a number field's text in the context active on the thread. The
  // readers of number fields (dialogs, files, statements, the limits of a run) are many and name
  // no context; the one active on the thread is the run's while one is set up on it (its driver
  // or the evaluation that reads the text made it active), so a text reads the run's values.
  ExprContext* const session_context = CompileSessionContext(within);
  ExprContext& context = session_context != nullptr ? *session_context : ThreadActiveExprContext();
  CRPNHeader expr;
  ExprParse request;
  InitExprParse(request, text, &expr, kExprOutsideAnalysis, kExprClassAnalog, context);
  request.quiet = 1;
  request.session = within;
  int code = CompileExpression(request);
  Complex value;
  if (code == kOk) code = EvaluateExpression(expr, &value);
  FreeCompiledExpr(expr);
  *error = code;
  return code == kOk ? value.re : 0.0;
}

double ParseValueEx(std::string_view text, int* error, ExprCompileSession* within) {
  const double value = ParseNumber(text);
  int code = 0;
  double result = value;
  if (ParseErrorFlag) {
    result = EvaluateConstantExpression(std::string(text), &code, within);
    if (code != 0) result = 0;
  }
  if (error) *error = code;
  return result;
}

double ParseValue(std::string_view text) {
  int error = 0;
  return ParseValueEx(text, &error);
}
