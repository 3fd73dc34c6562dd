/*
 * Edits texts in their own storage. Three templates do the trimming and removing on
 * zero-terminated texts, and the public functions hand them the test that decides which characters
 * go. The two routines that may write past the current end of a plain buffer's text, StrCopyN and
 * StrAppendCharInPlace, take its size and keep within it.
 */
#include "core/text_edit.h"

#include <cstring>

#include "core/char_class.h"

namespace {

bool IsBlankTextEdit(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassBlank); }
bool IsSpace(char c) { return c == ' '; }

template <typename Predicate>
char* TrimRightWhere(char* text, Predicate drop) {
  if (text == nullptr) return text;
  size_t length = std::strlen(text);
  while (length > 0 && drop(text[length - 1])) --length;
  text[length] = '\0';
  return text;
}

template <typename Predicate>
char* TrimLeftWhere(char* text, Predicate drop) {
  if (text == nullptr) return text;
  size_t start = 0;
  while (text[start] != '\0' && drop(text[start])) ++start;
  // The regions overlap, hence memmove, and the extra byte takes the terminator along: with two
  // blanks before "ab", three bytes move.
  if (start != 0) std::memmove(text, text + start, std::strlen(text + start) + 1);
  return text;
}

template <typename Predicate>
char* RemoveWhere(char* text, Predicate drop) {
  if (text == nullptr) return text;
  char* out = text;
  for (const char* in = text; *in != '\0'; ++in)
    if (!drop(*in)) *out++ = *in;
  *out = '\0';
  return text;
}

}  // namespace

char* TrimRight(char* text) { return TrimRightWhere(text, IsBlankTextEdit); }
char* TrimLeft(char* text) { return TrimLeftWhere(text, IsBlankTextEdit); }
char* Trim(char* text) { return TrimLeft(TrimRight(text)); }

void TrimRight(std::string& text) {
  size_t length = text.size();
  while (length > 0 && IsBlankTextEdit(text[length - 1])) --length;
  text.resize(length);
}

void TrimLeft(std::string& text) {
  size_t start = 0;
  while (start < text.size() && IsBlankTextEdit(text[start])) ++start;
  text.erase(0, start);
}

void Trim(std::string& text) {
  TrimRight(text);
  TrimLeft(text);
}

char* StrTrimRight(char* text) { return TrimRightWhere(text, IsSpace); }
char* StrTrimLeft(char* text) { return TrimLeftWhere(text, IsSpace); }
char* StrTrim(char* text) { return StrTrimLeft(StrTrimRight(text)); }

char* StrRemoveBlanks(char* text) { return RemoveWhere(text, IsBlankTextEdit); }

char* StrRemoveChar(char* text, char c) {
  return RemoveWhere(text, [c](char x) { return x == c; });
}

char* StrReplaceChar(char* text, char from, char to) {
  if (text == nullptr || from == '\0') return text;
  for (char* p = text; *p != '\0'; ++p)
    if (*p == from) *p = to;
  return text;
}

void ReplaceChar(std::string& text, char from, char to) {
  for (char& c : text)
    if (c == from) c = to;
}

char* StrCollapseSpaces(char* text) {
  if (text == nullptr) return text;
  char* out = text;
  // Compares with the last character kept, not the last one read, so three spaces leave one. The
  // out != text test keeps out[-1] from reaching before the buffer.
  for (const char* in = text; *in != '\0'; ++in)
    if (!(*in == ' ' && out != text && out[-1] == ' ')) *out++ = *in;
  *out = '\0';
  return text;
}

void StrPadRight(std::string& text, size_t length) { text.resize(length, ' '); }

char* StrSplitAt(char* text, char c) {
  // strchr finds the terminator when asked for zero, and at + 1 would then lie beyond the text.
  if (text == nullptr || c == '\0') return nullptr;
  char* at = std::strchr(text, c);
  if (at == nullptr) return nullptr;
  *at = '\0';
  return at + 1;
}

char* StrCopyN(char* buffer, const char* text, size_t size) {
  if (size == 0) return buffer;
  std::strncpy(buffer, text == nullptr ? "" : text, size - 1);  // zero-fills the rest
  // strncpy adds no terminator to a text of size - 1 characters or more: size 4 and "abcdef" give
  // "abc" and this zero.
  buffer[size - 1] = '\0';
  return buffer;
}

char* StrAppendCharInPlace(char* text, size_t capacity, char c) {
  const size_t length = strnlen(text, capacity);
  // The character and a new terminator need two bytes: capacity 8 accepts length 6 but not 7.
  // Without a terminator in range strnlen gives the capacity, which is refused too.
  if (length + 2 > capacity) return text;
  text[length] = c;
  text[length + 1] = '\0';
  return text;
}
