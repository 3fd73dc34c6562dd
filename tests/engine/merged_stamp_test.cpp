// A device's merged stamp: the values of one load summed per distinct element, each element
// written once, the ground row and column left out.
#include "engine/merged_stamp.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>

namespace {

// Positions of a stamp known when compiling: (1, 1) three times, (2, 2) only through optional
// positions, (1, 2) three times with one optional, one position on ground.
constexpr std::array<std::array<int, 2>, 9> kFixedTestPositions = {
    {{1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {1, 2}, {0, 2}, {1, 2}, {1, 2}}};
constexpr uint32_t kFixedTestOptional = (1u << 1) | (1u << 3) | (1u << 4) | (1u << 7);
constexpr FixedStampPlan<9> kFixedTestPlan = FixedPlanOfPositions(kFixedTestPositions, kFixedTestOptional);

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

// A device may leave out values it knows to be zero (+0 or -0): every element gets, bit for bit,
// what the sums over every value give, also where the left-out values are a group's only ones or
// a sum cancels to zero; values that are not zero any more are read again.
TEST(MergedStampTest, LeavingOutZeroOptionalValuesGivesTheSameBits) {
  const std::array<std::array<int, 2>, 8> positions = {
      {{1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {1, 2}, {1, 2}, {1, 2}}};
  // Positions 1, 3, 4 and 6 are optional: group (2, 2) holds nothing else.
  const uint32_t optional = (1u << 1) | (1u << 3) | (1u << 4) | (1u << 6);
  struct Case {
    const char* what;
    std::array<double, 8> values;
  };
  const Case cases[] = {
      {"negative zeros", {0.1, -0.0, 0.2, -0.0, -0.0, 1e-300, -0.0, -1e-300}},
      {"positive zeros", {-0.3, 0.0, 0.3, 0.0, 0.0, 5.0, 0.0, 7.0}},
      {"a negative first value", {-0.0, -0.0, -1.5, 0.0, -0.0, -2.0, 0.0, 2.0}},
  };
  for (const Case& c : cases) {
    std::array<double, 3> all_sums = {0.0, 0.0, 0.0};
    std::array<double, 3> left_out = {0.0, 0.0, 0.0};
    MergedStamp<8> every;
    every.Make(positions, {&all_sums[0], &all_sums[0], &all_sums[0], &all_sums[1], &all_sums[1], &all_sums[2],
                           &all_sums[2], &all_sums[2]});
    MergedStamp<8> shorter;
    shorter.Make(positions,
                 {&left_out[0], &left_out[0], &left_out[0], &left_out[1], &left_out[1], &left_out[2], &left_out[2],
                  &left_out[2]},
                 optional);
    every.Add(c.values);
    shorter.Add(c.values, true);
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(std::bit_cast<uint64_t>(left_out[k]), std::bit_cast<uint64_t>(all_sums[k])) << c.what << " " << k;
    }
  }
  // Back to values that are not zero: the stamp reads them again.
  double a = 0.0, b = 0.0, c = 0.0;
  MergedStamp<8> stamp;
  stamp.Make(positions, {&a, &a, &a, &b, &b, &c, &c, &c}, optional);
  stamp.Add({1.0, 0.0, 2.0, 0.0, 0.0, 4.0, 0.0, 8.0}, true);
  stamp.Add({1.0, 16.0, 2.0, 32.0, 64.0, 4.0, 128.0, 8.0});
  EXPECT_EQ(a, 3.0 + 19.0);
  EXPECT_EQ(b, 96.0);
  EXPECT_EQ(c, 12.0 + 140.0);
}

// A load that adds the same values again adds the sums of the last Add: each element gets them
// once more, the ground ones still nothing.
TEST(MergedStampTest, AddingAgainAddsTheLastSums) {
  double a = 1.0, b = -1.0, scratch = 0.0;
  const std::array<std::array<int, 2>, 4> positions = {{{1, 1}, {0, 1}, {1, 1}, {2, 1}}};
  MergedStamp<4> stamp;
  stamp.Make(positions, {&a, &scratch, &a, &b});
  stamp.Add({0.1, 100.0, 0.2, 0.7});
  const double once_a = a, once_b = b;
  stamp.AddAgain();
  EXPECT_EQ(a, once_a + (0.0 + 0.1 + 0.2));
  EXPECT_EQ(b, once_b + (0.0 + 0.7));
  EXPECT_EQ(scratch, 0.0);
}

// A stamp whose groups are those of a fixed plan adds through it, bit for bit what Add gives with the
// optional values left out (negative zeros, sums cancelling to zero, a group of optional values
// only), and adds the same sums again; a stamp whose reserved addresses merge other positions
// takes no plan.
TEST(MergedStampTest, AFixedPlanAddsWhatThePlanOfTheAddressesAdds) {
  struct Case {
    const char* what;
    std::array<double, 9> values;
  };
  const Case cases[] = {
      {"negative zeros", {-0.0, -0.0, -0.0, -0.0, -0.0, -0.0, 5.0, -0.0, -0.0}},
      {"cancelling", {0.1, 0.0, -0.1, 0.0, -0.0, 1e-300, 3.0, 0.0, -1e-300}},
      {"ordinary", {1.0, 0.0, 1e-17, 0.0, 0.0, -2.5, 1.0, -0.0, 0.75}},
  };
  for (const Case& c : cases) {
    std::array<double, 4> general = {-0.0, -0.0, 0.0, 0.0};
    std::array<double, 4> fixed = general;
    MergedStamp<9> by_addresses;
    by_addresses.Make(kFixedTestPositions,
                      {&general[0], &general[0], &general[0], &general[1], &general[1], &general[2], &general[3],
                       &general[2], &general[2]},
                      kFixedTestOptional);
    MergedStamp<9> by_plan;
    by_plan.Make(kFixedTestPositions,
                 {&fixed[0], &fixed[0], &fixed[0], &fixed[1], &fixed[1], &fixed[2], &fixed[3], &fixed[2], &fixed[2]},
                 kFixedTestOptional);
    by_plan.ChooseFixedPlan(std::array{kFixedTestPlan});
    ASSERT_EQ(by_plan.fixedPlan, 1);
    by_addresses.Add(c.values, true);
    by_plan.AddFixed<kFixedTestPlan>(c.values);
    by_addresses.AddAgain();
    by_plan.AddAgainFixed<kFixedTestPlan.distinct>();
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(std::bit_cast<uint64_t>(fixed[k]), std::bit_cast<uint64_t>(general[k])) << c.what << " " << k;
    }
  }
  // (1, 1) and (2, 2) reach one element here (a node and its own prime node): not the plan's groups.
  double a = 0.0, b = 0.0, scratch = 0.0;
  MergedStamp<9> merged;
  merged.Make(kFixedTestPositions, {&a, &a, &a, &a, &a, &b, &scratch, &b, &b}, kFixedTestOptional);
  merged.ChooseFixedPlan(std::array{kFixedTestPlan});
  EXPECT_EQ(merged.fixedPlan, 0);
}

}  // namespace
