/*
 * Checks pin counts, names, positions and digital flags, component labels and auto macro
 * rectangles against fixed values. A test first gets a library component from the fixture and,
 * where position or part matters, places it on the schematic as an item. Questions about counts
 * and names go to the component, while position and digital checks go to the placed item. The auto
 * macro test also needs the pin table built for the placed part before it can read bounds, stubs
 * or moved pins.
 */
#include "circuit/component_pins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "circuit/component_pins_table.h"
#include "tests/circuit/schematic_fixture.h"

namespace {

using Names = std::vector<std::string>;

class ComponentPinsTest : public SchematicFixture {
 protected:
  // Makes a component with an empty pin list, then sets its two counts and the size of its pin
  // array separately. The array can therefore disagree with the counts, which the ROM and
  // out-of-range cases rely on. The counts are narrowed to 16 bits, so they must fit.
  LibraryComponent& Counted(int definition, int first, int second, int pins) {
    LibraryComponent& c = Component(definition, {});
    c.firstCount = static_cast<int16_t>(first);
    c.secondCount = static_cast<int16_t>(second);
    c.ResizePins(pins);
    return c;
  }
};

TEST_F(ComponentPinsTest, RotatePointTurnsThenMirrors) {
  // Orientations 0 to 3 are quarter turns taking (x,y) to (-y,x), and 4 to 7 repeat them with y
  // negated afterwards. For orientation 5, (2,1) turns to (-1,2) and mirrors to (-1,-2). Unequal,
  // nonzero coordinates make all eight results differ, so a swapped case shows up.
  const GridPoint expected[8] = {{2, 1}, {-1, 2}, {-2, -1}, {1, -2}, {2, -1}, {-1, -2}, {-2, 1}, {1, 2}};
  for (int orientation = 0; orientation < 8; ++orientation) {
    EXPECT_EQ(RotatePoint(orientation, 2, 1), expected[orientation]) << "orientation " << orientation;
  }
}

// Pin counts and names of every kind of layout: string-table names, wiring parts, gates with
// their inputs, enables and outputs, stimulus generators, programmable arrays and converters.
TEST_F(ComponentPinsTest, PinCountsAndNamesPerLayout) {
  struct Case {
    const char* kind;
    int definition;
    int first;
    int second;
    // Kept apart from the length of names, because a layout can report no pins of its own while
    // the component still holds some.
    int count;
    Names names;
  };
  // The count joins fixed pins to the variable ones: AND3 has 3 inputs, an enable and an output,
  // making 5, and the 8-bit ADC has 6 fixed pins plus 8 bits, making 14. Bits are listed from the
  // highest down, and a single input or bit drops its index.
  const Case cases[] = {
      {"NPN", 6, 0, 0, 3, {"Collector", "Base", "Emitter"}},
      {"NMOS", 9, 0, 0, 4, {"Drain", "Gate", "Source", "Body"}},
      {"Short", 14, 0, 0, 2, {"PinA", "PinB"}},
      {"BUF", 58, 0, 0, 2, {"In", "Out"}},
      {"AND with 3 inputs", 60, 3, 0, 4, {"In0", "In1", "In2", "Out"}},
      {"AND with 1 input", 60, 1, 0, 2, {"In", "Out"}},
      {"AND3 with 3 inputs", 80, 3, 0, 5, {"In0", "In1", "In2", "Enable", "Out"}},
      {"BUF3", 78, 0, 0, 3, {"In", "Enable", "Out"}},
      {"XOR", 64, 0, 0, 3, {"In1", "In2", "Out"}},
      {"XOR3", 84, 0, 0, 4, {"In1", "In2", "Enable", "Out"}},
      {"STIM with 4 outputs", 117, 0, 4, 4, {"Out3", "Out2", "Out1", "Out0"}},
      {"PLAND 2 by 2", 101, 2, 2, 4, {"In0", "In1", "Out0", "Out1"}},
      {"ADC of 8 bits", 56, 8, 0, 14,
       {"In", "Ref", "Gnd", "Convert", "Status", "Over-range", "Out7", "Out6", "Out5", "Out4", "Out3", "Out2", "Out1",
        "Out0"}},
      {"ADC of 1 bit", 56, 1, 0, 7, {"In", "Ref", "Gnd", "Convert", "Status", "Over-range", "Out"}},
      {"DAC of 2 bits", 57, 2, 0, 5, {"Out", "Ref", "Gnd", "In1", "In0"}},
      {"DIGITAL STATE", 130, 0, 0, 1, {"Out"}},
      {"ROM, whose layout has no names", 113, 2, 2, 0, {"", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The pin array is sized from the expected names, so the ROM case gets two pins and must
    // return two empty names although its count is 0.
    LibraryComponent& component = Counted(c.definition, c.first, c.second, static_cast<int>(c.names.size()));
    EXPECT_EQ(GetComponentPinCount(&component), c.count);
    EXPECT_EQ(GetComponentPinNames(&component), c.names);
  }
}

TEST_F(ComponentPinsTest, PinCountOutOfRangeIsMinusOne) {
  // An ADC width of 0 or 33 is refused, as are a gate without inputs and a generator with 33
  // outputs. The -1 stays distinct from 0, which is a valid answer for a layout without names.
  EXPECT_EQ(GetComponentPinCount(&Counted(56, 0, 0, 0)), -1);
  EXPECT_EQ(GetComponentPinCount(&Counted(56, 33, 0, 0)), -1);
  EXPECT_EQ(GetComponentPinCount(&Counted(60, 0, 0, 0)), -1);
  EXPECT_EQ(GetComponentPinCount(&Counted(117, 0, 33, 0)), -1);
}

TEST_F(ComponentPinsTest, PinNameAskedOutOfOrderIsTheNameOfTheWholeSequence) {
  LibraryComponent& and3 = Counted(80, 3, 0, 5);
  // Asking for the last pin first catches a name that would depend on earlier calls. With five
  // pins, index 5 is the first one past the end and gives an empty name, as a negative index or a
  // null component does.
  EXPECT_EQ(GetComponentPinName(&and3, 4), "Out");
  EXPECT_EQ(GetComponentPinName(&and3, 3), "Enable");
  EXPECT_EQ(GetComponentPinName(&and3, 0), "In0");
  EXPECT_EQ(GetComponentPinName(&and3, 5), "");
  EXPECT_EQ(GetComponentPinName(&and3, -1), "");
  EXPECT_EQ(GetComponentPinName(nullptr, 0), "");
  EXPECT_EQ(FindPinIndex(&and3, "enable"), 3);
  EXPECT_EQ(FindPinIndex(&and3, "In9"), -1);
}

TEST_F(ComponentPinsTest, MacroPinsAreDigitalByTheirKindLetter) {
  LibraryComponent& macro = Component(kDefinitionMacro, {{0, 0}, {0, 1}, {0, 2}}, "M");
  macro.SetPinName(0, 'd', "CLK", "");
  macro.SetPinName(1, 'd', "VDD", "VCC");  // hidden: the letter becomes D
  macro.SetPinName(2, 'a', "IN", "");
  SchematicItem& part = Place(macro, 0, 0, "X1");
  EXPECT_EQ(GetComponentPinNames(&macro), (Names{"CLK", "VDD", "IN"}));
  EXPECT_EQ(IsDigitalPin(&part, 0), 1);
  EXPECT_EQ(IsDigitalPin(&part, 1), 1);
  EXPECT_EQ(IsDigitalPin(&part, 2), 0);
  // An index past the three pins answers 0, the same as an analog pin.
  EXPECT_EQ(IsDigitalPin(&part, 3), 0);

  // This kind has no letters set here, so the answer depends on the pin's place: pin 0 is not
  // digital and pin 3 is.
  SchematicItem& n = Place(Component(kDefinitionDigitalInput, {{0, 0}, {0, 1}, {0, 2}, {0, 3}}), 0, 0, "N1");
  EXPECT_EQ(IsDigitalPin(&n, 0), 0);
  EXPECT_EQ(IsDigitalPin(&n, 3), 1);
  SchematicItem& gate = Place(Component(58, {{0, 0}, {1, 0}}), 0, 0, "U1");
  EXPECT_EQ(IsDigitalPin(&gate, 0), 1);
}

TEST_F(ComponentPinsTest, PinPositionTurnsWithThePartAndChecksTheIndex) {
  SchematicItem& r = Place(Resistor(), 10, 20, "R1", 0, 1);
  EXPECT_EQ(PinPosition(&r, 0), (GridPoint{10, 20}));
  // The resistor's second pin lies at offset (4,0). Orientation 1 turns that to (0,4), which added
  // to the part's position (10,20) gives (10,24).
  EXPECT_EQ(PinPosition(&r, 1), (GridPoint{10, 24}));
  EXPECT_EQ(PinPosition(&r, 2), (GridPoint{0, 0}));
  EXPECT_EQ(PinPosition(nullptr, 0), (GridPoint{0, 0}));
}

TEST_F(ComponentPinsTest, DefinitionPinsAreFoundByTheirStringTableNames) {
  // Letter case is ignored. A name that belongs to another definition and a definition number that
  // is not known both give -1.
  EXPECT_EQ(FindDefinitionPin(6, "emitter"), 2);
  EXPECT_EQ(FindDefinitionPin(6, "Drain"), -1);
  EXPECT_EQ(FindDefinitionPin(58, "In"), -1);  // gate pins have no string-table names
  EXPECT_EQ(FindDefinitionPin(500, "In"), -1);
}

TEST_F(ComponentPinsTest, LabelShowsNameAndMemo) {
  LibraryComponent& r = Component(2, {}, "R");
  // The colon appears only together with a memo, so an empty memo leaves the bare name.
  EXPECT_EQ(FormatComponentLabel(&r), "R");
  r.memo = "Resistor";
  EXPECT_EQ(FormatComponentLabel(&r), "R:Resistor");
  EXPECT_EQ(FormatComponentLabel(nullptr), "");
}

TEST_F(ComponentPinsTest, AutoMacroTableBoundsRectangleAndStubs) {
  LibraryComponent& box = Component(kDefinitionMacro, {{-2, 3}, {4, 8}}, "BOX");
  SetComponentAutoMacro(box);
  EXPECT_EQ(box.shapeName, "AutoMacro");
  box.autoMacroRect = {0, 0, 4, 6};
  SchematicItem& part = Place(box, 10, 10, "X1", 0, 1);
  ComponentPinTable* table = UpdateComponentPins(part);
  ASSERT_NE(table, nullptr);
  // Bounds cover both the pins and the rectangle at 8 units per grid step, before any turn: the
  // pin at x = -2 gives -16, the right edge 4 gives 32 and the pin at y = 8 gives 64.
  EXPECT_EQ(table->bounds.left, -16);
  EXPECT_EQ(table->bounds.top, 0);
  EXPECT_EQ(table->bounds.right, 32);
  EXPECT_EQ(table->bounds.bottom, 64);
  const PinStub stub = GetPinRect(*table, 0);
  // Pin 0 at (-2,3) lies left of the rectangle, so its stub meets the left edge at (0,3).
  EXPECT_EQ(stub.edgeX, 0);
  EXPECT_EQ(stub.edgeY, 3);
  // A quarter turn takes the rectangle (0,0)-(4,6) to (-6,0)-(0,4), moved to the part.
  const IntRect grid = GetComponentRect(part, true);
  EXPECT_EQ(grid.left, 4);
  EXPECT_EQ(grid.top, 10);
  EXPECT_EQ(grid.right, 10);
  EXPECT_EQ(grid.bottom, 14);
  EXPECT_EQ(GetComponentRect(part, false).right, 80);
  // The part's pins are those of its own table.
  table->pins[0].x = 1;
  EXPECT_EQ(PinPosition(&part, 0), (GridPoint{7, 11}));
}

}  // namespace
