#include "expr/constant_expression.h"

#include "core/error_codes.h"
#include "core/number_parse.h"
#include "expr/expr_classes.h"
#include "expr/expr_compiled.h"
#include "expr/expr_compiler.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator.h"

namespace {

double EvaluateInContext(const std::string& text, int* error, ExprContext& context, ExprCompileSession* within) {
  // A quiet compile outside any analysis: a failure stays the pending error text. The
  // expression lives for this call only.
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

// The number of a text, else the value of its expression in the context.
double ParseValueIn(std::string_view text, int* error, ExprContext& context, ExprCompileSession* within) {
  const double value = ParseNumber(text);
  int code = 0;
  double result = value;
  if (ParseErrorFlag) {
    result = EvaluateInContext(std::string(text), &code, context, within);
    if (code != 0) result = 0;
  }
  if (error) *error = code;
  return result;
}

// A literal argument compiles in the context of the compile that reads it; any other text in
// the context of the evaluation that reads it, made active on the thread while it runs.
ExprContext& ContextWithin(ExprCompileSession* within) {
  ExprContext* const session_context = CompileSessionContext(within);
  return session_context != nullptr ? *session_context : ThreadActiveExprContext();
}

}  // namespace

double EvaluateConstantExpression(const std::string& text, int* error, ExprContext& context) {
  return EvaluateInContext(text, error, context, nullptr);
}

double EvaluateConstantExpression(const std::string& text, int* error, ExprCompileSession* within) {
  return EvaluateInContext(text, error, ContextWithin(within), within);
}

double ParseValueEx(std::string_view text, int* error, ExprContext& context) {
  return ParseValueIn(text, error, context, nullptr);
}

double ParseValueEx(std::string_view text, int* error, ExprCompileSession* within) {
  return ParseValueIn(text, error, ContextWithin(within), within);
}

double ParseValue(std::string_view text, ExprContext& context) {
  int error = 0;
  return ParseValueEx(text, &error, context);
}

double ParseValue(std::string_view text) {
  int error = 0;
  return ParseValueEx(text, &error);
}
