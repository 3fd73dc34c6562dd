// The lossy line's numerical routines: the erfc and Bessel approximations against the library
// functions, the second integrals against the kernels they integrate, and the convolution sum
// that must be exact for a waveform that is straight between its points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <vector>

#include "engine/solve_underflow_guard.h"
#include "models/lossy_line_kernels.h"

namespace {

TEST(LossyLineKernelsTest, ApproximationsStayWithinTheirPublishedErrors) {
  for (double x = 0.0; x <= 6.0; x += 0.05) {
    EXPECT_NEAR(LossyLineErfc(x), std::erfc(x), 1.5e-7) << x;
    EXPECT_NEAR(BesselI0(x) / std::cyl_bessel_i(0.0, x), 1.0, 2e-7) << x;
    if (x > 0.0) {
      EXPECT_NEAR(BesselI1(x) / std::cyl_bessel_i(1.0, x), 1.0, 3e-7) << x;
    }
  }
  // The scaled forms stay finite far beyond where I0 and I1 overflow.
  EXPECT_NEAR(ScaledBesselI0(2000.0) * std::sqrt(2.0 * M_PI * 2000.0), 1.0, 1e-3);
  EXPECT_TRUE(std::isfinite(ScaledBesselI1(1e6)));
}

// The second derivative of each closed-form H2, taken numerically, is the kernel.
TEST(LossyLineKernelsTest, SecondIntegralsDifferentiateToTheirKernels) {
  const double alpha = 2e8;
  const auto h1dash = [&](double t) {
    return -alpha * (ScaledBesselI0(alpha * t) - ScaledBesselI1(alpha * t));
  };
  for (const double t : {1e-9, 3e-9, 2e-8}) {
    const double d = 0.02 * t;
    const double second = (RlcH1dashTwiceIntegral(t + d, alpha) - 2.0 * RlcH1dashTwiceIntegral(t, alpha) +
                           RlcH1dashTwiceIntegral(t - d, alpha)) / (d * d);
    EXPECT_NEAR(second / h1dash(t), 1.0, 3e-3) << t;
  }
  // The RC propagation P = exp(-k sqrt(s)) has the step response erfc(k / 2 sqrt(t)): the first
  // derivative of its H2.
  const double k2 = 1e-9;
  for (const double t : {2e-10, 1e-9, 5e-9}) {
    const double d = 0.01 * t;
    const double first = (RcPTwiceIntegral(t + d, k2) - RcPTwiceIntegral(t - d, k2)) / (2.0 * d);
    EXPECT_NEAR(first, std::erfc(std::sqrt(k2) / (2.0 * std::sqrt(t))), 5e-5) << t;
  }
}

// The RC line's step responses (less their final values 0, 1, 0) are the slopes of the second
// integrals, and their exponential fits hold within 1e-5 of each envelope over every lag from a
// millionth of the run to its end: for a line as slow as the run, much faster and much slower.
TEST(LossyLineKernelsTest, RcStepResponsesMatchTheSecondIntegralsAndTheirFitsHold) {
  struct Case {
    double cr, k2, span;
  };
  const Case cases[] = {{1e-15, 1e-9, 2e-8}, {1e-15, 1e-15, 1e-6}, {1e-9, 1e-3, 1e-8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "C/R " << c.cr << ", R C LEN^2 " << c.k2 << ", span " << c.span);
    for (const double s : {1e-6 * c.span, 1e-3 * c.span, 0.1 * c.span, c.span}) {
      const double d = 1e-4 * s;
      const auto slope = [&](auto h2) { return (h2(s + d) - h2(s - d)) / (2.0 * d); };
      EXPECT_NEAR(slope([&](double t) { return RcYcTwiceIntegral(t, c.cr); }) / RcYcStepResponse(s, c.cr), 1.0, 1e-6);
      EXPECT_NEAR(slope([&](double t) { return RcPTwiceIntegral(t, c.k2); }), 1.0 + RcPStepResponse(s, c.k2), 1e-6);
      const double pyc = RcPYcStepResponse(s, c.cr, c.k2);
      EXPECT_NEAR(slope([&](double t) { return RcPYcTwiceIntegral(t, c.cr, c.k2); }), pyc,
                  1e-6 * RcYcStepResponse(s, c.cr));
    }
    ExponentialSum fits[3];
    ASSERT_TRUE(FitRcStepResponses(c.cr, c.k2, 1e-6 * c.span, c.span, 1e-5, fits));
    EXPECT_EQ(std::fetestexcept(FE_UNDERFLOW), 0);  // the fit's fast terms that vanish are no math fault
    EXPECT_EQ(fits[0].rates, fits[2].rates);        // one set of states serves the three kernels
    // The fast terms vanish at the long lags here too.
    const SolveUnderflowGuard underflow_guard;
    for (double s = 1.3e-6 * c.span; s < c.span; s *= 1.7) {
      const double envelope = RcYcStepResponse(s, c.cr);
      EXPECT_NEAR(fits[0].At(s), RcYcStepResponse(s, c.cr), 1e-5 * envelope) << s;
      EXPECT_NEAR(fits[1].At(s), RcPStepResponse(s, c.k2), 1e-5 * std::min(1.0, std::sqrt(c.k2 / (M_PI * s)))) << s;
      EXPECT_NEAR(fits[2].At(s), RcPYcStepResponse(s, c.cr, c.k2), 1e-5 * envelope) << s;
    }
  }
  // A fit of lags that are no range at all is refused, not made.
  ExponentialSum fits[3];
  EXPECT_FALSE(FitRcStepResponses(1e-15, 1e-9, 1e-8, 1e-8, 1e-5, fits));
  EXPECT_FALSE(FitRcStepResponses(1e-15, 0.0, 1e-14, 1e-8, 1e-5, fits));
}

// For x straight between its points the sum is exact: with x(t) = t - t0 after a start at 0,
// (h * x)(t) is H2(t - t0) for any spacing of the points.
TEST(LossyLineKernelsTest, ConvolutionSumIsExactForStraightWaveforms) {
  const std::vector<double> times = {0.0, 0.3e-9, 0.5e-9, 1.4e-9, 2.0e-9};
  const double t = 2.7e-9;
  const double alpha = 1e8, td = 0.8e-9;
  std::vector<double> closed;
  ConvolutionCoefficients(times, t, [&](double lag) { return RlcH1dashTwiceIntegral(lag, alpha); }, closed);
  double sum = t * closed.back();
  for (size_t j = 0; j < times.size(); ++j) sum += closed[j] * times[j];
  EXPECT_NEAR(sum, RlcH1dashTwiceIntegral(t, alpha), 1e-12 * t);
  std::vector<double> direct, unused2, unused3;
  RlcCoefficients(times, t, td, alpha, direct, unused2, unused3);
  ASSERT_EQ(direct.size(), closed.size());
  for (size_t j = 0; j < closed.size(); ++j) EXPECT_NEAR(direct[j], closed[j], 1e-12 * std::fabs(closed[j])) << j;

  // A kernel known by its values: the numerical H2 of H2(t) itself (zero before td).
  std::vector<double> numeric;
  ConvolutionCoefficientsOfKernel(times, t, td, [&](double lag) { return RlcH2(lag, td, alpha); }, numeric);
  ASSERT_EQ(numeric.size(), times.size() + 1);
  EXPECT_EQ(numeric.back(), 0.0);  // the present point lies within the delay
  double delayed = 0.0;
  for (size_t j = 0; j < times.size(); ++j) delayed += numeric[j] * times[j];
  // Check against a fine trapezoid double integral of H2 from td to t.
  double first = 0.0, second = 0.0;
  const int steps = 200000;
  const double dx = (t - td) / steps;
  for (int i = 0; i < steps; ++i) {
    const double a = td + i * dx;
    first += 0.5 * (RlcH2(a, td, alpha) + RlcH2(a + dx, td, alpha)) * dx;
    second += first * dx;
  }
  EXPECT_NEAR(delayed / second, 1.0, 1e-4);
}

// The closed-form RLC coefficients of H2 and H3' agree with the kernels integrated at three
// Gauss points per interval, on uneven steps, with the delay inside an interval, on a point,
// and with repeated times; short and long lines (small and large Bessel arguments).
TEST(LossyLineKernelsTest, ClosedFormRlcCoefficientsMatchTheNumericalIntegration) {
  struct Case {
    double alpha;
    double td;
    std::vector<double> times;
    double t;
  };
  std::vector<double> uneven;
  for (double x = 0.0; x < 30e-9; x += (uneven.size() % 3 == 0 ? 0.07e-9 : 0.23e-9)) uneven.push_back(x);
  std::vector<double> on_delay = {0.0, 0.5e-9, 1.0e-9, 1.5e-9, 2.0e-9, 2.5e-9};
  std::vector<double> repeated = {0.0, 0.4e-9, 0.4e-9, 1.1e-9, 1.9e-9, 2.2e-9};
  const Case cases[] = {
      {4e7, 5e-9, uneven, 30.1e-9},     // the bus line: alpha td = 0.2
      {2e9, 1e-9, uneven, 30.05e-9},    // heavy loss: Bessel arguments far past 3.75
      {1e8, 1.5e-9, on_delay, 3.0e-9},  // td on a stored lag
      {3e8, 0.8e-9, repeated, 2.6e-9},
  };
  for (const Case& c : cases) {
    std::vector<double> h1, h2, h3, numeric2, numeric3;
    RlcCoefficients(c.times, c.t, c.td, c.alpha, h1, h2, h3);
    ConvolutionCoefficientsOfKernelPair(c.times, c.t, c.td,
                                        [&](double lag) { return RlcH2AndH3dash(lag, c.td, c.alpha); }, numeric2, numeric3);
    ASSERT_EQ(h2.size(), c.times.size() + 1);
    ASSERT_EQ(h3.size(), c.times.size() + 1);
    double scale2 = 0.0, scale3 = 0.0;
    for (size_t j = 0; j < h2.size(); ++j) {
      scale2 = std::max(scale2, std::fabs(numeric2[j]));
      scale3 = std::max(scale3, std::fabs(numeric3[j]));
    }
    ASSERT_GT(scale2, 0.0);
    // The two rules differ by their own errors (a few 1e-5 where alpha times a step is 0.2);
    // a wrong term would be off by far more.
    for (size_t j = 0; j < h2.size(); ++j) {
      EXPECT_NEAR(h2[j], numeric2[j], 1e-4 * scale2) << c.alpha << " " << j;
      EXPECT_NEAR(h3[j], numeric3[j], 1e-4 * scale3) << c.alpha << " " << j;
    }
  }
}

TEST(LossyLineKernelsTest, InterpolationWeightsAndStraightLineTest) {
  double w2[2];
  EXPECT_FALSE(LinearWeights(1.0, 2.0, 2.0, w2));
  ASSERT_TRUE(LinearWeights(2.5, 2.0, 3.0, w2));
  EXPECT_DOUBLE_EQ(w2[0], 0.5);
  double w3[3];
  ASSERT_TRUE(QuadraticWeights(2.0, 1.0, 2.0, 2.0, w3));  // on a point: that point alone
  EXPECT_EQ(w3[1], 1.0);
  EXPECT_FALSE(QuadraticWeights(1.5, 1.0, 2.0, 2.0, w3));
  ASSERT_TRUE(QuadraticWeights(1.5, 1.0, 2.0, 4.0, w3));
  // Exact for a parabola.
  const auto y = [](double x) { return 3.0 * x * x - x + 2.0; };
  EXPECT_NEAR(w3[0] * y(1.0) + w3[1] * y(2.0) + w3[2] * y(4.0), y(1.5), 1e-12);
  EXPECT_TRUE(StraightLineTest(0.0, 1.0, 1.0, 2.0, 2.0, 3.0, 1e-3, 1e-12));
  EXPECT_FALSE(StraightLineTest(0.0, 1.0, 1.0, 5.0, 2.0, 1.0, 1e-3, 1e-12));
}

// The exponential fits of the RLC line's kernels (H1' from lag 0, H2 and H3' from the delay on)
// stay within their tolerance over the run's lags, for light and heavy loss and for runs of
// hundreds of 1 / alpha; and the recursive convolution of a wave that is straight between
// uneven points agrees with the sum over the whole history's coefficients.
TEST(LossyLineKernelsTest, RecursiveConvolutionOfFittedKernelsMatchesTheWholeHistorySum) {
  struct Case {
    double alpha;
    double td;
    double span;
  };
  const Case cases[] = {
      {4e7, 5e-9, 160e-9},   // the example line, 32 delays
      {4e7, 5e-9, 10e-6},    // a long run: 400 / alpha
      {2e9, 1e-9, 100e-9},   // heavy loss: alpha td = 2
      {1e8, 0.2e-9, 50e-9},  // a short line
  };
  constexpr double kTolerance = 1e-5;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " td " << c.td << " span " << c.span);
    const double alpha = c.alpha, td = c.td;
    ExponentialSum h1, h2, h3;
    // The fits and the recursions leave no underflow behind: a run counts a raised flag as a
    // math fault of the device loaded next.
    std::feclearexcept(FE_ALL_EXCEPT);
    const double fastest = alpha * std::max(1.0, alpha * td);
    ASSERT_TRUE(FitExponentialSum([&](double s) { return -alpha * (ScaledBesselI0(alpha * s) - ScaledBesselI1(alpha * s)); },
                                  c.span, fastest, kTolerance, h1));
    ASSERT_TRUE(FitExponentialSum([&](double s) { return RlcH2(td + s, td, alpha); }, c.span, fastest, kTolerance, h2));
    ASSERT_TRUE(FitExponentialSum([&](double s) { return RlcH3dash(td + s, td, alpha); }, c.span, fastest, kTolerance, h3));
    EXPECT_EQ(std::fetestexcept(FE_UNDERFLOW), 0);
    // Uneven points over the span; the wave has a sharp edge and a slow swing.
    std::vector<double> times, x;
    const double base = std::min(td, c.span / 3000.0);
    for (double t = 0.0; t < 0.9 * c.span; t += base * (0.3 + 0.7 * ((times.size() * 7) % 11) / 10.0)) {
      times.push_back(t);
      x.push_back(0.3 + (t > 0.1 * c.span ? 1.0 : 0.0) + 0.5 * std::sin(t * 20.0 / c.span));
    }
    const size_t n = times.size();
    const double t = times.back() + 0.8 * base;
    const double present = 0.7;
    std::vector<double> stored(times.begin(), times.end());
    std::vector<double> c1, c2, c3;
    RlcCoefficients(stored, t, td, alpha, c1, c2, c3);
    double exact1 = c1[n] * (present - x[0]), exact2 = 0.0, exact3 = 0.0, scale = 0.0;
    for (size_t j = 0; j < n; ++j) {
      exact1 += c1[j] * (x[j] - x[0]);
      exact2 += c2[j] * (x[j] - x[0]);
      exact3 += c3[j] * (x[j] - x[0]);
    }
    for (double v : x) scale = std::max(scale, std::fabs(v - x[0]));
    // H1': the history up to the last stored point recursively, the last piece exactly.
    RecursiveConvolution conv1, conv2, conv3;
    const double w = t - times[n - 1];
    const double twice = RlcH1dashTwiceIntegral(w, alpha), once = ScaledBesselI0(alpha * w) - 1.0;
    std::feclearexcept(FE_ALL_EXCEPT);
    const double recursive1 = ConvolveRecursively(conv1, h1, stored, x, x[0], n - 2, n - 1, t, false) +
                              (x[n - 1] - x[0]) * (once - twice / w) + (present - x[0]) * twice / w;
    const double delayed = t - td;
    const size_t last = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), delayed) - times.begin()) - 1;
    const double recursive2 = ConvolveRecursively(conv2, h2, stored, x, x[0], last, last, delayed, true);
    const double recursive3 = ConvolveRecursively(conv3, h3, stored, x, x[0], last, last, delayed, true);
    EXPECT_EQ(std::fetestexcept(FE_UNDERFLOW), 0);
    EXPECT_NEAR(recursive1, exact1, 1e-4 * scale);
    EXPECT_NEAR(recursive2, exact2, 1e-4 * scale);
    EXPECT_NEAR(recursive3, exact3, 1e-4 * scale);
  }
}

}  // namespace
