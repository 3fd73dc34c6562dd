// The passes that turn the parser's infix work ops into a checked, ordered and folded compiled
// expression: history slots, the syntax check, caret resolution and ordering (the only pass that
// writes the target), constant folding and the vector-array pass. Each returns 0 or the code of
// the error it reported.
#pragma once

#include "expr/expr_parse_request.h"

// Runs the five passes in order and stops at the first error.
int RunExprPasses(ExprParse& request);

// Inserts the hidden state slots of PH, GD, SUM, DEL, RMS and AVG before the ")" of their lists
// (first turning those over DSP results into their vector forms) and sets the history depth.
int AddHistorySlots(ExprParse& request);
// Checks operands, operators and parentheses; turns a "-" where an operand belongs into unary
// minus.
int CheckExprSyntax(ExprParse& request);
// Makes each "^" of an arithmetic group a power ("**"); in logic groups it stays exclusive or.
void ResolveCaret(ExprParse& request);
// Orders the work ops by precedence into the target's ops, checks two-state operands and marks
// the value-pushing ops.
int OrderExprOps(ExprParse& request);
// Folds adjacent constant arithmetic and square roots of constants in the target's ops.
int FoldExprConstants(ExprParse& request);
// Sizes the vector owner's arrays for a DSP expression, or clears the DSP flag when no DSP op
// remains.
int AllocateVectorArrays(ExprParse& request);
