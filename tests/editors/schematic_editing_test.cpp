// The schematic's editing operations without a window: wires kept canonical, connection
// snapping, part numbers, the object lists with their undo pair, component defaults, and the
// rotation and mirroring of a region.
#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "circuit/attribute.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_pins.h"
#include "circuit/part_renaming.h"
#include "circuit/shape.h"
#include "circuit/text_metrics.h"
#include "editors/components/component_placement.h"
#include "editors/components/part_numbering.h"
#include "editors/drawing/wire_rewiring.h"
#include "editors/schematic/region_operations.h"
#include "editors/schematic/schematic_object_lists.h"
#include "tests/circuit/schematic_fixture.h"

namespace {

// Runs the schematic's editing functions on small hand-drawn circuits and checks the fields of the
// items that come out. Wires are compared as WireEnds values in a fixed order, so the place of a
// wire in the circuit's list does not matter. The fixture's circuit, undo lists and snapshot lists
// are handed to the list operations together, while the clipboard lists are global and are freed
// by the tests that copy or cut into them. Loops that reuse one circuit empty it before each case.
// Where part numbers matter, the counter table has to agree with the names in the circuit before a
// new part is named.
struct WireEnds {
  int x1, y1, x2, y2, page;
  bool operator==(const WireEnds&) const = default;
};

class SchematicEditingTest : public SchematicFixture {
 protected:
  // The order is page, x1, y1, x2, y2, and expected lists must be written in it: (10,10)-(10,20)
  // comes before (10,10)-(20,10) because x2 decides. The ends of a wire are not swapped here, so a
  // wire stored the other way round compares as different.
  std::vector<WireEnds> Wires() const {
    std::vector<WireEnds> wires;
    for (const SchematicItem* item = circuit_.items.head; item != nullptr; item = item->next) {
      if (item->kind == kItemWire) wires.push_back({item->x1, item->y1, item->x2, item->y2, item->page});
    }
    std::sort(wires.begin(), wires.end(), [](const WireEnds& a, const WireEnds& b) {
      return std::tie(a.page, a.x1, a.y1, a.x2, a.y2) < std::tie(b.page, b.x1, b.y1, b.x2, b.y2);
    });
    return wires;
  }
  // The functions called with this bundle leave their results in circuit_, undo_ and snapshot_
  // themselves, which is why the tests can build a new one for each call and then look at the
  // members.
  SchematicLists Lists(int page = 0) { return SchematicLists{circuit_, undo_, snapshot_, page}; }
  std::string PartOf(const SchematicItem* item) const { return GetAttributeValue(item, kAttrPart); }

