#include <gtest/gtest.h>

#include <cmath>

#include "specialplots/perf_search.h"
#include "tests/specialplots/rc_step_fixture.h"

namespace {

// 10 % to 90 % of an RC charge: RC ln 9.
double RcRiseTime(double r, double c) { return r * c * std::log(9.0); }

TEST_F(RcStepTest, RiseTimeOfTheStoredChargeIsTheClosedForm) {
  ASSERT_EQ(Run(), kOk);
  PerfSearch search;
  search.view = &data;
  ASSERT_EQ(search.Evaluate(kPerfRiseTime, 1, 0.1, 0.9), kOk);
  EXPECT_NEAR(search.result.value, RcRiseTime(1e3, 1e-6), 1e-3 * RcRiseTime(1e3, 1e-6));
  // The crossings themselves: RC ln(1/0.9) and RC ln 10.
  EXPECT_NEAR(search.result.x1, 1e-3 * std::log(1 / 0.9), 2e-6);
  EXPECT_NEAR(search.result.x2, 1e-3 * std::log(10.0), 2e-6);
}

}  // namespace
