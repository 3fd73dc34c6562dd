// The values the font page works with, apart from its window: point-size texts and font heights
// at a screen resolution, the style list's values, and how an edited font goes back into its
// record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Style values of the style list (its entries' data).
constexpr int kStyleRegular = 64;
constexpr int kStyleBold = 32;
constexpr int kStyleItalic = 1;
constexpr int kStyleBoldItalic = 33;
// Bits of the styles a face offers.
constexpr int kOffersRegular = 0x40;
constexpr int kOffersBold = 0x20;
constexpr int kOffersItalic = 0x01;

// The point-size text of a font height: (|height| x 1440 / pixels per inch, rounded, + 10) / 20;
// empty when the resolution is 0.
std::string HeightToPointText(int32_t height, int32_t pixels_per_inch);

// The font height of a size text: blanks and tabs around it skipped; a number alone gives
// -truncate(pixels per inch x number / 72); an empty text or any other text gives 0 (no change).
int32_t PointTextToHeight(std::string_view text, int32_t pixels_per_inch);

// The style value of bold and italic.
int StyleOfFont(bool bold, bool italic);

// The styles the list offers for the styles a face has, in list order: all four with regular;
// otherwise Bold with bold, Italic with italic, and Bold Italic with either.
std::vector<int> OfferedStyles(int available);

// The record's flags after an edit: the style bits (underline, italic, bold, strikeout) from
// the edited font, the other bits (the rotation) kept from the record. Without effects the
// underline and strikeout bits are cleared.
uint8_t StoredFontFlags(uint8_t record_flags, uint8_t edited_flags, bool effects_enabled);
