/*
 * Pins the table of expression names: the position and fields of selected rows, and the answers of
 * the lookups and name queries built on it. Rows are found by index, by first letter, by name or
 * by opcode, so inserting or moving a row shifts the indexes expected here and can change which of
 * several matching rows is found first.
 */
#include "expr/expr_symbol_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "expr/expr_engine_values.h"

TEST(ExprSymbolTable, HoldsTheRowsInTheirOrderWithTheirFields) {
  // Stops the test on a wrong count, because the checks below index up to row 273.
  ASSERT_EQ(kExprSymbolCount, 274);
  EXPECT_STREQ(kExprSymbols[0].name, "V");
  EXPECT_STREQ(kExprSymbols[40].name, "I");
  EXPECT_STREQ(kExprSymbols[238].name, "<");
  EXPECT_STREQ(kExprSymbols[262].name, "MOD");
  EXPECT_STREQ(kExprSymbols[263].name, "E");
  EXPECT_STREQ(kExprSymbols[273].name, "FALSE");

  const ExprSymbol& v = kExprSymbols[0];
  EXPECT_EQ(v.minArgs, 1);
  EXPECT_EQ(v.maxArgs, 2);
  EXPECT_EQ(v.precedence, 14);
  EXPECT_EQ(v.opcode, 11);
  EXPECT_EQ(v.analysisMask, 0x07u);
  EXPECT_EQ(v.argClasses, 0x1500u);
  EXPECT_EQ(v.deviceClasses, 0xC000u);

  const ExprSymbol* table = FindExprSymbol("TABLE");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->maxArgs, 1001);
  EXPECT_EQ(table->opcode, 165);

  const ExprSymbol* power = FindExprSymbol("**");
  ASSERT_NE(power, nullptr);
  EXPECT_EQ(power->precedence, 13);
  EXPECT_EQ(power->useClasses, 0x800u);

  const ExprSymbol* time = FindExprSymbol("TIME");
  ASSERT_NE(time, nullptr);
  // The row holds a pointer to a member, not an address, so one table serves any ExprEngineValues
  // object.
  EXPECT_EQ(time->variable, &ExprEngineValues::time);
  EXPECT_EQ(FindExprSymbol("T")->variable, &ExprEngineValues::time);
  // The exponent is 1 - ln 2, so the product is e. The comparison is exact, so the row must hold
  // the same double to the last bit.
  EXPECT_EQ(FindExprSymbol("E")->value, 2 * std::exp(0.3068528194400546906));
}

TEST(ExprSymbolTable, SpellingsShareOpcodes) {
  const std::pair<const char*, const char*> same[] = {
      {"LOG", "LOG10"}, {"=", "=="}, {"<>", "!="}, {"PEAK", "PEAK_Y"}, {"VALLEY", "VALLEY_Y"},
      {"HIGH", "HIGH_Y"}, {"LOW", "LOW_Y"}, {"ATN", "ATAN"}, {"IMPORT", "IMP"},
  };
  for (const auto& [a, b] : same) EXPECT_EQ(FindExprSymbol(a)->opcode, FindExprSymbol(b)->opcode) << a;
  EXPECT_EQ(FindExprSymbol("LN")->opcode, 73);
  EXPECT_NE(FindExprSymbol("PEAK_X")->opcode, FindExprSymbol("PEAK")->opcode);
}

TEST(ExprSymbolTable, LookupsStartAtTheFirstRowOfTheInitialAndFindTheFirstMatch) {
  EXPECT_EQ(ExprFirstIndex('V'), 0);
  EXPECT_EQ(ExprFirstIndex('I'), 40);
  // No row starts with '@'; the count as an index means there is nothing to scan.
  EXPECT_EQ(ExprFirstIndex('@'), kExprSymbolCount);
  EXPECT_EQ(FindExprSymbol("sin"), nullptr);  // the compiler upper-cases first
  EXPECT_EQ(FindExprSymbol(""), nullptr);
  // LOG and LOG10 share opcode 79, so the earlier row decides the name. The std::string makes this
  // compare characters rather than pointers.
  EXPECT_EQ(FindExprSymbolByOpcode(79)->name, std::string("LOG"));
}

// Reserved names and tokens must match in upper case, while the argument count, function, node and
// part queries also accept lower case. The flag of IsExprReservedName decides whether function
// names such as SIN count as reserved.
TEST(ExprSymbolTable, NameQueriesFollowTheirOwnCaseRules) {
  EXPECT_FALSE(IsExprReservedName("t", false));  // no name holds a lower-case letter
  EXPECT_TRUE(IsExprReservedName("T", false));
  EXPECT_TRUE(IsExprReservedName("PI", false));
  EXPECT_FALSE(IsExprReservedName("SIN", false));
  EXPECT_TRUE(IsExprReservedName("SIN", true));
  EXPECT_FALSE(IsExprReservedName("R1", true));

  EXPECT_EQ(ExprNameArgCount("vbe"), 1);
  EXPECT_EQ(ExprNameArgCount("PI"), 0);
  // An unknown name gives 0 just as the constant PI does, so a count of 0 does not prove that the
  // name exists.
  EXPECT_EQ(ExprNameArgCount("NOSUCH"), 0);

  EXPECT_TRUE(IsExprPartArgName("d"));
  EXPECT_TRUE(IsExprPartArgName("HEX"));
  EXPECT_FALSE(IsExprPartArgName("VBE"));

  EXPECT_TRUE(IsExprFunctionName("sqrt"));
  EXPECT_TRUE(IsExprFunctionName("WaveformX"));
  EXPECT_FALSE(IsExprFunctionName("PI"));

  EXPECT_TRUE(IsExprNodeFunction("vbe"));
  EXPECT_FALSE(IsExprNodeFunction("SIN"));
  EXPECT_EQ(ExprFunctionDeviceClasses("pg"), 0x25D00u);

  EXPECT_TRUE(TokenIsExprFunction("SIN"));
  EXPECT_FALSE(TokenIsExprFunction("sin"));
  EXPECT_FALSE(TokenIsExprFunction("1SIN"));
  EXPECT_FALSE(TokenIsExprFunction("PI"));
}

TEST(ExprSymbolTable, ListsThePartFunctionsOfALetterThatApplyToThePart) {
  std::vector<std::string> names;
  // A class word of 0x10 (bipolar transistors) meets VB, VBC, VBE, VBS and the other V rows
  // with that class.
  const int count = ListPartExprFunctions(&names, 'I', "Q1", 0x10);
  EXPECT_EQ(count, static_cast<int>(names.size()));
  EXPECT_EQ(names, (std::vector<std::string>{"IB(Q1)", "IC(Q1)", "IE(Q1)", "IS(Q1)"}));
  // A null list is allowed: the matches are then only counted.
  EXPECT_EQ(ListPartExprFunctions(nullptr, 'I', "R1", 0x1), 1);  // I itself
}
