// CTokenArray::Tokenize: cuts one line of text into tokens (names, numbers with exponent and
// suffix, quoted texts, single characters), with the argument group that follows IMPORT kept as
// written.
#include <algorithm>
#include <cstring>

#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/token_array.h"

namespace {

// Entries kept free ahead of the token index, and the step by which the array grows.
constexpr int32_t kEntriesAhead = 10;
constexpr int32_t kGrowthStep = 100;

bool InClassTokenizer(char c, uint32_t mask) { return c != '\0' && HasCharClass(static_cast<unsigned char>(c), mask); }
bool IsLetter(char c) { return InClassTokenizer(c, kClassLower | kClassUpper); }
bool IsDigitTokenizer(char c) { return InClassTokenizer(c, kClassDigit); }

// Name mode 1 keeps node and part names with - + / * % whole; `'`, `#` and `?` start such a
// name in either mode. A `:` ends it.
const char* ScanModeName(const char* p) {
  if (*p == '\'') ++p;
  while (InClassTokenizer(*p, kClassNameDot) || *p == '#' || *p == '?') ++p;
  if (*p == ':') ++p;
  return p;
}

// Digits and points, an exponent, then the engineering suffix or unit: 10K, 1MEG, 2.5E-3V, 50%.
const char* ScanNumber(const char* p) {
  while (IsDigitTokenizer(*p) || *p == '.') ++p;
  if (*p == 'E' || *p == 'e') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    while (IsDigitTokenizer(*p)) ++p;
  }
  while (IsLetter(*p) || *p == '_' || *p == '$' || *p == '%') ++p;
  return p;
}

const char* ScanName(const char* p) {
  while (IsLetter(*p) || IsDigitTokenizer(*p) || *p == '_' || *p == '.' || *p == ':' || *p == '$') ++p;
  return p;
}

// A quoted text runs through its closing quote, or to the end of the text.
const char* ScanQuoted(const char* p) {
  const char* close = std::strchr(p + 1, '"');
  return close != nullptr ? close + 1 : p + std::strlen(p);
}

// The end of an import group's second argument: the first `)` that closes nothing, or just after
// the `)` that closes a group opened inside it, or the end of the text.
const char* ScanImportArgument(const char* p) {
  int depth = 0;
  for (; *p != '\0'; ++p) {
    if (*p == '(') {
      ++depth;
    } else if (*p == ')') {
      if (depth == 0) return p;
      if (--depth == 0) return p + 1;
    }
  }
  return p;
}

bool IsImportKeyword(const char* start, const char* end) {
  static constexpr char kImport[] = "IMPORT";
  if (end - start != static_cast<long>(sizeof kImport - 1)) return false;
  for (size_t k = 0; k < sizeof kImport - 1; ++k)
    if (ToUpperChar(start[k]) != kImport[k]) return false;
  return true;
}

}  // namespace

int CTokenArray::Tokenize(const char* text, int name_mode) {
  if (text == nullptr) text = "";
  // The first entries are always there to be emptied, whatever was reserved before.
  if (Count() < kEntriesAhead && Reset() != kOk) {
    EndAt(0);
    return kErrorOutOfMemory;
  }
  for (int32_t k = 0; k < kEntriesAhead; ++k) {
    if (entries_[k].AssignEmpty() == nullptr) {
      EndAt(0);
      return kErrorOutOfMemory;
    }
  }
  if (text[0] == '*') return kOk;  // a comment line

  int32_t index = 0;
  // Stores one token; on failure its entry is left without a buffer, which ends the array.
  auto store = [this, &index](const char* start, const char* end) {
    return StoreToken(index++, start, static_cast<int32_t>(end - start));
  };
  bool import_group_next = false;
  const char* p = text;
  while (*p != '\0' && *p != ';') {
    // Each step stores at most five tokens, so ten entries ahead always hold one.
    if (Count() < index + kEntriesAhead && Reserve(std::max(index, Count()) + kGrowthStep) != kOk) {
      EndAt(index);
      return kErrorOutOfMemory;
    }

    if (import_group_next) {
      import_group_next = false;
      const char* open = p;
      while (*open == ' ') ++open;
      p = open;
      if (*open != '(') continue;
      if (!store(open, open + 1)) return kErrorOutOfMemory;
      const char* comma = std::strchr(open + 1, ',');
      p = open + 1;
      if (comma == nullptr) continue;
      // The arguments are stored exactly as written, blanks included.
      if (!store(open + 1, comma) || !store(comma, comma + 1)) return kErrorOutOfMemory;
      const char* argument_end = ScanImportArgument(comma + 1);
      if (argument_end > comma + 1 && !store(comma + 1, argument_end)) return kErrorOutOfMemory;
      p = argument_end;
      if (*p == ')') {
        if (!store(p, p + 1)) return kErrorOutOfMemory;
        ++p;
      }
      continue;
    }

    const char c = *p;
    const char* start = p;
    bool is_name = false;
    if ((name_mode == kElementNames && InClassTokenizer(c, kClassNameDot)) || c == '\'' || c == '#' || c == '?') {
      p = ScanModeName(p);
      is_name = true;
    } else if (InClassTokenizer(c, kClassDot | kClassDigit)) {
      p = ScanNumber(p);
    } else if (IsLetter(c) || c == '_' || c == '$') {
      p = ScanName(p);
      is_name = true;
    } else if (c == '"') {
      p = ScanQuoted(p);
    } else if (c == ' ') {
      ++p;
      continue;
    } else {
      ++p;  // any other character is a token of its own
    }
    if (!store(start, p)) return kErrorOutOfMemory;
    if (is_name && IsImportKeyword(start, p)) import_group_next = true;
  }
  EndAt(index);
  if (entries_[index].Text() == nullptr && entries_[index].Assign("") == nullptr) return kErrorOutOfMemory;
  return kOk;
}
