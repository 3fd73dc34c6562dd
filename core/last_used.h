// CLastUsed, a recent-item list: up to 16 texts, most recent first, each with an optional
// letter, kept in a section of the settings data file under a key prefix ("FILE_1", "FILE_2"...;
// the letters under a second prefix). The recent files, components, calculator expressions and
// search texts are such lists; a circuit view keeps one more that is never stored.
#pragma once

#include <array>
#include <string>
#include <string_view>

class IOKEYS;

class CLastUsed {
 public:
  static constexpr int kMaxSlots = 16;

  // Stores the prefixes (an empty one: none), empties every slot, then SetCapacity.
  void Init(int capacity, std::string_view key_prefix, std::string_view letter_prefix);

  // Above 16 counts as 16; 0 or less, or the present capacity, changes nothing; a smaller
  // capacity frees the slots from it on.
  void SetCapacity(int capacity);

  // Empties the slots in use and sets the capacity to 0.
  void Clear();

  // Puts the text at the front with its letter. A text already in the list (compared without
  // regard to case) moves to the front; otherwise the last text drops out.
  void Add(std::string_view text, char letter = 0);

  // Reads (read mode) or writes the list as the keys of the current settings section: "Max" with
  // the capacity, then the key prefix and the slot number from 1 for each non-empty slot, and the
  // letter prefix with the same number when the list has one. Keys the list does not know are
  // kept by the stream. Returns the stream's held error.
  int Section(IOKEYS& stream);

  int capacity() const { return capacity_; }
  const std::string& Text(int slot) const { return texts_[static_cast<size_t>(slot)]; }
  char Letter(int slot) const { return letters_[static_cast<size_t>(slot)]; }
  const std::string& key_prefix() const { return key_prefix_; }

 private:
  void ReadKey(const std::string& key, const std::string& value);
  // The slot number after a prefix of the key, or 0 when the key does not begin with it.
  static int SlotNumberAfter(std::string_view key, std::string_view prefix);

  int capacity_ = 0;
  std::array<std::string, kMaxSlots> texts_;
  std::array<char, kMaxSlots> letters_{};
  std::string key_prefix_;
  std::string letter_prefix_;
};
