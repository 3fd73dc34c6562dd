// Evaluation of a constant expression typed where a number is expected ("2*3", "1/(2*PI*1K)").
// Errors are never shown here: they are left as the pending error text for the caller.
#pragma once

#include <string>
#include <string_view>

struct ExprCompileSession;

// The value of the expression, or 0 with *error set to the error code (15060 with the pending
// error text holding the message). *error is 0 on success. `within` is the compile that reads
// the text as a literal argument (its nesting depth and SERIES index hold), or null.
double EvaluateConstantExpression(const std::string& text, int* error,
                                  ExprCompileSession* within = nullptr);

// ParseNumber, falling back to a constant expression when the text is not a plain number.
// *error is 0, or the expression's error code (15060 with the pending error text) and the value 0.
double ParseValueEx(std::string_view text, int* error, ExprCompileSession* within = nullptr);

// ParseValueEx without the error code.
double ParseValue(std::string_view text);
