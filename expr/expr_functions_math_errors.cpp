/*
 * Turns a failed C library call into an expression error. GuardedMathCall classifies the call's
 * errno and raised exceptions with MathLibraryErrorKindOf and passes a nonzero kind to
 * MathErrorHook, which stores the message and sets the abort flag of the context.
 */
#include "expr/expr_functions_math_errors.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "core/error_codes.h"
#include "expr/expr_math_fault.h"
#include "core/last_error.h"
#include "core/message_format.h"
#include "core/text_format.h"

namespace {

// The texts of the error kinds 1 to 6.
constexpr std::array<const char*, 6> kMathErrorKindTexts = {
    "Domain error",
    "Argument singularity",
    "Overflow range error",
    "Underflow range error",
    "Total loss of significance",
    "Partial loss of significance",
};

// The longest description of a failed call kept in the message.
constexpr size_t kMathErrorTextLimit = 50;

bool TakesTwoArguments(std::string_view name) {
  return name == "atan2" || name == "fmod" || name == "pow";
}

}  // namespace

double MathErrorHook(ExprContext& context, int kind, const char* name, double first_argument,
                     double second_argument) {
  // A kind outside 1 to 6 leaves the kind text empty; the test also keeps the index kind - 1
  // inside the table.
  const char* kind_text =
      kind >= 1 && kind <= static_cast<int>(kMathErrorKindTexts.size()) ? kMathErrorKindTexts[kind - 1] : "";
  std::string text = TakesTwoArguments(name)
                         ? StrSprintf("%s(%g,%g) %s", name, first_argument, second_argument, kind_text)
                         : StrSprintf("%s(%g) %s", name, first_argument, kind_text);
  CutText(text, kMathErrorTextLimit);
  SetLastErrorFromId(kErrorFloatingPointFault, text);
  context.abortFlag = kErrorPendingText;
  return 1.0;
}

// The order decides when several signs are set: log(0) can report both ERANGE and FE_DIVBYZERO and
// counts as a singularity, not an overflow. ERANGE alone is split by size, so an infinite value is
// an overflow and 0 an underflow.
int MathLibraryErrorKindOf(int error_number, int raised, double value) {
  if (error_number == EDOM || (raised & FE_INVALID)) return kMathDomainError;
  if (raised & FE_DIVBYZERO) return kMathSingularityError;
  if (raised & FE_OVERFLOW) return kMathOverflowError;
  if (raised & FE_UNDERFLOW) return kMathUnderflowError;
  if (error_number == ERANGE) return std::fabs(value) > 1.0 ? kMathOverflowError : kMathUnderflowError;
  return 0;
}
