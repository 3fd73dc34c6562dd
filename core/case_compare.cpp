/*
 * Folds both sides through ToUpperChar one byte at a time, so comparing allocates nothing and
 * follows whatever the upper-case map holds at that moment.
 */
#include "core/case_compare.h"

#include "core/char_class.h"

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpperChar(a[i]) != ToUpperChar(b[i])) return false;
  }
  return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  // An empty prefix matches any text.
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string UpperCased(std::string_view text) {
  std::string result(text);
  UpperCase(result);
  return result;
}

void UpperCase(std::string& text) {
  for (char& c : text) c = ToUpperChar(c);
}
