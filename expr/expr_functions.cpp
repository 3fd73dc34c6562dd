#include "expr/expr_functions.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "core/error_codes.h"
#include "core/program_state.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_functions_call.h"
#include "expr/expr_functions_bessel.h"
#include "expr/expr_functions_history.h"
#include "expr/expr_functions_math_errors.h"
#include "expr/expr_functions_noise.h"
#include "expr/expr_math_fault.h"
#include "expr/expr_opcodes.h"
#include "core/number_parse.h"
#include "core/random_generator.h"

namespace {

constexpr double kSmallestLogArgumentOf = 1e-50;
constexpr double kLargestSineArgument = 1e8;
constexpr double kLog10OfE = 0.4342944819032518;
constexpr double kTinyPart = 1e-10;

thread_local bool random_value_held = false;
thread_local int32_t held_random_value = 0;

Complex Negated(const Complex& z) { return Complex{-z.re, -z.im}; }

Complex Plus(Complex a, const Complex& b) {
  ComplexAdd(a, b);
  return a;
}

Complex Minus(Complex a, const Complex& b) {
  ComplexSub(a, b);
  return a;
}

Complex Scaled(Complex z, double factor) {
  ComplexScale(z, factor);
  return z;
}

// ln u with both parts passed through FlushTiny, the imaginary part the angle -pi ... pi.
Complex FlushedLog(const Complex& u) {
  return Complex{FlushTiny(LogOf(true, ComplexMag(u))), FlushTiny(SafeAtan2(u.im, u.re))};
}

// The square root of the inverse functions: both halves of its logarithm flushed first.
Complex FlushedSqrt(const Complex& w) {
  Complex root;
  PolarExp(root, Complex{FlushTiny(0.5 * LogOf(true, ComplexMag(w))), FlushTiny(0.5 * SafeAtan2(w.im, w.re))});
  return root;
}

Complex Absolute(const Complex& z) { return Complex{std::fabs(z.re), std::fabs(z.im)}; }

// acosh z = ln(z + sqrt(z^2 - 1)), both parts made non-negative.
Complex InverseCosh(const Complex& z) {
  return Absolute(FlushedLog(Plus(z, FlushedSqrt(Minus(ComplexProduct(z, z), Complex{1, 0})))));
}

// asinh z = ln(z + sqrt(z^2 + 1)); the principal value, odd in z.
Complex InverseSinh(const Complex& z) {
  return FlushedLog(Plus(z, FlushedSqrt(Plus(ComplexProduct(z, z), Complex{1, 0}))));
}

// ---- Function bodies. Each reads its arguments and leaves its value in call.result. ----

void Sine(ExprFunctionCall& call) { call.result = {std::sin(std::fmin(call.Real(0), kLargestSineArgument)), 0}; }
void Cosine(ExprFunctionCall& call) { call.result = {std::cos(call.Real(0)), 0}; }
void Tangent(ExprFunctionCall& call) { call.result = {std::tan(call.Real(0)), 0}; }

void NaturalLog(ExprFunctionCall& call) {
  Complex z = call.Arg(0);
  if (IsReal(z)) {
    call.result = {LogOf(true, std::fabs(z.re)), 0};
  } else {
    ComplexLog(z);
    call.result = z;
  }
}

void Log10(ExprFunctionCall& call) {
  const Complex z = call.Arg(0);
  if (IsReal(z)) {
    call.result = {LogOf(false, std::fabs(z.re)), 0};
  } else {
    call.result = {LogOf(false, ComplexMag(z)), SafeAtan2(z.im, z.re) * kLog10OfE};
  }
}

void Decibels(ExprFunctionCall& call) { call.result = {20 * LogOf(false, ComplexMag(call.Arg(0))), 0}; }

void Exponential(ExprFunctionCall& call) {
  const Complex z = call.Arg(0);
  if (IsReal(z)) {
    call.result = {SafeExp(z.re), 0};
  } else {
    PolarExp(call.result, z);
  }
}

void SquareRoot(ExprFunctionCall& call) {
  const Complex z = call.Arg(0);
  call.result = IsReal(z) && z.re >= 0 ? Complex{std::sqrt(z.re), 0} : ComplexSqrt(z);
}

void Hyperbolic(ExprFunctionCall& call) { call.result = ComplexHyperbolic(call.op.opcode, call.Arg(0)); }

void InverseHyperbolicCosine(ExprFunctionCall& call) { call.result = InverseCosh(call.Arg(0)); }
void InverseHyperbolicSine(ExprFunctionCall& call) { call.result = InverseSinh(call.Arg(0)); }

// acos z: from acosh z = (p, q), both non-negative, the value (q, -p).
void InverseCosine(ExprFunctionCall& call) {
  const Complex h = InverseCosh(call.Arg(0));
  call.result = {h.im, -h.re};
}

// asin z: ln(j z + sqrt(1 - z^2)) = (p, q) gives (q, -p).
void InverseSine(ExprFunctionCall& call) {
  const Complex z = call.Arg(0);
  const Complex jz{-z.im, z.re};
  const Complex u = Plus(jz, FlushedSqrt(Minus(Complex{1, 0}, ComplexProduct(z, z))));
  const Complex l = FlushedLog(u);
  call.result = {l.im, -l.re};
}

// atanh z = ln((1 + z) / (1 - z)) / 2.
void InverseHyperbolicTangent(ExprFunctionCall& call) {
  const Complex z = call.Arg(0);
  call.result = Scaled(FlushedLog(ComplexDivide(Plus(Complex{1, 0}, z), Minus(Complex{1, 0}, z))), 0.5);
}

// atan z = j ln((j + z) / (j - z)) / 2.
void InverseTangent(ExprFunctionCall& call) {
  const Complex z = call.Arg(0);
  const Complex j{0, 1};
  const Complex half_log = Scaled(FlushedLog(ComplexDivide(Plus(j, z), Minus(j, z))), 0.5);
  call.result = {-half_log.im, half_log.re};
}

void ArcTangent2(ExprFunctionCall& call) { call.result = {std::atan2(call.Real(0), call.Real(1)), 0}; }

void Random(ExprFunctionCall& call) {
  const int32_t value = random_value_held ? held_random_value : NextRandom();
  call.result = {static_cast<double>(value) / kRandomMax, 0};
}

void Step(ExprFunctionCall& call) { call.result = {call.Real(0) >= 0 ? 1.0 : 0.0, 0}; }

void Impulse(ExprFunctionCall& call) { call.result = {ImpulseValue(call.Real(0), call.context.values.time), 0}; }

void Series(ExprFunctionCall& call) {
  const int result = SeriesSum(call.context, call.result, call.expr, ClampToInt(call.Real(0)), ClampToInt(call.Real(1)),
                               ClampToInt(call.Real(2)));
  if (result != kOk) call.context.abortFlag = result;
}

// One function the hook executes: its opcode, the values it takes from the stack, the hidden
// history slots after them, and its body.
struct FunctionRow {
  int16_t opcode;
  int8_t arguments;
  int8_t slots;
  ExprFunctionBody body;
};

constexpr int kMostSlots = 6;

constexpr FunctionRow kFunctionRows[] = {
    {kOpPh, 1, 2, EvaluateHistoryFunction},
    {kOpGd, 1, 5, EvaluateHistoryFunction},
    {kOpInoise, 0, 0, EvaluateNoiseFunction},
    {kOpOnoise, 0, 0, EvaluateNoiseFunction},
    {kOpSum, 3, 6, EvaluateHistoryFunction},
    {kOpDel, 1, 2, EvaluateHistoryFunction},
    {kOpRms, 2, 3, EvaluateHistoryFunction},
    {kOpAvg, 2, 3, EvaluateHistoryFunction},
    {kOpSin, 1, 0, Sine},
    {kOpCos, 1, 0, Cosine},
    {kOpLn, 1, 0, NaturalLog},
    {kOpExp, 1, 0, Exponential},
    {kOpTan, 1, 0, Tangent},
    {kOpAtn, 1, 0, InverseTangent},
    {kOpLog, 1, 0, Log10},
    {kOpDb, 1, 0, Decibels},
    {kOpSqrt, 1, 0, SquareRoot},
    {kOpCosh, 1, 0, Hyperbolic},
    {kOpSinh, 1, 0, Hyperbolic},
    {kOpTanh, 1, 0, Hyperbolic},
    {kOpCoth, 1, 0, Hyperbolic},
    {kOpRnd, 0, 0, Random},
    {kOpAcos, 1, 0, InverseCosine},
    {kOpAsin, 1, 0, InverseSine},
    {kOpStp, 1, 0, Step},
    {kOpImpulse, 1, 0, Impulse},
    {kOpAtan2, 2, 0, ArcTangent2},
    {kOpAcosh, 1, 0, InverseHyperbolicCosine},
    {kOpAsinh, 1, 0, InverseHyperbolicSine},
    {kOpAtanh, 1, 0, InverseHyperbolicTangent},
    {kOpJ0, 1, 0, EvaluateBesselFunction},
    {kOpJ1, 1, 0, EvaluateBesselFunction},
    {kOpJn, 3, 0, EvaluateBesselFunction},
    {kOpY0, 1, 0, EvaluateBesselFunction},
    {kOpY1, 1, 0, EvaluateBesselFunction},
    {kOpYn, 3, 0, EvaluateBesselFunction},
    {kOpSeries, 3, 0, Series},  // first, last and the body's sub-expression number
    {kOpFact, 1, 0, EvaluateFactorial},
};

// The row of each opcode, found in one step while expressions are evaluated: index + 1 into
// kFunctionRows, 0 for an opcode without a row.
constexpr int kHighestFunctionOpcode = kOpSeriesIndex;

constexpr std::array<uint8_t, kHighestFunctionOpcode + 1> BuildFunctionRowIndex() {
  std::array<uint8_t, kHighestFunctionOpcode + 1> index{};
  for (size_t row = 0; row < std::size(kFunctionRows); ++row) {
    index[static_cast<size_t>(kFunctionRows[row].opcode)] = static_cast<uint8_t>(row + 1);
  }
  return index;
}

constexpr std::array<uint8_t, kHighestFunctionOpcode + 1> kFunctionRowIndex = BuildFunctionRowIndex();

const FunctionRow* FindFunctionRow(int opcode) {
  if (opcode < 0 || opcode > kHighestFunctionOpcode || kFunctionRowIndex[opcode] == 0) return nullptr;
  return &kFunctionRows[kFunctionRowIndex[opcode] - 1];
}

}  // namespace

