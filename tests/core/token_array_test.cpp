/*
 * Checks the array's set-up, insertion, removal and release of large buffers. The tokens end at
 * the first empty entry, while Count() gives the entries allocated, so every edit has to leave an
 * empty entry after the last token.
 */
#include "core/token_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/error_codes.h"
#include "tests/core/allocation_limit.h"

namespace {

// Stops at the first empty text, so an empty token in the middle would hide those after it.
std::vector<std::string> Tokens(const CTokenArray& array) {
  std::vector<std::string> tokens;
  for (int32_t k = 0; array.Token(k)[0] != '\0'; ++k) tokens.push_back(array.Token(k));
  return tokens;
}

using Strings = std::vector<std::string>;

TEST(TokenArray, ResetGivesAnEmptyArrayOfAHundredEntries) {
  CTokenArray array;
  EXPECT_EQ(array.Count(), 0);
  EXPECT_STREQ(array.Token(0), "");
  EXPECT_EQ(array.Reset(), kOk);
  EXPECT_EQ(array.Count(), 100);
  EXPECT_TRUE(Tokens(array).empty());
  // Entry 9 has a buffer straight after Reset and entry 10 has none, so Text() may be null where
  // Token() gives an empty text.
  EXPECT_NE(array.Entry(9).Text(), nullptr);
  EXPECT_EQ(array.Entry(10).Text(), nullptr);
}

TEST(TokenArray, InsertAndRemoveKeepTheEndingEntry) {
  CTokenArray array;
  array.Split("A C", 0);
  EXPECT_EQ(array.Insert(1, "B"), kOk);
  EXPECT_EQ(Tokens(array), (Strings{"A", "B", "C"}));
  EXPECT_EQ(array.Insert(0, "START"), kOk);
  EXPECT_EQ(array.Insert(99, "END"), kOk);  // past the end: appended
  EXPECT_EQ(Tokens(array), (Strings{"START", "A", "B", "C", "END"}));

  array.Remove(0);
  // Removing START moved END from index 4 to 3.
  array.Remove(3);
  EXPECT_EQ(Tokens(array), (Strings{"A", "B", "C"}));
  array.Remove(3);  // the ending entry: nothing changes
  array.Remove(-1);
  EXPECT_EQ(Tokens(array), (Strings{"A", "B", "C"}));
  array.Remove(2);
  array.Remove(1);
  array.Remove(0);
  EXPECT_TRUE(Tokens(array).empty());
}

TEST(TokenArray, InsertThatRunsOutOfMemoryLeavesTheArray) {
  CTokenArray array;
  array.Split("A B", 0);
  // Set only after Split, which needs memory itself; from here the next allocation fails.
  ScopedAllocationLimit no_memory(0);
  EXPECT_EQ(array.Insert(1, "NEW"), kErrorOutOfMemory);
  EXPECT_EQ(Tokens(array), (Strings{"A", "B"}));
}

TEST(TokenArray, IsDigits) {
  CTokenArray array;
  array.Split("007 12A", 0);
  array.Insert(2, "");
  EXPECT_EQ(array.IsDigits(0), 1);
  EXPECT_EQ(array.IsDigits(1), 0);
  // Neither an empty text nor an index past the entries counts as digits.
  EXPECT_EQ(array.IsDigits(2), 0);
  EXPECT_EQ(array.IsDigits(500), 0);
}

TEST(TokenArray, CompactReleasesOnlyLargeBuffers) {
  CTokenArray array;
  const std::string long_token(150, 'N');
  array.Split(("R1 " + long_token).c_str(), 0);
  const char* const small_buffer = array.Entry(0).Text();
  // Compact drops the text together with a large buffer, so it suits an array whose tokens are no
  // longer needed.
  array.Compact();
  EXPECT_EQ(array.Entry(0).Text(), small_buffer);
  EXPECT_LE(array.Entry(1).Capacity(), 100);
  EXPECT_STREQ(array.Token(1), "");  // the long token's entry now ends the array
}

}  // namespace