  // Filled by SaveUndoState and exchanged with the circuit by SwapUndoState.
  CircuitObjectLists undo_;
  // Filled by SaveProbeSnapshot; RestoreProbeSnapshot leaves it empty whether or not it puts the
  // objects back.
  CircuitObjectLists snapshot_;
};

// ---- Wires

TEST_F(SchematicEditingTest, RewiringKeepsWiresCanonical) {
  struct Case {
    const char* name;
    std::vector<WireEnds> given;
    // Puts a Ground at (10, 5), where the two wires of the joint cases meet; it has no use for
    // wires that meet elsewhere.
    bool pin_at_joint;
    std::vector<WireEnds> expected;
  };
  // In the vertical case the spans 1 to 9 and 5 to 12 overlap and give 1 to 12, and the wire drawn
  // from 9 up to 1 comes out with its smaller end first.
  const std::vector<Case> cases = {
      {"a wire ending in the middle of another splits it",
       {{0, 10, 20, 10, 0}, {10, 10, 10, 20, 0}}, false,
       {{0, 10, 10, 10, 0}, {10, 10, 10, 20, 0}, {10, 10, 20, 10, 0}}},
      {"collinear wires meeting end to end become one", {{0, 5, 10, 5, 0}, {10, 5, 16, 5, 0}}, false,
       {{0, 5, 16, 5, 0}}},
      {"a pin at the joint keeps them apart", {{0, 5, 10, 5, 0}, {10, 5, 16, 5, 0}}, true,
       {{0, 5, 10, 5, 0}, {10, 5, 16, 5, 0}}},
      {"overlapping vertical wires become one, ends normalised", {{3, 9, 3, 1, 0}, {3, 5, 3, 12, 0}}, false,
       {{3, 1, 3, 12, 0}}},
      {"overlapping wires on different pages stay apart", {{0, 5, 10, 5, 0}, {4, 5, 16, 5, 1}}, false,
       {{0, 5, 10, 5, 0}, {4, 5, 16, 5, 1}}},
      {"a wire of no length disappears", {{4, 4, 4, 4, 0}, {0, 0, 0, 6, 0}}, false, {{0, 0, 0, 6, 0}}},
      {"a crossing does not split without a wire end there", {{0, 5, 10, 5, 0}, {5, 0, 5, 10, 0}}, false,
       {{0, 5, 10, 5, 0}, {5, 0, 5, 10, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    circuit_.items.FreeAll();
    for (const WireEnds& w : c.given) Wire(w.x1, w.y1, w.x2, w.y2, w.page);
    if (c.pin_at_joint) Place(Ground(), 10, 5);
    // With the last argument false, wires that merely cross stay whole; the next test passes true
    // and has them cut.
    Rewire(circuit_, nullptr, false);
    EXPECT_EQ(Wires(), c.expected);
  }
}

TEST_F(SchematicEditingTest, WholeWireSplittingCutsAtCrossings) {
  Wire(0, 5, 10, 5);
  Wire(5, 0, 5, 10);
  Rewire(circuit_, nullptr, true);
  // Both wires are cut at (5, 5), which gives four pieces, two from each.
  EXPECT_EQ(Wires(), (std::vector<WireEnds>{{0, 5, 5, 5, 0}, {5, 0, 5, 5, 0}, {5, 5, 5, 10, 0}, {5, 5, 10, 5, 0}}));
}

TEST_F(SchematicEditingTest, PinsAndNodeNamesSplitWiresTheyTouch) {
  Wire(0, 8, 20, 8);
  SchematicItem& resistor = Place(Resistor(), 6, 8, "R1");  // pins at 6 and 10
  // The piece from 6 to 10 lies between the resistor's own two pins and is kept, so one wire
  // becomes three.
  Rewire(circuit_, &resistor, false);
  EXPECT_EQ(Wires(), (std::vector<WireEnds>{{0, 8, 6, 8, 0}, {6, 8, 10, 8, 0}, {10, 8, 20, 8, 0}}));
  circuit_.items.FreeAll();
  Wire(0, 8, 20, 8);
  // The text alone cuts the wire at (12, 8); there is no pin or wire end at that point.
  Text("OUT", 12, 8);
  Rewire(circuit_, nullptr, false);
  EXPECT_EQ(Wires(), (std::vector<WireEnds>{{0, 8, 12, 8, 0}, {12, 8, 20, 8, 0}}));
}

TEST_F(SchematicEditingTest, AddWireCheckedRefusesEqualPointsAndAsksForRewiring) {
  EXPECT_EQ(AddWireChecked(circuit_, 3, 3, 3, 3), nullptr);
  EXPECT_EQ(circuit_.items.count, 0);
  SchematicItem* wire = AddWireChecked(circuit_, 3, 3, 9, 3);
  ASSERT_NE(wire, nullptr);
  // 5 is bit 1, which these tests set to select an item, plus bit 4. PlaceComponent and the
  // duplicating copy leave the same value on what they create.
  EXPECT_EQ(wire->selection, 5);
  EXPECT_EQ(circuit_.nodes.wiresChanged, 1);
}

TEST_F(SchematicEditingTest, SnappingTakesTheNearestPointWithinOneUnit) {
  Place(Resistor(), 10, 10, "R1");  // pins (10, 10) and (14, 10)
  Wire(20, 20, 20, 30);
  struct Case {
    GridPoint from;
    GridPoint to;
  };
  // Reach is counted on each axis separately. (11, 11) is one off in both x and y from the pin at
  // (10, 10) and still moves, while (16, 10) is two off in x from the pin at (14, 10) and stays.
  const Case cases[] = {
      {{11, 11}, {10, 10}},  // distance 2 to the pin: the only one in reach
      {{21, 25}, {20, 25}},  // a point of the wire's middle at distance 1
      {{16, 10}, {16, 10}},  // two units away: not moved
      {{19, 19}, {20, 20}},
  };
  for (const Case& c : cases) {
    GridPoint p = c.from;
    // The point is changed in place, and is left as it was when nothing is in reach.
    SnapToNearestConnection(circuit_, 0, p);
    EXPECT_EQ(p, c.to) << c.from.x << "," << c.from.y;
  }
  // An item is pulled so that its nearest connection lands on another's.
  SchematicItem& moved = Place(Resistor(), 15, 11, "R2");  // pin 0 one unit off the end of R1's pin 1
  // The whole part shifts by (-1, -1), which takes its pin 0 from (15, 11) to R1's second pin at
  // (14, 10).
  EXPECT_TRUE(SnapItemToConnection(circuit_, moved));
  EXPECT_EQ(moved.x1, 14);
  EXPECT_EQ(moved.y1, 10);
  // A grid text lands on the wire beside it; one out of reach stays.
  GridTextItem& name = Text("IN", 21, 24);
  EXPECT_TRUE(SnapGridTextToConnection(circuit_, name));
  EXPECT_EQ((GridPoint{name.x, name.y}), (GridPoint{20, 24}));
  GridTextItem& far = Text("FAR", 40, 40);
  EXPECT_FALSE(SnapGridTextToConnection(circuit_, far));
  EXPECT_EQ((GridPoint{far.x, far.y}), (GridPoint{40, 40}));
}

TEST_F(SchematicEditingTest, ConnectionPointsOfWiresAndParts) {
  // An upright wire can be joined at every grid point along it, here y = 2, 3, 4 and 5. The
  // slanted wire on the next line offers its two ends, and a wire of no length its single point.
  EXPECT_EQ(GetConnectionPoints(Wire(2, 2, 2, 5)).size(), 4u);
  EXPECT_EQ(GetConnectionPoints(Wire(2, 2, 6, 9)).size(), 2u);
  EXPECT_EQ(GetConnectionPoints(Wire(7, 7, 7, 7)).size(), 1u);
  // The last argument is the orientation. Turning the part leaves pin 0 at the part's origin, so
  // that pin is still at (3, 4).
  const std::vector<GridPoint> pins = GetConnectionPoints(Place(Resistor(), 3, 4, "R1", 0, 1));
  ASSERT_EQ(pins.size(), 2u);
  EXPECT_EQ(pins[0], (GridPoint{3, 4}));
}

// ---- Part numbers

TEST_F(SchematicEditingTest, PartNumbersFollowTheNamesInUse) {
  Place(Resistor(), 0, 0, "R7");
  Place(Resistor(), 0, 10, "R12");
  Place(Resistor(), 0, 20, "X40");   // another letter: not counted
  Place(Tie(), 0, 30, "T5");
  // The table keeps one counter for each leading letter, holding the highest number found. For R
  // that is 12, so the next resistor is R13 and the gap after R7 is not filled.
  RebuildPartNumberTable(circuit_);
  SchematicItem& next = Place(Resistor(), 10, 0);
  PrepareNewComponent(circuit_, next);
  EXPECT_EQ(PartOf(&next), "R13");
  SchematicItem& tie = Place(Tie(), 10, 30);
  // The new tie takes the name of the tie already there. A null result tells the caller that there
  // is no counter to step back if the placement is given up.
  EXPECT_EQ(PrepareNewComponent(circuit_, tie), nullptr);  // a tie advances no counter
  EXPECT_EQ(PartOf(&tie), "T5");
  SchematicItem& ground = Place(Ground(), 20, 30);
  EXPECT_EQ(PrepareNewComponent(circuit_, ground), nullptr);
  EXPECT_EQ(ground.attributes.count, 0);
}

TEST_F(SchematicEditingTest, ACancelledPlacementGivesItsNumberBack) {
  // No part has a number yet, so the counter starts from zero. Both resistors stay in the circuit.
  for (const char* expected : {"R1", "R2"}) {
    SchematicItem& r = Place(Resistor(), 5, 5);
    PrepareNewComponent(circuit_, r);
    EXPECT_EQ(PartOf(&r), expected);
  }
  SchematicItem& cancelled = Place(Resistor(), 5, 5);
  // The pointer is to the counter that was advanced for this part, and it lets a caller undo the
  // advance.
  int32_t* counter = PrepareNewComponent(circuit_, cancelled);
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(PartOf(&cancelled), "R3");
  circuit_.items.Delete(&cancelled);
  // Takes the counter from 3 back to 2, so the next resistor is R3 again. Without this step the
  // cancelled number would stay used up.
  --*counter;
  SchematicItem& again = Place(Resistor(), 5, 5);
  PrepareNewComponent(circuit_, again);
  EXPECT_EQ(PartOf(&again), "R3");
}

TEST_F(SchematicEditingTest, PlacementIsRefusedOutsideTheSheetAndWithoutShape) {
  LibraryComponent& resistor = Resistor();
  int error = 0;
  EXPECT_EQ(PlaceComponent(circuit_, {5, 5}, &resistor, &error), nullptr);  // no shape loaded
  EXPECT_EQ(error, 15055);
  Shape shape;
  // The shape has to be there before the positions are tried, because a part without one is
  // refused wherever it is put.
  resistor.shape = &shape;
  // 0 and 32000 are the first values outside the sheet. The placement at (31999, 1) below is
  // accepted, with one coordinate at each end of the allowed range.
  for (const GridPoint p : {GridPoint{0, 5}, GridPoint{5, 32000}}) {
    EXPECT_EQ(PlaceComponent(circuit_, p, &resistor, &error), nullptr);
  }
  SchematicItem* item = PlaceComponent(circuit_, {31999, 1}, &resistor, &error);
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->selection, 5);
}

TEST_F(SchematicEditingTest, SliderBoundsWidenToTheValue) {
  struct Case {
    const char* value;
    const char* min;
    const char* max;
  };
  // The bounds start at 0 and 1 and move only outwards: 10 raises the maximum, -3 lowers the
  // minimum, and 0.5 or an empty value changes neither.
  const Case cases[] = {{"10", "0", "10"}, {"0.5", "0", "1"}, {"-3", "-3", "1"}, {"", "0", "1"}};
  for (const Case& c : cases) {
    circuit_.items.FreeAll();
    SchematicItem& r = Place(Resistor(), 5, 5, "R1");
    // Gives the fresh part its starting bounds. They must be set again for each case, or the
    // widening from one value would carry over to the next.
    SetDefaultAttributes(circuit_, r, AttributeDefaults{}, true);
    SetAttribute(circuit_, r, kAttrValue, c.value);
    UpdateSliderBounds(circuit_, r);
    EXPECT_EQ(GetAttributeValue(&r, kAttrSliderMin), c.min) << c.value;
    EXPECT_EQ(GetAttributeValue(&r, kAttrSliderMax), c.max) << c.value;
  }
}

// ---- Object lists and undo

TEST_F(SchematicEditingTest, CopyTakesTheSelectionOfTheCurrentPageOnly) {
  // Three objects test the two conditions: R1 is selected on page 0, R2 is selected but on page 1,
  // and the wire is on page 0 but not selected. Only R1 meets both.
  Place(Resistor(), 0, 0, "R1").selection = 1;
  Place(Resistor(), 0, 10, "R2", 1).selection = 1;
  Wire(0, 20, 5, 20).selection = 0;
  EXPECT_EQ(CopySchematicObjects(Lists(0), 0, 0, 0, 0x124, 1), 1);
  ASSERT_EQ(ClipboardObjects.count, 1);
  EXPECT_EQ(PartOf(ClipboardObjects.head), "R1");
  // The clipboard lists outlive the fixture, so they are emptied here to keep R1 from reaching a
  // later test.
  FreeClipboardObjectLists();
}

TEST_F(SchematicEditingTest, DuplicateSelectsTheCopiesWithFreshNames) {
  SchematicItem& r1 = Place(Resistor(), 0, 0, "R1");
  r1.selection = 1;
  Place(Tie(), 0, 10, "T1").selection = 1;
  // Brings the R counter to 1 for the existing R1, so the copy is numbered R2.
  RebuildPartNumberTable(circuit_);
  EXPECT_EQ(CopySchematicObjects(Lists(), 0, 0, 0, kCopyDuplicateSelection, 1), 2);
  ASSERT_EQ(circuit_.items.count, 4);
  EXPECT_EQ(r1.selection, 0);
  // Copies go to the end of the list in the order of their sources, so the third item is the copy
  // of R1 and the fourth the copy of the tie.
  const SchematicItem* copy = circuit_.items.head->next->next;
  EXPECT_EQ(copy->selection, 5);
  EXPECT_EQ(PartOf(copy), "R2");
  EXPECT_EQ(PartOf(copy->next), "T1");  // a tie keeps its name
}

TEST_F(SchematicEditingTest, PasteKeepsAFreeNameAndNotesIt) {
  SchematicItem& r = Place(Resistor(), 0, 0, "R9");
  r.selection = 1;
  CopySchematicObjects(Lists(), 0, 0, 0, 0x126, 1);  // cut
  EXPECT_EQ(circuit_.items.count, 0);
  CopySchematicObjects(Lists(), 3, 3, 0, 0x211, 0);  // paste
  ASSERT_EQ(circuit_.items.count, 1);
  // The cut removed the only R9, so the name is free and the pasted part keeps it.
  EXPECT_EQ(PartOf(circuit_.items.head), "R9");
  // The counter follows the pasted name up to 9, so the next new resistor would be R10.
  EXPECT_EQ(circuit_.partNumbers['R' - 'A'], 9);
  FreeClipboardObjectLists();
}

TEST_F(SchematicEditingTest, ShiftingInPlaceTurnsOnlyComponents) {
  SchematicItem& r = Place(Resistor(), 5, 5, "R1", 0, 0);
  SchematicItem& mirrored = Place(Resistor(), 5, 15, "R2", 0, 7);
  SchematicItem& wire = Wire(1, 1, 1, 4);
  r.selection = mirrored.selection = wire.selection = 1;
  // The first two numbers are the shift in x and y, and the third is the number of quarter turns.
  CopySchematicObjects(Lists(), 2, 0, 1, kCopyShiftSelection, 1);
  EXPECT_EQ(r.orientation, 1);
  // Orientations 4 to 7 are the mirrored ones. A turn stays within that group, so 7 wraps to 4
  // instead of going on to 0.
  EXPECT_EQ(mirrored.orientation, 4);  // stays mirrored
  EXPECT_EQ(r.x1, 7);
  // The wire moves by 2 in x like the parts, but stays upright.
  EXPECT_EQ(WireEnds({wire.x1, wire.y1, wire.x2, wire.y2, 0}), (WireEnds{3, 1, 3, 4, 0}));
  // Bits 8 to 10 of the kind's flags hold the orientation. R2 comes after R1 in the list, so its 4
  // is what remains there.
  EXPECT_EQ((Resistor().flags & 0x700) >> 8, 4);  // the kind remembers the last turn
}

TEST_F(SchematicEditingTest, UndoExchangesTheWholeCircuitSoASecondUndoRedoes) {
  Place(Resistor(), 5, 5, "R1");
  Place(Resistor(), 5, 15, "R2", 1);
  SaveUndoState(Lists());
  // Lists() names page 0, yet R2 on page 1 is saved as well.
  EXPECT_EQ(undo_.items.count, 2);  // every page
  circuit_.items.Delete(circuit_.items.head);
  Wire(0, 0, 4, 0);
  SwapUndoState(Lists());
  ASSERT_EQ(circuit_.items.count, 2);
  EXPECT_EQ(PartOf(circuit_.items.head), "R1");
  // The counter comes back along with the objects, without a call to RebuildPartNumberTable.
  EXPECT_EQ(circuit_.partNumbers['R' - 'A'], 2);
  SwapUndoState(Lists());
  // Both states hold two items, so the count alone cannot show that the second swap worked. The
  // kinds below do: R2 and then the wire, the state before the first swap.
  EXPECT_EQ(circuit_.items.count, 2);
  EXPECT_EQ(circuit_.items.head->kind, kItemComponent);
  EXPECT_EQ(circuit_.items.tail->kind, kItemWire);
}

TEST_F(SchematicEditingTest, TheProbeSnapshotIsRestoredOrDropped) {
  Place(Resistor(), 5, 5, "R1");
  SaveProbeSnapshot(Lists());
  EXPECT_EQ(snapshot_.items.count, 1);
  Wire(0, 0, 4, 0);
  // With false the circuit keeps the wire added since the snapshot, and the snapshot is dropped.
  // With true, below, the two saved objects return to the emptied circuit.
  RestoreProbeSnapshot(Lists(), false);
  EXPECT_EQ(circuit_.items.count, 2);
  EXPECT_EQ(snapshot_.items.count, 0);
  SaveProbeSnapshot(Lists());
  circuit_.items.FreeAll();
  RestoreProbeSnapshot(Lists(), true);
  EXPECT_EQ(circuit_.items.count, 2);
  EXPECT_EQ(snapshot_.items.count, 0);
}

// ---- Region operations

TEST_F(SchematicEditingTest, RotatingARegionFourTimesReturnsEverything) {
  SchematicItem& r = Place(Resistor(), 4, 2, "R1");
  SchematicItem& wire = Wire(2, 6, 8, 6);
  r.selection = wire.selection = 1;
  GridBox box{0, 0, 10, 10};
  std::vector<int> orientations;
  for (int i = 0; i < 4; ++i) {
    RotateSelection(circuit_, 0, box);
    orientations.push_back(r.orientation);
  }
  // Each turn takes one off the orientation, wrapping from 0 to 3. This is the opposite sense to
  // the quarter turn of CopySchematicObjects, which goes from 0 to 1.
  EXPECT_EQ(orientations, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(r.x1, 4);
  EXPECT_EQ(r.y1, 2);
  EXPECT_EQ(WireEnds({wire.x1, wire.y1, wire.x2, wire.y2, 0}), (WireEnds{2, 6, 8, 6, 0}));
  EXPECT_EQ(box.right, 10);
  // After one turn a horizontal wire stands upright, still joined to the turned resistor's pin.
  r.x1 = 2;
  r.y1 = 6;  // pin 0 on the wire's left end
  // The part's origin and its orientation must turn in the same sense. If only one of them changed
  // correctly, pin 0 could still land on the wire's end, but the upright wire and the four-turn
  // check above would tell them apart.
  RotateSelection(circuit_, 0, box);
  EXPECT_EQ(wire.x1, wire.x2);
  EXPECT_EQ(PinPosition(&r, 0), (GridPoint{wire.x1, wire.y1}));
}

TEST_F(SchematicEditingTest, SteppingABoxCopiesItsItemsAndGrowsTheBox) {
  struct Case {
    int direction;
    int times;
    int copies;
    GridBox box_after;
    std::vector<int> percents;  // the progress heard after each copy
  };
  // The box is 10 wide and 6 high, and grows by that much for each step: three steps sideways take
  // its right edge from 10 to 40, and two steps down take its bottom from 6 to 18.
  const Case cases[] = {
      {kBoxHorizontal, 3, 3, {0, 0, 40, 6}, {33, 66, 100}},
      {kBoxVertical, 2, 2, {0, 0, 10, 18}, {50, 100}},
      // A 3-by-3 block with the source in the top-left corner: two copies down, then the column
      // twice sideways (three copies each) of eight in all.
      {kBoxBoth, 2, 8, {0, 0, 30, 18}, {12, 25, 62, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    circuit_.items.FreeAll();
    // The counters are cleared along with the items, so the first copy is R2 in every case.
    circuit_.partNumbers.fill(0);
    SchematicItem& r = Place(Resistor(), 2, 3, "R1");
    // StepRegion goes by the region mark, not by the ordinary selected bit. It clears the mark on
    // the source and leaves the copies selected and marked as new.
    r.selection = kRegionMark;
    RebuildPartNumberTable(circuit_);
    GridBox box{0, 0, 10, 6};
    std::vector<int> percents;
    ASSERT_EQ(StepRegion(circuit_, 0, BoxDialogData{c.direction, c.times, false}, box,
                         [&percents](int percent) { percents.push_back(percent); }),
              0);
    // Percentages are cut to whole numbers: 1 of 3 copies gives 33, and in the block 1, 2, 5 and 8
    // of 8 copies give 12, 25, 62 and 100.
    EXPECT_EQ(percents, c.percents);
    EXPECT_EQ(circuit_.items.count, 1 + c.copies);
    EXPECT_EQ(std::tie(box.left, box.top, box.right, box.bottom),
              std::tie(c.box_after.left, c.box_after.top, c.box_after.right, c.box_after.bottom));
    const SchematicItem* first_copy = r.next;
    ASSERT_NE(first_copy, nullptr);
    EXPECT_EQ(first_copy->selection, kSelectedBit | kNewObjectMark);
    EXPECT_EQ(PartOf(first_copy), "R2");
    EXPECT_EQ(r.selection, 0);
    if (c.direction == kBoxHorizontal) {
      // The source is at x = 2, so the third copy, 30 further on, is at 32 and has the third new
      // number.
      EXPECT_EQ(circuit_.items.tail->x1, 32);  // offsets 10, 20, 30
      EXPECT_EQ(PartOf(circuit_.items.tail), "R4");
    }
  }
}

TEST(SegmentBoxCrossingsTest, PiecesOfAWireThatCrossesTheBox) {
  const GridBox box{10, 10, 20, 20};
  struct Case {
    GridPoint a;
    GridPoint c;
    // -1 means that no part of the wire lies inside, and touching the edge with one end from
    // outside counts as that. 0 means that the wire is wholly inside, and 1 or 2 is the number of
    // crossings.
    int result;
    std::vector<GridPoint> points;  // crossing, then the end beyond it, for each crossing
  };
  // Two crossings are listed in the direction from a to c, so the wire drawn leftwards gives x =
  // 20 before x = 10. In the last case y at x = 10 is 13 + 10/15, about 13.67.
  const Case cases[] = {
      {{12, 12}, {20, 15}, 0, {}},                                   // inside, the edge included
      {{0, 5}, {30, 5}, -1, {}},                                     // passes above
      {{10, 5}, {10, 10}, -1, {}},                                   // ends on the edge
      {{5, 15}, {15, 15}, 1, {{10, 15}, {5, 15}}},                   // in from the left
      {{15, 15}, {25, 15}, 1, {{20, 15}, {25, 15}}},                 // out to the right
      {{25, 12}, {5, 12}, 2, {{20, 12}, {25, 12}, {10, 12}, {5, 12}}},  // right through, leftwards
      {{15, 0}, {15, 30}, 2, {{15, 10}, {15, 0}, {15, 20}, {15, 30}}},  // top to bottom
      {{0, 0}, {30, 30}, 2, {{10, 10}, {0, 0}, {20, 20}, {30, 30}}},    // corner to corner
      {{5, 0}, {25, 10}, -1, {}},                                    // passes the corner outside
      {{0, 13}, {15, 14}, 1, {{10, 14}, {0, 13}}},                   // 13.67 rounds to 14
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << " to " << c.c.x << "," << c.c.y);
    std::array<SegmentCrossing, 2> crossings{};
    const int result = SegmentBoxCrossings(box, c.a, c.c, crossings);
    EXPECT_EQ(result, c.result);
    std::vector<GridPoint> points;
    // A result of -1 is treated as no crossings, and array entries beyond the result are not read.
    for (int i = 0; i < std::max(result, 0); ++i) {
      points.push_back(crossings[static_cast<size_t>(i)].point);
      points.push_back(crossings[static_cast<size_t>(i)].end);
    }
    EXPECT_EQ(points, c.points);
  }
}

TEST_F(SchematicEditingTest, AStepBeyondTheDrawingIsRefused) {
  Place(Resistor(), 31995, 3, "R1").selection = kRegionMark;
  GridBox box{31985, 0, 31995, 6};
  // The box is 10 wide, so one step would move the part from x = 31995 to 32005, past 31999, the
  // largest x that the placement test shows accepted.
  EXPECT_EQ(StepRegion(circuit_, 0, BoxDialogData{kBoxHorizontal, 1, false}, box), 15055);
  EXPECT_EQ(MessageIds(), std::vector<int>{13570});
}

TEST_F(SchematicEditingTest, MirroringABoxPutsTheImageBesideIt) {
  SchematicItem& r = Place(Resistor(), 2, 3, "R1");
  SchematicItem& wire = Wire(6, 3, 9, 3);
  r.selection = wire.selection = kRegionMark;
  Text("IN", 1, 1).selection = kRegionMark;
  GridBox box{0, 0, 10, 6};
  // Points are mirrored about the box's right edge, so x becomes 20 - x: the part goes from 2 to
  // 18, its pin 1 from 6 to 14 and the text from 1 to 19.
  ASSERT_EQ(MirrorRegion(circuit_, 0, BoxDialogData{kBoxHorizontal, 1, true}, box), 0);
  ASSERT_EQ(circuit_.items.count, 4);
  // The images are added after the originals in the same order, so the item after the wire is the
  // image of R1, followed by the image of the wire.
  const SchematicItem* image = wire.next;
  EXPECT_EQ(image->x1, 18);  // mirrored about x = 10
  EXPECT_EQ(image->orientation, 6);
  EXPECT_EQ(PinPosition(image, 1).x, 14);
  // The ends keep their order when mirrored, 6 to 14 and 9 to 11, so the image runs from right to
  // left and its first end still meets pin 1.
  EXPECT_EQ(WireEnds({image->next->x1, image->next->y1, image->next->x2, image->next->y2, 0}), (WireEnds{14, 3, 11, 3, 0}));
  ASSERT_EQ(circuit_.gridTexts.count, 2);
  EXPECT_EQ(circuit_.gridTexts.tail->x, 19);
  EXPECT_EQ(circuit_.gridTexts.tail->text, "IN1");  // a node name stays unique
  EXPECT_EQ(box.right, 20);
}

// Mirroring a box downwards: the image lies below it, each point as far below the box's bottom
// edge as it was above it, and each part turned upside down.
TEST_F(SchematicEditingTest, MirroringABoxVerticallyPutsTheImageBelowIt) {
  SchematicItem& r = Place(Resistor(), 2, 3, "R1");
  SchematicItem& wire = Wire(6, 1, 9, 1);
  r.selection = wire.selection = kRegionMark;
  Text("IN", 1, 2).selection = kRegionMark;
  GridBox box{0, 0, 10, 6};
  // Here y becomes 12 - y: the part goes from 3 to 9, the wire from 1 to 11 and the text from 2 to
  // 10. The x values and the box's right edge stay as they are.
  ASSERT_EQ(MirrorRegion(circuit_, 0, BoxDialogData{kBoxVertical, 1, true}, box), 0);
  ASSERT_EQ(circuit_.items.count, 4);
  const SchematicItem* image = wire.next;
  EXPECT_EQ(image->x1, 2);
  EXPECT_EQ(image->y1, 9);  // mirrored about y = 6
  EXPECT_EQ(image->orientation, 4);
  EXPECT_EQ(PinPosition(image, 0).y, 9);
  EXPECT_EQ(WireEnds({image->next->x1, image->next->y1, image->next->x2, image->next->y2, 0}), (WireEnds{6, 11, 9, 11, 0}));
  ASSERT_EQ(circuit_.gridTexts.count, 2);
  EXPECT_EQ(circuit_.gridTexts.tail->x, 1);
  EXPECT_EQ(circuit_.gridTexts.tail->y, 10);
  EXPECT_EQ(box.bottom, 12);
  EXPECT_EQ(box.right, 10);
}

// Flipping a part moves each attribute text to the other side of the axis through the part's
// origin, measured from the text's far edge: its width across a vertical axis, its line height
// across a horizontal one. Flipping twice puts every text back.
TEST_F(SchematicEditingTest, FlippingMirrorsTheAttributeTextOffsets) {
  // Fixed sizes, 10 for a line and 7 for each character, make the expected offsets independent of
  // the fonts installed.
  struct Metrics final : TextMetrics {
    int LineHeight(const FontSpec&) const override { return 10; }
    int TextWidth(const FontSpec&, std::string_view text) const override { return 7 * static_cast<int>(text.size()); }
  } metrics;
  SetTextMetrics(&metrics);
  SchematicItem& r = Place(Resistor(), 2, 3, "R1");
  r.selection = 1;
  ComponentAttribute* part = FindAttribute(&r, kAttrPart);
  ASSERT_NE(part, nullptr);
  part->displayFlags = kAttributeShowValue;
  part->xOffset = 5;
  part->yOffset = -4;
  // The width is taken from the text as displayed, because that is the width the flip has to allow
  // for.
  const int width = metrics.TextWidth(part->font, AttributeDisplayText(part, part->displayFlags));
  ASSERT_GT(width, 0);
  const GridBox box{0, 0, 10, 10};
  FlipSelection(circuit_, 0, box, false);  // Flip Y: across the vertical axis
  // The text covered 5 to 5 + width. Its far edge becomes the new start on the other side, hence
  // -(5 + width).
  EXPECT_EQ(part->xOffset, -(5 + width));
  EXPECT_EQ(part->yOffset, -4);
  FlipSelection(circuit_, 0, box, true);  // Flip X: across the horizontal axis
  EXPECT_EQ(part->xOffset, -(5 + width));
  // The text covered -4 to 6 with a line height of 10, so the mirrored start is -6. The same step
  // applied to -6 gives -4 again.
  EXPECT_EQ(part->yOffset, -6);
  FlipSelection(circuit_, 0, box, true);
  FlipSelection(circuit_, 0, box, false);
  EXPECT_EQ(part->xOffset, 5);
  EXPECT_EQ(part->yOffset, -4);
  EXPECT_EQ(r.x1, 2);
  EXPECT_EQ(r.y1, 3);
  EXPECT_EQ(r.orientation, 0);
  // The metrics object is local to this test, so the pointer set above must not outlive it.
  SetTextMetrics(nullptr);
}

TEST_F(SchematicEditingTest, FlippingMirrorsPointsAndOrientation) {
  SchematicItem& r = Place(Resistor(), 2, 3, "R1");
  SchematicItem& wire = Wire(6, 3, 9, 3);
  r.selection = wire.selection = 1;
  // x becomes 10 - x: the part goes from 2 to 8, and the wire's ends from 6 and 9 to 4 and 1.
  FlipSelection(circuit_, 0, GridBox{0, 0, 10, 10}, false);  // Flip Y: about x = 5
  EXPECT_EQ(r.x1, 8);
  EXPECT_EQ(r.orientation, 6);
  EXPECT_EQ(WireEnds({wire.x1, wire.y1, wire.x2, wire.y2, 0}), (WireEnds{4, 3, 1, 3, 0}));
  EXPECT_EQ(PinPosition(&r, 1).x, 4);  // the pin that met the wire's end still does
  FlipSelection(circuit_, 0, GridBox{0, 0, 10, 10}, true);  // Flip X: about y = 5
  EXPECT_EQ(r.y1, 7);
  // The second flip turns 6 into 2, an orientation that is no longer mirrored: flipping across
  // both axes amounts to a half turn.
  EXPECT_EQ(r.orientation, 2);
}

}  // namespace
