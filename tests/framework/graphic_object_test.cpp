/*
 * Checks the attributes a new graphic object starts with and the text form of its coordinates.
 * GraphicStyleTable remembers the last style, colours and width for each kind, and both the style
 * mapping and the drawing attributes read from it. Since that table is program state, the fixture
 * clears it before and after each test.
 */
#include "framework/graphic_object.h"

#include <gtest/gtest.h>

#include "circuit/schematic_item.h"
#include "core/program_state.h"

class GraphicObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }
};

TEST_F(GraphicObjectTest, InteriorFlagsAndRememberedStyleWords) {
  // The extra bits 0x12 show that other style bits do not disturb the recognition of the kind.
  for (int kind = 0; kind < kGraphicKindCount; ++kind) {
    const bool interior = kind == kGraphicEllipse || kind == kGraphicRectangle || kind == kGraphicDiamond;
    EXPECT_EQ(GetGraphicStyleFlags(GraphicKindBits(kind) | 0x12), interior ? kGraphicHasInterior : 0) << kind;
  }
  // Nothing remembered: the style word is kept.
  EXPECT_EQ(MapGraphicKind(GraphicKindBits(kGraphicRectangle)), GraphicKindBits(kGraphicRectangle));
  // A rectangle edited with round corners gives the next rectangle its corners.
  GraphicStyleTable[kGraphicRectangle].style = GraphicKindBits(kGraphicRectangle) | kGraphicRoundCorners;
  EXPECT_EQ(MapGraphicKind(GraphicKindBits(kGraphicRectangle)), GraphicKindBits(kGraphicRectangle) | kGraphicRoundCorners);
  // Entries are kept per kind, so the rectangle's corners do not reach a line.
  EXPECT_EQ(MapGraphicKind(GraphicKindBits(kGraphicLine)), GraphicKindBits(kGraphicLine));
  ResetProgramState();
  EXPECT_EQ(GraphicStyleTable[kGraphicRectangle].style, 0);
}

TEST_F(GraphicObjectTest, NewObjectsTakeTheRememberedColoursAndWidth) {
  SchematicItem item;
  item.kind = kItemGraphic;
  item.style = GraphicKindBits(kGraphicEllipse);
  // A value other than 0, so the check below proves that the pattern is really overwritten.
  item.linePattern = 3;
  SetItemDrawAttributes(12, item);
  EXPECT_EQ(item.lineColor, 12);  // -1: the view's default object colour
  EXPECT_EQ(item.fillColor, kNoFillColor);
  EXPECT_EQ(item.lineWeight, 1);
  EXPECT_EQ(item.linePattern, 0);
  // In order: style word, line colour, fill colour and line width.
  GraphicStyleTable[kGraphicEllipse] = {0, 4, 9, -1};
  SetItemDrawAttributes(12, item);
  EXPECT_EQ(item.lineColor, 4);
  EXPECT_EQ(item.fillColor, 9);
  EXPECT_EQ(item.lineWeight, 1);  // -1 reads as 1
}

TEST_F(GraphicObjectTest, MinMaxCoordinates) {
  EXPECT_EQ(FormatMinMaxValue(2.5, kPointNumber), "2.5");
  // In the MIN and MAX modes the number is ignored.
  EXPECT_EQ(FormatMinMaxValue(7, kPointMin), "MIN");
  EXPECT_EQ(FormatMinMaxValue(7, kPointMax), "MAX");
  double value = 1;
  int32_t mode = kPointNumber;
  EXPECT_TRUE(ParseMinMaxValue(" max ", value, mode));
  EXPECT_EQ(mode, kPointMax);
  EXPECT_TRUE(ParseMinMaxValue("1.5K", value, mode));
  EXPECT_EQ(mode, kPointNumber);
  EXPECT_DOUBLE_EQ(value, 1500);
  // A rejected text leaves both outputs at the last accepted result, 1500 as a number. "11E300" is
  // refused although a double could hold it.
  for (const char* bad : {"", "minimum", "1+", "abc", "11E300"}) {
    EXPECT_FALSE(ParseMinMaxValue(bad, value, mode)) << bad;
    EXPECT_DOUBLE_EQ(value, 1500) << bad;
    EXPECT_EQ(mode, kPointNumber) << bad;
  }
}
