// The expression compiler. Every expression of the program (plot and performance expressions,
// source and define values, digital logic and delays, calculator input and numeric fields that
// are not plain numbers) is compiled here into a CRPNHeader: names resolved against the symbol
// table, circuit names bound through the name binder, syntax checked, ops ordered by precedence
// and constant arithmetic folded. The first error is reported once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "expr/expr_parse_request.h"

// Compiles request.text into request.target (whose previous contents are freed). Returns 0,
// 15055 (the error was shown), 15060 (quiet request: the error is the pending text) or 15002.
// After an error the target may hold a partial op list that must not be evaluated.
int CompileExpression(ExprParse& request);

// The expression context of a compile session (the context of the compile that opened it); null
// for no session.
ExprContext* CompileSessionContext(const ExprCompileSession* session);

// Compiles text from `position` up to the next "," or ")" at parenthesis depth 0 (or the end)
// into `target` as a nested compile of `parent`, with the allowed classes plus analog;
// `position` is left at the stop character and the piece is copied to `piece` when given.
int CompileSubExpression(ExprParse& parent, const std::string& text, size_t& position,
                         CRPNHeader& target, uint32_t classes, std::string* piece);

// CompileSubExpression, then the binding of its plotted waveforms with the opcode (516 or 517)
// by the stored-waveform binder of the parent's context (none: nothing is bound).
int CompileWaveformArgument(ExprParse& parent, const std::string& text, size_t& position,
                            CRPNHeader& target, int opcode, std::string* piece);

// Reads the text from `position` up to the next "," or ")" at depth 0 as a number or constant
// expression, a compile nested in `parent`; `position` is left at the stop character. Returns
// the ParseValueEx error code.
int ReadLiteralArgument(ExprParse& parent, const std::string& text, size_t& position, double& value);
