/*
 * Converts between what the font page shows and what a font record holds: size texts to font
 * heights and back, bold and italic to style list values, and edited flags into the record's byte.
 * No function keeps state between calls, so both size conversions must be given the same
 * resolution for a size to survive the round trip.
 */
#include "framework/font_page_values.h"

#include <cstdlib>

#include "core/font_spec.h"
#include "core/log_font.h"

namespace {

constexpr int32_t kTwipsPerInch = 1440;
constexpr int32_t kPointsPerInch = 72;
constexpr uint8_t kStyleBits = 0x0F;

bool IsBlankFontPageValues(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string HeightToPointText(int32_t height, int32_t pixels_per_inch) {
  if (pixels_per_inch == 0) return {};
  // At 96 pixels per inch a height of -13 gives 195 twips, and (195 + 10) / 20 gives "10".
  const int32_t twips = MulDiv(std::abs(height), kTwipsPerInch, pixels_per_inch);
  return std::to_string((twips + 10) / 20);
}

int32_t PointTextToHeight(std::string_view text, int32_t pixels_per_inch) {
  while (!text.empty() && IsBlankFontPageValues(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankFontPageValues(text.back())) text.remove_suffix(1);
  if (text.empty()) return 0;
  const std::string copy(text);
  char* end = nullptr;
  const double points = std::strtod(copy.c_str(), &end);
  // Text left after the number rejects the whole entry, so "12pt" gives 0, not -16.
  if (end == copy.c_str() || *end != '\0') return 0;
  return -static_cast<int32_t>(pixels_per_inch * points / kPointsPerInch);
}

int StyleOfFont(bool bold, bool italic) {
  if (bold) return italic ? kStyleBoldItalic : kStyleBold;
  return italic ? kStyleItalic : kStyleRegular;
}

std::vector<int> OfferedStyles(int available) {
  if ((available & kOffersRegular) != 0) return {kStyleRegular, kStyleBold, kStyleItalic, kStyleBoldItalic};
  std::vector<int> styles;
  if ((available & kOffersBold) != 0) styles.push_back(kStyleBold);
  if ((available & kOffersItalic) != 0) styles.push_back(kStyleItalic);
  if ((available & (kOffersBold | kOffersItalic)) != 0) styles.push_back(kStyleBoldItalic);
  return styles;
}

uint8_t StoredFontFlags(uint8_t record_flags, uint8_t edited_flags, bool effects_enabled) {
  if (!effects_enabled) edited_flags &= static_cast<uint8_t>(~(kFontUnderline | kFontStrikeout));
  // Edited 0x03 over record 0x25 stores 0x23.
  return static_cast<uint8_t>((edited_flags & kStyleBits) | (record_flags & ~kStyleBits));
}
