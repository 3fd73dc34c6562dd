// The window system's logical font description, the form in which fonts are created and chosen,
// and the conversions between pixel heights and points.
#pragma once

#include <cstdint>
#include <string>

struct LogFont {
  int32_t height = 0;
  int32_t width = 0;
  int32_t escapement = 0;  // tenths of a degree, anticlockwise
  int32_t orientation = 0;
  int32_t weight = 0;  // 400 normal, 700 bold
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  std::string faceName;  // at most 31 characters
};

constexpr int32_t kFontWeightNormal = 400;
constexpr int32_t kFontWeightBold = 700;
constexpr uint8_t kDefaultCharSet = 1;
constexpr uint8_t kShiftJisCharSet = 128;

// What the conversions read of the program's settings: the default font height (0: none, then 12)
// and whether the keyboard is Japanese (the Shift-JIS character set then applies). The program
// sets them at start-up.
struct FontDefaults {
  int32_t defaultHeight = 0;
  bool japaneseKeyboard = false;
};
extern FontDefaults ProgramFontDefaults;

// The window system's MulDiv: a * b / c rounded to the nearest integer (halves away from zero);
// -1 when c is 0.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// A point size as a (negative) character height at the given vertical pixels per inch, and back.
// A positive height is a cell height and is returned unchanged.
int32_t PointsToFontHeight(int32_t points, int32_t pixels_per_inch);
int32_t FontHeightToPoints(int32_t height, int32_t pixels_per_inch);
