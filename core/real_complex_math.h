// The numeric kernels shared by the expression evaluator, the device models, the AC analysis
// and the plots. The guarded functions clamp their arguments instead of failing, so that a run
// never stops on an overflow or a domain error inside a model equation.
#pragma once

#include <cstdint>

// Exponential arguments are limited to this range (e^350 is about 1e152).
constexpr double kLargestExpArgument = 350;
// Logarithms take this for smaller arguments, negative ones included.
constexpr double kSmallestLogArgument = 1e-50;

// e^x with x limited to -350 ... 350.
double SafeExp(double x);
// 10^x as SafeExp(x ln 10), with the same limit on the product.
double Pow10(double x);
// base^exponent by the C library, except that 0^0 is 1.
double SafePow(double base, double exponent);
// log10(x) with x below 1e-50 taken as 1e-50.
double SafeLog10(double x);
// log10 of the magnitude of x; 0 for 0.
double Log10Abs(double x);
// The power of ten at or below the magnitude of x (an exact power of ten is its own decade);
// 1 for 0.
double DecadeFloor(double x);
// The nearest integer, halves away from zero, limited to the int32 range.
int32_t RoundHalfAway(double x);
// The smallest integer not below x, limited to the int32 range.
int32_t CeilToInt(double x);
// -1 for negative x, else 1 (also for 0 and -0).
double SignOf(double x);
// 0 for zero of either sign, -1 for negative, 1 for positive.
double Sign(double x);
// The angle of the point (x, y) in radians, -pi ... pi; 0 at the origin.
double SafeAtan2(double y, double x);

// A complex value. One whose imaginary part is zero (of either sign) counts as real, and the
// operations with a real shortcut take it.
struct Complex {
  double re = 0;
  double im = 0;
};

inline bool IsReal(const Complex& z) { return z.im == 0; }

// a = a + b, a - b, a * b; b may be a itself.
void ComplexAdd(Complex& a, const Complex& b);
void ComplexSub(Complex& a, const Complex& b);
void ComplexMul(Complex& a, const Complex& b);
// a = a * s for a real s.
void ComplexScale(Complex& a, double s);
// result = z / x for a real x; a real z gives a real result (imaginary part 0).
void ComplexDivReal(Complex& result, const Complex& z, double x);
// z = z / x for a real x.
void ComplexDivRealInPlace(Complex& z, double x);
// The magnitude; |re| for a real z.
double ComplexMag(const Complex& z);
// result = e^z = SafeExp(re) (cos im, sin im); result may be z itself.
void PolarExp(Complex& result, const Complex& z);
// z = ln z. A real z gives the real ln of max(re, 1e-50): no branch for negative reals.
// Otherwise (ln r, angle) with the magnitude r taken as at least 1e-50.
void ComplexLog(Complex& z);
// result = z^x for a real x: (SafePow(re, x), 0) for a real z, else r^x (cos xp, sin xp) with
// r the magnitude (at least 1e-50) and p the angle. result may be z itself.
void ComplexPowReal(Complex& result, const Complex& z, double x);
