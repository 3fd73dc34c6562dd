#include "expr/expr_evaluator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/last_error.h"
#include "core/program_state.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator_hooks.h"
#include "expr/expr_math_fault.h"
#include "expr/expr_vector_context.h"
#include "expr_test_support.h"

using ::testing::EndsWith;

namespace {

class ExprEvaluatorTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetExprEvaluatorHooks({});
    ResetProgramState();
  }

  // Compiles (quietly, as a transient plot expression) and evaluates; the compile must succeed.
  int Evaluate(const std::string& text, Complex& value, uint32_t classes = kExprClassAnalog) {
    const int compiled = CompileQuietly(text, expr, kExprInTransient | kExprInPlotLimits, classes);
    EXPECT_EQ(compiled, kOk) << text << ": " << LastErrorText();
    if (compiled != kOk) return compiled;
    return EvaluateExpression(expr, &value);
  }

  CRPNHeader expr;
  // The values of the context the test's expressions compile in (the thread's own).
  ExprEngineValues& values = ThreadExprContext().values;
};

struct ValueCase {
  std::string text;
  double re;
  double im = 0;
};

}  // namespace

// An expression compiled for a context reads that context's values and leaves its fault state
// there, whichever context is current when it is evaluated; the current one is back after.
TEST_F(ExprEvaluatorTest, AnExpressionReadsTheContextItWasCompiledFor) {
  ExprContext bound;
  bound.values.time = 2.0;
  ExprContext other;
  other.values.time = 5.0;
  const ScopedExprContext in_other(other);
  ExprParse request;
  InitExprParse(request, "TIME*3", &expr, kExprInTransient | kExprInPlotLimits, kExprClassAnalog, bound);
  request.quiet = 1;
  ASSERT_EQ(CompileExpression(request), kOk) << LastErrorText();
  EXPECT_EQ(expr.context, &bound);
  Complex value;
  ASSERT_EQ(EvaluateExpression(expr, &value), kOk);
  EXPECT_EQ(value.re, 6.0);
  bound.values.time = 4.0;
  ASSERT_EQ(EvaluateExpression(expr, &value), kOk);
  EXPECT_EQ(value.re, 12.0);
  EXPECT_EQ(&ThreadActiveExprContext(), &other);

  // A compile in the thread's own context reads the thread's values, though another is current.
  CRPNHeader own;
  ThreadExprContext().values.time = 7.0;
  ASSERT_EQ(CompileQuietly("TIME", own, kExprInTransient | kExprInPlotLimits), kOk);
  EXPECT_EQ(own.context, &ThreadExprContext());
  ASSERT_EQ(EvaluateExpression(own, &value), kOk);
  EXPECT_EQ(value.re, 7.0);
  ThreadExprContext().values.time = 0.0;
}

TEST_F(ExprEvaluatorTest, ComputesTheValuesOfTheOperators) {
  const std::vector<ValueCase> cases = {
      // precedence and associativity
      {"2+3*4", 14}, {"(2+3)*4", 20}, {"10-4-3", 3}, {"24/4/2", 3}, {"2**3**2", 64},
      {"1+2 > 2", 1}, {"1 < 2 AND 3 > 2", 1}, {"0 OR 1 AND 0", 0},
      // power and unary minus
      {"2**3", 8}, {"2^3", 8}, {"-2**2", -4}, {"2**-1", 0.5}, {"3*-2", -6}, {"-(2+3)", -5},
      {"(-8)**(1/3)", 0}, {"(-2)**3", -8}, {"POW(2,10)", 1024}, {"PWR(-2,2)", 4}, {"PWRS(-2,2)", -4},
      {"2**NOT 0", 2},
      // DIV and MOD
      {"7 MOD 3", 1}, {"-7 MOD 3", -1}, {"7 DIV 2", 3}, {"-7 DIV 2", -3}, {"7 DIV 0", 7e50},
      // logic groups and comparisons
      {"NOT 0", 1}, {"NOT NOT 1", 1}, {"NOT 2", 0}, {"1 AND 0", 0}, {"1 OR 0", 1}, {"1 XOR 1", 0},
      {"1 NAND 1", 0}, {"0 NOR 0", 1}, {"3 > 2", 1}, {"2 >= 3", 0}, {"2 <= 2", 1}, {"2 = 2", 1},
      {"2 == 3", 0}, {"2 <> 3", 1}, {"2 != 2", 0}, {"(3>2) ^ (1>0)", 0}, {"6 & 3", 2}, {"6 | 3", 7},
      {"~0", -1},
      // functions of the evaluator
      {"TABLE(2,1,10,3,30)", 20}, {"TABLE(0,1,10,3,30)", 10}, {"TABLE(5,1,10,3,30)", 30},
      {"TABLE(1,1,10,1,20)", 15}, {"TABLE(7,2,5)", 5}, {"TABLE(2.5,3,30,2,0)", 15},
      {"LIMIT(5,3,1)", 3}, {"LIMIT(2,1,3)", 2}, {"LIMIT(-5,1,3)", 1}, {"MIN(2,3)", 2}, {"MAX(2,3)", 3},
      {"IF(1,2,3)", 2}, {"IF(0,2,3)", 3}, {"ABS(-3)", 3}, {"SGN(-2)", -1}, {"SGN(0)", 0},
      // constants and suffixes
      {"PI", std::numbers::pi}, {"E", std::numbers::e}, {"TRUE", 1}, {"2K*3", 6000}, {"_DC", 2},
      // complex values
      {"(1+J)*(1-J)", 2}, {"J*J", -1}, {"(3+4*J) > 4.9", 1}, {"MAG(3+4*J)", 5}, {"RE(3+4*J)", 3},
      {"IM(3+4*J)", 4}, {"(1+J)/(1-J)", 0, 1}, {"(1+J)**2", 0, 2}, {"-(1+2*J)", -1, -2},
      {"1/(2*J)", 0, -0.5}, {"J**J", std::exp(-std::numbers::pi / 2)}, {"IF(1, 1+J, 2)", 1, 1},
      {"ABS(3+4*J)", 5},
  };
  for (const ValueCase& c : cases) {
    Complex value;
    ASSERT_EQ(Evaluate(c.text, value), kOk) << c.text << ": " << LastErrorText();
    EXPECT_NEAR(value.re, c.re, 1e-12 * std::max(1.0, std::fabs(c.re))) << c.text;
    EXPECT_NEAR(value.im, c.im, 1e-12) << c.text;
  }
}

