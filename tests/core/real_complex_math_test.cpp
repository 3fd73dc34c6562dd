/*
 * Checks the guarded real functions at their limits and the complex functions against
 * std::complex. ToStd and ExpectNear link the two number types, so the reference result is
 * computed by the standard library from the same inputs. The off-axis test runs through pairs of
 * values, while the last test pins literal results for real values and extreme magnitudes.
 */
#include "core/real_complex_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

namespace {

TEST(GuardedRealFunctions, ClampTheirArgumentsAtTheLimits) {
  EXPECT_EQ(SafeExp(1000), SafeExp(350));
  EXPECT_EQ(SafeExp(-1000), SafeExp(-350));
  // 350 / ln 10 = 350 / 2.302585 is about 152, so the largest result stays well below the double
  // limit near 1.8e308.
  EXPECT_NEAR(std::log10(SafeExp(350)), 152, 0.1);
  EXPECT_TRUE(std::isfinite(SafeExp(std::numeric_limits<double>::max())));
  EXPECT_NEAR(Pow10(3), 1000, 1e-9);
  EXPECT_NEAR(Pow10(-6), 1e-6, 1e-18);
  EXPECT_EQ(Pow10(400), SafeExp(350));
  EXPECT_EQ(SafePow(0, 0), 1);
  EXPECT_EQ(SafePow(0, 2), 0);
  EXPECT_DOUBLE_EQ(SafePow(2, 10), 1024);
  EXPECT_EQ(SafeAtan2(0, 0), 0);
  EXPECT_DOUBLE_EQ(SafeAtan2(1, -1), 3 * std::numbers::pi / 4);
  // An argument of zero or less gives -50, the logarithm of 1e-50; Log10Abs instead returns 0 for
  // zero.
  EXPECT_DOUBLE_EQ(SafeLog10(0), -50);
  EXPECT_DOUBLE_EQ(SafeLog10(-5), -50);
  EXPECT_DOUBLE_EQ(SafeLog10(1000), 3);
  EXPECT_EQ(Log10Abs(0), 0);
  EXPECT_DOUBLE_EQ(Log10Abs(-100), 2);
}

TEST(DecadeFloor, KeepsAnExactPowerOfTenInItsOwnDecade) {
  // The magnitude counts, not the sign, and 0 falls back to 1. An inexact logarithm just under 3
  // would put 1000 in the decade of 100, hence the exact powers.
  const std::pair<double, double> cases[] = {
      {1000, 1000}, {999, 100}, {-0.05, 0.01}, {0.001, 0.001}, {1e-9, 1e-9}, {0, 1}, {7, 1},
  };
  for (const auto& [x, expected] : cases) EXPECT_DOUBLE_EQ(DecadeFloor(x), expected) << x;
}

TEST(IntegerConversions, RoundHalvesAwayFromZeroAndStayInRange) {
  const std::pair<double, int32_t> rounded[] = {
      {2.5, 3}, {-2.5, -3}, {2.49, 2}, {-2.49, -2}, {0, 0}, {1e12, 2147483647}, {-1e12, -2147483647 - 1},
  };
  for (const auto& [x, expected] : rounded) EXPECT_EQ(RoundHalfAway(x), expected) << x;
  const std::pair<double, int32_t> ceiled[] = {{2.1, 3}, {-2.1, -2}, {4, 4}, {1e12, 2147483647}};
  for (const auto& [x, expected] : ceiled) EXPECT_EQ(CeilToInt(x), expected) << x;
}

TEST(Signs, NegativeZeroIsZeroForSignButPositiveForSignOf) {
  EXPECT_EQ(Sign(-0.0), 0);
  EXPECT_EQ(Sign(0.0), 0);
  EXPECT_EQ(Sign(-3), -1);
  EXPECT_EQ(Sign(2), 1);
  EXPECT_EQ(SignOf(-0.0), 1);
  EXPECT_EQ(SignOf(0.0), 1);
  EXPECT_EQ(SignOf(-1e-300), -1);
}

std::complex<double> ToStd(const Complex& z) { return {z.re, z.im}; }

void ExpectNear(const Complex& actual, std::complex<double> expected) {
  // The tolerance grows with the result: a product of size 1e6 may differ by about 1e-6, while one
  // near zero keeps an absolute 1e-12.
  const double tolerance = 1e-12 * (1 + std::abs(expected));
  EXPECT_NEAR(actual.re, expected.real(), tolerance);
  EXPECT_NEAR(actual.im, expected.imag(), tolerance);
}

TEST(ComplexArithmetic, AgreesWithStdComplexOffTheRealAxis) {
  const Complex values[] = {{1.5, -2}, {-3, 0.25}, {1e-3, 1e3}, {-0.5, -0.5}};
  for (const Complex& a : values) {
    for (const Complex& b : values) {
      SCOPED_TRACE(testing::Message() << "a=" << ToStd(a) << " b=" << ToStd(b));
      Complex r = a;
      ComplexAdd(r, b);
      ExpectNear(r, ToStd(a) + ToStd(b));
      r = a;
      ComplexSub(r, b);
      ExpectNear(r, ToStd(a) - ToStd(b));
      r = a;
      ComplexMul(r, b);
      ExpectNear(r, ToStd(a) * ToStd(b));
    }
    SCOPED_TRACE(testing::Message() << "a=" << ToStd(a));
    Complex r = a;
    // Both operands are the same object, so the product must not use the new real part when it
    // computes the imaginary one.
    ComplexMul(r, r);
    ExpectNear(r, ToStd(a) * ToStd(a));
    r = a;
    ComplexScale(r, -2.5);
    ExpectNear(r, ToStd(a) * -2.5);
    ComplexDivReal(r, a, 4);
    ExpectNear(r, ToStd(a) / 4.0);
    r = a;
    ComplexDivRealInPlace(r, -8);
    ExpectNear(r, ToStd(a) / -8.0);
    EXPECT_DOUBLE_EQ(ComplexMag(a), std::abs(ToStd(a)));
    PolarExp(r, a);
    ExpectNear(r, std::exp(ToStd(a)));
    r = a;
    ComplexLog(r);
    ExpectNear(r, std::log(ToStd(a)));
    ComplexPowReal(r, a, 1.7);
    ExpectNear(r, std::pow(ToStd(a), 1.7));
    r = a;
    ComplexPowReal(r, r, -0.5);
    ExpectNear(r, std::pow(ToStd(a), -0.5));
  }
}

TEST(ComplexArithmetic, RealValuesTakeTheRealShortcuts) {
  Complex r{1, 1};
  ComplexDivReal(r, Complex{6, -0.0}, 0.0);
  EXPECT_EQ(r.re, std::numeric_limits<double>::infinity());
  EXPECT_EQ(r.im, 0);  // a real z stays real even divided by zero
  EXPECT_EQ(ComplexMag(Complex{-3, -0.0}), 3);
  // Squaring 3e200 would overflow to infinity, so the magnitude has to be found without plain
  // squares.
  EXPECT_DOUBLE_EQ(ComplexMag(Complex{3e200, 4e200}), 5e200);

  Complex log_of_minus_one{-1, 0};
  ComplexLog(log_of_minus_one);
  EXPECT_DOUBLE_EQ(log_of_minus_one.re, std::log(1e-50));
  EXPECT_EQ(log_of_minus_one.im, 0);

  // Here the imaginary part is not zero, so the full complex logarithm applies and the angle comes
  // out near pi.
  Complex near_negative_axis{-1, 0.0001};
  ComplexLog(near_negative_axis);
  EXPECT_NEAR(near_negative_axis.re, 0, 1e-8);
  EXPECT_NEAR(near_negative_axis.im, std::numbers::pi, 1e-3);

  // Its magnitude, about 1.4e-60, lies under the 1e-50 floor.
  Complex tiny{1e-60, 1e-60};
  ComplexLog(tiny);
  EXPECT_DOUBLE_EQ(tiny.re, std::log(1e-50));

  ComplexPowReal(r, Complex{0, 1}, 2);
  EXPECT_NEAR(r.re, -1, 1e-15);
  EXPECT_NEAR(r.im, 0, 1e-15);
  ComplexPowReal(r, Complex{0, 0}, 0);
  EXPECT_EQ(r.re, 1);
  EXPECT_EQ(r.im, 0);
  ComplexPowReal(r, Complex{-8, 0}, 1.0 / 3);
  EXPECT_TRUE(std::isnan(r.re));  // the C library's power: no complex branch for negative reals

  PolarExp(r, Complex{1000, 0});
  EXPECT_EQ(r.re, SafeExp(350));
}

}  // namespace
