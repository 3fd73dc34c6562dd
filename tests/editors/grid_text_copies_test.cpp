// The text sheets' work without their windows: numbering of copies, the stepping limits, the grid
// of copies a new text is placed as (positions, order, snapping, flags, running out of memory),
// and giving an edited text its values back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/memory.h"
#include "editors/schematic/grid_text_copies.h"
#include "tests/circuit/schematic_fixture.h"

namespace {

class GridTextCopiesTest : public SchematicFixture {
 protected:
  struct Placed {
    std::string text;
    int x, y;
    bool operator==(const Placed&) const = default;
  };
  static std::vector<Placed> Of(const std::vector<GridTextItem*>& made) {
    std::vector<Placed> placed;
    for (const GridTextItem* item : made) placed.push_back({item->text, item->x, item->y});
    return placed;
  }
  TextSheetValues Values(const char* text) {
    TextSheetValues values = NewTextValues(circuit_);
    values.text = text;
    return values;
  }
};

TEST(NextNumberedText, CountsOnTheTrailingNumber) {
  struct Case {
    const char* given;
    const char* next;
  };
  const Case cases[] = {
      {"N9", "N10"}, {"IN", "IN1"}, {"A007", "A8"}, {"X0", "X1"}, {"12", "13"}, {"", "1"},
      {"OUT 3", "OUT 4"}, {"R2D2", "R2D3"}, {"Q99", "Q100"},
      // A run longer than an int counts on without overflowing.
      {"B99999999999999999999", "B100000000000000000000"}, {"C4294967295", "C4294967296"},
  };
  for (const Case& c : cases) EXPECT_EQ(NextNumberedText(c.given), c.next) << c.given;
}

TEST(SteppingLimits, CountsAboveZeroAndAtMost1024Copies) {
  struct Case {
    int x, y;
    bool valid;
  };
  const Case cases[] = {{1, 1, true},  {32, 32, true}, {1024, 1, true}, {33, 32, false}, {0, 5, false},
                        {5, 0, false}, {-1, -1, false}, {65536, 65536, false}, {1025, 1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(SteppingIsValid({c.x, 5, c.y, 2}), c.valid) << c.x << " x " << c.y;
  }
}

TEST_F(GridTextCopiesTest, CopiesAreNumberedRowByRow) {
  std::vector<GridTextItem*> made;
  ASSERT_EQ(CreateGridTextCopies(circuit_, Values("N9"), {3, 5, 2, 2}, {10, 20}, false, false, &made), 0);
  EXPECT_EQ(Of(made), (std::vector<Placed>{{"N9", 10, 20}, {"N10", 15, 20}, {"N11", 20, 20},
                                            {"N12", 10, 22}, {"N13", 15, 22}, {"N14", 20, 22}}));
  for (const GridTextItem* item : made) {
    EXPECT_EQ(item->selection, 5) << "selected and new";
    EXPECT_TRUE(item->IsNodeName()) << item->text;
    EXPECT_FALSE(item->IsFlag());
  }
  // The copies went to the head of the list, and new lists link at the tail again afterwards.
  EXPECT_EQ(circuit_.gridTexts.head, made.back());
  EXPECT_EQ(ListInsertOrder, kListInsertAtTail);
}

TEST_F(GridTextCopiesTest, PositionsNeverGoBelowOne) {
  std::vector<GridTextItem*> made;
  ASSERT_EQ(CreateGridTextCopies(circuit_, Values("T"), {3, -5, 2, -4}, {3, 2}, false, false, &made), 0);
  EXPECT_EQ(Of(made), (std::vector<Placed>{{"T", 3, 2}, {"T1", 1, 2}, {"T2", 1, 2},
                                            {"T3", 3, 1}, {"T4", 1, 1}, {"T5", 1, 1}}));
  // A pitch at the ends of the int range stops at the coordinate limit instead of overflowing.
  made.clear();
  ASSERT_EQ(CreateGridTextCopies(circuit_, Values("Z"), {2, 2147483647, 1, 5}, {30000, 4}, false, false, &made), 0);
  EXPECT_EQ(Of(made), (std::vector<Placed>{{"Z", 30000, 4}, {"Z1", 32000, 4}}));
}

TEST_F(GridTextCopiesTest, NothingForAnEmptyTextOrInvalidStepping) {
  EXPECT_EQ(CreateGridTextCopies(circuit_, Values(""), {3, 5, 1, 2}, {1, 1}, false, false), 0);
  EXPECT_EQ(CreateGridTextCopies(circuit_, Values("A"), {33, 5, 32, 2}, {1, 1}, false, false), 0);
  EXPECT_EQ(circuit_.gridTexts.count, 0);
}

TEST_F(GridTextCopiesTest, FlagsKeepTheirPlaceAndTextsSnapWithNodeSnap) {
  Wire(10, 10, 20, 10);
  std::vector<GridTextItem*> flags;
  ASSERT_EQ(CreateGridTextCopies(circuit_, Values("IN"), {1, 5, 1, 2}, {11, 11}, true, true, &flags), 0);
  ASSERT_EQ(flags.size(), 1u);
  EXPECT_TRUE(flags[0]->IsFlag());
  EXPECT_FALSE(flags[0]->IsNodeName()) << "a flag never names a node by itself";
  EXPECT_EQ(Of(flags), (std::vector<Placed>{{"IN", 11, 11}}));

  std::vector<GridTextItem*> texts;
  ASSERT_EQ(CreateGridTextCopies(circuit_, Values("A"), {1, 5, 1, 2}, {11, 11}, false, true, &texts), 0);
  EXPECT_EQ(Of(texts), (std::vector<Placed>{{"A", 11, 10}})) << "snapped onto the wire";
  std::vector<GridTextItem*> unsnapped;
  ASSERT_EQ(CreateGridTextCopies(circuit_, Values("B"), {1, 5, 1, 2}, {11, 11}, false, false, &unsnapped), 0);
  EXPECT_EQ(Of(unsnapped), (std::vector<Placed>{{"B", 11, 11}}));
}

TEST_F(GridTextCopiesTest, RunningOutOfMemorySkipsTheRestOfTheRow) {
  std::vector<GridTextItem*> made;
  LimitAllocationsForTest(1);
  const int result = CreateGridTextCopies(circuit_, Values("K1"), {3, 5, 2, 2}, {1, 1}, false, false, &made);
  LimitAllocationsForTest(-1);
  EXPECT_EQ(result, 15002);
  // The first copy of the first row was made; the second failed and ended that row; the second
  // row failed at once. What was made stays.
  EXPECT_EQ(Of(made), (std::vector<Placed>{{"K1", 1, 1}}));
  EXPECT_EQ(circuit_.gridTexts.count, 1);
  EXPECT_EQ(ListInsertOrder, kListInsertAtTail);
}

TEST_F(GridTextCopiesTest, ApplyingValuesReportsTextAndNodeNameChanges) {
  GridTextItem& item = Text("LABEL", 4, 4);
  ASSERT_TRUE(item.IsNodeName());
  TextSheetValues values = TextValuesOf(item);
  values.lineWidth = 12;  // beyond the widest line
  values.lineColor = 3;
  values.fillColor = kNoColorSlot;
  values.font.flags = kFontRotated90;
  values.text = "not a name";
  bool text_changed = false;
  EXPECT_TRUE(ApplyTextValues(item, values, &text_changed)) << "the node-name bit went";
  EXPECT_TRUE(text_changed);
  EXPECT_FALSE(item.IsNodeName());
  EXPECT_EQ(item.lineWeight, kMaxTextLineWidth);
  EXPECT_EQ(item.lineColor, 3);
  EXPECT_EQ(item.font.flags, kFontRotated90);
  // An empty working text leaves the item's text alone.
  values.text.clear();
  EXPECT_FALSE(ApplyTextValues(item, values, &text_changed));
  EXPECT_FALSE(text_changed);
  EXPECT_EQ(item.text, "not a name");
}

}  // namespace
