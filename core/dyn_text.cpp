/*
 * Keeps a zero-terminated text in an owned buffer. Assign measures its text and hands it to
 * AssignPart, which gets room through Reserve; Append builds a fresh buffer instead. Running out
 * of memory leaves the object without a buffer.
 */
#include "core/dyn_text.h"

#include <cstring>
#include <new>

#include "core/error_codes.h"
#include "core/memory.h"

namespace {

std::unique_ptr<char[]> NewBuffer(size_t size) {
  if (AllocationRefused()) return nullptr;
  return std::unique_ptr<char[]>(new (std::nothrow) char[size]);
}

}  // namespace

int DynText::Reserve(int32_t n) {
  // Past this test n is at least 1, so the new buffer has room for its terminator.
  if (capacity_ >= n) return kOk;
  Release();
  buffer_ = NewBuffer(static_cast<size_t>(n));
  if (buffer_ == nullptr) return kErrorOutOfMemory;
  buffer_[0] = '\0';
  capacity_ = n;
  return kOk;
}

char* DynText::Assign(const char* text) {
  if (text == nullptr) text = "";
  return AssignPart(text, static_cast<int32_t>(std::strlen(text)));
}

char* DynText::AssignPart(const char* text, int32_t count) {
  // For "abc" and a count of 5 the length is 3; strnlen reads at most count characters, so a part
  // needs no terminator.
  const size_t length = count <= 0 || text == nullptr ? 0 : strnlen(text, static_cast<size_t>(count));
  // A text inside this buffer fits it, so Reserve keeps the buffer and memmove copies safely.
  if (Reserve(static_cast<int32_t>(length) + 1) != kOk) return nullptr;
  std::memmove(buffer_.get(), text, length);
  buffer_[length] = '\0';
  return buffer_.get();
}

char* DynText::Append(const char* text) {
  if (text == nullptr) text = "";
  const size_t old_length = buffer_ == nullptr ? 0 : std::strlen(buffer_.get());
  const size_t length = std::strlen(text);
  std::unique_ptr<char[]> joined = NewBuffer(old_length + length + 1);
  if (joined == nullptr) {
    Release();
    return nullptr;
  }
  if (old_length != 0) std::memcpy(joined.get(), buffer_.get(), old_length);
  std::memcpy(joined.get() + old_length, text, length + 1);
  // The old buffer goes only after both copies, so the appended text may lie in it.
  buffer_ = std::move(joined);
  capacity_ = static_cast<int32_t>(old_length + length + 1);
  return buffer_.get();
}

void DynText::Release() {
  buffer_.reset();
  capacity_ = 0;
}
