#include "expr/expr_functions_bessel.h"

#include <math.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <numbers>

#include "expr/expr_functions.h"
#include "expr/expr_functions_math_errors.h"
#include "expr/expr_opcodes.h"
#include "core/number_parse.h"

namespace {

constexpr int kLargestFactorial = 170;
constexpr int kMostBesselTerms = 80;
// Terms of the series for a complex argument of J0, J1, Y0 and Y1.
constexpr int kComplexArgumentTerms = 10;
// The terms argument the compiler supplies when JN or YN is written without one: the library.
constexpr int kLibraryTerms = -10;
// Y0, Y1 and YN of the library take arguments of at least this.
constexpr double kSmallestYArgument = 1e-15;
constexpr double kTwoOverPi = 0.6366197723675814;
// The series divide by (n+k)!, which a double carries up to 170!: higher orders are refused.
constexpr int kLargestSeriesOrder = kLargestFactorial;
// The library's JN and YN take time linear in the order; beyond this order they are refused.
// J_n(x) and Y_n(x) of so high an order underflow or overflow unless |x| is about as large.
constexpr int kLargestLibraryOrder = 100000;

// A series term too large to add, or small enough to end the sum.
bool EndsSeries(const Complex& term) {
  auto ends = [](double part) {
    return std::fabs(part) > 1e300 || (part != 0 && std::fabs(part) < 1e-300);
  };
  return ends(term.re) || ends(term.im);
}

Complex PowerExprFunctionsBessel(const Complex& z, int exponent) {
  Complex value{1, 0};
  for (int i = 0; i < exponent; ++i) ComplexMul(value, z);
  return value;
}

// The sign (-1)^n.
double AlternatingSign(int n) { return n % 2 == 0 ? 1.0 : -1.0; }

// A negative order n gives (-1)^n times the function of order -n.
Complex OfNegativeOrder(Complex (*series)(int, const Complex&, int), int order, const Complex& z, int terms) {
  Complex value = series(-order, z, terms);
  ComplexScale(value, AlternatingSign(order));
  return value;
}

double LibraryBesselJ(ExprContext& context, int order, double x) {
  if (order < 0) return AlternatingSign(order) * LibraryBesselJ(context, -order, x);
  if (order == 0) return GuardedMathCall(context, "j0", x, 0, [&] { return ::j0(x); });
  if (order == 1) return GuardedMathCall(context, "j1", x, 0, [&] { return ::j1(x); });
  return GuardedMathCall(context, "jn", order, x, [&] { return ::jn(order, x); });
}

double LibraryBesselY(ExprContext& context, int order, double x) {
  if (order < 0) return AlternatingSign(order) * LibraryBesselY(context, -order, x);
  x = std::max(x, kSmallestYArgument);
  if (order == 0) return GuardedMathCall(context, "y0", x, 0, [&] { return ::y0(x); });
  if (order == 1) return GuardedMathCall(context, "y1", x, 0, [&] { return ::y1(x); });
  return GuardedMathCall(context, "yn", order, x, [&] { return ::yn(order, x); });
}

}  // namespace

double Factorial(int n) {
  if (n < 0) return 0.0;
  long double product = 1.0L;
  for (int k = 2; k <= std::min(n, kLargestFactorial); ++k) product *= k;
  return static_cast<double>(product);
}

double HarmonicSum(int n) {
  double sum = 0.0;
  for (int k = 1; k <= n; ++k) sum += 1.0 / k;
  return sum;
}

Complex BesselJSeries(int order, const Complex& z, int terms) {
  if (order < 0) return OfNegativeOrder(BesselJSeries, order, z, terms);
  terms = std::min(terms, kMostBesselTerms);
  Complex half = z;
  ComplexScale(half, 0.5);
  Complex minus_half_squared = ComplexProduct(half, half);
  ComplexScale(minus_half_squared, -1.0);

  // sum over k of (-(z/2)^2)^k / (k! (n+k)!)
  Complex sum{0, 0};
  Complex power{1, 0};
  for (int k = 0; k <= terms; ++k) {
    Complex term = power;
    ComplexScale(term, 1.0 / Factorial(k) / Factorial(order + k));
    if (EndsSeries(term)) break;
    ComplexAdd(sum, term);
    ComplexMul(power, minus_half_squared);
  }
  return ComplexProduct(PowerExprFunctionsBessel(half, order), sum);
}

