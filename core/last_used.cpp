/*
 * Keeps a most-recent-first list in two parallel arrays and stores it as numbered keys. A text and
 * its letter share a slot, so moves and clears touch both arrays, and slots from the capacity on
 * stay empty. Init must come first, since Section builds and recognises keys by its prefixes.
 */
#include "core/last_used.h"

#include <algorithm>

#include "core/case_compare.h"
#include "core/decimal_text.h"
#include "core/key_value_file.h"

void CLastUsed::Init(int capacity, std::string_view key_prefix, std::string_view letter_prefix) {
  key_prefix_ = key_prefix;
  letter_prefix_ = letter_prefix;
  for (std::string& text : texts_) text.clear();
  letters_.fill(0);
  // Without this reset, an Init with a capacity of 0 or less would keep the old capacity, because
  // SetCapacity ignores such values.
  capacity_ = 0;
  SetCapacity(capacity);
}

void CLastUsed::SetCapacity(int capacity) {
  capacity = std::min(capacity, kMaxSlots);
  if (capacity <= 0 || capacity == capacity_) return;
  // This runs only when the list shrinks; when it grows, the added slots are already empty.
  for (int slot = capacity; slot < capacity_; ++slot) {
    texts_[static_cast<size_t>(slot)].clear();
    letters_[static_cast<size_t>(slot)] = 0;
  }
  capacity_ = capacity;
}

void CLastUsed::Clear() {
  for (int slot = 0; slot < capacity_; ++slot) {
    texts_[static_cast<size_t>(slot)].clear();
    letters_[static_cast<size_t>(slot)] = 0;
  }
  capacity_ = 0;
}

void CLastUsed::Add(std::string_view text, char letter) {
  if (capacity_ <= 0) return;
  // With a, b, c, d in four slots, adding "C" drops slot 2 and gives C, a, b, d, with the new
  // spelling. Adding "e" finds no match, drops slot 3 and gives e, a, b, c.
  int drop = capacity_ - 1;
  for (int slot = 0; slot < capacity_; ++slot) {
    if (EqualsNoCase(texts_[static_cast<size_t>(slot)], text)) {
      drop = slot;
      break;
    }
  }
  // Every slot before the dropped one moves one place towards the end.
  for (int slot = drop; slot > 0; --slot) {
    texts_[static_cast<size_t>(slot)] = std::move(texts_[static_cast<size_t>(slot - 1)]);
    letters_[static_cast<size_t>(slot)] = letters_[static_cast<size_t>(slot - 1)];
  }
  texts_[0] = std::string(text);
  letters_[0] = letter;
}

int CLastUsed::SlotNumberAfter(std::string_view key, std::string_view prefix) {
  // Every key begins with an empty prefix, so that case is excluded first.
  if (prefix.empty() || !StartsWithNoCase(key, prefix)) return 0;
  return DecimalInt32(key.substr(prefix.size()));
}

void CLastUsed::ReadKey(const std::string& key, const std::string& value) {
  bool is_text = StartsWithNoCase(key, key_prefix_) && !key_prefix_.empty();
  int number = is_text ? SlotNumberAfter(key, key_prefix_) : SlotNumberAfter(key, letter_prefix_);
  if (number < 1) return;
  // A slot number above the capacity enlarges the list, so keys load even without a capacity key.
  // Number 20 raises the capacity to 16, still lies beyond it and is dropped by the next test.
  if (number > capacity_) SetCapacity(std::min(number, kMaxSlots));
  if (number > capacity_) return;
  size_t slot = static_cast<size_t>(number - 1);
  if (is_text) {
    texts_[slot] = value;
  } else {
    letters_[slot] = value.empty() ? 0 : value.front();
  }
}

int CLastUsed::Section(IOKEYS& stream) {
  if (stream.mode() == kStreamRead) {
    std::string line, key, value;
    while (stream.NextKeyLine(line)) {
      SplitKeyValue(line, key, value);
      bool known = key == "MAX" || (!key_prefix_.empty() && StartsWithNoCase(key, key_prefix_)) ||
                   (!letter_prefix_.empty() && StartsWithNoCase(key, letter_prefix_));
      if (key == "MAX") {
        SetCapacity(DecimalInt32(value));
      } else if (known) {
        ReadKey(key, value);
      } else {
        stream.KeepLine();
      }
    }
    return stream.error();
  }
  // The capacity goes first because a smaller one read after the slots would clear those above it.
  stream.WriteKeyInt("Max", capacity_);
  for (int slot = 0; slot < capacity_; ++slot) {
    const std::string& text = texts_[static_cast<size_t>(slot)];
    // Empty slots are skipped without renumbering, so the other texts return to their own places.
    if (text.empty()) continue;
    std::string number = std::to_string(slot + 1);
    stream.WriteKeyText(key_prefix_ + number, text);
    if (!letter_prefix_.empty()) {
      char letter = letters_[static_cast<size_t>(slot)];
      // A missing letter is written as an empty value, which ReadKey turns back into 0.
      stream.WriteKeyText(letter_prefix_ + number, letter ? std::string(1, letter) : std::string());
    }
  }
  return stream.error();
}
