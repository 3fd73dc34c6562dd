/*
 * Checks the arithmetic behind a plot's axes: values to pixels and back, the number of divisions
 * and the places of logarithmic grid lines. SetAxisMapping takes both ends by reference and may
 * correct them, so the ends are variables here.
 */
#include "plots/plot_axis.h"

#include <gtest/gtest.h>

namespace {

TEST(PlotAxisTest, MappingPutsTheEndsOnThePlotEdges) {
  // X over 400 pixels ending at 450; Y over 200 pixels from the top at 20.
  double x_min = 0.0, x_max = 10e-3;
  // The maximum lies at the last argument and the minimum at that plus the span: 450 - 400 = 50
  // for X, 20 + 200 = 220 for Y.
  const AxisMapping x = SetAxisMapping(x_min, x_max, true, -400, 450);
  EXPECT_EQ(MapValueToPixel(x, 0.0), 50);
  EXPECT_EQ(MapValueToPixel(x, 10e-3), 450);
  EXPECT_NEAR(PixelToValue(x, 250), 5e-3, 1e-12);
  double y_min = 1.0, y_max = 1000.0;
  const AxisMapping y = SetAxisMapping(y_min, y_max, false, 200, 20);
  EXPECT_EQ(MapValueToPixel(y, 1000.0), 20);
  EXPECT_EQ(MapValueToPixel(y, 1.0), 220);
  EXPECT_NEAR(PixelToValue(y, 120), std::sqrt(1000.0), 1e-6);
  // Equal ends become 0 to 1; a logarithmic minimum of 0 starts five decades below the maximum.
  double a = 3.0, b = 3.0;
  SetAxisMapping(a, b, true, 100, 0);
  EXPECT_EQ(a, 0.0);
  EXPECT_EQ(b, 1.0);
  double c = 0.0, d = 100.0;
  SetAxisMapping(c, d, false, 100, 0);
  EXPECT_DOUBLE_EQ(c, 1e-3);
  // Pixels beyond the int32 range are limited.
  EXPECT_EQ(MapValueToPixel(x, 1e300), 2147483647);
}

TEST(PlotAxisTest, DivisionsFollowThePlotHeight) {
  struct Case {
    bool linear, y;
    double low, high;
    int height, line, expect;
  } cases[] = {
      {true, false, 0, 1, 50, 10, 10},   {true, true, 0, 1, 200, 10, 10}, {true, true, 0, 1, 79, 10, 5},
      {true, true, 0, 1, 39, 10, 2},     {false, true, 1, 1000, 50, 10, 3}, {false, false, 1, 2, 50, 10, 1},
  };
  // Among the linear cases, X keeps 10 divisions at height 50, while Y drops to 5 at 79 and 2 at
  // 39. Three decades give 3, and less than one still gives 1.
  for (const Case& c : cases) EXPECT_EQ(DivisionCount(c.linear, c.y, c.low, c.high, c.height, c.line), c.expect);
}

TEST(PlotAxisTest, LogarithmicGridLinesAtDecadesOrEveryMultiple) {
  EXPECT_EQ(LogGridValues(1.0, 1000.0, false), (std::vector<double>{1, 10, 100, 1000}));
  const std::vector<double> minor = LogGridValues(1.0, 1000.0, true);
  // Three decades of nine multiples each, plus the closing 1000, make 28.
  ASSERT_EQ(minor.size(), 28u);
  EXPECT_DOUBLE_EQ(minor[1], 2.0);
  EXPECT_DOUBLE_EQ(minor[10], 20.0);
  EXPECT_DOUBLE_EQ(minor.back(), 1000.0);
}

}  // namespace