void InstallExprFunctionHooks() {
  ExprEvaluatorHooks hooks = CurrentExprEvaluatorHooks();
  hooks.function = &ExecuteExprFunction;
  SetExprEvaluatorHooks(hooks);
}

void ExecuteExprFunction(ExprEvalFrame& frame) {
  const FunctionRow* row = FindFunctionRow(frame.op.opcode);
  // A value-pushing function (RND, INOISE, ONOISE) finds its own entry already pushed.
  const int taken = row == nullptr ? 0 : (row->arguments == 0 ? 1 : row->arguments + row->slots);
  if (row == nullptr || taken > frame.top) {
    frame.context.abortFlag = kExprAbortUnsupportedOp;
    return;
  }
  ExprStackEntry* first = &frame.stack[frame.top - taken + 1];
  std::array<ExprOperand*, kMostSlots> slots{};
  for (int i = 0; i < row->slots; ++i) {
    slots[i] = first[row->arguments + i].slot;
    // A history function finds its slots on the stack; an expression whose ops put a value
    // there instead (a text the compiler took apart wrongly) stops rather than write through it.
    if (slots[i] == nullptr) {
      frame.context.abortFlag = kExprAbortUnsupportedOp;
      return;
    }
  }
  ExprFunctionCall call{first, slots.data(), frame.expr, frame.op, frame.context, Complex{}};
  row->body(call);
  first->re = call.result.re;
  first->im = call.result.im;
  first->digital = 0;
  first->slot = nullptr;
  frame.top -= taken - 1;
}

