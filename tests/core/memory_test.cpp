/*
 * Checks the allocation helpers, which take the address of the caller's pointer and update it, so
 * that a freed pointer becomes null. Blocks come zero-filled, and a limit on allocations lets the
 * tests force failures. Resizing keeps the old block on failure, whereas allocating an array or
 * matrix gives up the old one.
 */
#include "core/memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/core/allocation_limit.h"

namespace {

TEST(Memory, SharedEmptyTextIsUnhookedNeverFreed) {
  char* text = SharedEmptyText;
  EXPECT_EQ(MemSize(text), 2u);
  MemFree(&text);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(SharedEmptyText[0], '\0');
  MemFree(&text);  // a null pointer is left alone
  EXPECT_EQ(text, nullptr);
}

TEST(Memory, ReallocKeepsContentAndZeroFillsTheGrowth) {
  char* block = static_cast<char*>(MemAlloc(4));
  std::memcpy(block, "abcd", 4);
  // The last argument is the old size, from which the zero fill starts: bytes 4 to 63 are cleared.
  ASSERT_NE(MemRealloc(&block, 64, 4), nullptr);
  EXPECT_EQ(std::memcmp(block, "abcd", 4), 0);
  for (int k = 4; k < 64; ++k) EXPECT_EQ(block[k], 0) << k;
  MemFree(&block);
}

TEST(Memory, ReallocOfNoBlockOrOldSizeZeroGivesAFreshZeroBlock) {
  char* text = SharedEmptyText;
  // The shared text cannot be resized in place, so the caller gets a block of its own.
  ASSERT_NE(MemRealloc(&text, 8, 2), nullptr);
  EXPECT_NE(text, SharedEmptyText);
  EXPECT_EQ(std::memcmp(text, "\0\0\0\0\0\0\0\0", 8), 0);
  std::memcpy(text, "stale", 5);
  // With an old size of 0 nothing is carried over, even though the block holds text.
  ASSERT_NE(MemRealloc(&text, 8, 0), nullptr);
  EXPECT_EQ(text[0], '\0');
  MemFree(&text);
}

TEST(Memory, FailedResizeKeepsTheOldBlock) {
  char* block = static_cast<char*>(MemAlloc(4));
  std::memcpy(block, "abc", 4);
  char* const before = block;
  {
    ScopedAllocationLimit no_memory(0);
    EXPECT_EQ(MemRealloc(&block, 1000, 4), nullptr);
    EXPECT_EQ(MemResize(&block, 1000), nullptr);
  }
  EXPECT_EQ(block, before);
  EXPECT_STREQ(block, "abc");
  MemFree(&block);
}

TEST(Memory, AllocArrayFreesTheOldBlockAndRefusesEmptyOrOverflowingSizes) {
  int* values = nullptr;
  ASSERT_NE(MemAllocArray(&values, 10, sizeof(int)), nullptr);
  EXPECT_EQ(values[9], 0);
  EXPECT_EQ(MemAllocArray(&values, 0, sizeof(int)), nullptr);
  EXPECT_EQ(values, nullptr);
  // The product of count and element size does not fit in size_t and has to be refused before
  // allocating.
  EXPECT_EQ(MemAllocArray(&values, static_cast<size_t>(-1) / 2, 4), nullptr);
  EXPECT_EQ(values, nullptr);
}

TEST(Memory, TwoDimensionalArrayRowsShareOneZeroBlock) {
  double** matrix = nullptr;
  ASSERT_NE(MemAlloc2D(&matrix, sizeof(double), 3, 4), nullptr);
  // Rows lie one after another, so row r starts r * 4 elements after row 0.
  EXPECT_EQ(matrix[1], matrix[0] + 4);
  EXPECT_EQ(matrix[2], matrix[0] + 8);
  EXPECT_EQ(matrix[2][3], 0.0);
  matrix[2][3] = 1.5;
  MemFree2D(&matrix);
  EXPECT_EQ(matrix, nullptr);

  ASSERT_NE(MemAlloc2D(&matrix, sizeof(double), 0, 4), nullptr);  // no rows: still freeable
  MemFree2D(&matrix);
}

TEST(Memory, TwoDimensionalArrayKeepsNothingWhenTheRowTableFails) {
  double** matrix = nullptr;
  ASSERT_NE(MemAlloc2D(&matrix, sizeof(double), 2, 2), nullptr);
  {
    // The first allocation succeeds and the second fails, so the first has to be undone.
    ScopedAllocationLimit one_allocation(1);
    EXPECT_EQ(MemAlloc2D(&matrix, sizeof(double), 3, 3), nullptr);
  }
  EXPECT_EQ(matrix, nullptr);
}

TEST(Memory, SwapPairExchangesTwoDoubles) {
  double a = 1.0, b = 2.0;
  SwapPair(&a, &b);
  EXPECT_EQ(a, 2.0);
  EXPECT_EQ(b, 1.0);
}

}  // namespace
