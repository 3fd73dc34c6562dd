/*
 * Runs tables of texts through ParseNumber and of doubles through the two clamps. ParseNumber
 * returns the value and leaves its verdict in two shared globals, ParseErrorFlag and
 * ParseCycleFlag, so the tests read them right after the call, before another call overwrites
 * them. ParseInt joins the two halves, parsing first and then clamping to the int32 range.
 */
#include "core/number_parse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>


namespace {

// One text with the number and the state of both flags it must leave.
struct ParseCase {
  const char* text;
  double value;
  int32_t error;
  int32_t cycles;
};

TEST(ParseNumber, ReadsSuffixesUnitsAndSetsTheFlags) {
  // M means milli and MEG mega in either case, so 1e+2m is 100 * 0.001 = 0.1, and unit letters
  // after the suffix, as in 10uF, change nothing.
  const ParseCase cases[] = {
      {"10K", 1e4, 0, 0},
      {"3M", 0.003, 0, 0},
      {"3MEG", 3e6, 0, 0},
      {"3meg", 3e6, 0, 0},
      {"10uF", 1e-5, 0, 0},
      {"10KOHM  ", 1e4, 0, 0},
      {"1.5E-3", 0.0015, 0, 0},
      {"1e+2m", 0.1, 0, 0},
      {"  -2.5k", -2500, 0, 0},
      {"+7", 7, 0, 0},
      {".5", 0.5, 0, 0},
      {"1.", 1, 0, 0},
      {"5V", 5, 0, 0},
      {"1e", 1, 0, 0},
      {"20C", 20, 0, 1},
      {"20cyc", 20, 0, 1},
      // Trailing characters other than letters and spaces: the value, with the error flag.
      {"5 V", 5, 1, 0},
      {"5\tV", 5, 1, 0},
      {"5E-", 5, 1, 0},
      {"2*(", 2, 1, 0},
      {"1_2", 1, 1, 0},
      // No number at all, or one out of range: 0 with the error flag.
      {"ABC", 0, 1, 0},
      {"", 0, 1, 0},
      {".", 0, 1, 0},
      {"-PI", 0, 1, 0},
      {" E5", 0, 1, 0},
      {"1e400", 0, 1, 0},
      {"1e-400", 0, 1, 0},
      {"99999999999e300", 0, 1, 0},
      {"1E300T", 0, 1, 0},  // finite until the suffix scales it
      {"-2E303MEG", 0, 1, 0},  // -2E309
  };
  for (const ParseCase& c : cases) {
    EXPECT_DOUBLE_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(ParseErrorFlag, c.error) << '"' << c.text << '"';
    EXPECT_EQ(ParseCycleFlag, c.cycles) << '"' << c.text << '"';
  }
}

TEST(ParseNumber, ClearsTheFlagsOfTheCallBefore) {
  // The C raises the cycle flag and the ? the error flag, so the next call has both to clear.
  ParseNumber("20C ?");
  ASSERT_EQ(ParseErrorFlag, 1);
  ASSERT_EQ(ParseCycleFlag, 1);
  EXPECT_EQ(ParseNumber("4"), 4);
  EXPECT_EQ(ParseErrorFlag, 0);
  EXPECT_EQ(ParseCycleFlag, 0);
}

TEST(ClampToInt, TruncatesTowardZeroWithinTheInt32Range) {
  const std::pair<double, int32_t> cases[] = {
      {3e9, 2147483647},
      {-3e9, -2147483647 - 1},
      {2147483647.9, 2147483647},
      {-2147483648.9, -2147483647 - 1},
      {-2.7, -2},
      {2.7, 2},
      {std::numeric_limits<double>::infinity(), 2147483647},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(ClampToInt(value), expected) << value;
  // The suffix scales before truncation: 3.9 * 1000 gives 3900, where truncating first would give
  // 3000.
  EXPECT_EQ(ParseInt("3.9K"), 3900);
  EXPECT_EQ(ParseInt("5e9"), 2147483647);
}

TEST(ClampToUnsigned, TruncatesWithinZeroToTheUint32Maximum) {
  const std::pair<double, uint32_t> cases[] = {
      {-0.5, 0u},
      {-1e20, 0u},
      {4294967295.5, 4294967295u},
      {5e9, 4294967295u},
      {3.99, 3u},
      {std::numeric_limits<double>::quiet_NaN(), 0u},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(ClampToUnsigned(value), expected) << value;
}

}  // namespace
