// DynText: a text buffer that remembers its capacity, so that it can be refilled again and again
// without allocating while the new text fits. A DynText without a buffer has no text at all;
// one whose text is empty has a buffer.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

class DynText {
 public:
  DynText() = default;
  // Moving takes the buffer; the source is left without one.
  DynText(DynText&& other) noexcept
      : buffer_(std::move(other.buffer_)), capacity_(std::exchange(other.capacity_, 0)) {}
  DynText& operator=(DynText&& other) noexcept {
    buffer_ = std::move(other.buffer_);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  // The text, or null when there is no buffer.
  char* Text() { return buffer_.get(); }
  const char* Text() const { return buffer_.get(); }
  // The size of the buffer in bytes, 0 without a buffer.
  int32_t Capacity() const { return capacity_; }
  // True when there is no buffer or its text is empty: such an entry ends a token array.
  bool IsEmpty() const { return buffer_ == nullptr || buffer_[0] == '\0'; }

  // Nothing when the capacity is at least n; otherwise the old buffer (and its text) is dropped
  // and a new buffer of n bytes holding the empty text takes its place. Returns 0, or
  // kErrorOutOfMemory with no buffer left.
  int Reserve(int32_t n);

  // Reserves length + 1 and copies the text (which may lie in this buffer). Returns the buffer,
  // null when memory ran out.
  char* Assign(const char* text);

  // Assign("") without the call: a buffer held only has its text emptied; without one, a
  // one-byte buffer is made. Returns the buffer, null when memory ran out.
  char* AssignEmpty() {
    if (buffer_ == nullptr) return Assign("");
    buffer_[0] = '\0';
    return buffer_.get();
  }

  // Reserves count + 1 and copies the first count characters (fewer when the text is shorter;
  // a negative count counts as 0). Returns the buffer, null when memory ran out.
  char* AssignPart(const char* text, int32_t count);

  // A new buffer for the old text and the text together. When memory runs out the old text is
  // dropped too and the result is null.
  char* Append(const char* text);

  // Drops the buffer: no text, capacity 0.
  void Release();

 private:
  std::unique_ptr<char[]> buffer_;
  int32_t capacity_ = 0;
};
