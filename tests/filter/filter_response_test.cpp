// The designer's response sweep: the ideal response the design writes as define texts, evaluated
// over the plot's logarithmic sweep, against the closed forms of the designed filters.
#include "filter/plot/filter_response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "filter/filter_data.h"
#include "filter/filter_design.h"
#include "tests/filter/active_filter_fixture.h"

namespace {

class FilterResponseTest : public ActiveFilterTest {
 protected:
  // A low-pass or high-pass design with its order given, cut off at 1 kHz.
  void DesignOrder(int type, int response, int order) {
    filter_.Spec.Type = type;
    filter_.Spec.Response = response;
    filter_.Spec.Mode[static_cast<size_t>(type)] = 2;
    filter_.Spec.LowHighMode2.Order = order;
    filter_.Spec.LowHighMode2.CutoffFrequency = 1000;
    ASSERT_EQ(DesignFilter(filter_, 0), 0);
  }
};

double Decibels(double x) { return 20 * std::log10(x); }

}  // namespace

// A Butterworth low-pass of order n: |H| = 1 / sqrt(1 + (f/fc)^2n) at every point of the sweep,
// which runs from 0.1 fc to 100 fc; the second order's group delay is
// sqrt2 (1 + w^2) / (1 + w^4) / (2 pi fc) with w = f / fc. The polynomial texts keep five digits.
TEST_F(FilterResponseTest, ButterworthGainPhaseAndDelayFollowTheClosedForms) {
  for (const int order : {2, 4, 5}) {
    DesignOrder(kFilterLowPass, kResponseButterworth, order);
    FilterResponseRequest request;
    request.points = 500;
    request.phase = true;
    request.delay = true;
    FilterResponseSweep sweep;
    ASSERT_EQ(SweepFilterResponse(filter_, request, sweep), 0) << order;
    ASSERT_EQ(sweep.frequency.size(), 500u);
    EXPECT_DOUBLE_EQ(sweep.frequency.front(), 100);
    EXPECT_DOUBLE_EQ(sweep.frequency.back(), 100000);
    EXPECT_NEAR(sweep.ratio, std::pow(1000.0, 1.0 / 499), 1e-15);
    for (size_t i = 0; i < sweep.frequency.size(); i += 37) {
      const double w = sweep.frequency[i] / 1000;
      EXPECT_NEAR(sweep.gain[i], Decibels(1 / std::sqrt(1 + std::pow(w, 2 * order))), 1e-3) << order << " " << w;
    }
    // The sweep's end lies 2n decades of gain down.
    EXPECT_NEAR(sweep.gain.back(), -40.0 * order, 1e-3);
    if (order != 2) continue;
    // Each delay comes from the phase step to the point before: it is the delay between them.
    for (size_t i = 50; i < sweep.frequency.size(); i += 50) {
      const double w = std::sqrt(sweep.frequency[i] * sweep.frequency[i - 1]) / 1000;
      const double delay = std::numbers::sqrt2 * (1 + w * w) / (1 + w * w * w * w) / (2 * std::numbers::pi * 1000);
      EXPECT_NEAR(sweep.delay[i], delay, 0.01 * delay) << w;
    }
    // The phase falls through -90 degrees at the cut-off and runs on to -180, unwrapped.
    size_t at_cutoff = 0;
    while (sweep.frequency[at_cutoff + 1] <= 1000) ++at_cutoff;
    EXPECT_NEAR(sweep.phase[at_cutoff], -90, 1.0);
    EXPECT_NEAR(sweep.phase.back(), -180, 2.0);
  }
  EXPECT_TRUE(sink_.Messages().empty());
}

// The other types are transforms of the low-pass prototype: a high-pass passes the top of its
// sweep and stops its bottom, a delay filter passes every frequency at its gain.
TEST_F(FilterResponseTest, TransformedTypesSweepTheirOwnResponse) {
  DesignOrder(kFilterHighPass, kResponseButterworth, 2);
  FilterResponseSweep sweep;
  ASSERT_EQ(SweepFilterResponse(filter_, FilterResponseRequest{}, sweep), 0);
  EXPECT_NEAR(sweep.gain.back(), 0, 1e-3);
  EXPECT_NEAR(sweep.gain.front(), Decibels(1 / std::sqrt(1 + 1e4)), 1e-3);

  filter_.Spec.Type = kFilterDelay;
  filter_.Spec.Response = kResponseBessel;
  filter_.Spec.DelayMode2.Gain = 6;
  ASSERT_EQ(DesignFilter(filter_, 0), 0);
  ASSERT_EQ(SweepFilterResponse(filter_, FilterResponseRequest{}, sweep), 0);
  for (const double gain : sweep.gain) EXPECT_NEAR(gain, 6, 1e-3);
}

// Only the curves asked for are computed; without a design there is nothing to sweep.
TEST_F(FilterResponseTest, CurvesAreThoseAskedForAndNoDesignSweepsNothing) {
  FilterResponseSweep sweep;
  EXPECT_EQ(SweepFilterResponse(filter_, FilterResponseRequest{}, sweep), 15055);
  EXPECT_TRUE(sweep.frequency.empty());

  DesignOrder(kFilterLowPass, kResponseChebyshev, 3);
  FilterResponseRequest request;
  request.gain = false;
  request.phase = true;
  request.points = 200;
  ASSERT_EQ(SweepFilterResponse(filter_, request, sweep), 0);
  EXPECT_EQ(sweep.frequency.size(), 200u);
  EXPECT_TRUE(sweep.gain.empty());
  EXPECT_TRUE(sweep.delay.empty());
  EXPECT_EQ(sweep.phase.size(), 200u);
  EXPECT_TRUE(sink_.Messages().empty());
}
