/*
 * Runs expression texts through the compiler and evaluator and checks the values or the error text
 * that come out, then tests a few numeric helpers by calling them directly. The fixture installs
 * the function hooks and resets the program state around each of its tests, and its Evaluate takes
 * one text from compile to value. The value stack and the random generator outlive a single
 * expression, and two tests depend on exactly that.
 */
#include "expr/expr_functions.h"

#include <math.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "core/last_error.h"
#include "core/program_state.h"
#include "core/random_generator.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_functions_bessel.h"
#include "tests/expr/expr_test_support.h"

namespace {

constexpr double kPi = std::numbers::pi;

class ExprFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallExprFunctionHooks();
    ResetProgramState();
  }
  void TearDown() override {
    ResetProgramState();
  }

  // Compiles the text as a transient plot expression and evaluates it; the compile must
  // succeed.
  int Evaluate(const std::string& text, Complex& value) {
    // The mask admits names of both analyses, so one helper serves rows such as STP and ONOISE.
    CRPNHeader expr;
    // ASSERT_EQ works only in functions returning void, so a failed compile is recorded here and
    // the evaluation still runs.
    EXPECT_EQ(CompileQuietly(text, expr, kExprInTransient | kExprInAc | kExprInPlotLimits), kOk)
        << text << ": " << LastErrorText();
    return EvaluateExpression(expr, &value);
  }

  // The pending text as the message function shows it.
  static std::string PendingMessage() {
    int id = kErrorPendingText;
    return FormatErrorMessage(id).text;
  }
};

TEST_F(ExprFunctionsTest, FunctionValues) {
  struct Case {
    const char* text;
    double re;
    double im;
    double tolerance;  // relative to the larger of 1 and the expected magnitude
  };
  // 170! is the largest factorial a double can hold, so FACT(171) must stop there instead of
  // reaching infinity.
  const double fact170 = 7.257415615307994e306;
  // Some rows pin operand limits: FACT cuts 5.9 to 5, SIN stops at 1e8, EXP at 350, and a
  // logarithm of 0 is taken at 1e-50, so LOG gives -50 and DB gives 20 * -50 = -1000. Negative
  // Bessel orders follow J(-n) = (-1)^n J(n): the sign flips for JN(-1, 2) and stays for JN(-2, 2,
  // 40). A SERIES whose start lies past its end is an empty sum, 0.
  const Case cases[] = {
      {"FACT(5.9)", 120, 0, 0},
      {"FACT(171)", fact170, 0, 1e-15},
      {"FACT(-1)", 0, 0, 0},
      {"LOG(0)", -50, 0, 1e-15},
      {"LOG10(-100)", 2, 0, 1e-15},  // the magnitude of a real operand
      {"DB(0)", -1000, 0, 1e-15},
      {"LN(-E)", 1, 0, 1e-15},
      {"LN(1+J)", std::log(std::sqrt(2.0)), kPi / 4, 1e-15},
      {"LOG(J)", 0, 0.5 * kPi * 0.4342944819032518, 1e-15},
      {"SIN(1e9)", std::sin(1e8), 0, 1e-15},
      {"SIN(J+1)", std::sin(1.0), 0, 1e-15},  // the real part only
      {"COS(1)", std::cos(1.0), 0, 1e-15},
      {"TAN(1)", std::tan(1.0), 0, 1e-15},
      {"ATAN2(1, 0)", kPi / 2, 0, 1e-15},
      {"ATAN2(0, -1)", kPi, 0, 1e-15},
      {"SQRT(-4)", 0, 2, 1e-15},
      {"EXP(1)", std::numbers::e, 0, 1e-15},
      {"EXP(1000)", std::exp(350.0), 0, 1e-14},
      {"EXP(J*PI)", -1, 0, 1e-15},
      {"COSH(1)", std::cosh(1.0), 0, 1e-15},
      {"SINH(-1)", std::sinh(-1.0), 0, 1e-15},
      {"TANH(0.5)", std::tanh(0.5), 0, 1e-15},
      {"COTH(2)", 1 / std::tanh(2.0), 0, 1e-15},
      {"COTH(0)", 1e50, 0, 1e-15},  // x / 0 is large, not 0
      {"SINH(J)", 0, std::sin(1.0), 1e-15},
      {"ASINH(1)", std::asinh(1.0), 0, 1e-15},
      {"ASINH(-1)", -std::asinh(1.0), 0, 1e-15},
      {"ACOSH(2)", std::acosh(2.0), 0, 1e-15},
      {"ACOSH(0.5)", 0, kPi / 3, 1e-15},
      {"ACOS(0.5)", kPi / 3, 0, 1e-15},
      {"ACOS(-1)", kPi, 0, 1e-15},
      {"ASIN(0.5)", kPi / 6, 0, 1e-15},
      {"ASIN(-0.5)", -kPi / 6, 0, 1e-15},
      {"ATANH(0.5)", std::atanh(0.5), 0, 1e-15},
      {"ATN(1)", kPi / 4, 0, 1e-15},
      {"ATAN(-3)", std::atan(-3.0), 0, 1e-15},
      {"J0(0)", 1, 0, 0},
      {"J0(2.5)", ::j0(2.5), 0, 1e-15},
      {"J1(1)", ::j1(1.0), 0, 1e-15},
      {"Y0(0)", ::y0(1e-15), 0, 1e-15},  // raised to 1e-15
      {"Y1(1)", ::y1(1.0), 0, 1e-15},
      {"JN(2, 3)", ::jn(2, 3.0), 0, 1e-15},
      {"JN(-1, 2)", -::j1(2.0), 0, 1e-15},
      {"YN(3, 2)", ::yn(3, 2.0), 0, 1e-15},
      {"JN(0, 2, 40)", ::j0(2.0), 0, 1e-13},  // the series, terms given
      {"JN(-2, 2, 40)", ::jn(2, 2.0), 0, 1e-13},
      {"JN(1, 0.5, -1E10)", ::j1(0.5), 0, 1e-13},  // a term count past the int range
      {"YN(0, 2, 40)", ::y0(2.0), 0, 1e-13},
      {"YN(1, 0.5, 40)", ::y1(0.5), 0, 1e-13},
      {"YN(3, 2, 40)", ::yn(3, 2.0), 0, 1e-13},
      {"J0(1+J)", 0.9376084768060293, -0.4965299476091221, 1e-12},
      {"STP(0)", 1, 0, 0},
      {"STP(-1u)", 0, 0, 0},
      {"SERIES(n, 1, 4, n*n)", 30, 0, 0},
      {"SERIES(k, 3, 1, k)", 0, 0, 0},
      {"SERIES(k, 1, 100000, 1)", 100000, 0, 0},
  };
  for (const Case& c : cases) {
    Complex value;
    ASSERT_EQ(Evaluate(c.text, value), kOk) << c.text << ": " << LastErrorText();
    // The tolerance is absolute for results below 1 and relative above: 1e-15 for SIN(1+J), but
    // about 7e291 for FACT(171).
    const double scale = std::fmax(1.0, std::hypot(c.re, c.im));
    EXPECT_NEAR(value.re, c.re, c.tolerance * scale) << c.text;
    // The extra 1e-15 leaves room for rounding in the imaginary part even in rows with tolerance
    // 0.
    EXPECT_NEAR(value.im, c.im, c.tolerance * scale + 1e-15) << c.text;
  }
}

