/*
 * Checks the passive ladder design at two levels: the normalized element values against tabulated
 * ones, then the component values that a whole design writes into a filter's stage values. It also
 * pins down which responses leave the filter untouched.
 */
#include "filter/passive_ladder.h"

#include <gtest/gtest.h>

#include <vector>

#include "filter/filter_data.h"

TEST(PassiveLadderTest, PassiveLadderValuesMatchPublishedTables) {
  struct Case {
    int N;
    double ripple;  // 0: Butterworth
    std::vector<double> g;
  };
  const Case cases[] = {
      {3, 0, {1, 2, 1}},
      {5, 0, {0.6180, 1.6180, 2.0, 1.6180, 0.6180}},
      {3, 0.1, {1.0316, 1.1474, 1.0316}},
      {3, 0.5, {1.5963, 1.0967, 1.5963}},
      {3, 1.0, {2.0236, 0.9941, 2.0236}},
      {5, 0.5, {1.7058, 1.2296, 2.5408, 1.2296, 1.7058}},
      {5, 1.0, {2.1349, 1.0911, 3.0009, 1.0911, 2.1349}},
  };
  for (const Case& c : cases) {
    const std::vector<double> g =
        c.ripple == 0 ? ButterworthLadderValues(c.N) : ChebyshevLadderValues(c.N, c.ripple);
    // Stops the test on a length mismatch, so the loop below can't index past the shorter vector.
    ASSERT_EQ(g.size(), c.g.size());
    for (std::size_t k = 0; k < g.size(); ++k)
      // 2e-4: the ladder formula's 17.37 stands for 40 / ln 10 = 17.3718.
      EXPECT_NEAR(g[k], c.g[k], 2e-4) << c.N << " " << c.ripple << " g" << k + 1;
  }
  CFilter filter;
  SetPassiveFilterDefaults(filter);
  filter.IsActive = 0;
  PassiveLadderDesign(filter, 3, 0, 50, 1000, 1000);
  // Shunt elements are g / (2 pi F R) = 1 / (6283.19 * 50) = 3.1831e-6, and the series one is g R
  // / (2 pi F) = 2 * 50 / 6283.19 = 15.915e-3.
  EXPECT_NEAR(filter.StageValues[kRowC1][1], 3.1831e-6, 1e-10);
  EXPECT_NEAR(filter.StageValues[kRowL1][1], 15.915e-3, 1e-6);
  EXPECT_NEAR(filter.StageValues[kRowC1][2], 3.1831e-6, 1e-10);
}


TEST(PassiveLadderTest, OnlyButterworthAndChebyshevHaveLadders) {
  for (int response : {kResponseBessel, kResponseElliptic, kResponseInverseChebyshev}) {
    CFilter filter;
    SetPassiveFilterDefaults(filter);
    filter.Spec.Response = response;
    // A copy, so the comparison sees the values from before the call.
    const auto before = filter.StageValues;
    PassiveLadderDesign(filter, 3, 1, 50, 1000, 100);
    EXPECT_EQ(filter.StageValues, before) << response;
  }
  // Exact equality: a ripple of zero must give the same values as 1e-6.
  EXPECT_EQ(ChebyshevLadderValues(3, 0), ChebyshevLadderValues(3, 1e-6));
}
