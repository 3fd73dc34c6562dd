/*
 * Real and complex arithmetic in which the guarded functions limit or special-case their arguments
 * before calling the C library. The complex functions build on the real ones: the power of a
 * non-real value goes through its magnitude and angle to PolarExp, and so takes SafeExp's limit as
 * well. Several of them write their result over their operand, so whatever is still needed is read
 * first.
 */
#include "core/real_complex_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/number_parse.h"

double SafeExp(double x) { return std::exp(std::clamp(x, -kLargestExpArgument, kLargestExpArgument)); }

double Pow10(double x) { return SafeExp(x * std::numbers::ln10); }

double SafePow(double base, double exponent) {
  if (base == 0 && exponent == 0) return 1;
  return std::pow(base, exponent);
}

double SafeLog10(double x) { return std::log10(x < kSmallestLogArgument ? kSmallestLogArgument : x); }

double Log10Abs(double x) { return x == 0 ? 0 : std::log10(std::fabs(x)); }

double DecadeFloor(double x) {
  // 250 has the logarithm 2.4 and gives 100; 0.03 has -1.5, which floors to -2 and gives 0.01.
  if (x == 0) return 1;
  // The factor keeps an exact power of ten whose logarithm rounds just below the integer in
  // its own decade.
  return std::pow(10.0, std::floor(std::log10(std::fabs(x) * 1.000001)));
}

int32_t RoundHalfAway(double x) { return ClampToInt(x >= 0 ? x + 0.5 : x - 0.5); }

int32_t CeilToInt(double x) { return ClampToInt(std::ceil(x)); }

double SignOf(double x) { return x < 0 ? -1 : 1; }

double Sign(double x) {
  if (x == 0) return 0;
  return x < 0 ? -1 : 1;
}

double SafeAtan2(double y, double x) {
  if (y == 0 && x == 0) return 0;
  return std::atan2(y, x);
}

void ComplexAdd(Complex& a, const Complex& b) {
  a.re += b.re;
  a.im += b.im;
}

void ComplexSub(Complex& a, const Complex& b) {
  a.re -= b.re;
  a.im -= b.im;
}

void ComplexMul(Complex& a, const Complex& b) {
  // Both parts are computed before either is stored, since b may be a: squaring 1 + 2i gives -3 +
  // 4i, and the 4 needs the old real part.
  const double re = a.re * b.re - a.im * b.im;
  const double im = a.re * b.im + a.im * b.re;
  a.re = re;
  a.im = im;
}

void ComplexScale(Complex& a, double s) {
  a.re *= s;
  a.im *= s;
}

void ComplexDivReal(Complex& result, const Complex& z, double x) {
  // A real z skips the second division, so even x = 0 leaves its imaginary part 0 instead of the
  // NaN of 0 / 0.
  const bool real = IsReal(z);
  result.re = z.re / x;
  result.im = real ? 0 : z.im / x;
}

void ComplexDivRealInPlace(Complex& z, double x) { ComplexDivReal(z, z, x); }

double ComplexMag(const Complex& z) {
  if (IsReal(z)) return std::fabs(z.re);
  // hypot is sqrt(re^2 + im^2) without overflow in the squares for magnitudes above 1e154.
  return std::hypot(z.re, z.im);
}

void PolarExp(Complex& result, const Complex& z) {
  const double magnitude = SafeExp(z.re);
  const double angle = z.im;
  result.re = magnitude * std::cos(angle);
  result.im = magnitude * std::sin(angle);
}

void ComplexLog(Complex& z) {
  if (IsReal(z)) {
    z.re = std::log(std::max(z.re, kSmallestLogArgument));
    z.im = 0;
    return;
  }
  const double magnitude = std::max(ComplexMag(z), kSmallestLogArgument);
  // The angle needs the old real part, so it is taken before z.re is overwritten.
  const double angle = SafeAtan2(z.im, z.re);
  z.re = std::log(magnitude);
  z.im = angle;
}

void ComplexPowReal(Complex& result, const Complex& z, double x) {
  if (IsReal(z)) {
    result.re = SafePow(z.re, x);
    result.im = 0;
    return;
  }
  const double magnitude = std::max(ComplexMag(z), kSmallestLogArgument);
  const double angle = SafeAtan2(z.im, z.re);
  // Uses r^x = e^(x ln r): for z = 2i and x = 2, magnitude 2 and angle pi/2 become e^(2 ln 2) = 4
  // at angle pi, which is -4 up to rounding.
  PolarExp(result, Complex{x * std::log(magnitude), x * angle});
}
