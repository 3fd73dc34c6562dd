/*
 * Checks the conversion between the compact FontSpec and the fuller LogFont, and the arithmetic
 * between points and font heights. Face names pass through the shared face table, and program-wide
 * defaults supply height and character set, so each test starts from reset program state.
 */
#include "core/log_font.h"

#include <gtest/gtest.h>

#include "core/font_spec.h"
#include "core/program_state.h"

class LogFontTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};

// A height of 0 asks for the default height, and 12 is used while no default is set.
TEST_F(LogFontTest, HeightZeroTakesTheDefaultHeightOrTwelve) {
  FontSpec spec{0, FontFaceIndex("Arial"), 0, 3};
  LogFont font;
  spec.ToLogFont(font);
  EXPECT_EQ(font.height, 12);
  EXPECT_EQ(font.faceName, "Arial");
  EXPECT_EQ(font.charSet, kDefaultCharSet);
  ProgramFontDefaults.defaultHeight = -15;
  ProgramFontDefaults.japaneseKeyboard = true;
  spec.ToLogFont(font);
  EXPECT_EQ(font.height, -15);
  EXPECT_EQ(font.charSet, kShiftJisCharSet);
}

TEST_F(LogFontTest, StyleAndRotationRoundTrips) {
  struct Case {
    uint8_t flags;
    int32_t weight;
    int32_t escapement;
    uint8_t back;
  };
  // Escapement counts tenths of a degree, so 900 is a quarter turn. The unknown bit 0x80 has no
  // effect on the font.
  const Case cases[] = {
      {kFontBold | kFontItalic, 700, 0, kFontBold | kFontItalic},
      {kFontUnderline | kFontStrikeout, 400, 0, kFontUnderline | kFontStrikeout},
      {kFontRotated90, 400, 900, kFontRotated90},
      {kFontRotated270, 400, 2700, kFontRotated270},
      {kFontRotated180, 400, 1800, 0},  // the half turn does not survive
      {kFontRotated90 | kFontRotated180, 400, 1800, 0},  // the last rotation bit counts
      {0x80, 400, 0, 0},
  };
  for (const Case& c : cases) {
    FontSpec spec{-13, FontFaceIndex("Courier New"), c.flags, 9};
    LogFont font;
    spec.ToLogFont(font);
    EXPECT_EQ(font.weight, c.weight) << int(c.flags);
    EXPECT_EQ(font.escapement, c.escapement) << int(c.flags);
    // Starting with all flag bits set shows that FromLogFont replaces them. The colour slot is not
    // part of a LogFont and keeps its value.
    FontSpec back{0, 0, 0xFF, 9};
    back.FromLogFont(font);
    EXPECT_EQ(back.flags, c.back) << int(c.flags);
    EXPECT_EQ(back.height, -13);
    EXPECT_EQ(back.faceIndex, spec.faceIndex);
    EXPECT_EQ(back.colorSlot, 9);
  }
  // Only the exact weight 700 counts as bold, so the heavier 800 does not.
  for (int32_t weight : {600, 800}) {
    LogFont font;
    font.weight = weight;
    FontSpec back;
    back.FromLogFont(font);
    EXPECT_EQ(back.flags & kFontBold, 0) << weight;
  }
}

TEST_F(LogFontTest, FaceNamesFromLogicalFontsMatchWithoutCase) {
  const uint16_t arial = FontFaceIndex("Arial");
  LogFont font;
  font.faceName = "arial";
  FontSpec spec;
  spec.FromLogFont(font);
  EXPECT_EQ(spec.faceIndex, arial);
}

TEST_F(LogFontTest, PointsAndHeights) {
  EXPECT_EQ(FontHeightToPoints(12, 96), 12);
  // A negative height is in pixels: 16 * 72 / 96 gives 12 points. A positive one is returned as it
  // is.
  EXPECT_EQ(FontHeightToPoints(-16, 96), 12);
  EXPECT_EQ(PointsToFontHeight(12, 96), -16);
  EXPECT_EQ(PointsToFontHeight(10, 96), -13);  // 13.33 rounds down
  EXPECT_EQ(PointsToFontHeight(9, 96), -12);
  EXPECT_EQ(MulDiv(3, 1, 2), 2);   // halves away from zero
  EXPECT_EQ(MulDiv(-3, 1, 2), -2);
  EXPECT_EQ(MulDiv(5, 5, 0), -1);
}
