#include "core/text_compare.h"

#include <string_view>

#include "core/char_class.h"

namespace {

bool IsDigitTextCompare(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassDigit); }

// Case-insensitive comparison through the upper-case map: the difference of the first unequal
// characters.
int CompareWithoutCase(std::string_view a, std::string_view b) {
  for (size_t k = 0;; ++k) {
    const int ca = k < a.size() ? static_cast<unsigned char>(ToUpperChar(a[k])) : 0;
    const int cb = k < b.size() ? static_cast<unsigned char>(ToUpperChar(b[k])) : 0;
    if (ca != cb || ca == 0) return ca - cb;
  }
}

// Compares two runs of decimal digits by value, -1, 0 or 1, however long the runs are. An empty
// run counts as larger than every number.
int CompareNumbers(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return a.empty() == b.empty() ? 0 : (a.empty() ? 1 : -1);
  while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order == 0 ? 0 : (order < 0 ? -1 : 1);
}

// The four parts of a name's first word: leading digits, the non-digits after them, the digits
// after those, and the rest of the word.
struct NameParts {
  std::string_view leading_number, letters, number, rest;
};

NameParts SplitName(const char* text) {
  std::string_view word(text);
  word = word.substr(0, word.find(' '));
  auto take = [&word](bool digits) {
    size_t n = 0;
    while (n < word.size() && IsDigitTextCompare(word[n]) == digits) ++n;
    std::string_view part = word.substr(0, n);
    word.remove_prefix(n);
    return part;
  };
  NameParts parts;
  parts.leading_number = take(true);
  parts.letters = take(false);
  parts.number = take(true);
  parts.rest = word;
  return parts;
}

}  // namespace

int CompareNatural(const char* a, const char* b) {
  if (a == nullptr) a = "";
  if (b == nullptr) b = "";
  if (a[0] == '\0' || b[0] == '\0') return CompareWithoutCase(b, a);
  const NameParts pa = SplitName(a);
  const NameParts pb = SplitName(b);
  if (int order = CompareNumbers(pa.leading_number, pb.leading_number)) return order;
  if (int order = CompareWithoutCase(pa.letters, pb.letters)) return order;
  if (int order = CompareNumbers(pa.number, pb.number)) return order;
  return CompareWithoutCase(pa.rest, pb.rest);
}

int WildcardCompare(const char* pattern, const char* text) {
  for (;; ++pattern, ++text) {
    if (*pattern == '\0' || *pattern == '*') return 0;
    if (*text == '\0') {
      for (; *pattern != '\0'; ++pattern)
        if (*pattern != '*' && *pattern != '?') return 1;
      return 0;
    }
    if (*pattern != '?' && ToUpperChar(*pattern) != ToUpperChar(*text)) return 1;
  }
}
