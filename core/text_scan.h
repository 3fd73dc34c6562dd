// Searching and scanning zero-terminated texts by character and by character class
// (core/char_class.h). Every scan stops at the end of the text, also for masks whose classes
// include the end of text (kClassFieldEnd, kClassExprDelimiter...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The first position of `part` in the text, compared without case; null when absent or when the
// text is empty (even for an empty part).
const char* StrFind(const char* text, const char* part);
inline char* StrFind(char* text, const char* part) {
  return const_cast<char*>(StrFind(static_cast<const char*>(text), part));
}

// The first position of the character in the text, compared without case, or null.
const char* FindCharInSet(const char* text, char c);

// The length of the text without its trailing decimal digits: where those digits begin.
size_t TrailingDigitsStart(const char* text);

// 1 when every character has at least one bit of the mask (an empty text gives 1), else 0.
int IsAllCharClass(const char* text, uint32_t mask);

// Advances while the character has a bit of the mask; returns the new position.
const char* SkipCharClass(const char* position, uint32_t mask);
inline char* SkipCharClass(char* position, uint32_t mask) {
  return const_cast<char*>(SkipCharClass(static_cast<const char*>(position), mask));
}

// Advances the position over blanks and returns it.
const char* SkipSpaces(const char** position);
char* SkipSpaces(char** position);

// Copies the leading run of characters that have a bit of the mask, at most size-1 of them, and
// terminates the destination; returns the position after the run. A size of 0 copies nothing
// and leaves the destination untouched.
const char* CopyCharClassRun(char* destination, const char* position, uint32_t mask, size_t size);

// The text up to, not including, the first occurrence of the character (or the whole text).
std::string CopyUntilChar(const char* text, char c);

// The text up to its first space.
std::string CopyFirstWord(const char* text);

// Copies the text upper-cased through the upper-case map into a destination of `capacity` bytes
// (at most capacity-1 characters; destination and text may be the same buffer). A null or empty
// text gives an empty destination. Returns the position of the destination's end (null for a
// null destination; the destination itself for a capacity of 0).
char* CopyThroughCharMap(char* destination, size_t capacity, const char* text);

// Tokenizer with one saved cursor: a text restarts it, null continues from where the previous
// call stopped. Skips delimiters (characters with a bit of the mask); a `{` met there when the
// mask holds kClassOpenBrace starts a brace group that runs through its `}`. The character after
// a token is replaced by the end of text. Returns the token, or null when nothing is left.
char* NextClassToken(char* text, uint32_t mask);
