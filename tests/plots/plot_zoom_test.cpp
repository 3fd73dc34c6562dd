/*
 * Checks how zooming, panning and range setting change the axis ranges held in each PlotGraph. The
 * group calls take the whole graph list with a group number and edit the matching graphs in place.
 * Later steps of a test build on the ranges that earlier steps left behind.
 */
#include "plots/plot_zoom.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

PlotGraph Graph(int group, double x0, double x1, double y0, double y1, bool x_linear = true) {
  PlotGraph g;
  g.flags = kGraphPlot;
  g.plotGroup = group;
  g.xLinear = x_linear;
  g.xMin = x0;
  g.xMax = x1;
  g.yMin = y0;
  g.yMax = y1;
  return g;
}

TEST(PlotZoomTest, ZoomAndPanMoveTheShownRangesOfOneGroup) {
  std::vector<PlotGraph> graphs{Graph(1, 0, 100, -10, 10), Graph(2, 0, 100, 0, 1)};
  // Zooming in moves each bound a quarter of the span inward, so 0..100 becomes 25..75; zooming
  // out moves it half the span outward, giving -50..150.
  ZoomGroup(graphs, 1, true);
  EXPECT_DOUBLE_EQ(graphs[0].xMin, 25);
  EXPECT_DOUBLE_EQ(graphs[0].xMax, 75);
  EXPECT_DOUBLE_EQ(graphs[0].yMin, -5);
  EXPECT_DOUBLE_EQ(graphs[1].xMax, 100);  // the other group stays
  graphs[0] = Graph(1, 0, 100, -10, 10);
  ZoomGroup(graphs, 1, false);
  EXPECT_DOUBLE_EQ(graphs[0].xMin, -50);
  EXPECT_DOUBLE_EQ(graphs[0].xMax, 150);
  // Panning: a tenth of a linear range, a decade of a logarithmic one.
  graphs = {Graph(1, 0, 10, 0, 1), Graph(2, 10, 1000, 0, 1, false)};
  PanGroup(graphs, 1, kPanLeft);
  EXPECT_DOUBLE_EQ(graphs[0].xMin, -1);
  EXPECT_DOUBLE_EQ(graphs[0].xMax, 9);
  // Both bounds are multiplied by ten, which keeps the axis two decades wide.
  PanGroup(graphs, 2, kPanRight);
  EXPECT_DOUBLE_EQ(graphs[1].xMin, 100);
  EXPECT_DOUBLE_EQ(graphs[1].xMax, 10000);
  PanGroup(graphs, 1, kPanUp);
  EXPECT_DOUBLE_EQ(graphs[0].yMin, 0.1);
}

TEST(PlotZoomTest, InvalidRangesAreRefusedAndDigitalGraphsZoomInTimeOnly) {
  PlotGraph log_axis = Graph(1, 1, 100, 0, 1, false);
  EXPECT_FALSE(SetRangeChecked(log_axis, 0, 0, 10));
  EXPECT_FALSE(SetRangeChecked(log_axis, 0, -1, 10));
  EXPECT_TRUE(SetRangeChecked(log_axis, 0, 0.5, 10));
  PlotGraph linear = Graph(1, 0, 1, 0, 1);
  EXPECT_TRUE(SetRangeChecked(linear, 1, 0, 1e-3));
  // Zero is accepted as a linear bound, but a nonzero one as small as 1e-60 is not.
  EXPECT_FALSE(SetRangeChecked(linear, 1, 1e-60, 1));
  EXPECT_FALSE(SetRangeChecked(linear, 1, 0, 1e51));
  // Zooming out past 0 on a logarithmic axis is refused; the graph keeps its range.
  std::vector<PlotGraph> graphs{Graph(1, 1, 100, 0, 1, false)};
  // Half the span of 99 on each side would put the lower bound at -48.5.
  ZoomGroup(graphs, 1, false);
  EXPECT_DOUBLE_EQ(graphs[0].xMin, 1);
  std::vector<PlotGraph> digital{Graph(1, 0, 100, 0, 1)};
  digital[0].digital = true;
  ZoomGroup(digital, 1, true);
  EXPECT_DOUBLE_EQ(digital[0].xMin, 25);
  EXPECT_DOUBLE_EQ(digital[0].yMax, 1);
  // The limit scales come back, and say so once.
  graphs[0].limitScales = {1, 0, 10, 1};
  // The X maximum goes from 100 back to 10; the second call finds nothing left to restore.
  EXPECT_TRUE(RestoreLimitScales(graphs));
  EXPECT_DOUBLE_EQ(graphs[0].xMax, 10);
  EXPECT_FALSE(RestoreLimitScales(graphs));
  // A descending axis keeps its direction.
  PlotGraph turned = Graph(1, 10, 0, 0, 1);
  // Passing false asks for a descending axis: 10..0 stays as it is, while the ascending 0..10 set
  // below is swapped.
  KeepOrientation(turned, 0, false);
  EXPECT_DOUBLE_EQ(turned.xMin, 10);
  turned.xMin = 0;
  turned.xMax = 10;
  KeepOrientation(turned, 0, false);
  EXPECT_DOUBLE_EQ(turned.xMin, 10);
}

}  // namespace
