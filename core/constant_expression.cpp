#include "core/constant_expression.h"

#include "core/error_codes.h"
#include "core/last_error.h"

double EvaluateConstantExpression(const std::string& text, int* error) {
  // The expression compiler replaces this body with a quiet compile and evaluation.
  SetLastErrorText("The expression '" + text +
                   "' cannot be evaluated: expressions are not available in this build yet.");
  *error = kErrorPendingText;
  return 0;
}
