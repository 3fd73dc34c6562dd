#include "plots/numeric_output_tables.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(NumericOutputTablesTest, LinearInterpolateTakesTheMeanOfAZeroWideInterval) {
  EXPECT_DOUBLE_EQ(LinearInterpolate(4.0, 2.0, 1.5, 2.0, 1.0), 3.0);
  EXPECT_DOUBLE_EQ(LinearInterpolate(4.0, 2.0, 7.0, 1.0, 1.0), 3.0);
}

// A stored curve: X rows that rise, fall back and rise again, as the runs of a stepped analysis
// and a DC sweep's return path store them.
TEST(NumericOutputTablesTest, FindCurveCrossingFindsTheFirstIntervalHoldingXFromTheStart) {
  const std::vector<double> xs = {0.0, 1.0, 2.0, 3.0, 1.5, 0.5};
  const std::vector<double> ys = {0.0, 10.0, 20.0, 30.0, 40.0, 50.0};
  const StoredRowReader x_row = [&](int32_t i) { return xs[static_cast<size_t>(i)]; };
  const StoredRowReader y_row = [&](int32_t i) { return ys[static_cast<size_t>(i)]; };
  struct Case {
    double x;
    bool exact;
    int32_t start;
    bool independent;
    double value;
    int32_t index;
  };
  const Case cases[] = {
      {1.5, false, 0, false, 15.0, 1},   // interpolated in the rising part
      {1.5, true, 0, false, 10.0, 1},    // exact: the lower sample
      {2.0, true, 0, false, 20.0, 1},    // exact at the upper end: the upper sample
      {2.0, false, 3, false, 30.0 + 10.0 / 1.5, 3},  // from index 3 on, the falling part holds x
      {9.0, false, 0, false, 50.0, 5},   // nowhere: the last value at the last index
      {0.25, false, 5, false, 50.0, 5},  // the start is the last index: its value
      // The analysis's own variable: a target inside its range that no interval after the start
      // holds takes the first interval after the start.
      {0.25, false, 2, true, 20.0 + (30.0 - 20.0) * (0.25 - 2.0), 2},
  };
  for (const Case& c : cases) {
    double value = 0.0;
    const int32_t index = FindCurveCrossing(value, c.x, c.exact, x_row, y_row, c.independent, 5, c.start, 0);
    EXPECT_DOUBLE_EQ(value, c.value) << "x " << c.x << " start " << c.start;
    EXPECT_EQ(index, c.index) << "x " << c.x << " start " << c.start;
  }
}

TEST(NumericOutputTablesTest, FindCurveCrossingInterpolatesInDecadesOnLogarithmicAxes) {
  const std::vector<double> xs = {10.0, 1000.0};
  const std::vector<double> ys = {1.0, 100.0};
  const StoredRowReader x_row = [&](int32_t i) { return xs[static_cast<size_t>(i)]; };
  const StoredRowReader y_row = [&](int32_t i) { return ys[static_cast<size_t>(i)]; };
  double value = 0.0;
  FindCurveCrossing(value, 100.0, false, x_row, y_row, true, 1, 0, kCrossingLogX);
  EXPECT_DOUBLE_EQ(value, 50.5);  // halfway in decades of X, linear in Y
  FindCurveCrossing(value, 100.0, false, x_row, y_row, true, 1, 0, kCrossingLogX | kCrossingLogY);
  EXPECT_NEAR(value, 10.0, 1e-12);  // halfway in decades of both
}

}  // namespace
