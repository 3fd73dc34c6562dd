/*
 * Checks how digital values become text and how a radix width is found in an expression's ops.
 * WithFlags builds an expression that carries just feature flags, and these pick the radix for
 * both formatting functions. With a radix flag the two must give the same text; without one
 * FormatDigitalBase gives an empty string and FormatDigitalValue a state letter.
 */
#include "plots/digital_value_text.h"

#include <gtest/gtest.h>

#include "expr/expr_classes.h"
#include "expr/expr_compiled.h"
#include "expr/expr_opcodes.h"

namespace {

CRPNHeader WithFlags(uint32_t flags) {
  CRPNHeader expr;
  expr.featureFlags = flags;
  return expr;
}

ExprOp Op(int16_t opcode, double value = 0.0) {
  ExprOp op;
  op.opcode = opcode;
  op.operand = ExprOperand::Value(value);
  return op;
}

TEST(DigitalValueTextTest, RadixDigitsArePaddedToTheBusWidth) {
  struct Case {
    uint32_t flags;
    double value;
    int width;
    const char* text;
  };
  // The digit count is the width over the bits per digit, rounded up: 8 bits make 2 hex digits but
  // 3 octal ones, so 9 prints as 011.
  const Case cases[] = {
      {kExprFlagBinRadix, 5, 8, "00000101"},
      {kExprFlagHexRadix, 5, 8, "05"},
      {kExprFlagHexRadix, 0xABC, 12, "abc"},
      {kExprFlagOctRadix, 9, 8, "011"},
      {kExprFlagDecRadix, 1234, 32, "1234"},                   // decimal is not padded
      {kExprFlagBinRadix | kExprFlagHexRadix, 5, 8, "05"},     // the last radix applied wins
      {kExprFlagBinRadix | kExprFlagDecRadix, 5, 8, "5"},
      {kExprFlagBinRadix, 300, 4, "100101100"},                // wider than the bus: not cut
      {kExprFlagBinRadix, 0, 0, "0"},
      {kExprFlagHexRadix, -3, 8, "00"},                        // no negative bus values
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDigitalBase(WithFlags(c.flags), c.value, c.width), c.text) << c.value;
    EXPECT_EQ(FormatDigitalValue(WithFlags(c.flags), c.value, c.width), c.text) << c.value;
  }
}

TEST(DigitalValueTextTest, WithoutRadixTheValueIsAStateLetter) {
  const CRPNHeader plain = WithFlags(kExprFlagDigital);
  // The state sits in the low three bits, below the strength bits of 0x1F8; 508 is 0x1F8 | 4,
  // hence X.
  EXPECT_EQ(FormatDigitalValue(plain, 0x1F8 | 3, 8), "1");
  EXPECT_EQ(FormatDigitalValue(plain, 0x1F8 | 1, 8), "R");
  EXPECT_EQ(FormatDigitalValue(plain, 508, 8), "X");
  EXPECT_EQ(FormatDigitalValue(plain, 3, 8), "Z");  // no strength
  EXPECT_EQ(FormatDigitalBase(plain, 5, 8), "");
}

TEST(DigitalValueTextTest, RadixWidthIsTheLargestConstantBeforeARadixOp) {
  CRPNHeader expr;
  EXPECT_EQ(MaxRadixWidth(expr), 0);
  // Only 8 and 16.7 are constants directly before a radix op, and 16.7 is cut to 16, not rounded;
  // 99 precedes an add, and 40 belongs to a kOpValue.
  expr.ops = {Op(kOpValue), Op(kOpConstant, 8), Op(kOpRadix), Op(kOpConstant, 16.7), Op(kOpRadix),
              Op(kOpConstant, 99), Op(kOpAdd), Op(kOpValue, 40), Op(kOpRadix)};
  EXPECT_EQ(MaxRadixWidth(expr), 16);
}

}  // namespace
