/*
 * Checks that ParseValue and ParseValueEx read plain numbers with unit suffixes and evaluate other
 * text as a constant expression. A failure gives 0 and leaves its message in the shared last-error
 * text until that is cleared or replaced.
 */
#include "expr/constant_expression.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/number_parse.h"

using ::testing::EndsWith;

TEST(ConstantExpression, NumberFieldsFallBackToConstantExpressions) {
  EXPECT_EQ(ParseValue("2*3k"), 6000);
  EXPECT_DOUBLE_EQ(ParseValue("1/(2*PI*1K)"), 1 / (2 * 3.141592653589793 * 1000));
  // The start value -1 shows that success writes 0 instead of leaving the variable alone.
  int error = -1;
  EXPECT_EQ(ParseValueEx("2*3", &error), 6);
  EXPECT_EQ(error, 0);
  // The complex operand is reduced to a real number: the square root of 9 + 16 is 5.
  EXPECT_EQ(ParseValueEx("MAG(3+4*J)", &error), 5);
  EXPECT_EQ(error, 0);
}

TEST(ConstantExpression, FailuresLeaveTheirMessagePendingAndGiveZero) {
  int error = 0;
  EXPECT_EQ(ParseValueEx("2*", &error), 0);
  EXPECT_EQ(error, kErrorPendingText);
  EXPECT_EQ(LastErrorText(), "Operand expected in '2*'.");
  // Simulator values have no meaning outside an analysis.
  EXPECT_EQ(ParseValueEx("TIME*2", &error), 0);
  EXPECT_EQ(error, kErrorPendingText);
  EXPECT_EQ(LastErrorText(), "Can't use expression 'TIME' in 'TIME*2'.");
  EXPECT_EQ(ParseValueEx("7 MOD 0", &error), 0);
  EXPECT_THAT(LastErrorText(), EndsWith("Floating point 'invalid operation'."));
  ClearLastError();
}

TEST(ParseValueEx, ReturnsAPlainNumberWithoutTheExpressionFallback) {
  int error = -1;
  EXPECT_DOUBLE_EQ(ParseValueEx("2.2K", &error), 2200);
  EXPECT_EQ(error, 0);
  EXPECT_DOUBLE_EQ(ParseValue("1MEG"), 1e6);
}

TEST(ParseValueEx, AnExpressionThatFailsGivesZeroAndLeavesItsMessagePending) {
  ClearLastError();
  int error = 0;
  EXPECT_EQ(ParseValueEx("2*(", &error), 0);
  EXPECT_EQ(error, kErrorPendingText);
  EXPECT_NE(LastErrorText().find("2*("), std::string::npos) << LastErrorText();
  // Without an error output, this 0 looks the same as a real zero; only the pending message tells
  // them apart.
  EXPECT_EQ(ParseValue("2*("), 0);
}
