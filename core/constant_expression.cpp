#include "core/constant_expression.h"

#include "core/error_codes.h"
#include "core/expr_classes.h"
#include "core/expr_compiled.h"
#include "core/expr_compiler.h"
#include "core/expr_evaluator.h"

double EvaluateConstantExpression(const std::string& text, int* error) {
  // A quiet compile outside any analysis: a failure stays the pending error text.
  CRPNHeader expr;
  ExprParse request;
  InitExprParse(request, text, &expr, kExprOutsideAnalysis, kExprClassAnalog);
  request.quiet = 1;
  int code = CompileExpression(request);
  Complex value;
  if (code == kOk) code = EvaluateExpression(expr, &value);
  FreeCompiledExpr(expr);
  *error = code;
  return code == kOk ? value.re : 0.0;
}
