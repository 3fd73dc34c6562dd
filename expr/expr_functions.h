// The bodies of the expression language's functions: elementary and complex functions,
// hyperbolic and inverse functions, Bessel functions and factorials, RND, STP, IMPULSE and
// SERIES, and the history and noise functions (core/expr_functions_history.h,
// core/expr_functions_noise.h). The evaluator runs them through its function hook, which
// InstallExprFunctionHooks installs. A fault never shows a message: it stops the evaluation
// through the abort flag, and the caller reports 15060 with the pending text.
#pragma once

#include <cstdint>

#include "expr/expr_evaluator_hooks.h"
#include "core/real_complex_math.h"

// Installs ExecuteExprFunction as the evaluator's function hook, keeping the other hooks.
// Start-up calls it before any expression is evaluated.
void InstallExprFunctionHooks();

// The evaluator's function hook: replaces the op's arguments (and hidden history slots) on the
// stack by the function's value.
void ExecuteExprFunction(ExprEvalFrame& frame);

// The logarithm of x, natural (natural = true) or base 10, with x below 1e-50 taken as 1e-50.
double LogOf(bool natural, double x);

// 0 for -1e-10 < x < 1e-10, else x: the parts of inverse function results, so that real
// operands inside a function's real domain give real results.
double FlushTiny(double x);

// The principal square root, as e^(ln|z| / 2 + j arg(z) / 2).
Complex ComplexSqrt(const Complex& z);

// COSH, SINH, TANH or COTH (by opcode) of a complex value; a zero divisor's squared magnitude is
// taken as 1e-50.
Complex ComplexHyperbolic(int opcode, const Complex& z);

// IMPULSE(a): a pulse of height a (0 taken as 1e9) and width 1/a, with ramps of 1e-4 of the
// width at both ends, so that its area is about 1. It rises from time 0 to `ramp`, stays up to
// ramp + width and falls until width + 2 ramp.
struct ImpulseShape {
  double height;
  double width;
  double ramp;
};
ImpulseShape ImpulseShapeOf(double a);

// The value of IMPULSE(a) at time t.
double ImpulseValue(double a, double t);

// RND gives the held value / 32767 while one is held (one load of a function source draws once
// and holds the draw for the source's value and its derivatives), else the next random number.
void HoldRandomValue(int32_t value);
void ReleaseRandomValue();

// SERIES: the sum of sub-expression `sub_expression` of `expr` for the SERIES index from `first`
// to `last`, evaluated in the context the expression runs in (which holds the index). Returns 0
// or the first evaluation error (past 100000 terms: its fault, 15060).
int SeriesSum(ExprContext& context, Complex& result, CRPNHeader& expr, int first, int last, int sub_expression);
