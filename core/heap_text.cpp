#include "core/heap_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/memory.h"

namespace {

// Formatted results that fit here need no heap work buffer.
constexpr size_t kStackFormatSize = 1000;

bool IsOwned(const char* text) { return text != nullptr && text != SharedEmptyText; }

// The formatted text of a format and its arguments: either in `stack` (when it fits) or in a new
// heap block stored in `heap`. Returns the text and its length, or null when the heap block
// cannot be had.
const char* FormatText(char (&stack)[kStackFormatSize], char** heap, size_t* length,
                       const char* format, va_list args) {
  va_list measure;
  va_copy(measure, args);
  const int needed = std::vsnprintf(stack, kStackFormatSize, format, measure);
  va_end(measure);
  if (needed < 0) {  // an encoding error formats nothing
    stack[0] = '\0';
    *length = 0;
    return stack;
  }
  *length = static_cast<size_t>(needed);
  if (*length < kStackFormatSize) return stack;
  *heap = static_cast<char*>(MemAlloc(*length + 1));
  if (*heap == nullptr) return nullptr;
  std::vsnprintf(*heap, *length + 1, format, args);
  return *heap;
}

}  // namespace

char* StrSet(char** text, const char* value) {
  if (value == nullptr || value[0] == '\0') {
    MemFree(text);
    *text = SharedEmptyText;
    return *text;
  }
  // Copy before freeing: the value may lie inside the old text.
  char* copy = StrDup(value);
  MemFree(text);
  *text = copy;
  return copy;
}

char* StrReserve(char** text, size_t count) {
  if (!IsOwned(*text)) {
    *text = static_cast<char*>(MemAllocZero(count + 1));
    return *text;
  }
  char* grown = MemResize(text, std::strlen(*text) + count + 1);
  if (grown == nullptr) MemFree(text);
  return grown;
}

char* StrAppend(char** text, const char* tail) {
  if (tail == nullptr) tail = "";
  const size_t tail_length = std::strlen(tail);
  // A tail inside the old text moves with it when the block is resized.
  const char* old = *text;
  const bool inside = IsOwned(old) && tail >= old && tail <= old + std::strlen(old);
  const size_t tail_offset = inside ? static_cast<size_t>(tail - old) : 0;
  if (StrReserve(text, tail_length) == nullptr) return nullptr;
  if (inside) tail = *text + tail_offset;
  const size_t length = std::strlen(*text);
  std::memmove(*text + length, tail, tail_length);
  (*text)[length + tail_length] = '\0';
  return *text;
}

char* StrAppendChar(char** text, char c) {
  if (StrReserve(text, 1) == nullptr) return nullptr;
  const size_t length = std::strlen(*text);
  (*text)[length] = c;
  (*text)[length + 1] = '\0';
  return *text;
}

char* StrPrintf(char** text, const char* format, ...) {
  char stack[kStackFormatSize];
  char* heap = nullptr;
  size_t length = 0;
  va_list args;
  va_start(args, format);
  const char* formatted = FormatText(stack, &heap, &length, format, args);
  va_end(args);
  if (formatted == nullptr) {
    MemFree(text);
    return nullptr;
  }
  if (heap != nullptr) {  // take the work buffer over as the new text
    MemFree(text);
    *text = heap;
    return heap;
  }
  return StrSet(text, stack);
}

char* StrAppendPrintf(char** text, const char* format, ...) {
  char stack[kStackFormatSize];
  char* heap = nullptr;
  size_t length = 0;
  va_list args;
  va_start(args, format);
  const char* formatted = FormatText(stack, &heap, &length, format, args);
  va_end(args);
  if (formatted == nullptr) return nullptr;
  // Grow without StrReserve, which would drop the old text on failure.
  const size_t old_length = *text == nullptr ? 0 : std::strlen(*text);
  char* grown = MemResize(text, old_length + length + 1);
  if (grown != nullptr) std::memcpy(grown + old_length, formatted, length + 1);
  MemFreeBlock(heap);
  return grown;
}

char* StrDup(const char* text) {
  if (text == nullptr) text = "";
  const size_t size = std::strlen(text) + 1;
  char* copy = static_cast<char*>(MemAlloc(size));
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

char* StrDupNew(const char* text) {
  if (text == nullptr) text = "";
  const size_t size = std::strlen(text) + 1;
  if (AllocationRefused()) return nullptr;
  char* copy = new (std::nothrow) char[size];
  if (copy != nullptr) std::memcpy(copy, text, size);
  return copy;
}

char* StrNDup(const char* text, long n) {
  if (text == nullptr || n < 0) n = 0;
  const size_t length = n == 0 ? 0 : strnlen(text, static_cast<size_t>(n));
  char* copy = static_cast<char*>(MemAlloc(length + 1));
  if (copy == nullptr) return nullptr;
  if (length != 0) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}
