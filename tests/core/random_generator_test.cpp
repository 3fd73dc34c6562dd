/*
 * Pins the generator to known values: one seed must give the same draws again, within 0 to
 * kRandomMax.
 */
#include "core/random_generator.h"

#include <gtest/gtest.h>

namespace {

TEST(RandomGeneratorTest, FollowsTheLinearCongruentialSequence) {
  // x1 = 1 * 1103515245 + 12345 = 1103527590: bits 16 to 30 give 16838; the next states wrap
  // modulo 2^32.
  SeedRandom(1);
  EXPECT_EQ(NextRandom(), 16838);
  EXPECT_EQ(NextRandom(), 5758);
  EXPECT_EQ(NextRandom(), 10113);

  SeedRandom(1);
  // Reseeding makes the first draw 16838 again; one uniform number uses one draw, divided by
  // 32767.
  EXPECT_DOUBLE_EQ(NextRandomUniform(), 16838.0 / 32767.0);
}

TEST(RandomGeneratorTest, SameSeedGivesTheSameSeriesWithinRange) {
  SeedRandom(0xDEADBEEF);
  int first[100];
  for (int& value : first) {
    value = NextRandom();
    EXPECT_GE(value, 0);
    EXPECT_LE(value, kRandomMax);
  }
  SeedRandom(0xDEADBEEF);
  for (int value : first) EXPECT_EQ(NextRandom(), value);
}

}  // namespace
