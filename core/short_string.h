// A text holder for the many short names of the program (pin names, short values): a text of up
// to 7 characters lives in the holder's own inline buffer, a longer one in a heap text. The text
// is always read through `text`, which is null (empty holder), points at `inline_text`, or owns a
// heap text.
#pragma once

struct ShortString {
  static constexpr int kInlineSize = 8;

  char inline_text[kInlineSize] = {};
  char* text = nullptr;

  ShortString() = default;
  ~ShortString() { Free(); }
  // Copying makes a copy of its own (std::bad_alloc when memory runs out); moving takes the text.
  ShortString(const ShortString& other);
  ShortString& operator=(const ShortString& other);
  ShortString(ShortString&& other) noexcept;
  ShortString& operator=(ShortString&& other) noexcept;

  // Up to 7 characters go inline (a heap text held before is freed); a longer text replaces the
  // pointer by a heap copy and clears the inline buffer. A null text counts as empty. The text
  // may be the holder's own. Returns the new text, null when memory ran out.
  char* Assign(const char* value);

  // Frees a heap text, sets the pointer to null and clears the inline buffer.
  void Free();
};
