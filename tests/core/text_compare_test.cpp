#include "core/text_compare.h"

#include <gtest/gtest.h>

namespace {

int CompareSign(int value) { return (value > 0) - (value < 0); }

// Two texts and the expected result of comparing them.
struct Case {
  const char* first;
  const char* second;
  int expected;
};

TEST(TextCompare, NaturalOrder) {
  const Case cases[] = {
      {"R9", "R10", -1},
      {"R10", "R9", 1},
      {"Q2B", "Q10A", -1},
      {"", "A", 1},
      {"A", "", -1},
      {"", "", 0},
      {"10", "A", -1},     // a numbered name sorts before an unnumbered one
      {"2N2222", "10K", -1},
      {"R1 X", "R1 Y", 0},  // only the first word counts
      {"r1", "R1", 0},
      {"R01", "R1", 0},
      {"R1", "R", -1},
      {"C1A", "C1b", -1},
      {"U1_OUT", "U1_IN", 1},
      // Runs longer than any fixed part keep their order.
      {"X123456789012345678901234567890", "X123456789012345678901234567891", -1},
      {"NODE_NAME_LONGER_THAN_TWENTY_THREE_A", "NODE_NAME_LONGER_THAN_TWENTY_THREE_B", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CompareSign(CompareNatural(c.first, c.second)), c.expected) << c.first << " vs " << c.second;
}

TEST(TextCompare, Wildcards) {
  const Case cases[] = {
      {"R*", "r12", 0},  {"R1", "R12", 0},   {"R1?", "R1", 0},  {"R1X", "R1", 1},
      {"?1", "Q1", 0},   {"Q?", "R1", 1},    {"*", "", 0},      {"", "ANY", 0},
      {"2N*X", "2N3904", 0}, {"1N4148", "1n4148", 0}, {"1N41?8", "1N4001", 1}, {"AB*", "A", 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WildcardCompare(c.first, c.second), c.expected) << c.first << " vs " << c.second;
}

}  // namespace
