// The stored description of a font: height, face, style and colour. Faces are kept once in a
// program-wide table of face names and referred to by index; stored forms of a font (settings
// and circuit files) carry the face name, which readers turn back into an index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Style bits of FontSpec::flags.
constexpr uint8_t kFontUnderline = 0x01;
constexpr uint8_t kFontItalic = 0x02;
constexpr uint8_t kFontBold = 0x04;
constexpr uint8_t kFontStrikeout = 0x08;
constexpr uint8_t kFontRotated90 = 0x10;
constexpr uint8_t kFontRotated270 = 0x20;
constexpr uint8_t kFontRotated180 = 0x40;

struct LogFont;

struct FontSpec {
  // Negative: character height in pixels; positive: cell height; 0: the program's default.
  int16_t height = 0;
  uint16_t faceIndex = 0;
  uint8_t flags = 0;
  uint8_t colorSlot = 0;

  // Whether any of the four fields differ.
  static bool Differs(const FontSpec& a, const FontSpec& b);

  // Conversions with the window system's logical font description (core/log_font.h).
  void ToLogFont(LogFont& font) const;
  // Sets height, face and flags; the colour is kept.
  void FromLogFont(const LogFont& font);
};

// A face name holds at most 31 characters (its table entry is 32 with the terminator).
constexpr size_t kMaxFaceNameLength = 31;

// The index of a face name (compared without regard to case), added when new: cut to 31
// characters, before a comma, without control characters or end spaces. Never reordered.
uint16_t FontFaceIndex(std::string_view name);

// The face name of an index; an empty text for an index not in the table.
const std::string& FaceName(uint16_t index);

// The number of face names in the table.
size_t FaceNameCount();

// Empties the face-name table (tests and program start).
void ResetFaceNameTable();
