#include "netlist/model_statement_scan.h"

#include "core/char_class.h"

namespace {

bool Is(std::string_view text, size_t pos, uint32_t mask) {
  return pos < text.size() && HasCharClass(static_cast<unsigned char>(text[pos]), mask);
}

bool IsCharAt(std::string_view text, size_t pos, char c) { return pos < text.size() && text[pos] == c; }

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// The end of a parenthesised or braced group that opens at `pos`, nested groups of either kind
// included; the end of the text when it never closes.
size_t SkipGroup(std::string_view text, size_t pos) {
  int depth = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '(' || c == '{') ++depth;
    if (c == ')' || c == '}') {
      if (--depth == 0) return pos + 1;
    }
  }
  return pos;
}

// One item of a value token: a group, a number with its suffix, or a name with its arguments.
size_t ScanValueItem(std::string_view text, size_t pos) {
  if (IsCharAt(text, pos, '(') || IsCharAt(text, pos, '{')) return SkipGroup(text, pos);
  if (Is(text, pos, kClassDigit) || IsCharAt(text, pos, '.')) {
    while (Is(text, pos, kClassDigit) || IsCharAt(text, pos, '.')) ++pos;
    // An exponent is an E with an optional sign and at least one digit; any other E starts the
    // suffix letters.
    if (IsCharAt(text, pos, 'E') || IsCharAt(text, pos, 'e')) {
      size_t digits = pos + 1;
      if (IsCharAt(text, digits, '+') || IsCharAt(text, digits, '-')) ++digits;
      if (Is(text, digits, kClassDigit)) {
        pos = digits;
        while (Is(text, pos, kClassDigit)) ++pos;
      }
    }
    while (Is(text, pos, kClassAlnum)) ++pos;
    return pos;
  }
  if (Is(text, pos, kClassIdentStart)) {
    while (Is(text, pos, kClassIdent)) ++pos;
    if (IsCharAt(text, pos, '(')) pos = SkipGroup(text, pos);
  }
  return pos;
}

}  // namespace

size_t SkipSpiceBlanks(std::string_view text, size_t pos, bool multiLine) {
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '\n' && multiLine) {
      ++pos;
      while (pos < text.size() && !IsLineEnd(text[pos]) && Is(text, pos, kClassBlank)) ++pos;
      if (IsCharAt(text, pos, '*')) {
        while (pos < text.size() && !IsLineEnd(text[pos])) ++pos;
      } else if (IsCharAt(text, pos, '+')) {
        ++pos;
      }
    } else if (Is(text, pos, kClassBlank)) {
      ++pos;
    } else if (c == ';' && multiLine) {
      while (pos < text.size() && !IsLineEnd(text[pos])) ++pos;
    } else {
      break;
    }
  }
  return pos;
}

TextSpan ScanValueToken(std::string_view text, size_t pos, bool signAllowed) {
  TextSpan span;
  span.begin = SkipSpiceBlanks(text, pos, false);
  size_t end = span.begin;
  if (signAllowed && (IsCharAt(text, end, '+') || IsCharAt(text, end, '-'))) ++end;
  size_t item_end = ScanValueItem(text, end);
  if (item_end == end) {  // a lone sign, or nothing a value can start with
    span.end = span.begin;
    return span;
  }
  end = item_end;
  while (signAllowed && Is(text, end, kClassOperator)) {
    size_t next = end + 1;
    if (IsCharAt(text, next, '+') || IsCharAt(text, next, '-')) ++next;
    item_end = ScanValueItem(text, next);
    if (item_end == next) break;
    end = item_end;
  }
  span.end = end;
  return span;
}

void CollapseWhitespace(std::string& text) {
  // In place: the text kept so far ends at `kept`, which never passes the character read.
  size_t kept = 0;
  for (char c : text) {
    if (IsLineEnd(c)) c = ' ';
    if (c == ' ' && kept > 0 && text[kept - 1] == ' ') continue;
    text[kept++] = c;
  }
  text.resize(kept);
}

bool StartsWithDotKeyword(std::string_view text, std::string_view keyword) {
  if (text.size() < keyword.size()) return false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (ToUpperChar(text[i]) != ToUpperChar(keyword[i])) return false;
  }
  return keyword.size() == text.size() || Is(text, keyword.size(), kClassBlank) || text[keyword.size()] == '(';
}
