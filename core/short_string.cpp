/*
 * Keeps a text in the holder itself or on the heap and switches between the two as values change.
 * The pointer alone tells the state: equal to the inline buffer, null, or a heap text that this
 * holder must free.
 */
#include "core/short_string.h"

#include <cstring>
#include <new>
#include <utility>

#include "core/heap_text.h"
#include "core/memory.h"

namespace {

// Compares addresses, so a bytewise copy of an inline holder would point into the other holder;
// copying and moving therefore set the pointer themselves.
bool IsInline(const ShortString& holder) { return holder.text == holder.inline_text; }

}  // namespace

ShortString::ShortString(const ShortString& other) {
  if (other.text != nullptr && Assign(other.text) == nullptr) throw std::bad_alloc();
}

ShortString& ShortString::operator=(const ShortString& other) {
  if (this == &other) return *this;
  if (other.text == nullptr) {
    Free();
  } else if (Assign(other.text) == nullptr) {
    throw std::bad_alloc();
  }
  return *this;
}

ShortString::ShortString(ShortString&& other) noexcept { *this = std::move(other); }

ShortString& ShortString::operator=(ShortString&& other) noexcept {
  if (this == &other) return *this;
  Free();
  if (IsInline(other)) {
    std::memcpy(inline_text, other.inline_text, kInlineSize);
    text = inline_text;
  } else {
    text = other.text;  // null or a heap text, which changes owner
  }
  // Without this the destructor of `other` would free a heap text that now belongs here.
  other.text = nullptr;
  std::memset(other.inline_text, 0, kInlineSize);
  return *this;
}

char* ShortString::Assign(const char* value) {
  if (value == nullptr) value = "";
  const size_t length = std::strlen(value);
  // The terminator counts: 7 characters fill the 8 bytes, 8 characters go to the heap.
  if (length < kInlineSize) {
    // Copy first: the value may lie inside the heap text about to be freed, or be inline already.
    std::memmove(inline_text, value, length + 1);
    if (!IsInline(*this)) MemFree(&text);
    text = inline_text;
    return text;
  }
  // The inline buffer is not heap memory, so StrSet must not get it as the old text. A value this
  // long cannot lie in that buffer, so clearing it loses nothing.
  if (IsInline(*this)) text = nullptr;
  std::memset(inline_text, 0, kInlineSize);
  return StrSet(&text, value);
}

void ShortString::Free() {
  if (!IsInline(*this)) MemFree(&text);
  text = nullptr;
  std::memset(inline_text, 0, kInlineSize);
}
