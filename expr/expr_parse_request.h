// A compile request and the work ops the compiler builds while it parses. A caller fills the
// request with InitExprParse, adjusts the optional fields and calls CompileExpression.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "expr/expr_compiled.h"

class MessageComponent;
class MessageWindow;
struct ExprCompileSession;
struct ExprContext;
struct ExprVectorContext;

// An op while compiling: infix order, with its precedence (operands 15, functions 14,
// operators their own, unary minus 12, parentheses -2, argument separator -1, end 0).
struct ExprWorkOp {
  int32_t opcode = 0;
  int32_t precedence = 0;
  ExprOperand operand;
};

// Precedences the compiler and the passes use by name.
constexpr int kPrecedenceOperand = 15;
constexpr int kPrecedenceFunction = 14;
constexpr int kPrecedenceUnary = 12;
constexpr int kPrecedenceEnd = 0;
constexpr int kPrecedenceSeparator = -1;
constexpr int kPrecedenceParenthesis = -2;

// A pin or local of the digital primitive being read: its name and class word.
struct ExprLocalName {
  std::string name;
  uint32_t classes = 0;
};

struct ExprParse {
  MessageWindow* owner = nullptr;   // owner of error messages; null: the main frame
  std::string text;                 // the source text (not modified)
  CRPNHeader* target = nullptr;     // receives the compiled expression
  std::vector<ExprWorkOp>* workOps = nullptr;  // the ops being built (the nesting level's)
  uint32_t analysisMask = 0;        // 1 << analysis kind, 8 outside any; +0x10 plot, +0x20 performance
  int scope = 1;                    // circuit scope for part and node lookups; 1 the main circuit
  ExprVectorContext* vectorOwner = nullptr;  // per-point value arrays of DSP expressions
  uint32_t allowedClasses = 0;      // classes tokens at the top level must share
  const MessageComponent* partContext = nullptr;  // the part whose value is compiled
  int waveformRefCount = 0;         // WAVEFORMX, WAVEFORMY and IMPORT references made so far
  // The complex value of the caller's waveform reference record of that number; unset when the
  // caller keeps no such records.
  std::function<const double*(int index)> waveformRefValue;
  int openLimitsDialog = 0;         // show errors over the Analysis Limits dialog
  int quiet = 0;                    // store errors as the pending text (15060) instead of showing
  int deviceUseFlag = 0;            // marks the device kinds whose currents or powers are read
  // The pins and locals of the digital primitive being read, which its expressions may name;
  // null when none. The table must outlive the compile.
  const std::vector<ExprLocalName>* localNames = nullptr;
  // The compile this one is nested in (a sub-expression or a literal argument), whose work
  // arrays, nesting depth and SERIES index it shares; null for a compile of its own. Set by
  // the compiler, never by callers.
  ExprCompileSession* session = nullptr;
  // The expression context the compiled expression binds to: its variables are that context's
  // values, evaluation reads them there, and node and part names compile through the context's
  // name binder. Set by InitExprParse. The context must outlive the compiled expression: its
  // owner (a run context, engine/run_context.h, a context of the caller's own, or the thread's)
  // frees the expressions compiled in it, or outlives whoever keeps them, before it goes.
  ExprContext* context = nullptr;
};

// Clears the request, then sets the scope to 1 and the given fields; the expression binds to
// `context`, which must outlive it.
void InitExprParse(ExprParse& request, const std::string& text, CRPNHeader* target,
                   uint32_t analysisMask, uint32_t allowedClasses, ExprContext& context);
