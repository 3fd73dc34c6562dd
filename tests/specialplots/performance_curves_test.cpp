// Performance curves and Monte Carlo values measured over the runs of real analyses.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "specialplots/monte_carlo_values.h"
#include "specialplots/performance_curves.h"
#include "tests/specialplots/rc_step_fixture.h"

namespace {

TEST_F(RcStepTest, SteppedResistorPlotsRiseTimeAgainstR) {
  // The slowest run has RC = 2 ms and reaches 90 % at RC ln 10, about 4.6 ms. A shorter range
  // would leave that run without a rise time.
  Transient().limits[kTransientTimeRange] = "5m";
  Transient().limits[kTransientMaxStep] = "5u";
  // From 1k to 2k by 250 makes five runs: 1000, 1250, 1500, 1750 and 2000 ohms.
  StepResistor("1k", "2k", "250");
  ASSERT_EQ(Run(), kOk);
  const RunGrid grid = RunGridOf(&data, kKindTransient);
  ASSERT_EQ(GetRunCount(grid), 5);
  ASSERT_EQ(grid.storedRuns, 5);

  std::vector<PlotSpec> specs(1);
  specs[0].Init(0, grid);
  // Init chooses the X data from the grid: the stepped variable here, the case number in the Monte
  // Carlo test below.
  EXPECT_EQ(specs[0].xData, kStepVariableEntry);
  specs[0].perfFunction = kPerfRiseTime;
  specs[0].args = {1, 0.1, 0.9};
  const std::vector<PerformanceCurve> curves = BuildPerformanceCurves(specs, grid);
  ASSERT_EQ(curves.size(), 1u);
  EXPECT_EQ(curves[0].xLabel, "R1");
  EXPECT_EQ(curves[0].yLabel, "Rise_Time(V(N2))");
  ASSERT_EQ(curves[0].points.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    const double r = 1e3 + 250.0 * static_cast<double>(k);
    EXPECT_DOUBLE_EQ(curves[0].points[k].x, r);
    // For 1k this is 2.197 ms, and the 1 % allowed is about 22 us, a few of the 5 us time steps.
    const double closed_form = r * 1e-6 * std::log(9.0);
    EXPECT_NEAR(curves[0].points[k].y, closed_form, 0.01 * closed_form) << r;
  }
  // The title spells out the whole call, with the condition 1 before the occurrence 1, while the Y
  // label above gives only the waveform.
  EXPECT_EQ(BuildTitle(specs, grid), "Rise_Time(V(N2),1,1,0.1,0.9) vs R1");
}

TEST_F(RcStepTest, WithoutRepeatedRunsThereIsNoPerformanceData) {
  ASSERT_EQ(Run(), kOk);
  const RunGrid grid = RunGridOf(&data, kKindTransient);
  EXPECT_FALSE(PerformanceDataExists(grid));
  std::vector<PlotSpec> specs(1);
  specs[0].Init(0, grid);
  const std::vector<PerformanceCurve> curves = BuildPerformanceCurves(specs, grid);
  ASSERT_EQ(curves.size(), 1u);
  // The curve for the spec is still there, only without points, so curves can be indexed like
  // specs. A missing waveform, in the next test, gets one dummy point instead.
  EXPECT_TRUE(curves[0].points.empty());
}

TEST_F(RcStepTest, UnplottedWaveformIsMissingAndGetsTheDummyPoint) {
  StepResistor("1k", "2k", "1k");
  ASSERT_EQ(Run(), kOk);
  const RunGrid grid = RunGridOf(&data, kKindTransient);
  std::vector<PlotSpec> specs(1);
  specs[0].Init(0, grid);
  specs[0].expression = "V(N1)";
  // The build also writes to specs: it marks the spec as missing and sets its graph index to -1,
  // so the checks on specs must follow this call.
  const std::vector<PerformanceCurve> curves = BuildPerformanceCurves(specs, grid);
  EXPECT_TRUE(specs[0].missing);
  EXPECT_EQ(specs[0].graphIndex, -1);
  EXPECT_TRUE(curves[0].hidden);
  ASSERT_EQ(curves[0].points.size(), 1u);
  EXPECT_EQ(curves[0].points[0].x, kDummyPointX);
  EXPECT_EQ(curves[0].points[0].y, 0.0);
}

TEST_F(RcStepTest, MonteCarloValuesAreTheMeasurementOfEachRun) {
  // R1 of a model with a 10 % lot tolerance over 8 runs: each run's high value of V(N2) is the
  // charge reached at 3 ms with that run's resistance.
  circuit_.textArea = ".MODEL RM RES (R=1 LOT=10%)";
  SetAttribute(circuit_, *resistor, kAttrModel, "RM");
  Transient().monteCarlo.options = kMonteCarloOn | kMonteCarloUniform;
  Transient().monteCarlo.runs = "8";
  ASSERT_EQ(Run(), kOk);
  const RunGrid grid = RunGridOf(&data, kKindTransient);
  ASSERT_TRUE(grid.monteCarloOn);
  ASSERT_EQ(grid.storedRuns, 8);

  PlotSpec spec;
  spec.Init(0, grid);
  EXPECT_EQ(spec.xData, kStepVariableCase);
  spec.perfFunction = kPerfHighY;
  CRPNHeader condition;
  MonteCarloValues values;
  ASSERT_EQ(BuildMonteCarloValues(spec, grid, condition, values), kOk) << LastMessageText();
  ASSERT_EQ(values.values.size(), 8u);
  std::vector<double> expected;
  for (int run = 0; run < 8; ++run) {
    // The stored waveform's own largest value.
    const StoreGraph& stored = data.Store().Graphs()[0];
    double high = -1e300;
    // Point indexes run on across runs, and lastIndex is itself a point of the run, so the loop
    // includes it.
    for (int32_t i = stored.firstIndex[static_cast<size_t>(run)]; i <= stored.lastIndex[static_cast<size_t>(run)]; ++i) {
      high = std::max(high, data.StoredY(0, i));
    }
    // Exact equality holds because both sides pick one of the same stored numbers and compute
    // nothing from it.
    EXPECT_EQ(values.values[static_cast<size_t>(run)], high);
    expected.push_back(high);
  }
  // The runs differ, each within what a 10 % resistance change gives.
  const MonteCarloStatistics s = GetValueRange(values.values, 8);
  EXPECT_LT(s.low, s.high);
  // More resistance means less charge at 3 ms, so 1.1 times R1 bounds the low end at about 0.935
  // and 0.9 times R1 the high end at about 0.964. The 1e-3 leaves room for the simulation's own
  // error.
  EXPECT_GT(s.low, 1 - std::exp(-3 / 1.1) - 1e-3);
  EXPECT_LT(s.high, 1 - std::exp(-3 / 0.9) + 1e-3);
  double mean = 0;
  for (double v : expected) mean += v / 8;
  EXPECT_NEAR(s.mean, mean, 1e-15);
}

TEST(MonteCarloValuesTest, StatisticsOfFourValues) {
  const MonteCarloStatistics s = GetValueRange({1, 2, 3, 4}, 4);
  EXPECT_EQ(s.low, 1);
  EXPECT_EQ(s.high, 4);
  EXPECT_EQ(s.mean, 2.5);
  // The squared deviations 2.25, 0.25, 0.25 and 2.25 add up to 5 and are divided by the count 4,
  // not by 3.
  EXPECT_DOUBLE_EQ(s.sigma, std::sqrt(1.25));
  // The second argument decides how many values are used, so a count of 0 gives zeros although two
  // values are passed.
  const MonteCarloStatistics none = GetValueRange({1, 2}, 0);
  EXPECT_EQ(none.low, 0);
  EXPECT_EQ(none.high, 0);
  const MonteCarloStatistics equal = GetValueRange(std::vector<double>(100, 3.5), 100);
  EXPECT_EQ(equal.low, equal.high);
  EXPECT_EQ(equal.mean, 3.5);
  // Equal values must give exactly 0, with no rounding residue.
  EXPECT_EQ(equal.sigma, 0);
}

TEST(MonteCarloValuesTest, HistogramBinsAndTheirEnds) {
  // Ten intervals over 0..9: bins of width 1, the last one holding 9 and what lies within
  // 1 % of a bin above it.
  double shown = 0;
  std::vector<int> counts = CountHistogram({0, 0.5, 1, 4.99, 9, 9.005}, 0, 9, 10, &shown);
  EXPECT_EQ(counts, (std::vector<int>{2, 1, 0, 0, 1, 0, 0, 0, 0, 2}));
  EXPECT_EQ(shown, 100);
  // One percent of a bin is 0.01, so -0.005 still counts in the first bin while -0.02 and 9.02 are
  // left out. Two of four values remain, which is the 50 % shown.
  counts = CountHistogram({0, 9.02, -0.005, -0.02}, 0, 9, 10, &shown);
  EXPECT_EQ(counts, (std::vector<int>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(shown, 50);
  // Equal values: no width, no bars.
  EXPECT_TRUE(CountHistogram(std::vector<double>(100, 2.0), 2, 2, 11, &shown).empty());
}

TEST(MonteCarloValuesTest, DisplayedRangeIsOrderedAndClampedToTheData) {
  const MonteCarloStatistics data{1, 2, 5, 1};
  const struct {
    double low, high, expected_low, expected_high;
  } cases[] = {{2, 4, 2, 4}, {4, 2, 2, 4}, {0, 9, 1, 5}, {6, -3, 1, 5}};
  for (const auto& c : cases) {
    double low = c.low, high = c.high;
    // The ends are changed in place. 6 and -3 are both swapped and clamped, which gives 1 and 5.
    ClampDisplayedRange(data, low, high);
    EXPECT_EQ(low, c.expected_low);
    EXPECT_EQ(high, c.expected_high);
  }
}

TEST(MonteCarloValuesTest, ValuesShareOneEngineeringScale) {
  MonteCarloValues values;
  FormatCode format;
  ChooseValueScale(1.2e-3, 2.5e-3, values);
  EXPECT_EQ(values.suffix, "M");
  EXPECT_EQ(FormatMonteCarloValue(values, format, 1.2e-3), "1.2M");
  // The suffix stays with the chosen scale, so a value below the range is written 0.25M and does
  // not get a smaller unit of its own.
  EXPECT_EQ(FormatMonteCarloValue(values, format, 2.5e-4), "0.25M");
  // Ends more than 3 decades apart: the width chooses.
  ChooseValueScale(1e-6, 2e-2, values);
  EXPECT_EQ(values.suffix, "M");
}

}  // namespace
