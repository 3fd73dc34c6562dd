#include "expr/expr_math_fault.h"

#include <cfenv>
#include <string>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/program_state.h"
#include "core/string_table.h"

namespace {

// The fault state of the thread's own context (the one it works in outside any run).
const ProgramStateJoin kMathFaultJoin([] { ClearMathError(ThreadExprContext()); });

}  // namespace

namespace {

constexpr int kFaultTextBaseId = 14971;
constexpr int kLastFaultKind = 0x8B;
// The exceptions that count as faults (an inexact result does not).
constexpr int kFaultExceptions = FE_DIVBYZERO | FE_OVERFLOW | FE_UNDERFLOW | FE_INVALID;

// The floating-point status is the thread's, so the deferral is too.
thread_local bool tStatusDeferred = false;

}  // namespace

DeferredFaultCheck::DeferredFaultCheck() : outer_(tStatusDeferred) {
  ClearStaleFaults();
  tStatusDeferred = true;
}

DeferredFaultCheck::~DeferredFaultCheck() {
  if (!ended_) tStatusDeferred = outer_;
}

bool DeferredFaultCheck::FaultRaised() {
  if (!ended_) tStatusDeferred = outer_;
  ended_ = true;
  return std::fetestexcept(kFaultExceptions) != 0;
}

bool FloatingPointStatusDeferred() { return tStatusDeferred; }

void RaiseMathFault(ExprContext& context, int kind) {
  context.mathFaultKind = kind;
  context.abortFlag = kExprAbortFloatingPoint;
}

void ClearStaleFaults() {
  if (std::fetestexcept(kFaultExceptions)) std::feclearexcept(FE_ALL_EXCEPT);
}

void ClearMathError(ExprContext& context) {
  std::feclearexcept(FE_ALL_EXCEPT);
  context.abortFlag = 0;
  context.mathFaultKind = 0;
}

void PollFloatingPointStatus(ExprContext& context) {
  if (context.abortFlag != 0) return;
  // Clearing the status is slow next to reading it, so it is cleared only when a fault shows.
  const int raised = std::fetestexcept(kFaultExceptions);
  if (raised == 0) return;
  std::feclearexcept(FE_ALL_EXCEPT);
  if (raised & FE_DIVBYZERO) {
    RaiseMathFault(context, kMathFaultDivideByZero);
  } else if (raised & FE_OVERFLOW) {
    RaiseMathFault(context, kMathFaultOverflow);
  } else if (raised & FE_UNDERFLOW) {
    RaiseMathFault(context, kMathFaultUnderflow);
  } else {
    RaiseMathFault(context, kMathFaultInvalid);
  }
}

int CheckMathError(ExprContext& context) {
  if (context.abortFlag == 0 && !tStatusDeferred) PollFloatingPointStatus(context);
  const int abort = context.abortFlag;
  if (abort == 0) return kOk;
  if (abort == kExprAbortFloatingPoint) {
    std::string faultText;
    if (context.mathFaultKind >= kMathFaultInvalid && context.mathFaultKind <= kLastFaultKind) {
      faultText = StringText(kFaultTextBaseId + context.mathFaultKind);
    }
    if (faultText.empty()) faultText = "math error";
    SetLastErrorFromId(kErrorFloatingPointFault, faultText);
    ClearMathError(context);
    return kErrorPendingText;
  }
  ClearMathError(context);
  return abort;
}
