/*
 * Checks how a library component stores its pin texts, keeps them through resizing and copying,
 * and counts its pins by letter and by kind. The components are built directly, without a
 * schematic. The definition is set before any pin is named, because it decides which letter is
 * stored and whether a node name hides the pin.
 */
#include "circuit/library_component.h"

#include <gtest/gtest.h>

#include <string>

#include "circuit/component_definition.h"

namespace {

LibraryComponent MakeComponent(int definition, int pins, int first = 0, int second = 0) {
  LibraryComponent c;
  c.definition = static_cast<int16_t>(definition);
  c.firstCount = static_cast<int16_t>(first);
  c.secondCount = static_cast<int16_t>(second);
  c.ResizePins(pins);
  return c;
}

// The pin text keeps the stored layout: the letter, the name, and for a hidden pin a zero and
// the node name.
TEST(LibraryComponentTest, PinNameLettersFollowTheKindAndANodeHidesTheCallPin) {
  struct Case {
    int definition;
    char letter;
    const char* node;
    std::string text;
    bool hidden;
  };
  // A macro turns the unknown letter x into a, and a node name turns d into D and hides the pin. A
  // subcircuit keeps its letter and stays visible even with a node. The explicit lengths are
  // needed because a string built from a plain literal would stop at the embedded zero: 1 + 4 + 1
  // + 3 = 9 for the VCC case.
  const Case cases[] = {
      {kDefinitionMacro, 'x', "", std::string("aCLKA"), false},
      {kDefinitionMacro, 'd', "VCC", std::string("DCLKA\0VCC", 9), true},
      {kDefinitionSubcircuit, '?', "", std::string("?CLKA"), false},
      {kDefinitionSubcircuit, '?', "N1", std::string("?CLKA\0N1", 8), false},
      {kDefinitionLogicExpression, 'z', "", std::string("iCLKA"), false},
      {kDefinitionPinDelay, 'r', "", std::string("rCLKA"), false},
      {2, 'q', "", std::string("qCLKA"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LibraryComponent component = MakeComponent(c.definition, 1);
    ASSERT_EQ(component.SetPinName(0, c.letter, "CLKA", c.node), 0);
    EXPECT_EQ(component.pins[0].text, c.text);
    // The length covers the whole stored text, including the letter, the zero and the node, while
    // Name() stops before the zero.
    EXPECT_EQ(component.PinNameLength(0), static_cast<int>(c.text.size()));
    EXPECT_EQ(component.IsHiddenPin(0), c.hidden);
    EXPECT_EQ(component.pins[0].Name(), "CLKA");
    // The node can be read back even where the pin does not count as hidden, as in the subcircuit
    // case with N1.
    EXPECT_EQ(component.HiddenPinNode(0), c.node);
  }
  LibraryComponent component = MakeComponent(kDefinitionMacro, 1);
  EXPECT_EQ(component.SetPinName(3, 'a', "X", ""), 0);  // outside the pins: nothing changes
  EXPECT_FALSE(component.IsHiddenPin(3));
  EXPECT_EQ(component.PinNameLength(-1), 0);
}

TEST(LibraryComponentTest, ResizingKeepsThePinsBeforeTheNewCount) {
  LibraryComponent component = MakeComponent(kDefinitionMacro, 2);
  component.SetPinName(0, 'a', "A", "");
  component.pins[0].x = 5;
  // Growing keeps the text and position of the old pins and gives the added ones empty texts.
  ASSERT_EQ(component.ResizePins(4), 0);
  EXPECT_EQ(component.pins[0].text, "aA");
  EXPECT_EQ(component.pins[0].x, 5);
  EXPECT_TRUE(component.pins[3].text.empty());
  ASSERT_EQ(component.ResizePins(0), 0);
  EXPECT_EQ(component.PinCount(), 0);
}

TEST(LibraryComponentTest, CountPinsOnlyCountsLogicExpressionAndPinDelayPins) {
  LibraryComponent logic = MakeComponent(kDefinitionLogicExpression, 3);
  logic.SetPinName(0, 'i', "A", "");
  logic.SetPinName(1, 'o', "Y", "");
  logic.SetPinName(2, 'i', "B", "");
  EXPECT_EQ(logic.CountPins('i'), 2);
  // The macro does have a pin with the letter asked for, so the 0 comes from its definition and
  // not from a missing match.
  LibraryComponent macro = MakeComponent(kDefinitionMacro, 1);
  macro.SetPinName(0, 'a', "A", "");
  EXPECT_EQ(macro.CountPins('a'), 0);
}

TEST(LibraryComponentTest, DigitalInputCountByKind) {
  struct Case {
    const char* kind;
    int definition;
    int first;
    int second;
    int inputs;
  };
  // The size comes from different fields by kind: AND and PLAND follow the first count, while STIM
  // gives 0 despite its second count because its pins are outputs. XOR3 counts its two inputs and
  // the enable, making 3.
  const Case cases[] = {
      {"PULLUP", kDefinitionPullUp, 0, 0, 1},
      {"ROM", kDefinitionRom, 3, 8, 12},
      {"RAM", kDefinitionRam, 3, 8, 21},
      {"NBTG", kDefinitionNbtg, 0, 0, 3},
      {"BUF", 58, 0, 0, 1},
      {"XOR3 with its enable", 84, 0, 0, 3},
      {"AND with 4 inputs", 60, 4, 0, 4},
      {"PLAND 3 by 2", 101, 3, 2, 3},
      {"STIM", kDefinitionStimulus, 0, 4, 0},
      {"JKFF", 94, 0, 0, 5},
      {"DFF", 95, 0, 0, 4},
      {"ADC", kDefinitionAdc, 8, 0, 8},
      {"Resistor", 2, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(MakeComponent(c.definition, 0, c.first, c.second).DigitalInputCount(), c.inputs);
  }
  // The third pin gets no name. The expected 4 exceeds the three pins, so the result cannot be a
  // plain pin count.
  LibraryComponent pin_delay = MakeComponent(kDefinitionPinDelay, 3, 2, 0);
  pin_delay.SetPinName(0, 'r', "R0", "");
  pin_delay.SetPinName(1, 'r', "R1", "");
  EXPECT_EQ(pin_delay.DigitalInputCount(), 4);
}

TEST(LibraryComponentTest, CopiedPinCarriesItsWholeTextAndNothingMore) {
  LibraryComponent macro = MakeComponent(kDefinitionMacro, 2);
  macro.SetPinName(0, 'a', "LONGNAME", "NODE");
  macro.pins[0].textX = 3;
  macro.pins[1] = macro.pins[0];
  // One letter, eight characters of name, the zero and four of node make 14. A copy that stopped
  // at the zero would lose the node.
  EXPECT_EQ(macro.pins[1].text.size(), 14u);
  EXPECT_EQ(macro.HiddenPinNode(1), "NODE");
  EXPECT_EQ(macro.pins[1].textX, 3);
}

}  // namespace
