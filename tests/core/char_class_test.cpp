/*
 * Checks a global table of class bits indexed by character code, and the two case maps beside it.
 * The table can be written to at run time and is shared by all tests in the program, so a test
 * that changes it must restore it or the row checks could fail depending on test order.
 */
#include "core/char_class.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Read by a dynamic initialiser: the table must already hold its values then.
const bool kUpperSeenBeforeMain = HasCharClass('A', kClassUpper);

std::string Bits(uint32_t mask) {
  std::string out;
  for (int bit = 0; bit < 32; ++bit)
    if (mask & (1u << bit)) out += std::to_string(bit) + " ";
  return out;
}

// Tests the value saved during start-up; asking the table again here would also pass if it were
// filled late, since initialisers in different source files have no fixed order.
TEST(CharClass, TableHoldsItsValuesBeforeMain) { EXPECT_TRUE(kUpperSeenBeforeMain); }

TEST(CharClass, RowsCarryExactlyTheirClasses) {
  struct Row {
    int code;
    const char* bits;
  };
  const Row rows[] = {
      {0, "5 16 17 19 26 "},
      {'\t', "5 18 "},
      {' ', "5 7 17 18 25 26 27 "},
      {'a', "0 1 2 3 8 20 23 25 "},
      {'e', "0 1 2 3 4 8 20 23 25 "},
      {'R', "0 1 2 3 8 14 24 25 "},
      {'0', "0 1 3 4 6 8 11 14 20 25 31 "},
      {'8', "0 1 3 4 6 8 11 20 25 "},
      {'.', "3 4 6 10 25 "},
      {'-', "0 3 4 6 12 25 26 "},
      {'/', "0 3 12 25 26 "},
      {'%', "0 3 17 25 "},
      {'(', "5 7 16 17 21 25 26 "},
      {')', "7 15 16 17 25 26 "},
      {'=', "7 13 16 17 22 25 26 "},
      {',', "7 16 17 25 26 28 "},
      {'{', "7 25 29 "},
      {'}', "7 25 30 "},
      {'|', "7 12 25 26 "},
      {'\'', "25 26 "},
      {'~', "12 25 26 "},
      {127, ""},
  };
  for (const Row& row : rows) EXPECT_EQ(Bits(CharClassTable[row.code]), row.bits) << "code " << row.code;
  for (int code = 128; code < 256; ++code) EXPECT_EQ(CharClassTable[code], 0u) << "code " << code;
  for (int code = 0; code < 256; ++code) EXPECT_EQ(CharClassTable[code] & (1u << 9), 0u);
}

TEST(CharClass, CaseMapsTouchOnlyAsciiLetters) {
  EXPECT_EQ(ToUpperChar('q'), 'Q');
  EXPECT_EQ(ToLowerChar('Q'), 'q');
  // '@', '[', '`' and '{' sit just outside the two letter ranges, and 0xE4 and 0xC4 are a Latin-1
  // letter pair that a locale-aware mapping could change.
  for (int code : {int{'@'}, int{'['}, int{'`'}, int{'{'}, int{'5'}, 0xE4, 0xC4}) {
    EXPECT_EQ(UpperCaseMap[code], code);
    EXPECT_EQ(LowerCaseMap[code], code);
  }
}

TEST(CharClass, InitRestoresATableChangedAtRunTime) {
  CharClassTable['/'] &= ~kClassExprDelimiter;
  EXPECT_FALSE(HasCharClass('/', kClassExprDelimiter));
  InitCharacterTables();
  EXPECT_TRUE(HasCharClass('/', kClassExprDelimiter));
}

}  // namespace
