/*
 * Checks that TokenListsEqual calls two compiled expressions equal only when their ops, operands
 * and sub-expressions all agree. Variants are copied from one base list, and each differs from its
 * counterpart in a single place. Untouched copies must compare equal, altered ones unequal.
 */
#include "plots/plot_expression_compare.h"

#include <gtest/gtest.h>

#include "expr/expr_compiled.h"
#include "expr/expr_opcodes.h"

namespace {

ExprOp OpPlotExpressionCompare(int16_t opcode, ExprOperand operand = {}) {
  ExprOp op;
  op.opcode = opcode;
  op.pushesValue = IsValuePushOpcode(opcode) ? 1 : 0;
  op.operand = operand;
  return op;
}

TEST(PlotExpressionCompareTest, EqualOnlyWhenEveryOpAndOperandMatches) {
  // Both nodes hold 0.0, so only their addresses tell the operands apart; comparing the values
  // pointed to would miss the change.
  const double node_a = 0.0, node_b = 0.0;
  CRPNHeader base;
  base.ops = {OpPlotExpressionCompare(kOpValue, ExprOperand::Address(&node_a)), OpPlotExpressionCompare(kOpConstant, ExprOperand::Value(2)),
              OpPlotExpressionCompare(kOpMultiply)};
  CRPNHeader same = base;
  EXPECT_TRUE(TokenListsEqual(base, same));

  CRPNHeader other_address = base;
  other_address.ops[0].operand = ExprOperand::Address(&node_b);
  CRPNHeader other_constant = base;
  // The first part stays 2 and the second is only 1e-300, so a comparison with a tolerance would
  // miss it.
  other_constant.ops[1].operand = ExprOperand::Value(2, 1e-300);
  CRPNHeader other_op = base;
  other_op.ops[2] = OpPlotExpressionCompare(kOpAdd);
  CRPNHeader shorter = base;
  // The shorter list is a prefix of the base, so the lengths have to count too.
  shorter.ops.pop_back();
  // A sub-expression (a function's argument compiled apart) counts as part of the expression.
  CRPNHeader with_argument = base;
  with_argument.subExpressions.push_back(base);
  CRPNHeader other_argument = with_argument;
  other_argument.subExpressions[0].ops[0].operand = ExprOperand::Address(&node_b);
  EXPECT_TRUE(TokenListsEqual(with_argument, CRPNHeader(with_argument)));
  EXPECT_FALSE(TokenListsEqual(with_argument, other_argument));
  for (const CRPNHeader* differing : {&other_address, &other_constant, &other_op, &shorter, &with_argument}) {
    EXPECT_FALSE(TokenListsEqual(base, *differing));
  }
}

}  // namespace
