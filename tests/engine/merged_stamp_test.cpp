// A device's merged stamp: the values of one load summed per distinct element, each element
// written once, the ground row and column left out.
#include "engine/merged_stamp.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(MergedStampTest, SumsTheValuesOfEachDistinctElementAndSkipsGround) {
  double a = 100.0, b = 200.0, c = 300.0, scratch = 0.0;
  // Positions in reservation order; (1, 1) comes twice, once more through a second position that
  // the matrix mapped to the same element (a node and its own prime node).
  const std::array<std::array<int, 2>, 6> positions = {{{1, 1}, {1, 2}, {0, 1}, {1, 1}, {2, 2}, {3, 3}}};
  const std::array<double*, 6> reserved = {&a, &b, &scratch, &a, &c, &a};
  MergedStamp<6> stamp;
  stamp.Make(positions, reserved);
  EXPECT_EQ(stamp.distinct, 3);
  stamp.Add({1.0, 2.0, 4.0, 8.0, 16.0, 32.0});
  EXPECT_EQ(a, 100.0 + 1.0 + 8.0 + 32.0);
  EXPECT_EQ(b, 202.0);
  EXPECT_EQ(c, 316.0);
  EXPECT_EQ(scratch, 0.0);
  // A second load adds again.
  stamp.Add({1.0, 1.0, 1.0, 1.0, 1.0, 1.0});
  EXPECT_EQ(a, 144.0);
  EXPECT_EQ(b, 203.0);
  EXPECT_EQ(c, 317.0);
}

}  // namespace
