/*
 * Checks the conversions between a font page's values and a stored font: point sizes to pixel
 * heights and back, style codes, and flag bits. Results depend on the arguments alone, so no
 * fixture is needed.
 */
#include "framework/font_page_values.h"

#include <gtest/gtest.h>

#include "core/font_spec.h"

namespace {

TEST(FontPageValuesTest, SizeTextsAndHeightsAtTheScreenResolution) {
  // The height is minus points times resolution over 72: 12 * 96 / 72 gives -16. Surrounding
  // blanks are ignored, but trailing text such as "pt" makes the result 0.
  const struct {
    const char* text;
    int32_t height;
  } texts[] = {{"12", -16}, {" 12\t", -16}, {"10.5", -14}, {"12 pt", 0}, {"", 0}, {"   ", 0}, {"big", 0}, {"72", -96}};
  for (const auto& t : texts) EXPECT_EQ(PointTextToHeight(t.text, 96), t.height) << t.text;

  // The sign is dropped and the points are rounded: 13 * 72 / 96 is 9.75, shown as "10".
  const struct {
    int32_t height;
    const char* text;
  } heights[] = {{-13, "10"}, {13, "10"}, {-16, "12"}, {-96, "72"}, {0, "0"}};
  for (const auto& h : heights) EXPECT_EQ(HeightToPointText(h.height, 96), h.text) << h.height;
  EXPECT_EQ(HeightToPointText(-13, 0), "");
}

TEST(FontPageValuesTest, StylesFollowTheFacesStyles) {
  EXPECT_EQ(StyleOfFont(true, true), 33);
  EXPECT_EQ(StyleOfFont(true, false), 32);
  EXPECT_EQ(StyleOfFont(false, true), 1);
  EXPECT_EQ(StyleOfFont(false, false), 64);
  EXPECT_EQ(OfferedStyles(kOffersRegular), (std::vector<int>{64, 32, 1, 33}));
  // A bold-only face: Bold and Bold Italic, never Regular or Italic.
  EXPECT_EQ(OfferedStyles(kOffersBold), (std::vector<int>{32, 33}));
  EXPECT_EQ(OfferedStyles(kOffersItalic), (std::vector<int>{1, 33}));
  EXPECT_TRUE(OfferedStyles(0).empty());
}

TEST(FontPageValuesTest, AnEditKeepsTheRotationAndDropsEffectsWhenTheyTakeNoPart) {
  // Bold and rotated 90 degrees, edited to italic: the rotation stays, bold goes.
  EXPECT_EQ(StoredFontFlags(0x14, kFontItalic, true), 0x12);
  EXPECT_EQ(StoredFontFlags(kFontUnderline, kFontUnderline | kFontBold, false), kFontBold);
  // Bit 0x40 is no effect flag, so it survives the edit beside the two new effects.
  EXPECT_EQ(StoredFontFlags(0x40, kFontStrikeout | kFontUnderline, true), 0x49);
}

}  // namespace
