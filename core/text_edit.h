// In-place edits of zero-terminated texts: trims, removals, replacements. Each returns the text
// it was given (null stays null). Blanks are the characters of kClassBlank (tab, line feed,
// vertical tab, form feed, carriage return, space); the Str* trims take the space alone.
#pragma once

#include <cstddef>
#include <string>

char* TrimRight(char* text);
char* TrimLeft(char* text);
char* Trim(char* text);
void TrimRight(std::string& text);
void TrimLeft(std::string& text);
void Trim(std::string& text);

char* StrTrimRight(char* text);
char* StrTrimLeft(char* text);
char* StrTrim(char* text);

// Removes every blank.
char* StrRemoveBlanks(char* text);

// Removes every occurrence of the character.
char* StrRemoveChar(char* text, char c);

// Replaces every occurrence of one character by another.
char* StrReplaceChar(char* text, char from, char to);
void ReplaceChar(std::string& text, char from, char to);

// Reduces every run of spaces to one space (no trimming).
char* StrCollapseSpaces(char* text);

// Pads with spaces up to the length, or cuts the text at it: the text then has that length.
void StrPadRight(std::string& text, size_t length);

// Cuts the text at the first occurrence of the character (it becomes the end) and returns the
// position after it; null, with the text unchanged, when the character is absent.
char* StrSplitAt(char* text, char c);

// Copies at most size-1 characters into the buffer, zero-fills the rest of the size and
// terminates at the last position. Returns the buffer.
char* StrCopyN(char* buffer, const char* text, size_t size);

// Appends one character to a text in a buffer of `capacity` bytes; a full buffer is left as it
// was. Returns the text.
char* StrAppendCharInPlace(char* text, size_t capacity, char c);
