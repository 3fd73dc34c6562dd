// The math fault state of expression evaluation, kept in the expression context the evaluation
// runs in. Evaluation never shows a message: a fault stops it through the abort flag, and
// CheckMathError turns a pending floating-point fault into the pending error text
// "Floating point '...'." and the code 15060, which the caller reports.
#pragma once

#include "expr/expr_engine_values.h"

// Abort reasons (the abort flag is 0 while an evaluation may go on).
constexpr int kExprAbortUnsupportedOp = 1;     // an op only the compiler or digital engine runs
constexpr int kExprAbortFloatingPoint = 15071; // a floating-point fault; its kind is kept aside

// Fault kinds; the text of kind k is string 14971 + k.
constexpr int kMathFaultInvalid = 0x81;
constexpr int kMathFaultDenormal = 0x82;
constexpr int kMathFaultDivideByZero = 0x83;
constexpr int kMathFaultOverflow = 0x84;
constexpr int kMathFaultUnderflow = 0x85;

// The functions below work on the fault state of the context given. Arithmetic outside any run
// (the filter designer's, the program's start) keeps its faults in the thread's own context
// (ThreadExprContext()).

// Stops the evaluation with a floating-point fault of the kind (MOD by zero and the like).
void RaiseMathFault(ExprContext& context, int kind);

// Clears the floating-point status, the abort flag and the fault kind.
void ClearMathError(ExprContext& context);

// Clears the floating-point status when it holds a fault (cheaper than clearing it always).
void ClearStaleFaults();

// When no abort is pending, reads and clears the floating-point status; a raised exception
// (division by zero, overflow, underflow, invalid operation, in that order) becomes a fault.
void PollFloatingPointStatus(ExprContext& context);

// A pass over many expressions may read the floating-point status once instead of after each
// one. While a DeferredFaultCheck is alive on the thread, evaluations neither clear nor read the
// status (an abort of their own still stops them and is returned); FaultRaised tells whether any
// of them raised a fault. Only then does the pass evaluate its expressions again, one by one with
// the status read after each, to find the one to blame.
class DeferredFaultCheck {
 public:
  DeferredFaultCheck();
  ~DeferredFaultCheck();
  DeferredFaultCheck(const DeferredFaultCheck&) = delete;
  DeferredFaultCheck& operator=(const DeferredFaultCheck&) = delete;

  // Whether a fault was raised since the check began; evaluations after it read the status
  // themselves again.
  bool FaultRaised();

 private:
  bool outer_ = false;
  bool ended_ = false;
};

// Whether evaluations on this thread leave the floating-point status to a DeferredFaultCheck.
bool FloatingPointStatusDeferred();

// 0, or: for a floating-point fault the pending error text of message 15003 with the fault's
// text and 15060; any other abort reason unchanged. Clears the state in every case.
int CheckMathError(ExprContext& context);
