#include "core/heap_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "core/memory.h"

namespace {

// Formatted results that fit here need no heap work buffer.
constexpr size_t kStackFormatSize = 1000;

bool IsOwned(const char* text) { return text != nullptr && text != SharedEmptyText; }

// The printf-style formatted text of a format and its arguments: in a stack buffer when it
// fits, else in a heap work buffer of its exact size, which is freed unless taken over.
class FormattedText {
 public:
  FormattedText(const char* format, va_list args) {
    va_list measure;
    va_copy(measure, args);
    const int needed = std::vsnprintf(stack_, kStackFormatSize, format, measure);
    va_end(measure);
    if (needed < 0) {  // an encoding error formats nothing
      stack_[0] = '\0';
      return;
    }
    length_ = static_cast<size_t>(needed);
    if (length_ < kStackFormatSize) return;
    heap_ = static_cast<char*>(MemAlloc(length_ + 1));
    if (heap_ != nullptr) std::vsnprintf(heap_, length_ + 1, format, args);
  }
  ~FormattedText() { MemFreeBlock(heap_); }
  FormattedText(const FormattedText&) = delete;
  FormattedText& operator=(const FormattedText&) = delete;

  // Null when the heap work buffer could not be had.
  const char* Text() const { return length_ < kStackFormatSize ? stack_ : heap_; }
  size_t Length() const { return length_; }
  bool OnHeap() const { return heap_ != nullptr; }
  // Hands the heap work buffer over to the caller.
  char* TakeHeap() { return std::exchange(heap_, nullptr); }

 private:
  char stack_[kStackFormatSize];
  char* heap_ = nullptr;
  size_t length_ = 0;
};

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
  va_list args;
  va_start(args, format);
  FormattedText formatted(format, args);
  va_end(args);
  if (formatted.Text() == nullptr) {
    MemFree(text);
    return nullptr;
  }
  if (formatted.OnHeap()) {  // take the work buffer over as the new text
    MemFree(text);
    *text = formatted.TakeHeap();
    return *text;
  }
  return StrSet(text, formatted.Text());
}

char* StrAppendPrintf(char** text, const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormattedText formatted(format, args);
  va_end(args);
  if (formatted.Text() == nullptr) return nullptr;
  // Grow without StrReserve, which would drop the old text on failure.
  const size_t old_length = *text == nullptr ? 0 : std::strlen(*text);
  char* grown = MemResize(text, old_length + formatted.Length() + 1);
  if (grown != nullptr) std::memcpy(grown + old_length, formatted.Text(), formatted.Length() + 1);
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