double LogOf(bool natural, double x) {
  if (x < kSmallestLogArgumentOf) x = kSmallestLogArgumentOf;
  return natural ? std::log(x) : std::log10(x);
}

double FlushTiny(double x) { return x > -kTinyPart && x < kTinyPart ? 0.0 : x; }

Complex ComplexSqrt(const Complex& z) {
  Complex root;
  PolarExp(root, Complex{0.5 * LogOf(true, ComplexMag(z)), 0.5 * SafeAtan2(z.im, z.re)});
  return root;
}

Complex ComplexHyperbolic(int opcode, const Complex& z) {
  Complex up, down;
  PolarExp(up, z);
  PolarExp(down, Negated(z));
  const Complex cosh = Scaled(Plus(up, down), 0.5);
  const Complex sinh = Scaled(Minus(up, down), 0.5);
  switch (opcode) {
    case kOpCosh: return cosh;
    case kOpSinh: return sinh;
    case kOpTanh: return ComplexDivide(sinh, cosh);
    default: return ComplexDivide(cosh, sinh);  // COTH
  }
}

ImpulseShape ImpulseShapeOf(double a) {
  const double height = a == 0 ? 1e9 : a;
  const double width = 1 / height;
  return ImpulseShape{height, width, 1e-4 * width};
}

