// Evaluation of a constant expression typed where a number is expected ("2*3", "1/(2*PI*1K)").
// Errors are never shown here: they are left as the pending error text for the caller.
#pragma once

#include <string>
#include <string_view>

struct ExprCompileSession;

struct ExprContext;

// The value of the expression, or 0 with *error set to the error code (15060 with the pending
// error text holding the message). *error is 0 on success. The text reads the values of
// `context`: the run's whose limits, statements or fields are read (a window asks the analysis
// open in the program for it, plots/open_analysis.h), or the thread's own outside any run.
double EvaluateConstantExpression(const std::string& text, int* error, ExprContext& context);
// The same for a literal argument of an expression being compiled: `within` is that compile (its
// nesting depth and SERIES index hold, and the text reads the values of its context); without
// one, the text reads the values of the evaluation in progress on the thread, else the thread's
// own (ThreadActiveExprContext()).
double EvaluateConstantExpression(const std::string& text, int* error,
                                  ExprCompileSession* within = nullptr);

// ParseNumber, falling back to a constant expression when the text is not a plain number.
// *error is 0, or the expression's error code (15060 with the pending error text) and the value 0.
double ParseValueEx(std::string_view text, int* error, ExprContext& context);
double ParseValueEx(std::string_view text, int* error, ExprCompileSession* within = nullptr);

// ParseValueEx without the error code.
double ParseValue(std::string_view text, ExprContext& context);
double ParseValue(std::string_view text);
