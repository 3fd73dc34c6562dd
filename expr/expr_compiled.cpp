/*
 * Empties compiled expressions, wholly or just their owned vectors.
 */
#include "expr/expr_compiled.h"

void InitCompiledExpr(CRPNHeader& expr) { expr = CRPNHeader{}; }

void FreeCompiledExpr(CRPNHeader& expr) {
  expr.ops.clear();
  expr.subExpressions.clear();
}
