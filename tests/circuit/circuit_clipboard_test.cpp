#include "circuit/circuit_clipboard.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/circuit.h"
#include "core/program_state.h"
#include "tests/core/allocation_limit.h"

namespace {

class CircuitClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override { ResetProgramState(); }

  GridTextItem& AddText(const std::string& text, bool selected) {
    GridTextItem* item = circuit_.NewGridTextObject();
    item->text = text;
    item->selection = selected ? kSelectedBit : 0;
    return *item;
  }

  Circuit circuit_;
  CircuitObjectLists undo_;
};

TEST_F(CircuitClipboardTest, SelectedTextsBecomeLinesWithContinuationMarks) {
  struct Case {
    std::vector<std::pair<std::string, bool>> texts;
    std::string expected;
  };
  const Case cases[] = {
      {{{"A", true}, {"B", true}}, "\r\nA\r\nB"},
      {{{"A", true}, {"skip", false}, {"C\r\nD", true}}, "\r\nA\r\nC\r\n+D"},
      {{{"none", false}}, ""},
      {{{"X\r\nY\r\nZ", true}}, "\r\nX\r\n+Y\r\n+Z"},
  };
  for (const Case& c : cases) {
    circuit_.gridTexts.FreeAll();
    for (const auto& [text, selected] : c.texts) AddText(text, selected);
    EXPECT_EQ(BuildClipboardText(circuit_), c.expected);
  }
}

TEST_F(CircuitClipboardTest, ClipboardTextCutsIntoGridTextsOneRowStepApart) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"\r\nA\r\nB", {"A", "B"}},
      {"\r\nC\r\n+D\r\nE", {"C\r\nD", "E"}},
      {"A\nB\n+C\n\n\nD", {"A", "B\r\nC", "D"}},  // bare line feeds, empty items skipped
      {"", {}},
      {"+A", {"+A"}},  // a "+" opens a continuation only after a line break
      {"\r\n+5V\r\nB", {"+5V", "B"}},  // ... that ends a text begun
      {"A\r\n\r\n+B", {"A", "+B"}},
  };
  FontSpec font;
  font.height = -13;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ItemList<GridTextItem> texts;
    ASSERT_EQ(ClipboardTextToGridTexts(c.text, font, 2, 3, texts), 0);
    ASSERT_EQ(texts.count, static_cast<int>(c.items.size()));
    int row = 1;
    const GridTextItem* item = texts.head;
    for (const std::string& expected : c.items) {
      EXPECT_EQ(item->text, expected);
      const int lines = 1 + static_cast<int>(std::count(expected.begin(), expected.end(), '\n'));
      row += 3 * lines;
      EXPECT_EQ(item->y, row);
      EXPECT_EQ(item->x, 0);
      EXPECT_EQ(item->page, 2);
      EXPECT_EQ(item->font.height, -13);
      EXPECT_EQ(item->selection, kSelectedBit | kNewObjectMark);
      item = item->next;
    }
  }
}

TEST_F(CircuitClipboardTest, ARoundTripThroughTheClipboardTextKeepsTheTexts) {
  AddText("IN", true);
  AddText("first\r\nsecond", true);
  ItemList<GridTextItem> texts;
  ASSERT_EQ(ClipboardTextToGridTexts(BuildClipboardText(circuit_), FontSpec{}, 0, 1, texts), 0);
  ASSERT_EQ(texts.count, 2);
  EXPECT_EQ(texts.head->text, "IN");
  EXPECT_TRUE(texts.head->IsNodeName());
  EXPECT_EQ(texts.tail->text, "first\r\nsecond");
}

TEST_F(CircuitClipboardTest, CopyMoveAndClearFollowTheFlagWord) {
  SchematicItem* wire = circuit_.NewComponentObject();
  wire->kind = kItemWire;
  wire->x1 = 4;
  wire->y1 = 5;
  wire->x2 = 9;
  wire->y2 = 5;
  wire->selection = kSelectedBit;
  SchematicItem* part = circuit_.NewComponentObject();
  part->kind = kItemComponent;
  part->x1 = 20;
  part->y1 = 20;
  part->x2 = 77;  // not a coordinate of a component: never moved
  AddText("OUT", true).x = 6;

  // Copy to the clipboard, shifted to the corner: the circuit keeps its records.
  EXPECT_EQ(CopyObjects(circuit_, undo_, -4, -5, kCopyToClipboard | kCopyFromCircuit | kCopyClearTarget, kSelectedBit), 2);
  EXPECT_EQ(circuit_.items.count, 2);
  ASSERT_EQ(ClipboardObjects.count, 1);
  EXPECT_EQ(ClipboardObjects.head->x2, 5);
  EXPECT_EQ(ClipboardTexts.head->x, 2);

  // A second copy replaces the clipboard; the component moves without its second point.
  part->selection = kSelectedBit;
  wire->selection = 0;
  circuit_.gridTexts.head->selection = 0;
  EXPECT_EQ(CopyObjects(circuit_, undo_, 1, 1, kCopyToClipboard | kCopyFromCircuit | kCopyClearTarget, kSelectedBit), 1);
  EXPECT_EQ(ClipboardTexts.count, 0);
  EXPECT_EQ(ClipboardObjects.head->x1, 21);
  EXPECT_EQ(ClipboardObjects.head->x2, 77);

  // Moved into the undo lists and back: the records come back new and selected, on the page.
  circuit_.currentPage = 3;
  EXPECT_EQ(CopyObjects(circuit_, undo_, 0, 0, kCopyToUndo | kCopyFromCircuit | kCopyClearTarget | kCopyMove, kSelectedBit), 1);
  EXPECT_EQ(circuit_.items.count, 1);
  EXPECT_EQ(undo_.items.count, 1);
  EXPECT_EQ(CopyObjects(circuit_, undo_, 0, 0, kCopyToCircuit | kCopyFromUndo | kCopyMove | kCopyAllObjects, 0), 1);
  EXPECT_EQ(undo_.items.count, 0);
  EXPECT_EQ(circuit_.items.tail->selection, kSelectedBit | kNewObjectMark);
  EXPECT_EQ(circuit_.items.tail->page, 3);
}

TEST_F(CircuitClipboardTest, ACopyThatRunsOutOfMemoryStopsAndKeepsWhatItCopied) {
  for (int i = 0; i < 3; ++i) AddText("T", true);
  {
    ScopedAllocationLimit limit(1);
    EXPECT_EQ(CopyObjects(circuit_, undo_, 0, 0, kCopyToClipboard | kCopyFromCircuit | kCopyClearTarget, kSelectedBit), -1);
  }
  EXPECT_EQ(ClipboardTexts.count, 1);
  EXPECT_EQ(circuit_.gridTexts.count, 3);
}

TEST_F(CircuitClipboardTest, PastePositionsTileTheVisibleArea) {
  struct Case {
    GridPoint from;
    GridPoint expected;
  };
  // Blocks 10 wide and 4 high in an area from (2, 3), 25 wide and 9 high.
  const Case cases[] = {
      {{2, 3}, {12, 3}},    // right of the last block
      {{12, 3}, {22, 3}},   // still starts within the width
      {{22, 3}, {2, 7}},    // would start past it: the next row
      {{22, 11}, {2, 3}},   // a row past the height: back to the top
  };
  for (const Case& c : cases) {
    const GridPoint next = AdvancePastePosition(c.from, 10, 4, 2, 3, 25, 9);
    EXPECT_EQ(next, c.expected) << c.from.x << "," << c.from.y;
  }
}

}  // namespace
