// The DSP operations on sampled waveforms: the harmonics of a sine and of a square wave against
// their closed forms, the transform and its inverse, the correlations and the distortion.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "expr/expr_opcodes.h"
#include "plots/dsp_operations.h"

namespace {

constexpr double kPi = std::numbers::pi;

double Decibels(double ratio) { return 20.0 * std::log10(ratio); }

DspArray Sampled(size_t n, double (*wave)(double phase)) {
  DspArray x(n);
  for (size_t i = 0; i < n; ++i) x.re[i] = wave(static_cast<double>(i) / static_cast<double>(n));
  return x;
}

TEST(DspOperationsTest, HarmonicsOfASineGiveItsAmplitude) {
  for (const size_t k : {1u, 3u, 10u}) {
    DspArray x(1024);
    for (size_t i = 0; i < x.Size(); ++i) x.re[i] = 2.5 * std::sin(2 * kPi * static_cast<double>(k * i) / 1024.0) + 0.75;
    DspArray y;
    ASSERT_EQ(ApplyDspOperation(kOpHarm, x, y, {}), 0);
    EXPECT_NEAR(x.re[0], 0.75, 1e-12);  // the mean
    for (size_t h = 1; h <= 10; ++h) EXPECT_NEAR(x.re[h], h == k ? 2.5 : 0.0, 1e-12) << "harmonic " << h;
  }
}

// A square wave of ±1 has the odd harmonics 4/(πn) and no even ones; sampled finely over one
// period (its edges on a sample that takes the middle value), the first ten come within 0.1 dB.
TEST(DspOperationsTest, HarmonicsOfASquareFollowTheClosedForm) {
  DspArray x = Sampled(65536, [](double phase) { return phase == 0.0 || phase == 0.5 ? 0.0 : phase < 0.5 ? 1.0 : -1.0; });
  DspArray y;
  ASSERT_EQ(ApplyDspOperation(kOpHarm, x, y, {}), 0);
  for (int n = 1; n <= 10; ++n) {
    if (n % 2 == 1) {
      EXPECT_NEAR(Decibels(x.re[static_cast<size_t>(n)] / (4.0 / (kPi * n))), 0.0, 0.1) << "harmonic " << n;
    } else {
      EXPECT_LT(x.re[static_cast<size_t>(n)], 1e-9) << "harmonic " << n;
    }
  }
}

TEST(DspOperationsTest, InverseTransformGivesTheWaveformBack) {
  DspArray x = Sampled(256, [](double phase) { return std::exp(-3 * phase) * std::cos(40 * phase); });
  const DspArray original = x;
  DspArray y;
  ASSERT_EQ(ApplyDspOperation(kOpFft, x, y, {}), 0);
  ASSERT_EQ(ApplyDspOperation(kOpIft, x, y, {}), 0);
  for (size_t i = 0; i < x.Size(); ++i) {
    EXPECT_NEAR(x.re[i], original.re[i], 1e-12);
    EXPECT_NEAR(x.im[i], 0.0, 1e-12);
  }
}

// The auto-correlation at lag 0 is the energy times Δt; a waveform's coherence with itself
// peaks at 1 there; CMUL multiplies complex samples.
TEST(DspOperationsTest, CorrelationsAndProducts) {
  const DspSteps sampling{0.5, 1.0 / 32.0};
  DspArray x = Sampled(64, [](double phase) { return std::sin(2 * kPi * 3 * phase); });
  double energy = 0.0;
  for (double v : x.re) energy += v * v;
  DspArray ac = x;
  DspArray y;
  ASSERT_EQ(ApplyDspOperation(kOpAc, ac, y, sampling), 0);
  EXPECT_NEAR(ac.re[0], energy * 0.5, 1e-9);

  DspArray coh = x;
  DspArray other = x;
  ASSERT_EQ(ApplyDspOperation(kOpCoh, coh, other, sampling), 0);
  EXPECT_NEAR(coh.re[0], 1.0, 1e-12);

  DspArray a(2);
  DspArray b(2);
  a.re = {1, 2};
  a.im = {1, 0};
  b.re = {0, 3};
  b.im = {1, -1};
  ASSERT_EQ(ApplyDspOperation(kOpCmul, a, b, sampling), 0);
  EXPECT_EQ(a.re, (std::vector<double>{-1, 6}));
  EXPECT_EQ(a.im, (std::vector<double>{1, -2}));
}

// A fundamental of amplitude 1 at 1 kHz with 10 % third and 5 % fifth harmonics: the running
// distortion reaches sqrt(0.1² + 0.05²) = 11.18 %.
TEST(DspOperationsTest, HarmonicDistortionInPercent) {
  const size_t n = 1024;
  DspArray x(n);
  for (size_t i = 0; i < n; ++i) {
    const double phase = 2 * kPi * static_cast<double>(i) / static_cast<double>(n);
    x.re[i] = std::sin(phase) + 0.1 * std::sin(3 * phase) + 0.05 * std::sin(5 * phase);
  }
  DspArray fundamental(n);
  fundamental.re[1] = 1000.0;
  const DspSteps sampling{1e-3 / n, 1000.0};
  DspArray unused;
  ASSERT_EQ(ApplyDspOperation(kOpHarm, x, unused, sampling), 0);
  ASSERT_EQ(ApplyDspOperation(kOpThd, x, fundamental, sampling), 0);
  EXPECT_EQ(x.re[1], 0.0);
  EXPECT_NEAR(x.re[3], 10.0, 1e-9);
  EXPECT_NEAR(x.re[n / 2], std::hypot(10.0, 5.0), 1e-9);
  EXPECT_EQ(x.re[n / 2 + 1], 0.0);
}

TEST(DspOperationsTest, PointCountIsTheNearestPowerOfTwo) {
  const struct {
    int intervals;
    int points;
  } cases[] = {{999, 1024}, {700, 512}, {768, 512}, {10, 64}, {100, 128}, {10000000, 262144}};
  for (const auto& c : cases) EXPECT_EQ(DspPointCount(c.intervals), c.points) << c.intervals;
}

TEST(DspOperationsTest, OperandCounts) {
  for (int code : {kOpCmul, kOpCs, kOpCc, kOpCoh, kOpThd, kOpIhd}) EXPECT_EQ(DspOperandCount(code), 2) << code;
  for (int code : {kOpHarm, kOpFft, kOpIft, kOpConj, kOpPsd, kOpAs, kOpAc}) EXPECT_EQ(DspOperandCount(code), 1) << code;
  EXPECT_EQ(DspOperandCount(0), 0);
}

}  // namespace
