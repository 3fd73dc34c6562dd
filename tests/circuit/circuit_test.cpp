/*
 * Checks how a circuit creates, selects and names its records. The tests place resistors and grid
 * texts in the fixture's circuit_, set the current page or a selection byte by hand, call one
 * function and then read the same records back through the references they kept. The current page
 * ties much of this together: new records land on it, and selecting looks at it, while clearing a
 * selection does not.
 */
#include "circuit/circuit.h"

#include <gtest/gtest.h>

#include "circuit/grid_text_names.h"
#include "circuit/schematic_item_selection.h"
#include "tests/circuit/schematic_fixture.h"

namespace {

class CircuitTest : public SchematicFixture {};

TEST_F(CircuitTest, NewRecordsTakeTheCircuitsDefaults) {
  circuit_.objectDefaultFont.colorSlot = 9;
  circuit_.gridTextFont.height = -11;
  circuit_.currentPage = 2;
  SchematicItem* item = circuit_.NewComponentObject();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->live, 1);
  EXPECT_EQ(item->boxStale, 1);
  EXPECT_EQ(item->fillPattern, kNoFillPattern);
  EXPECT_EQ(item->fillColor, kNoColorSlot);
  EXPECT_EQ(item->lineWeight, 1);
  EXPECT_EQ(item->lineColor, 9);
  EXPECT_EQ(item->page, 2);
  EXPECT_EQ(item->scopeIndex, 1);
  GridTextItem* text = circuit_.NewGridTextObject();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->node, -1);
  EXPECT_EQ(text->lineColor, kNoColorSlot);
  EXPECT_EQ(text->fillColor, kNoColorSlot);
  EXPECT_EQ(text->font.height, -11);
  EXPECT_EQ(text->page, 2);

  // A text circuit ignores its current page 2: the new record goes to page 0.
  Circuit text_circuit;
  text_circuit.kind = kCircuitText;
  text_circuit.currentPage = 2;
  SchematicItem* part = text_circuit.NewComponentObject();
  EXPECT_EQ(part->page, 0);
  EXPECT_EQ(part->fillColor, 0);
  EXPECT_EQ(part->fillPattern, kNoFillPattern);
}

TEST_F(CircuitTest, SelectAllSelectsTheCurrentPageAndClearsEveryPage) {
  SchematicItem& on_page = Place(Resistor(), 0, 0, "R1", 1);
  SchematicItem& elsewhere = Place(Resistor(), 0, 0, "R2", 0);
  GridTextItem& text = Text("A", 3, 4, 1);
  circuit_.currentPage = 1;
  EXPECT_TRUE(SelectAll(circuit_, kSelectItems | kSelectGridTexts, 1));
  EXPECT_EQ(on_page.selection, 1);
  EXPECT_EQ(elsewhere.selection, 0);
  EXPECT_EQ(text.selection, 1);
  EXPECT_EQ(CountSelected(circuit_, kSelectItems | kSelectGridTexts), 2);

  // A byte whose selected bit already matches keeps its other bits.
  elsewhere.selection = 0x41;
  // Only bit 0 means selected, so 0x41 counts and 0x40 does not. Clearing sets 0x41 to 0 as a
  // whole, on a page that is not current, and leaves 0x40 alone.
  on_page.selection = 0x40;
  SelectedRecord last;
  EXPECT_EQ(CountSelected(circuit_, kSelectItems, &last), 1);
  EXPECT_EQ(last.item, &elsewhere);
  EXPECT_TRUE(SelectAll(circuit_, kSelectItems, 0));
  EXPECT_EQ(elsewhere.selection, 0);
  EXPECT_EQ(on_page.selection, 0x40);
  // The result tells whether any record changed; nothing is selected any more, so it is false.
  EXPECT_FALSE(SelectAll(circuit_, kSelectItems, 0));
}

TEST_F(CircuitTest, SelectionOriginIsTheSmallestCornerOnTheCurrentPage) {
  EXPECT_EQ(SelectionOrigin(circuit_), (GridPoint{30000, 30000}));
  Place(Resistor(), 10, -3, "R1").selection = 1;
  Place(Resistor(), -50, -50, "R2", 1).selection = 1;  // another page
  Text("A", 4, 8).selection = 1;
  // Each axis has its own minimum: x 4 comes from the text and y -3 from R1, so the origin need
  // not be the corner of any one record.
  EXPECT_EQ(SelectionOrigin(circuit_), (GridPoint{4, -3}));
}

TEST_F(CircuitTest, NodeNameFlagFollowsTheText) {
  struct Case {
    const char* text;
    bool flag;
    bool node_name;
  };
  const Case cases[] = {{"IN", false, true}, {"out$1", false, true}, {"TIME", false, false},
                        {"A#B", false, false}, {"", false, false}, {"IN", true, false}};
  for (const Case& c : cases) {
    GridTextItem text;
    text.text = c.text;
    text.flags = c.flag ? kGridTextIsFlag : kGridTextNodeName;
    UpdateNodeNameFlag(text);
    EXPECT_EQ(text.IsNodeName(), c.node_name) << c.text;
  }
}

TEST_F(CircuitTest, NewNameTakesTheNextFreeNumberOfItsStem) {
  Text("N10", 0, 0);
  Text("IN1", 0, 0);
  GridTextItem& flag = Text("N9", 5, 5);
  flag.flags |= kGridTextIsFlag;
  MakeNameUnique(circuit_, flag);
  // N10 is taken, so N9 moves on to N11. IN1 has the stem IN and does not count for N.
  EXPECT_EQ(flag.text, "N11");
  GridTextItem& plain = Text("in", 6, 6);
  MakeNameUnique(circuit_, plain);  // the Text Increment preference is on by default
  EXPECT_EQ(plain.text, "in2");
}

}  // namespace
