// The value lists of table and frequency-table sources: "(x1, y1) (x2, y2) ..." or rows of
// three, values separated by commas or blanks, parentheses free, expressions in braces. The
// reader checks the brackets, the characters outside braces and the count, and evaluates every
// value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// "%E%s '%c' in table source." with "Missing" or "Extra" and the bracket.
constexpr int kTableBracketId = 10857;
// "%EExpressions within table sources must be enclosed in braces {}."
constexpr int kTableBracesId = 10868;
// "%ESyntax in table source."
constexpr int kTableSyntaxId = 10833;

struct TableParseError {
  enum Kind { kNone, kBracket, kMessage, kValue };
  Kind kind = kNone;
  int code = 0;         // the message id (kMessage) or the value's parse error (kValue)
  bool missing = false;  // kBracket: a missing (else an extra) bracket
  char bracket = 0;
  std::string text;      // kValue: the value text that did not parse
};

// Reads the values of the text into `values` in order; their count is a non-zero multiple of
// `group`. False with the error when the text is malformed.
bool ParseTableValues(std::string_view text, size_t group, std::vector<double>& values, TableParseError& error);
