// Errors of the C library's mathematical functions inside expressions. A domain, singularity or
// range error never ends an evaluation with a library value (NaN, infinity): it becomes the
// pending message "Floating point '<function>(<arguments>) <kind>'.", the function gives 1.0 and
// the evaluation stops with 15060.
#pragma once

#include <cerrno>
#include <cfenv>

struct ExprContext;

enum MathLibraryErrorKind : int {
  kMathDomainError = 1,
  kMathSingularityError = 2,
  kMathOverflowError = 3,
  kMathUnderflowError = 4,
  kMathTotalLossError = 5,
  kMathPartialLossError = 6,
};

// Stores the message for the failed function (its name, arguments and the kind's text: "Domain
// error", "Argument singularity", "Overflow range error", "Underflow range error", "Total loss
// of significance", "Partial loss of significance"; the text at most 50 characters; both
// arguments for atan2, fmod and pow, else the first) and sets the abort flag 15060 of the context
// the evaluation runs in. Returns 1.0, the value the function gives instead.
double MathErrorHook(ExprContext& context, int kind, const char* name, double first_argument,
                     double second_argument);

// The error kind that errno and the raised floating-point exceptions of one library call show,
// or 0.
int MathLibraryErrorKindOf(int error_number, int raised, double value);

// Calls a library function for an evaluation in the context; an error it reports goes through
// MathErrorHook. Exceptions raised before the call stay raised for the evaluator's own check.
template <class Call>
double GuardedMathCall(ExprContext& context, const char* name, double first_argument, double second_argument,
                       Call&& call) {
  fexcept_t earlier;
  std::fegetexceptflag(&earlier, FE_ALL_EXCEPT);
  std::feclearexcept(FE_ALL_EXCEPT);
  errno = 0;
  const double value = call();
  const int kind = MathLibraryErrorKindOf(errno, std::fetestexcept(FE_ALL_EXCEPT), value);
  std::fesetexceptflag(&earlier, FE_ALL_EXCEPT);
  if (kind != 0) return MathErrorHook(context, kind, name, first_argument, second_argument);
  return value;
}
