#include "plots/plot_cursors.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Two runs of a sampled sine, 40 points a period over two and a half periods; the second run
// has twice the amplitude.
CursorCurve TwoSineRuns(std::vector<double>& xs, std::vector<double>& ys) {
  constexpr int kPoints = 101;
  for (int run = 0; run < 2; ++run) {
    for (int i = 0; i < kPoints; ++i) {
      xs.push_back(i);
      ys.push_back((run + 1) * std::sin(2.0 * M_PI * i / 40.0));
    }
  }
  CursorCurve curve;
  curve.x = [&xs](int32_t i) { return xs[static_cast<size_t>(i)]; };
  curve.y = [&ys](int32_t i) { return ys[static_cast<size_t>(i)]; };
  curve.first = {0, kPoints};
  curve.last = {kPoints - 1, 2 * kPoints - 1};
  curve.newest = 2 * kPoints - 1;
  return curve;
}

TEST(PlotCursorsTest, PeaksAndValleysStepAPeriodApart) {
  std::vector<double> xs, ys;
  const CursorCurve c = TwoSineRuns(xs, ys);
  // The sine peaks at 10, 50, 90 and has its valleys at 30, 70.
  EXPECT_EQ(FindCursorPoint(c, 0, kCursorRight, kCursorPeak), 10);
  EXPECT_EQ(FindCursorPoint(c, 10, kCursorRight, kCursorPeak), 50);
  EXPECT_EQ(FindCursorPoint(c, 50, kCursorRight, kCursorPeak), 90);
  EXPECT_EQ(FindCursorPoint(c, 90, kCursorLeft, kCursorPeak), 50);
  EXPECT_EQ(FindCursorPoint(c, 10, kCursorRight, kCursorValley), 30);
  EXPECT_EQ(FindCursorPoint(c, 30, kCursorRight, kCursorValley), 70);
  // Past the last peak the walk wraps to the start of the run and finds the first again.
  EXPECT_EQ(FindCursorPoint(c, 90, kCursorRight, kCursorPeak), 10);
  // The steepest slope: the zero crossings.
  EXPECT_NEAR(FindCursorPoint(c, 12, kCursorRight, kCursorInflection), 20, 1);
  // No direction: nothing for the walks.
  EXPECT_EQ(FindCursorPoint(c, 12, 0, kCursorPeak), 0);
}

TEST(PlotCursorsTest, NextHighLowAndTheRunsAboveAndBelow) {
  std::vector<double> xs, ys;
  const CursorCurve c = TwoSineRuns(xs, ys);
  EXPECT_EQ(FindCursorPoint(c, 5, kCursorRight, kCursorNext), 6);
  EXPECT_EQ(FindCursorPoint(c, 100, kCursorRight, kCursorNext), 0);  // wraps to the run's start
  EXPECT_EQ(FindCursorPoint(c, 0, kCursorLeft, kCursorNext), 100);
  // Up: the same X in the next run; from the last run up wraps to the first.
  EXPECT_EQ(FindCursorPoint(c, 37, kCursorUp, kCursorNext), 101 + 37);
  EXPECT_EQ(FindCursorPoint(c, 101 + 37, kCursorUp, kCursorNext), 37);
  EXPECT_EQ(FindCursorPoint(c, 101 + 37, kCursorDown, kCursorNext), 37);
  EXPECT_EQ(FindCursorPoint(c, 37, kCursorRight, kCursorHigh), 10);
  EXPECT_EQ(FindCursorPoint(c, 37, kCursorRight, kCursorLow), 30);
  EXPECT_EQ(FindCursorPoint(c, 37, kCursorUp, kCursorHigh), 101 + 10);
  EXPECT_EQ(FindCursorPoint(c, 37, kCursorRight, kCursorGlobalLow), 101 + 30);
  // Peak up: the neighbouring run from one point back, walked to the right.
  EXPECT_EQ(FindCursorPoint(c, 12, kCursorUp, kCursorPeak), 101 + 50);
  // A point in no run, and a function that is none.
  EXPECT_EQ(FindCursorPoint(c, 500, kCursorRight, kCursorNext), -1);
  EXPECT_EQ(FindCursorPoint(c, 5, kCursorRight, 18669), 0);
}

TEST(PlotCursorsTest, AMonotonicRunGivesItsHighestPointAsPeak) {
  std::vector<double> xs{0, 1, 2, 3, 4}, ys{0, 1, 2, 3, 4};
  CursorCurve c;
  c.x = [&xs](int32_t i) { return xs[static_cast<size_t>(i)]; };
  c.y = [&ys](int32_t i) { return ys[static_cast<size_t>(i)]; };
  c.first = {0};
  c.last = {4};
  c.newest = 4;
  EXPECT_EQ(FindCursorPoint(c, 1, kCursorRight, kCursorPeak), 4);
  EXPECT_EQ(FindCursorPoint(c, 3, kCursorLeft, kCursorValley), 0);
  EXPECT_EQ(FindCursorPoint(c, 2, kCursorRight, kCursorValley), 0);
}

// The slope between the cursors by unit: per unit of X, per octave and per decade of X (a gain
// falling 20 dB a decade falls 6.02 dB an octave); an X difference, or an X ratio, with no
// logarithm reads INF.
TEST(PlotCursorsTest, TheSlopeReadOutIsPerUnitOfXPerOctaveOrPerDecade) {
  const struct {
    double xa, ya, xb, yb;
    int method;
    double slope;  // NAN: INF
  } cases[] = {
      {1.0, 2.0, 3.0, 6.0, kSlopeNormal, 2.0},
      {1e3, -3.0, 1e4, -23.0, kSlopeDbPerDecade, -20.0},
      {1e3, -3.0, 1e4, -23.0, kSlopeDbPerOctave, -20.0 * std::log10(2.0)},
      {2e3, -10.0, 1e3, -4.0, kSlopeDbPerOctave, -6.0},  // an octave down, 6 dB up
      {5.0, 1.0, 5.0, 2.0, kSlopeNormal, NAN},
      {5.0, 1.0, 5.0, 2.0, kSlopeDbPerDecade, NAN},
      {0.0, 1.0, 10.0, 2.0, kSlopeDbPerDecade, NAN},
      {1.0, 1.0, 2.0, 1.0, kSlopeNormal, 0.0},
  };
  for (const auto& c : cases) {
    const std::string text = CursorSlopeText(c.xa, c.ya, c.xb, c.yb, c.method);
    if (std::isnan(c.slope)) {
      EXPECT_EQ(text, "INF") << c.xa << " " << c.xb << " method " << c.method;
    } else {
      ASSERT_NE(text, "INF");
      EXPECT_NEAR(std::stod(text), c.slope, std::max(1e-9, std::fabs(c.slope) * 5e-3)) << text;
    }
  }
}

}  // namespace
