#include "expr/expr_math_fault.h"

#include <cfenv>
#include <string>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/program_state.h"
#include "core/string_table.h"

namespace {

const ProgramStateJoin kMathFaultJoin(&ClearMathError);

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

void RaiseMathFault(int kind) {
  CurrentExprContext().mathFaultKind = kind;
  CurrentExprContext().abortFlag = kExprAbortFloatingPoint;
}

void ClearStaleFaults() {
  if (std::fetestexcept(kFaultExceptions)) std::feclearexcept(FE_ALL_EXCEPT);
}

void ClearMathError() {
  std::feclearexcept(FE_ALL_EXCEPT);
  CurrentExprContext().abortFlag = 0;
  CurrentExprContext().mathFaultKind = 0;
}

void PollFloatingPointStatus() {
  if (CurrentExprContext().abortFlag != 0) return;
  // Clearing the status is slow next to reading it, so it is cleared only when a fault shows.
  const int raised = std::fetestexcept(kFaultExceptions);
  if (raised == 0) return;
  std::feclearexcept(FE_ALL_EXCEPT);
  if (raised & FE_DIVBYZERO) {
    RaiseMathFault(kMathFaultDivideByZero);
  } else if (raised & FE_OVERFLOW) {
    RaiseMathFault(kMathFaultOverflow);
  } else if (raised & FE_UNDERFLOW) {
    RaiseMathFault(kMathFaultUnderflow);
  } else {
    RaiseMathFault(kMathFaultInvalid);
  }
}

int CheckMathError() {
  if (CurrentExprContext().abortFlag == 0 && !tStatusDeferred) PollFloatingPointStatus();
  const int abort = CurrentExprContext().abortFlag;
  if (abort == 0) return kOk;
  if (abort == kExprAbortFloatingPoint) {
    std::string faultText;
    if (CurrentExprContext().mathFaultKind >= kMathFaultInvalid && CurrentExprContext().mathFaultKind <= kLastFaultKind) {
      faultText = StringText(kFaultTextBaseId + CurrentExprContext().mathFaultKind);
    }
    if (faultText.empty()) faultText = "math error";
    SetLastErrorFromId(kErrorFloatingPointFault, faultText);
    ClearMathError();
    return kErrorPendingText;
  }
  ClearMathError();
  return abort;
}
