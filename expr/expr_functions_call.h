// One call of an expression function as its body sees it: the arguments on the evaluation
// stack, the hidden history slots after them, and the expression being evaluated. The body
// leaves its value in `result`; the dispatcher puts it in place of the arguments.
#pragma once

#include "expr/expr_compiled.h"
#include "expr/expr_evaluator.h"
#include "core/real_complex_math.h"

struct ExprFunctionCall {
  const ExprStackEntry* args;  // the first argument; args[i] for the others
  ExprOperand* const* slots;   // the hidden history slots, in order
  CRPNHeader& expr;
  const ExprOp& op;
  ExprContext& context;  // the context of the evaluation (the expression's own)
  Complex result;

  Complex Arg(int index) const { return Complex{args[index].re, args[index].im}; }
  double Real(int index) const { return args[index].re; }
};

// A function body.
using ExprFunctionBody = void (*)(ExprFunctionCall& call);

// a / b. For real operands a zero divisor is taken as 1e-50, so that x / 0 is large and keeps
// its sign; for complex ones a zero squared magnitude of b is taken as 1e-50.
inline Complex ComplexDivide(const Complex& a, const Complex& b) {
  if (a.im == 0 && b.im == 0) return Complex{a.re / (b.re == 0 ? 1e-50 : b.re), 0};
  double denominator = b.re * b.re + b.im * b.im;
  if (denominator == 0) denominator = 1e-50;
  return Complex{(a.re * b.re + a.im * b.im) / denominator, (a.im * b.re - a.re * b.im) / denominator};
}

inline Complex ComplexProduct(Complex a, const Complex& b) {
  ComplexMul(a, b);
  return a;
}
