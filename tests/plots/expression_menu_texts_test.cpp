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
  for (const Case& c : cases) EXPECT_EQ(WrapInFunctionCall(c.default_argument, c.field, c.function), c.expect) << c.function;
}

TEST(ExpressionMenuTextsTest, FunctionCommandsNumberTheMenuInOrder) {
  EXPECT_EQ(FunctionOfCommand(3400), "DB");
  EXPECT_EQ(FunctionOfCommand(3406), "FFT");
  EXPECT_TRUE(FunctionOfCommand(3399).empty());
  const std::vector<std::string> operators = OperatorTexts();
  EXPECT_NE(std::find(operators.begin(), operators.end(), "+"), operators.end());
  EXPECT_EQ(NodeVoltageItem("OUT"), "V(OUT)");
}

}  // namespace
