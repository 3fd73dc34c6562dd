/*
 * Turns the text into numbers in three passes: bracket pairing, a character check on a working
 * copy that also blanks the parentheses, then splitting and evaluating. The order matters, because
 * the later passes count brace depth and rely on the braces being paired. The first failure fills
 * the error and ends the parse, and every failure leaves the value list empty.
 */
#include "netlist/table_values.h"

#include <cctype>

#include "expr/constant_expression.h"

namespace {

bool FailTableParse(TableParseError& error, TableParseError::Kind kind, int code) {
  error.kind = kind;
  error.code = code;
  return false;
}

// Parentheses and braces pair and nest.
bool CheckBrackets(std::string_view text, TableParseError& error) {
  // The openers still waiting for a partner, innermost last. "({)" is refused at the ")" because
  // the last opener is "{".
  std::string open;
  for (const char c : text) {
    if (c == '(' || c == '{') {
      open += c;
    } else if (c == ')' || c == '}') {
      const char wanted = c == ')' ? '(' : '{';
      if (open.empty() || open.back() != wanted) {
        error.missing = false;
        error.bracket = c;
        return FailTableParse(error, TableParseError::kBracket, kTableBracketId);
      }
      open.pop_back();
    }
  }
  // Just the innermost open bracket is reported: "({1" gives a missing "}".
  if (!open.empty()) {
    error.missing = true;
    error.bracket = open.back() == '(' ? ')' : '}';
    return FailTableParse(error, TableParseError::kBracket, kTableBracketId);
  }
  return true;
}

bool IsNumberChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.'; }

}  // namespace

bool ParseTableValues(std::string_view text, size_t group, std::vector<double>& values, TableParseError& error) {
  values.clear();
  error = {};
  if (!CheckBrackets(text, error)) return false;
  // Outside braces the parentheses are blanks; signs stand only where a number or an exponent
  // begins.
  std::string plain(text);
  int depth = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    char& c = plain[i];
    if (c == '{') ++depth;
    if (c == '}') {
      --depth;
      continue;
    }
    if (depth > 0 || c == '{') continue;
    if (c == '(' || c == ')' || c == '\t') c = ' ';
    if (IsNumberChar(c) || c == ' ' || c == ',') continue;
    // In "1e-3" the sign follows an "e" that has a digit before it, so it passes; "2-1" is
    // refused. In "(-1" the parenthesis is already a blank when the sign looks back.
    if (c == '+' || c == '-') {
      const char before = i == 0 ? ' ' : plain[i - 1];
      const bool exponent = (before == 'E' || before == 'e') && i >= 2 &&
                            (std::isdigit(static_cast<unsigned char>(plain[i - 2])) != 0 || plain[i - 2] == '.');
      if (i == 0 || before == ' ' || before == ',' || exponent) continue;
    }
    return FailTableParse(error, TableParseError::kMessage, kTableBracesId);
  }
  // The values: braced expressions or number texts, between commas and blanks.
  size_t i = 0;
  while (i < plain.size()) {
    if (plain[i] == ' ' || plain[i] == ',') {
      ++i;
      continue;
    }
    size_t end = i;
    std::string value_text;
    if (plain[i] == '{') {
      int level = 0;
      while (end < plain.size()) {
        if (plain[end] == '{') ++level;
        // Nested braces stay in the value: "{a{b}c}" ends at the second "}", where the level
        // returns to 0.
        if (plain[end] == '}' && --level == 0) break;
        ++end;
      }
      value_text = plain.substr(i + 1, end - i - 1);
      ++end;
    } else {
      while (end < plain.size() && plain[end] != ' ' && plain[end] != ',' && plain[end] != '{') ++end;
      value_text = plain.substr(i, end - i);
    }
    int parse_error = 0;
    const double value = ParseValueEx(value_text, &parse_error);
    if (parse_error != 0) {
      values.clear();  // a refused list hands back none of the values before the bad one
      error.text = value_text;
      return FailTableParse(error, TableParseError::kValue, parse_error);
    }
    values.push_back(value);
    i = end;
  }
  // Text of just blanks and commas ends here with no values. With a group of 2, five values leave
  // a remainder and fail. The group must not be 0.
  if (values.empty() || values.size() % group != 0) {
    values.clear();
    return FailTableParse(error, TableParseError::kMessage, kTableSyntaxId);
  }
  return true;
}