TEST_F(ExprFunctionsTest, FaultsBecomeThePendingText) {
  struct Case {
    const char* text;
    const char* pending;
  };
  // The texts name the order by its magnitude, so YN(-50, 1f) reports yn(50). For SERIES the
  // number is the span of the index: from -2G to 2G gives 4e+09.
  const Case cases[] = {
      {"JN(2, 1e-299)", "Floating point 'jn(2) Underflow range error'."},
      {"YN(50, 1f)", "Floating point 'yn(50) Overflow range error'."},
      {"YN(-50, 1f)", "Floating point 'yn(50) Overflow range error'."},
      // Orders no double can carry fail at once instead of looping as long as the order.
      {"JN(1E9, 1, 5)", "Floating point 'jn(1e+09) Total loss of significance'."},
      {"YN(1E7, 1, 5)", "Floating point 'yn(1e+07) Total loss of significance'."},
      {"JN(171, 1, 5)", "Floating point 'jn(171) Total loss of significance'."},
      {"JN(2E9, 1)", "Floating point 'jn(2e+09) Total loss of significance'."},
      // So do sums of more terms than a field can wait for.
      {"SERIES(k, 1, 1G, k)", "Floating point 'series(1e+09) Total loss of significance'."},
      {"SERIES(k, -2G, 2G, k)", "Floating point 'series(4e+09) Total loss of significance'."},
      {"ONOISE", "The value of 'ONOISE' is not available in this build."},
  };
  for (const Case& c : cases) {
    // Without this, the text pending from the previous row could satisfy the check.
    ClearLastError();
    Complex value;
    EXPECT_EQ(Evaluate(c.text, value), kErrorPendingText) << c.text;
    EXPECT_EQ(PendingMessage(), c.pending) << c.text;
    EXPECT_EQ(value.re, 1.0) << c.text;
  }
}

