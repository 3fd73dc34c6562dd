/*
 * Checks the lookup tables for AND, OR, XOR and NOT, and the conversions between state numbers,
 * letters and levels. Cases are written as letters, which Level turns into table indexes and
 * Letter turns back for comparison.
 */
#include "expr/digital_expr_levels.h"

#include <gtest/gtest.h>

#include <string>

#include "expr/expr_logic_tables.h"

namespace {

// An unknown letter gives -1, which is no valid table index, so the case strings must keep to
// known letters.
int Level(char letter) { return DigitalStateIndex(letter); }

char Letter(int level) { return level < 7 ? kDigitalStateLetters[level] : '#'; }

TEST(DigitalExprLevelsTest, LogicTablesGiveTheLevelOfEachPair) {
  struct Case {
    const uint8_t (*table)[kDigitalLevelCount];
    const char* pairs;  // first operand, second operand, result; three letters a case
  };
  const Case cases[] = {
      {DigitalAndTable, "000" "X00" "0X0" "0ZX" "Z0X" "R1R" "RFR" "FRR" "111" "1XX" "RXX"},
      {DigitalOrTable, "000" "X11" "1X1" "1ZX" "0RR" "FRF" "RFF" "0XX" "XXX"},
      {DigitalXorTable, "000" "011" "101" "110" "0RF" "0FR" "RRX" "FFX" "1RR" "R1R" "X0X" "Z1X"},
  };
  for (const Case& c : cases) {
    const std::string pairs = c.pairs;
    // For "R1R", R is index 1 and 1 is index 3, so the entry at [1][3] has to be the level of R.
    for (size_t i = 0; i + 2 < pairs.size(); i += 3) {
      const int result = c.table[Level(pairs[i])][Level(pairs[i + 1])];
      EXPECT_EQ(Letter(result), pairs[i + 2]) << pairs.substr(i, 3);
    }
  }
  EXPECT_EQ(DigitalAndTable[6][3], 0);
  EXPECT_EQ(DigitalOrTable[3][7], 0);
}

TEST(DigitalExprLevelsTest, NotSwapsLevelsAndEdges) {
  // Position is the input level: 0 and 1 swap, R and F swap, and both X and Z give X.
  const std::string expected = "1FR0XX";
  for (int level = 0; level < 6; ++level) {
    EXPECT_EQ(Letter(kDigitalNotTable[level]), expected[level]) << Letter(level);
  }
  EXPECT_EQ(kDigitalNotTable[6], 0);
}

TEST(DigitalExprLevelsTest, StateLettersIndexesAndFinalLevels) {
  struct Case {
    uint16_t state;
    char letter;
    int final_level;
  };
  // The low three bits select the level, and an edge counts as the level it ends on, so R is high
  // and F is low. The last case, 0x3 without the upper bits, reads as Z by letter but still as
  // high by final level.
  for (const Case c : {Case{0x1F8 | 0, '0', kDigitalLevelLow}, Case{0x1F8 | 1, 'R', kDigitalLevelHigh},
                       Case{0x1F8 | 2, 'F', kDigitalLevelLow}, Case{0x1F8 | 3, '1', kDigitalLevelHigh},
                       Case{508, 'X', kDigitalLevelUnknown}, Case{0x1F8 | 5, 'Z', kDigitalLevelHighImpedance},
                       Case{0x1F8 | 6, '?', kDigitalLevelUnknown}, Case{0x1F8 | 7, '?', kDigitalLevelUnknown},
                       Case{0x3, 'Z', kDigitalLevelHigh}}) {
    EXPECT_EQ(DigitalStateChar(c.state), c.letter) << c.state;
    EXPECT_EQ(DigitalFinalLevel(c.state), c.final_level) << c.state;
  }
  // Lower case is accepted too, and a character that is no state letter gives -1.
  for (const auto& [letter, index] :
       {std::pair{'0', 0}, {'r', 1}, {'f', 2}, {'1', 3}, {'x', 4}, {'Z', 5}, {'?', 6}, {'A', -1},
        {'\0', -1}}) {
    EXPECT_EQ(DigitalStateIndex(letter), index) << letter;
  }
}

}  // namespace
