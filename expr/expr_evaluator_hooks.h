// What the evaluator runs but does not own: the bodies of the expression language's functions
// (elementary, Bessel, history, noise, source and SERIES functions), the magnetic cores' field
// values, plotted waveforms and performance functions. The subsystems that own them install
// their hooks; an op whose hook is missing stops the evaluation with a message naming it.
#pragma once

#include "expr/expr_compiled.h"
#include "expr/expr_evaluator.h"

// The evaluation stack as a hook sees it. The op's arguments are the top entries (the last
// argument on top); a hook replaces them by its result, moving `top`. A value-pushing op's
// hook (RND, INOISE, ONOISE) finds its new entry already pushed. Faults go through the abort
// flag of the evaluation's context (RaiseMathFault, or the pending text with
// context.abortFlag = 15060).
struct ExprEvalFrame {
  ExprStackEntry* stack;
  int top;
  CRPNHeader& expr;
  ExprOp& op;
  // The context the expression was compiled in: the values its variables read and its fault
  // state.
  ExprContext& context;
};

struct ExprEvaluatorHooks {
  // Executes a function op the evaluator does not execute itself.
  void (*function)(ExprEvalFrame& frame) = nullptr;
  // The flux density (opcode 13) or field strength (14) of a magnetic core, before scaling.
  double (*coreQuantity)(const void* device, int opcode) = nullptr;
  // The value of plotted waveform `waveform` at the point; false when there is none.
  bool (*storedWaveform)(int waveform, int pointIndex, Complex& value) = nullptr;
  // Executes performance function `function` (opcode - 520) on its arguments.
  void (*performance)(ExprEvalFrame& frame, int function) = nullptr;
};

// Installs the hooks (all at once; a null member leaves that op unavailable).
void SetExprEvaluatorHooks(const ExprEvaluatorHooks& hooks);
const ExprEvaluatorHooks& CurrentExprEvaluatorHooks();