TEST_F(ExprFunctionsTest, AHistoryFunctionWithoutItsSlotsStopsTheEvaluation) {
  // Braces make the compiler leave PH without its history slots on the stack.
  CRPNHeader expr;
  ASSERT_EQ(CompileQuietly("COTH{{P{P{P{0}{{}P{}}}}}}", expr, kExprInAc | kExprInPlotLimits), kOk);
  Complex value;
  // Which error comes back is left open; only success is wrong.
  EXPECT_NE(EvaluateExpression(expr, &value), kOk);
}

TEST_F(ExprFunctionsTest, AHistoryFunctionNeverTakesASlotAnEarlierExpressionLeftOnTheStack) {
  constexpr uint32_t kPlot = kExprInTransient | kExprInAc | kExprInPlotLimits;
  Complex value;
  {
    // Its history slots stay on the value stack after it is gone.
    CRPNHeader earlier;
    ASSERT_EQ(CompileQuietly("SUM(1,0)", earlier, kPlot), kOk);
    ASSERT_EQ(EvaluateExpression(earlier, &value), kOk);
  }
  CRPNHeader expr;
  // Both a refused compile and a failed evaluation are acceptable, so nothing is asserted about
  // them. The second pass evaluates with whatever the first one left in the slots.
  if (CompileQuietly("RMS(AVG(0)((,1)))", expr, kPlot) == kOk) {
    for (int point = 0; point < 2; ++point) (void)EvaluateExpression(expr, &value);
  }
}

TEST_F(ExprFunctionsTest, RandomDrawsFromTheGeneratorOrTheHeldValue) {
  SeedRandom(1);
  Complex value;
  ASSERT_EQ(Evaluate("RND", value), kOk);
  // RND is the draw divided by 32767, so the largest draw gives exactly 1 and two held values add
  // up to 2.
  EXPECT_DOUBLE_EQ(value.re, 16838.0 / 32767.0);
  HoldRandomValue(32767);
  ASSERT_EQ(Evaluate("RND + RND", value), kOk);
  EXPECT_DOUBLE_EQ(value.re, 2.0);
  ReleaseRandomValue();
  ASSERT_EQ(Evaluate("RND", value), kOk);
  // 5758 is the draw that follows 16838 for seed 1, so the two held RND values took nothing from
  // the generator.
  EXPECT_DOUBLE_EQ(value.re, 5758.0 / 32767.0);
}

TEST_F(ExprFunctionsTest, ImpulseIsAPulseOfAreaAboutOne) {
  // IMPULSE(1k): height 1000, width 1ms, ramps of 0.1us.
  struct Case {
    double time;
    double value;
  };
  // The points cover both ramps and the flat top. The fall runs from 1.0001 ms to 1.0002 ms, so
  // 1.00015 ms is halfway down, at 500.
  for (const Case c : {Case{-1e-9, 0}, Case{0, 0}, Case{0.05e-6, 500}, Case{0.1e-6, 1000},
                       Case{0.5e-3, 1000}, Case{1.00015e-3, 500}, Case{1.0002e-3, 0},
                       Case{2e-3, 0}}) {
    EXPECT_NEAR(ImpulseValue(1000, c.time), c.value, 1e-6) << c.time;
  }
  EXPECT_DOUBLE_EQ(ImpulseValue(0, 0.5e-9), 1e9);  // a height of 0 counts as 1e9
}

// These helpers are plain functions, so the test needs neither the hooks nor the fixture.
TEST(ExprFunctionParts, FactorialHarmonicAndBesselSeries) {
  EXPECT_EQ(Factorial(0), 1);
  EXPECT_EQ(Factorial(10), 3628800);
  EXPECT_EQ(Factorial(500), Factorial(170));
  EXPECT_EQ(HarmonicSum(0), 0);
  // 1 + 1/2 + 1/3 + 1/4 = 25/12.
  EXPECT_DOUBLE_EQ(HarmonicSum(4), 25.0 / 12.0);
  // Terms beyond 80 are not taken: the partial sums agree.
  const Complex z{30, 0};
  const Complex capped = BesselJSeries(0, z, 80);
  const Complex more = BesselJSeries(0, z, 500);
  EXPECT_EQ(capped.re, more.re);
  // The cut-off works on the magnitude and lies between 9e-11 and 2e-10; larger values pass
  // through unchanged, sign included.
  EXPECT_EQ(FlushTiny(9e-11), 0);
  EXPECT_EQ(FlushTiny(-2e-10), -2e-10);
}

}  // namespace
