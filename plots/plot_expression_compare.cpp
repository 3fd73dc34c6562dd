/*
 * Walks both expressions in step and stops at the first difference, recursing into sub-expressions
 * pair by pair.
 */
#include "plots/plot_expression_compare.h"

#include <cstring>

#include "expr/expr_compiled.h"

bool TokenListsEqual(const CRPNHeader& a, const CRPNHeader& b) {
  // Equal sizes let both loops index b by a's counts.
  if (a.ops.size() != b.ops.size() || a.subExpressions.size() != b.subExpressions.size()) return false;
  for (size_t i = 0; i < a.ops.size(); ++i) {
    const ExprOp& x = a.ops[i];
    const ExprOp& y = b.ops[i];
    if (x.opcode != y.opcode || x.pushesValue != y.pushesValue) return false;
    static_assert(sizeof(ExprOperand) == 16);
    // Bytes, not numbers, are compared: 0.0 and -0.0 would differ.
    if (std::memcmp(&x.operand, &y.operand, sizeof(ExprOperand)) != 0) return false;
  }
  for (size_t i = 0; i < a.subExpressions.size(); ++i) {
    if (!TokenListsEqual(a.subExpressions[i], b.subExpressions[i])) return false;
  }
  return true;
}