double ImpulseValue(double a, double t) {
  const ImpulseShape s = ImpulseShapeOf(a);
  if (t >= 0 && t <= s.ramp) return s.height * t / s.ramp;
  if (t > s.ramp && t <= s.ramp + s.width) return s.height;
  if (t > s.ramp + s.width && t <= s.width + 2 * s.ramp) return s.height - (t - s.ramp - s.width) * s.height / s.ramp;
  return 0;
}

void HoldRandomValue(int32_t value) {
  random_value_held = true;
  held_random_value = value;
}

void ReleaseRandomValue() { random_value_held = false; }

namespace {

const ProgramStateJoin kHeldRandomJoin([] {
  random_value_held = false;
  held_random_value = 0;
});

}  // namespace

namespace {

// A sum takes time linear in its count of terms: past this count (the terms of the sums nested
// in its body counted in) it is refused at once, as the Bessel functions refuse a huge order.
constexpr int64_t kMostSeriesTerms = 100000;
// The terms the sum being evaluated and the sums in its body may still take, and how deep the
// sums are nested. They count the sums nested on this thread's evaluation stack, as the
// evaluator's value stack does: an evaluation and the evaluations of its bodies run wholly on
// the thread that began it, so they are the thread's working memory, not a context's.
thread_local int64_t series_terms_left = 0;
thread_local int series_depth = 0;

// Counts a sum as nested in the one being evaluated while it runs.
struct SeriesNesting {
  SeriesNesting() { ++series_depth; }
  ~SeriesNesting() { --series_depth; }
  SeriesNesting(const SeriesNesting&) = delete;
  SeriesNesting& operator=(const SeriesNesting&) = delete;
};

}  // namespace

int SeriesSum(ExprContext& context, Complex& result, CRPNHeader& expr, int first, int last, int sub_expression) {
  result = Complex{};
  if (sub_expression < 0 || sub_expression >= static_cast<int>(expr.subExpressions.size())) {
    return kExprAbortUnsupportedOp;
  }
  const int64_t count = last >= first ? static_cast<int64_t>(last) - first + 1 : 0;
  if (series_depth == 0) series_terms_left = kMostSeriesTerms;
  if (count > series_terms_left) {
    MathErrorHook(context, kMathTotalLossError, "series", static_cast<double>(count), 0);
    return kErrorPendingText;
  }
  series_terms_left -= count;
  const SeriesNesting nesting;
  CRPNHeader& body = expr.subExpressions[static_cast<size_t>(sub_expression)];
  for (int i = first; i <= last; ++i) {
    context.seriesIndex = i;
    Complex term;
    const int error = EvaluateExpression(body, &term);
    if (error != kOk) return error;
    ComplexAdd(result, term);
    if (i == last) break;  // the index cannot step past the largest int
  }
  return kOk;
}
