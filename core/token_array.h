// CTokenArray: the growable array of texts into which lines of SPICE text, definitions and
// expressions are cut before they are parsed. One array serves all the lines of a circuit:
// entries keep their buffers from line to line and are only added.
//
// The used entries are those before the first empty one (an empty text, or no buffer): the
// array is ended by an empty entry, not by its count. Token(i) reads an entry safely at any
// index, so a reader stops at the first empty token.
#pragma once

#include <cstdint>
#include <vector>

#include "core/dyn_text.h"

class CTokenArray {
 public:
  // Name modes of Tokenize.
  static constexpr int kExpressionNames = 0;  // expressions, definitions and the rest
  static constexpr int kElementNames = 1;     // element and statement lines: N-1, OUT+ stay whole

  // The number of allocated entries.
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  DynText& Entry(int32_t index) { return entries_[index]; }
  // The text of an entry; the empty text for an entry without a buffer or past the count.
  const char* Token(int32_t index) const {
    if (index < 0 || index >= Count()) return "";
    const char* text = entries_[index].Text();
    return text == nullptr ? "" : text;
  }

  // Nothing when at least n entries exist; otherwise grows to n entries, the old ones keeping
  // their buffers and the new ones without. Returns 0 or kErrorOutOfMemory.
  int Reserve(int32_t n);

  // Reserves 100 entries and empties the first 10, so the array is empty. 0 or kErrorOutOfMemory.
  int Reset();

  // Inserts a copy of the text before the entry at the position (a position past the end
  // appends). 0 or kErrorOutOfMemory.
  int Insert(int32_t position, const char* text);

  // Removes the entry at the position and closes the gap; a position at or past the end changes
  // nothing.
  void Remove(int32_t position);

  // 1 when the entry's text is not empty and is all decimal digits, else 0.
  int IsDigits(int32_t position) const;

  // Releases the buffers of more than 100 bytes (up to the first entry without a buffer), so
  // that one long line does not keep large buffers alive.
  void Compact();

  // Reset, then Tokenize.
  int Split(const char* text, int name_mode);

  // Fills the array with the tokens of one line and ends it with an empty entry, also when
  // memory runs out. Returns 0 or kErrorOutOfMemory.
  int Tokenize(const char* text, int name_mode);

 private:
  // The number of used entries: the index of the first empty one.
  int32_t UsedCount() const;
  // Stores the text (`length` characters, none of them NUL) as the token at the index; false when
  // memory ran out (the entry then has no buffer, which ends the array there).
  bool StoreToken(int32_t index, const char* start, int32_t length);
  // Ends the array at the index without allocating (used when memory ran out).
  void EndAt(int32_t index);

  std::vector<DynText> entries_;
};
