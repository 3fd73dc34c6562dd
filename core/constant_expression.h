// Evaluation of a constant expression typed where a number is expected ("2*3", "1/(2*PI*1K)").
// Errors are never shown here: they are left as the pending error text for the caller.
#pragma once

#include <string>

// The value of the expression, or 0 with *error set to the error code (15060 with the pending
// error text holding the message). *error is 0 on success.
double EvaluateConstantExpression(const std::string& text, int* error);