TEST_F(ExprEvaluatorTest, DigitalLiteralsUseTheLevelTables) {
  const uint32_t graph = 0x7C840;  // a plot expression: analog values and five-state literals
  const std::vector<ValueCase> cases = {
      {"'1 & '0", 0x1F8 | 0}, {"'1 | '0", 0x1F8 | 3}, {"'1 ^ '1", 0x1F8 | 0}, {"'X & '0", 0x1F8 | 0},
      {"'X | '1", 0x1F8 | 3}, {"~'R", 0x1F8 | 2},  {"'X & '1", 0x1F8 | 4},
      {"DIFA(1, 1.5, 0.2)", 1}, {"DIFA(1, 1.1)", 1}, {"DIFA(1, 1.5, 0.5)", 0},
  };
  for (const ValueCase& c : cases) {
    Complex value;
    ASSERT_EQ(Evaluate(c.text, value, graph), kOk) << c.text;
    EXPECT_EQ(value.re, c.re) << c.text;
  }
}

TEST_F(ExprEvaluatorTest, ASingleValueIsReadWithoutTheStack) {
  TestCircuitBinder circuit;
  ScopedBinder bound(circuit);
  Complex value;
  ASSERT_EQ(Evaluate("V(1)", value), kOk);
  EXPECT_EQ(value.re, 1.5);
  circuit.solution[1] = -2;
  ASSERT_EQ(EvaluateExpression(expr, &value), kOk);
  EXPECT_EQ(value.re, -2);
  values.time = 3e-6;
  ASSERT_EQ(Evaluate("TIME", value), kOk);
  EXPECT_EQ(value.re, 3e-6);
  ASSERT_EQ(Evaluate("V(A,B)/2", value), kOk);
  EXPECT_EQ(value.re, 1.5);
  ASSERT_EQ(Evaluate("V(1)/0", value), kOk);  // a zero divisor is 1e-50 at evaluation
  EXPECT_EQ(value.re, -2e50);
  FreeCompiledExpr(expr);
  ASSERT_EQ(EvaluateExpression(expr, &value), kOk);
  EXPECT_EQ(value.re, 0);
}

TEST_F(ExprEvaluatorTest, ModByZeroIsAFloatingPointFaultWithResultOne) {
  values.temp = 0;
  Complex value;
  EXPECT_EQ(Evaluate("7 MOD TEMP", value), kErrorPendingText);
  EXPECT_EQ(LastErrorId(), 15003);
  EXPECT_THAT(LastErrorText(), EndsWith("Floating point 'invalid operation'."));
  EXPECT_EQ(value.re, 1);
  EXPECT_EQ(value.im, 0);
}

TEST_F(ExprEvaluatorTest, AFaultNoticedAfterwardsKeepsTheComputedValue) {
  values.temp = 1e200;
  Complex value;
  EXPECT_EQ(Evaluate("TEMP*TEMP", value), kErrorPendingText);
  EXPECT_THAT(LastErrorText(), EndsWith("Floating point 'overflow'."));
  EXPECT_TRUE(std::isinf(value.re));
  // Flags that earlier computations left are not this evaluation's faults.
  values.temp = 2;
  volatile double tiny = 1e-300;
  volatile double underflow = tiny * tiny;
  (void)underflow;
  EXPECT_EQ(Evaluate("TEMP*TEMP", value), kOk);
  EXPECT_EQ(value.re, 4);
}

