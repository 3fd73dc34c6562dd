/*
 * Converts between the compact FontSpec and the full LogFont, and between point sizes and pixel
 * heights. A FontSpec holds its style as flag bits and its face as a table index, so both
 * directions go through the face table. Program-wide defaults supply the character set and a
 * missing height.
 */
#include "core/log_font.h"

#include <cstdlib>

#include "core/font_spec.h"
#include "core/program_state.h"

FontDefaults ProgramFontDefaults;

namespace {

void ResetFontDefaults() { ProgramFontDefaults = FontDefaults(); }

}  // namespace

const ProgramStateJoin kFontDefaultsJoin(&ResetFontDefaults);

void FontSpec::ToLogFont(LogFont& font) const {
  font = LogFont();
  font.weight = (flags & kFontBold) ? kFontWeightBold : kFontWeightNormal;
  font.italic = (flags & kFontItalic) ? 1 : 0;
  font.underline = (flags & kFontUnderline) ? 1 : 0;
  font.strikeOut = (flags & kFontStrikeout) ? 1 : 0;
  // The rotation bits exclude one another; when several are set the last one counts.
  if (flags & kFontRotated90) font.escapement = 900;
  if (flags & kFontRotated270) font.escapement = 2700;
  if (flags & kFontRotated180) font.escapement = 1800;
  font.faceName = FaceName(faceIndex);
  font.height = height;
  // A height of 0 means unset: the program default is tried first, then 12.
  if (font.height == 0) font.height = ProgramFontDefaults.defaultHeight;
  if (font.height == 0) font.height = 12;
  font.charSet = ProgramFontDefaults.japaneseKeyboard ? kShiftJisCharSet : kDefaultCharSet;
}

void FontSpec::FromLogFont(const LogFont& font) {
  uint8_t bits = 0;
  // Only the exact bold weight sets the flag; any other weight comes back as normal.
  if (font.weight == kFontWeightBold) bits |= kFontBold;
  if (font.underline) bits |= kFontUnderline;
  if (font.italic) bits |= kFontItalic;
  if (font.strikeOut) bits |= kFontStrikeout;
  // A half turn has no flag here: it does not survive the round trip.
  if (font.escapement == 900) bits |= kFontRotated90;
  if (font.escapement == 2700) bits |= kFontRotated270;
  flags = bits;
  height = static_cast<int16_t>(font.height);
  faceIndex = FontFaceIndex(font.faceName);
}

// The product is formed in 64 bits, so it cannot overflow before the division. Rounding works on
// magnitudes, with halves going away from zero: -5 * 1 / 2 becomes (5 + 1) / 2 = 3, then -3. A
// zero divisor gives -1.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  const long long half = std::llabs(c) / 2;
  const bool negative = (product < 0) != (c < 0);
  const long long magnitude = (std::llabs(product) + half) / std::llabs(c);
  return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

// The result is negative for positive sizes, the form FontHeightToPoints converts back: 12 points
// at 96 pixels per inch give -16, and -16 gives 12 again. That function returns positive heights
// unchanged.
int32_t PointsToFontHeight(int32_t points, int32_t pixels_per_inch) {
  return -MulDiv(points, pixels_per_inch, 72);
}

int32_t FontHeightToPoints(int32_t height, int32_t pixels_per_inch) {
  if (height > 0) return height;
  return MulDiv(-height, 72, pixels_per_inch);
}
