/*
 * Exercises a text buffer that starts with no memory and grows on demand. Comparing buffer
 * addresses tells reuse from reallocation, and the last test makes an allocation fail to see what
 * becomes of the text.
 */
#include "core/dyn_text.h"

#include <gtest/gtest.h>

#include "core/error_codes.h"
#include "tests/core/allocation_limit.h"

namespace {

TEST(DynText, ReserveKeepsALargeEnoughBufferAndOtherwiseStartsEmpty) {
  DynText text;
  EXPECT_EQ(text.Text(), nullptr);
  EXPECT_EQ(text.Capacity(), 0);
  text.Assign("ABCDEF");
  const char* const buffer = text.Text();
  // Six characters and the terminating null.
  EXPECT_EQ(text.Capacity(), 7);
  EXPECT_EQ(text.Reserve(5), kOk);
  EXPECT_EQ(text.Text(), buffer);
  EXPECT_STREQ(text.Text(), "ABCDEF");
  text.Assign("XY");  // fits: the buffer is reused
  EXPECT_EQ(text.Text(), buffer);
  // 50 exceeds the capacity of 7, so a new, empty buffer replaces the old one.
  EXPECT_EQ(text.Reserve(50), kOk);
  EXPECT_STREQ(text.Text(), "");
  EXPECT_EQ(text.Capacity(), 50);
}

TEST(DynText, AssignsPartsIncludingOfItsOwnText) {
  DynText text;
  EXPECT_STREQ(text.AssignPart("10MEG", 2), "10");
  EXPECT_STREQ(text.AssignPart("AB", 10), "AB");
  EXPECT_STREQ(text.AssignPart("AB", -1), "");
  EXPECT_NE(text.Text(), nullptr);  // an empty text still has a buffer
  text.Assign("V(OUT)");
  EXPECT_STREQ(text.Assign(text.Text() + 2), "OUT)");
}

TEST(DynText, AppendJoinsAndDropsEverythingWhenMemoryRunsOut) {
  DynText text;
  EXPECT_STREQ(text.Append("1K"), "1K");
  EXPECT_STREQ(text.Append(" OHM"), "1K OHM");
  EXPECT_EQ(text.Capacity(), 7);
  // "1K OHMS" needs 8 characters and the capacity is 7, so Append must allocate.
  ScopedAllocationLimit no_memory(0);
  EXPECT_EQ(text.Append("S"), nullptr);
  EXPECT_EQ(text.Text(), nullptr);
  EXPECT_EQ(text.Capacity(), 0);
  EXPECT_EQ(text.Reserve(10), kErrorOutOfMemory);
  EXPECT_EQ(text.Text(), nullptr);
}

}  // namespace