TEST_F(ExprEvaluatorTest, AFullStackIsAnErrorNotAResult) {
  // 48 pending sums under a TABLE of 1001 arguments need 1050 stack entries.
  std::string text;
  for (int i = 0; i < 48; ++i) text += "1+(";
  text += "TABLE(0";
  for (int i = 0; i < 500; ++i) text += ",1,2";
  text += ")";
  text += std::string(48, ')');
  Complex value;
  EXPECT_EQ(Evaluate(text, value), kErrorPendingText);
  EXPECT_EQ(LastErrorId(), kExprErrorStackFull);
  EXPECT_EQ(value.re, 1);
  // One pending sum fewer fits.
  EXPECT_EQ(Evaluate(text.substr(3, text.size() - 4), value), kOk);
  EXPECT_EQ(value.re, 47 + 2);
}

TEST_F(ExprEvaluatorTest, FunctionsWithoutAnInstalledBodyStopWithAMessage) {
  SetExprEvaluatorHooks({});  // the program's services install the function bodies
  Complex value;
  EXPECT_EQ(Evaluate("1+SIN(1)", value), kErrorPendingText);
  EXPECT_THAT(LastErrorText(), EndsWith("The function 'SIN' is not available in this build."));
  EXPECT_EQ(value.re, 1);

  ExprEvaluatorHooks hooks;
  hooks.function = [](ExprEvalFrame& frame) {
    if (frame.op.opcode == kOpSin) frame.stack[frame.top].re = std::sin(frame.stack[frame.top].re);
  };
  SetExprEvaluatorHooks(hooks);
  ASSERT_EQ(Evaluate("1+SIN(1)", value), kOk);
  EXPECT_DOUBLE_EQ(value.re, 1 + std::sin(1.0));
}

TEST_F(ExprEvaluatorTest, HistorySlotsReachTheFunctionBodyAsAddresses) {
  // A body of DEL that keeps the previous argument in its first slot.
  ExprEvaluatorHooks hooks;
  hooks.function = [](ExprEvalFrame& frame) {
    ASSERT_EQ(frame.op.opcode, kOpDel);
    ExprOperand* previous = frame.stack[frame.top - 1].slot;
    ExprStackEntry& x = frame.stack[frame.top - 2];
    const double now = x.re;
    x.re = now - previous->re;
    if (frame.expr.restartHistory) previous->re = now;
    frame.top -= 2;
  };
  SetExprEvaluatorHooks(hooks);
  values.time = 1;
  Complex value;
  ASSERT_EQ(Evaluate("DEL(TIME)", value), kOk);
  EXPECT_EQ(value.re, 1);
  ASSERT_EQ(UpdateExpressionHistory(expr, 0), kOk);
  values.time = 1.25;
  ASSERT_EQ(EvaluateExpression(expr, &value), kOk);
  EXPECT_EQ(value.re, 0.25);
}

TEST_F(ExprEvaluatorTest, DspExpressionsRecordPointsAndHandTheFunctionToThePlot) {
  ExprVectorContext vector;
  ExprParse request;
  InitExprParse(request, "FFT(TIME*2)", &expr, kExprInTransient | kExprInPlotLimits, 0x7C840, ThreadExprContext());
  request.quiet = 1;
  request.vectorOwner = &vector;
  ASSERT_EQ(CompileExpression(request), kOk) << LastErrorText();
  ASSERT_EQ(vector.arrays.size(), 3u);  // TIME, 2 and one more

  Complex value;
  for (double t : {0.0, 1.0, 2.0}) {
    values.time = t;
    ASSERT_EQ(EvaluateExpression(expr, &value, &vector), kOk);
    EXPECT_EQ(value.re, 0);  // recording gives no value
  }
  EXPECT_EQ(vector.recordedPointCount, 3);
  EXPECT_EQ(vector.At(1, 2).re, 2.0);
  EXPECT_EQ(vector.At(2, 2).re, 2.0);

  vector.replay = true;
  vector.replayPointIndex = 1;
  values.time = 1;
  ASSERT_EQ(EvaluateExpression(expr, &value, &vector), kOk);
  EXPECT_EQ(vector.dspOpcode, kOpFft);
  EXPECT_EQ(value.re, 2);
  // Without a vector context FFT passes its argument through.
  ASSERT_EQ(EvaluateExpression(expr, &value), kOk);
  EXPECT_EQ(value.re, 2);
}

TEST_F(ExprEvaluatorTest, ANestedEvaluationLeavesItsCallersStackAlone) {
  static CRPNHeader inner;
  ASSERT_EQ(CompileQuietly("TEMP*(TEMP+1)", inner, kExprInTransient), kOk);
  values.temp = 2;
  ExprEvaluatorHooks hooks;
  hooks.function = [](ExprEvalFrame& frame) {
    Complex value;
    ASSERT_EQ(EvaluateExpression(inner, &value), kOk);
    frame.stack[frame.top].re = value.re;  // SIN(x) reads as the inner value here
  };
  SetExprEvaluatorHooks(hooks);
  Complex value;
  ASSERT_EQ(Evaluate("10 + TEMP * SIN(1)", value), kOk);
  EXPECT_EQ(value.re, 10 + 2 * 6);
  FreeCompiledExpr(inner);
}
