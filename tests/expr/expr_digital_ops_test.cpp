#include "expr/expr_digital_ops.h"

#include <gtest/gtest.h>

#include "core/last_error.h"
#include "expr_test_support.h"

TEST(ExprDigitalOps, PinDelaysBecomeCompactOpsAndThenTicks) {
  CRPNHeader expr;
  ASSERT_EQ(CompileQuietly("DELAY(1N, -1, 3N)", expr, kExprInTransient, kExprClassPinDelay), kOk)
      << LastErrorText();
  std::vector<DigitalExprOp> ops;
  ASSERT_EQ(ExprToDigitalOps(ops, expr, 0), kOk);
  ASSERT_EQ(ops.size(), 4u);
  EXPECT_EQ(ops[0].opcode, kOpDelayConstant);
  EXPECT_EQ(ops[3].opcode, kOpDelay);
  EXPECT_DOUBLE_EQ(ops[2].value, 3e-9);

  // The missing typical delay is the mean of the other two.
  ConvertExprDelaysToTicks(ops, DigitalDelayScale{0.5, 1.5, 1e-9});
  EXPECT_EQ(ops[0].word, 1);
  EXPECT_EQ(ops[1].word, 2);
  EXPECT_EQ(ops[2].word, 3);
}

TEST(ExprDigitalOps, ConstantsBecomeIntegersUnlessDoublesAreKept) {
  CRPNHeader expr;
  ASSERT_EQ(CompileQuietly("2.75", expr), kOk);
  std::vector<DigitalExprOp> ops;
  ASSERT_EQ(ExprToDigitalOps(ops, expr, 0), kOk);
  EXPECT_EQ(ops[0].opcode, kOpDigitalConstant);
  EXPECT_EQ(ops[0].word, 2);
  ASSERT_EQ(ExprToDigitalOps(ops, expr, kDigitalOpsKeepDoubles), kOk);
  EXPECT_EQ(ops[0].word, 0);
  EXPECT_EQ(ops[0].value, 2.75);
}

TEST(ExprDigitalOps, MissingDelaysAreDerivedFromTheGivenOnes) {
  const DigitalDelayScale scale{0.5, 2.0, 1.0};
  struct Case {
    double min, typ, max;
    int expectedMin, expectedTyp, expectedMax;
  };
  const Case defaults[] = {
      {-1, 10, -1, 5, 10, 20},   // from the typical value
      {4, -1, 8, 4, 6, 8},       // the mean of both
      {-1, -1, 20, 5, 10, 20},   // from the maximum
      {5, -1, -1, 5, 10, 20},    // from the minimum
      {-1, -1, -1, 0, 0, 0},     // nothing given
  };
  using Conversion = void (*)(int&, int&, int&, double, double, double, const DigitalDelayScale&);
  auto check = [&scale](Conversion convert, const Case& c) {
    int min = -1, typ = -1, max = -1;
    convert(min, typ, max, c.min, c.typ, c.max, scale);
    EXPECT_EQ(min, c.expectedMin);
    EXPECT_EQ(typ, c.expectedTyp);
    EXPECT_EQ(max, c.expectedMax);
  };
  for (const Case& c : defaults) check(DefaultDelayTriplet, c);
  const Case steps[] = {
      {-1, 10, -1, 0, 10, 10},  // the maximum takes a positive typical value
      {3, 0, -1, 3, 0, 3},      // otherwise the minimum
      {2, -1, 6, 2, 4, 6},      // a missing typical value is the mean
  };
  for (const Case& c : steps) check(DelayTripletToSteps, c);
}
