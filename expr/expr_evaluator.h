// The expression evaluator: a stack machine that runs a compiled expression at the current
// analysis point and gives one complex value. Operands were bound at compile time, so
// evaluation only reads the simulator's data. Values are complex, but each operation works in
// real arithmetic unless an operand has an imaginary part. Evaluation never shows a message:
// faults become the pending error text and the code 15060.
#pragma once

#include <cstdint>

#include "expr/expr_compiled.h"
#include "core/real_complex_math.h"

struct ExprVectorContext;

// One entry of the value stack. History slot ops push the address of their own state instead
// of a value.
struct ExprStackEntry {
  double re;
  double im;
  ExprOperand* slot;
  int32_t digital;  // 1 for a digital state pushed by a literal or a digital node
};

// The value stack holds this many entries; entry 0 is the bottom sentinel.
constexpr int kValueStackSize = 1050;

// Runs the expression. Returns 0, 15060 (a fault, with the pending error text), 15002 (no
// value stack), 1 (an op only the compiler or the digital engine runs) or a vector-array error.
// When the evaluation is aborted the result is 1 + 0j; a floating-point fault noticed after the
// evaluation leaves the computed value and still returns 15060. `result` may be null (history
// updates only); `vector` is the DSP context of a plotted expression, else null.
int EvaluateExpression(CRPNHeader& expr, Complex* result, ExprVectorContext* vector = nullptr);

// Evaluates the expression without a result with its restart-history flag set and the given
// mode (1 reset at the first point of a run, 0 commit after an accepted point), then clears
// both. The plot view calls it for each of its graphs' expressions.
int UpdateExpressionHistory(CRPNHeader& expr, int mode);

// Frees the value stack (at exit).
void FreeValueStack();

