/*
 * Checks the texts that expression menus offer. Command numbers map to function names, and a
 * function name is wrapped around a field's text to make a call. Device variable groups instead
 * list ready-made items for the parts of a circuit, leaving out symbols that do not apply to a
 * part.
 */
#include "plots/expression_menu_texts.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

TEST(ExpressionMenuTextsTest, FunctionChoicesWrapTheFieldInACall) {
  struct Case {
    const char* field;
    const char* function;
    const char* default_argument;
    const char* expect;
  } cases[] = {
      {"V(2)", "JN", "?", "JN(V(2),?)"},  {"V(2)", "SUM", "T", "SUM(V(2),T)"}, {"V(2)", "SUM", "?", "SUM(V(2),?)"},
      {"", "FFT", "?", "FFT(?)"},         {" V(1) ", "CS", "?", "CS(V(1),f)"}, {"V(1)", "CC", "?", "CC(V(1),t)"},
      {"V(OUT)", "DB", "?", "DB(V(OUT))"},
  };
  // The default argument is passed first. The field is trimmed, an empty one leaves just the
  // placeholder, CS and CC turn ? into f and t, and DB takes no second argument.
  for (const Case& c : cases) EXPECT_EQ(WrapInFunctionCall(c.default_argument, c.field, c.function), c.expect) << c.function;
}

TEST(ExpressionMenuTextsTest, FunctionCommandsNumberTheMenuInOrder) {
  // Numbering starts at 3400, so 3406 is the seventh function; a number below the range gives an
  // empty name.
  EXPECT_EQ(FunctionOfCommand(3400), "DB");
  EXPECT_EQ(FunctionOfCommand(3406), "FFT");
  EXPECT_TRUE(FunctionOfCommand(3399).empty());
  const std::vector<std::string> operators = OperatorTexts();
  EXPECT_NE(std::find(operators.begin(), operators.end(), "+"), operators.end());
  EXPECT_EQ(NodeVoltageItem("OUT"), "V(OUT)");
}

}  // namespace

TEST(ExpressionMenuTextsTest, DeviceVariableGroupsListTheSymbolsThatApplyToEachPart) {
  // A resistor, an NPN and a diode, as the built circuit gives them.
  const std::vector<DeviceVariablePart> parts = {{"R1", 0x8001}, {"Q1", 0x10}, {"D1", 0x8008}};
  const auto has = [](const std::vector<std::string>& items, const char* item) {
    return std::find(items.begin(), items.end(), item) != items.end();
  };
  const std::vector<std::string> voltages = DeviceVariableItems(11, parts);
  EXPECT_TRUE(has(voltages, "V(R1)"));
  EXPECT_TRUE(has(voltages, "VBE(Q1)"));
  // The bits given with each part select its symbols: VBE is offered for Q1 but not for R1, and
  // VGS not even for Q1.
  EXPECT_FALSE(has(voltages, "VBE(R1)"));
  EXPECT_FALSE(has(voltages, "VGS(Q1)"));
  const std::vector<std::string> resistances = DeviceVariableItems(19, parts);
  EXPECT_TRUE(has(resistances, "R(R1)"));
  EXPECT_FALSE(has(resistances, "R(Q1)"));
  EXPECT_TRUE(DeviceVariableItems(19, {}).empty());
  // Each group's command and title; only transient offers the stored quantities.
  ASSERT_NE(DeviceVariableGroupOf(207), nullptr);
  // The lookup gives null for a command without a group, as 217 shows, so the null assertion must
  // come before these reads.
  EXPECT_STREQ(DeviceVariableGroupOf(207)->title, "Resistances");
  EXPECT_TRUE(DeviceVariableGroupOf(207)->transientOnly);
  EXPECT_FALSE(DeviceVariableGroupOf(206)->transientOnly);
  EXPECT_EQ(DeviceVariableGroupOf(217), nullptr);
  EXPECT_EQ(DigitalStateItem("CLK"), "D(CLK)");
}
