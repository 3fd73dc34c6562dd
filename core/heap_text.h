// Heap texts: a char pointer that owns a zero-terminated text in a block of its own. The pointer
// is null (no text), the shared empty text (SharedEmptyText, for every empty value) or an owned
// block. Operations that replace or free a heap text take the address of the pointer, free the
// old block and store the new pointer or null; MemFree (core/memory.h) frees one.
#pragma once

#include <cstddef>

// Frees the old text and stores the shared empty text for an empty or null text, else a heap copy
// (null when memory runs out). The text may lie inside the old text. Returns the new pointer.
char* StrSet(char** text, const char* value);

// Makes room for `count` more characters: a null pointer or the shared empty text becomes a
// zero-filled block of count + 1; an owned text grows to its length + count + 1. When memory
// runs out the old text is freed and the pointer becomes null. Returns the pointer.
char* StrReserve(char** text, size_t count);

// Appends through StrReserve (so the old text is lost when memory runs out); the appended text
// may lie inside the old one. Returns the pointer, null when memory ran out.
char* StrAppend(char** text, const char* tail);
char* StrAppendChar(char** text, char c);

// Replaces the text by the printf-style formatted text; an empty result becomes the shared empty
// text. Arguments may point into the old text. When memory runs out the text is freed and null
// stored and returned.
char* StrPrintf(char** text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Appends the printf-style formatted text. When memory runs out the text is left as it was and
// null is returned; otherwise the pointer is returned.
char* StrAppendPrintf(char** text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A heap copy (freed with MemFree), or null when memory runs out.
char* StrDup(const char* text);

// A copy in a block of the array allocator (freed with delete[], not MemFree), or null.
char* StrDupNew(const char* text);

// A heap copy of the first n characters (fewer when the text is shorter; a negative n counts as
// 0), always terminated; null when memory runs out.
char* StrNDup(const char* text, long n);