Complex BesselYSeries(int order, const Complex& z, int terms) {
  if (order < 0) return OfNegativeOrder(BesselYSeries, order, z, terms);
  terms = std::min(terms, kMostBesselTerms);
  Complex half = z;
  ComplexScale(half, 0.5);
  const Complex half_squared = ComplexProduct(half, half);

  // (2/pi) J_n(z) (ln(z/2) + Euler's constant)
  const Complex log_half{LogOf(true, ComplexMag(half)), SafeAtan2(half.im, half.re)};
  Complex value = ComplexProduct(BesselJSeries(order, z, terms),
                                 Complex{log_half.re + std::numbers::egamma, log_half.im});
  ComplexScale(value, kTwoOverPi);

  // - (1/pi) sum over k < n of (n-k-1)!/k! (z/2)^(2k-n)
  if (order > 0) {
    const Complex inverse_power = ComplexDivide(Complex{1, 0}, PowerExprFunctionsBessel(half, order));
    Complex finite{0, 0};
    Complex power = inverse_power;  // (z/2)^(2k-n) at k = 0
    for (int k = 0; k < order; ++k) {
      Complex term = power;
      ComplexScale(term, Factorial(order - k - 1) / Factorial(k));
      ComplexAdd(finite, term);
      ComplexMul(power, half_squared);
    }
    ComplexScale(finite, 1.0 / std::numbers::pi);
    ComplexSub(value, finite);
  }

  // - (1/pi) sum over k of (-1)^k (H_k + H_(n+k)) (z/2)^(2k+n) / (k! (n+k)!)
  Complex series{0, 0};
  Complex power = PowerExprFunctionsBessel(half, order);
  for (int k = 0; k <= terms; ++k) {
    Complex term = power;
    ComplexScale(term, AlternatingSign(k) * (HarmonicSum(k) + HarmonicSum(order + k)) /
                           Factorial(k) / Factorial(order + k));
    if (EndsSeries(term)) break;
    ComplexAdd(series, term);
    ComplexMul(power, half_squared);
  }
  ComplexScale(series, 1.0 / std::numbers::pi);
  ComplexSub(value, series);
  return value;
}

void EvaluateBesselFunction(ExprFunctionCall& call) {
  const int opcode = call.op.opcode;
  const bool given_order = opcode == kOpJn || opcode == kOpYn;
  const bool y_kind = opcode == kOpY0 || opcode == kOpY1 || opcode == kOpYn;
  // The order's sign is taken off before the functions run, so it must have a positive twin.
  const int order = given_order ? std::max(ClampToInt(call.Real(0)), -std::numeric_limits<int>::max())
                                : (opcode == kOpJ1 || opcode == kOpY1 ? 1 : 0);
  const Complex x = call.Arg(given_order ? 1 : 0);
  const int terms = given_order ? ClampToInt(call.Real(2)) : kComplexArgumentTerms;

  const bool library = IsReal(x) && (!given_order || terms == kLibraryTerms);
  if (std::abs(order) > (library ? kLargestLibraryOrder : kLargestSeriesOrder)) {
    // An order no double result of this evaluation can carry: the function's error at once,
    // rather than a loop as long as the order.
    call.result = {MathErrorHook(call.context, kMathTotalLossError, y_kind ? "yn" : "jn", order, x.re), 0};
    return;
  }
  if (library) {
    call.result = {y_kind ? LibraryBesselY(call.context, order, x.re) : LibraryBesselJ(call.context, order, x.re), 0};
    return;
  }
  // A term count of INT_MIN has no positive twin; the series take at most kMostBesselTerms.
  const int count = std::min(terms < 0 ? -std::max(terms, -kMostBesselTerms) : terms, kMostBesselTerms);
  call.result = y_kind ? BesselYSeries(order, x, count) : BesselJSeries(order, x, count);
}

void EvaluateFactorial(ExprFunctionCall& call) { call.result = {Factorial(ClampToInt(call.Real(0))), 0}; }
