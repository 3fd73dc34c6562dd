// Builds the bytes of a library file field by field, little-endian, for tests of the binary
// library readers and writers: integers of each width, counted and fixed-size texts, and the
// library file header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class LibraryFileBytes {
 public:
  LibraryFileBytes& U16(uint16_t v) {
    text_.push_back(static_cast<char>(v & 0xFF));
    text_.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  LibraryFileBytes& I32(int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) text_.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
    return *this;
  }
  // A counted text: its uint16 length, then its bytes.
  LibraryFileBytes& Text(const std::string& t) {
    U16(static_cast<uint16_t>(t.size()));
    text_ += t;
    return *this;
  }
  // A text in a field of `size` bytes, zero-padded.
  LibraryFileBytes& Field(const std::string& t, size_t size) {
    std::string block(size, '\0');
    block.replace(0, t.size(), t);
    text_ += block;
    return *this;
  }
  LibraryFileBytes& Raw(const std::string& t) {
    text_ += t;
    return *this;
  }
  // The 24-byte header: tag, version, product name, reserved.
  LibraryFileBytes& Header(const std::string& tag, int32_t version) {
    Field(tag, 4);
    I32(version);
    Field("Quanterel", 12);
    return I32(0);
  }
  const std::string& str() const { return text_; }

 private:
  std::string text_;
};
