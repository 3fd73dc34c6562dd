/*
 * Searches, copies and splits zero-terminated texts. The class tests go through InClass, which
 * rejects the terminator whatever the mask, so a skip over class members stops at the end of text.
 * NextClassToken writes terminators into the text it splits and keeps its place in a thread-local
 * cursor, so a second text started on the same thread replaces the first one's place.
 */
#include "core/text_scan.h"

#include <cstring>

#include "core/char_class.h"
#include "core/program_state.h"

namespace {

// A class test that never counts the end of text as a member, so no scan runs past it.
bool InClass(char c, uint32_t mask) {
  return c != '\0' && HasCharClass(static_cast<unsigned char>(c), mask);
}

bool SameWithoutCase(char a, char b) { return ToUpperChar(a) == ToUpperChar(b); }

}  // namespace

const char* StrFind(const char* text, const char* part) {
  if (text == nullptr || part == nullptr || text[0] == '\0') return nullptr;
  for (const char* start = text; *start != '\0'; ++start) {
    size_t k = 0;
    while (part[k] != '\0' && SameWithoutCase(start[k], part[k])) ++k;
    if (part[k] == '\0') return start;
  }
  return nullptr;
}

const char* FindCharInSet(const char* text, char c) {
  if (text == nullptr || c == '\0') return nullptr;
  for (const char* p = text; *p != '\0'; ++p)
    if (SameWithoutCase(*p, c)) return p;
  return nullptr;
}

// "R12" gives 1, and a text of digits alone gives 0.
size_t TrailingDigitsStart(const char* text) {
  size_t length = std::strlen(text);
  while (length > 0 && InClass(text[length - 1], kClassDigit)) --length;
  return length;
}

int IsAllCharClass(const char* text, uint32_t mask) {
  for (const char* p = text; *p != '\0'; ++p)
    if (!InClass(*p, mask)) return 0;
  return 1;
}

const char* SkipCharClass(const char* position, uint32_t mask) {
  while (InClass(*position, mask)) ++position;
  return position;
}

const char* SkipSpaces(const char** position) {
  *position = SkipCharClass(*position, kClassBlank);
  return *position;
}

char* SkipSpaces(char** position) {
  *position = SkipCharClass(*position, kClassBlank);
  return *position;
}

const char* CopyCharClassRun(char* destination, const char* position, uint32_t mask, size_t size) {
  const char* end = SkipCharClass(position, mask);
  if (size == 0) return end;
  size_t length = static_cast<size_t>(end - position);
  // Cuts only the copy: size 4 and the run "12345" store "123", while the returned position is
  // still after the 5. The size test above keeps size - 1 from wrapping.
  if (length > size - 1) length = size - 1;
  std::memcpy(destination, position, length);
  destination[length] = '\0';
  return end;
}

std::string CopyUntilChar(const char* text, char c) {
  if (text == nullptr) return std::string();
  const char* end = text;
  while (*end != '\0' && *end != c) ++end;
  return std::string(text, end);
}

std::string CopyFirstWord(const char* text) { return CopyUntilChar(text, ' '); }

char* CopyThroughCharMap(char* destination, size_t capacity, const char* text) {
  if (destination == nullptr) return nullptr;
  if (capacity == 0) return destination;
  // Each character is read before its place is written, which lets text and destination be the
  // same buffer. The last byte of the capacity stays free for the terminator.
  char* out = destination;
  if (text != nullptr)
    for (; *text != '\0' && out < destination + capacity - 1; ++text, ++out) *out = ToUpperChar(*text);
  *out = '\0';
  return out;
}

namespace {

// Where NextClassToken goes on when it is called without a text.
thread_local char* token_cursor = nullptr;

const ProgramStateJoin kTokenCursorJoin([] { token_cursor = nullptr; });

}  // namespace

char* NextClassToken(char* text, uint32_t mask) {
  char*& cursor = token_cursor;
  if (text != nullptr) cursor = text;
  if (cursor == nullptr) return nullptr;

  char* start = cursor;
  bool brace_group = false;
  while (InClass(*start, mask)) {
    if (*start == '{' && (mask & kClassOpenBrace)) {
      // From here only a closing brace ends the token, so delimiters inside the group are kept:
      // "{a b} c" split at spaces and open braces gives "{a b}" first.
      brace_group = true;
      mask = kClassCloseBrace;
      break;
    }
    ++start;
  }
  if (*start == '\0') {
    cursor = start;
    return nullptr;
  }

  char* end = start + (brace_group ? 1 : 0);
  while (*end != '\0' && !InClass(*end, mask)) ++end;
  if (brace_group && *end == '}') ++end;
  if (*end != '\0') {
    *end = '\0';
    cursor = end + 1;
  } else {
    // Stays on the terminator, so the next call with null finds no token and returns null.
    cursor = end;
  }
  return start;
}
