#include "plots/plot_scaling.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct NiceCase {
  const char* name;
  bool table;
  bool logarithmic;
  double high, low;
  double expectHigh, expectLow, expectStep;
};

TEST(PlotScalingTest, NiceRangesRoundToFiveDivisions) {
  const NiceCase cases[] = {
      {"decades centre the data", false, false, 0.87, 0.13, 1.0, 0.0, 0.2},
      {"decades of a negative range", false, false, -0.13, -0.87, 0.0, -1.0, 0.2},
      {"decades of a decreasing range", false, false, 0.13, 0.87, 0.0, 1.0, 0.2},
      {"decades of a range that is five steps already", false, false, 7.0, -3.0, 7.0, -3.0, 2.0},
      {"decades widen the step and centre the window", false, false, 6.5, -3.0, 12.0, -8.0, 4.0},
      {"table from the mantissas", true, false, 7.3, 0.0, 10.0, 0.0, 2.0},
      {"table of a negative range", true, false, 0.0, -7.3, 0.0, -10.0, 2.0},
      {"logarithmic decades stay at or above 10^0", false, true, 6.0, 0.0, 10.0, 0.0, 2.0},
      // The decade step is the first of 1, 2, 3, 4, 5, 10, 20... times the power of ten at or
      // below a fifth of the range.
      {"decade step 1", false, false, 5.0, 0.0, 5.0, 0.0, 1.0},
      {"decade step 2", false, false, 9.0, 0.0, 10.0, 0.0, 2.0},
      {"decade step 3", false, false, 13.0, 0.0, 15.0, 0.0, 3.0},
      {"decade step 4", false, false, 17.0, 0.0, 20.0, 0.0, 4.0},
      {"decade step 5", false, false, 22.0, 0.0, 25.0, 0.0, 5.0},
      {"decade step 10", false, false, 38.0, -2.0, 40.0, -10.0, 10.0},
      {"decade step 20 of the next power", false, false, 75.0, -5.0, 80.0, -20.0, 20.0},
      // The table's step is the first of its mantissas at or above a quarter of the range.
      {"table mantissa 12", true, false, 4.8, 0.0, 6.0, 0.0, 1.2},
      {"table mantissa 15", true, false, 6.0, 0.0, 7.5, 0.0, 1.5},
      {"table mantissa 16", true, false, 6.4, 0.0, 8.0, 0.0, 1.6},
      {"table mantissa 25", true, false, 10.0, 0.0, 12.5, 0.0, 2.5},
      {"table mantissa 60 below 1", true, false, 2.2, 0.1, 3.0, 0.0, 0.6},
      {"table mantissa 75", true, false, 30.0, 0.0, 37.5, 0.0, 7.5},
  };
  for (const NiceCase& c : cases) {
    double high = 0.0, low = 0.0, step = 0.0;
    const int result = c.table ? NiceRangeFromTable(c.high, c.low, 5, high, low, step)
                               : NiceRangeByDecades(c.logarithmic, c.high, c.low, 5, high, low, step);
    ASSERT_EQ(result, 0) << c.name;
    EXPECT_NEAR(high, c.expectHigh, 1e-12) << c.name;
    EXPECT_NEAR(low, c.expectLow, 1e-12) << c.name;
    EXPECT_NEAR(step, c.expectStep, 1e-12) << c.name;
  }
  double high = 0.0, low = 0.0, step = 0.0;
  EXPECT_EQ(NiceRangeByDecades(false, 1.0, 1.0, 5, high, low, step), -1);
}

PlotGraph Plotted(int group, double min_y, double max_y) {
  PlotGraph graph;
  graph.flags = kGraphPlot;
  graph.plotGroup = group;
  graph.dataMinY = min_y;
  graph.dataMaxY = max_y;
  graph.dataMinX = 0.0;
  graph.dataMaxX = 1e-3;
  graph.rangeMode = {kRangeAutomatic, kRangeAutomatic};
  return graph;
}

TEST(PlotScalingTest, AutomaticAxesTakeTheDataThenANiceRange) {
  std::vector<PlotGraph> graphs{Plotted(1, 0.13, 0.87), Plotted(1, 5.0, 5.0), Plotted(2, 0.0, 0.0)};
  graphs[0].axisMarkX = 'T';
  PlotScaleContext context;
  context.analysisKind = kKindTransient;
  context.tMin = 0.0;
  context.tMax = 2e-3;
  CompactPlotGroups(graphs);
  SetAutoAxesToData(graphs);
  // A constant waveform at 5 spans 2.5 to 10; at 0 it spans -1 to 1.
  EXPECT_DOUBLE_EQ(graphs[1].yMin, 2.5);
  EXPECT_DOUBLE_EQ(graphs[1].yMax, 10.0);
  EXPECT_DOUBLE_EQ(graphs[2].yMin, -1.0);
  EXPECT_DOUBLE_EQ(graphs[2].yMax, 1.0);
  ShareGroupRanges(graphs, context);
  EXPECT_TRUE(ComputeNiceRanges(graphs, context, true, true, true));
  // The time axis keeps the analysis's range; the Y axes are rounded; all are settled.
  EXPECT_DOUBLE_EQ(graphs[0].xMax, 2e-3);
  EXPECT_NEAR(graphs[0].yMin, 0.0, 1e-12);
  EXPECT_NEAR(graphs[0].yMax, 1.0, 1e-12);
  EXPECT_EQ(graphs[0].rangeMode[1], kRangeSettled);
  EXPECT_DOUBLE_EQ(graphs[0].limitScales[3], graphs[0].yMax);
}

// Auto Scale of the current graph's group: its graphs take a nice range of their data (a
// decreasing X axis stays decreasing); the other group keeps the range the user gave it.
TEST(PlotScalingTest, AutoScaleOfOneGroupLeavesTheOtherGroupsAlone) {
  std::vector<PlotGraph> graphs{Plotted(1, 0.13, 0.87), Plotted(2, 0.13, 0.87)};
  PlotScaleContext context;
  CompactPlotGroups(graphs);
  for (PlotGraph& graph : graphs) {
    graph.rangeMode = {kRangeSettled, kRangeSettled};
    graph.xMin = 2e-3;  // zoomed by the user, X decreasing
    graph.xMax = 0.5e-3;
    graph.yMin = -5.0;
    graph.yMax = 5.0;
  }
  AutoScaleGroup(graphs, 2, context, true);
  EXPECT_NEAR(graphs[1].yMin, 0.0, 1e-12);
  EXPECT_NEAR(graphs[1].yMax, 1.0, 1e-12);
  EXPECT_GT(graphs[1].xMin, graphs[1].xMax);
  EXPECT_NEAR(graphs[1].xMin, 1e-3, 1e-15);
  EXPECT_NEAR(graphs[1].xMax, 0.0, 1e-15);
  EXPECT_EQ(graphs[1].rangeMode, (std::array<int, 2>{kRangeSettled, kRangeSettled}));
  EXPECT_DOUBLE_EQ(graphs[0].yMin, -5.0);
  EXPECT_DOUBLE_EQ(graphs[0].yMax, 5.0);
  EXPECT_DOUBLE_EQ(graphs[0].xMin, 2e-3);
  EXPECT_DOUBLE_EQ(graphs[0].xMax, 0.5e-3);
}

TEST(PlotScalingTest, GroupsAreCompactedAndShareScaleNumbers) {
  std::vector<PlotGraph> graphs{Plotted(2, 0, 1), Plotted(5, 0, 1), Plotted(5, 0, 1), Plotted(7, 0, 1)};
  for (PlotGraph& graph : graphs) {
    graph.yMin = 0.0;
    graph.yMax = 1.0;
  }
  graphs[2].digital = true;
  PlotScaleContext context;
  CompactPlotGroups(graphs);
  EXPECT_EQ(graphs[0].plotGroup, 1);
  EXPECT_EQ(graphs[1].plotGroup, 2);
  EXPECT_EQ(graphs[3].plotGroup, 3);
  EXPECT_EQ(graphs[2].positionInGroup, 1);
  SetGroupKinds(graphs);
  EXPECT_EQ(graphs[0].groupKind, 0);
  EXPECT_EQ(graphs[1].groupKind, 2);

  // Two analog graphs of one group with the same Y range and format: only the first numbers it.
  std::vector<PlotGraph> pair{Plotted(1, 0, 1), Plotted(1, 0, 1)};
  for (PlotGraph& graph : pair) {
    graph.yMin = 0.0;
    graph.yMax = 1.0;
  }
  CompactPlotGroups(pair);
  ChooseScaleLabels(pair, context);
  EXPECT_TRUE(pair[0].scaleLabel);
  EXPECT_FALSE(pair[1].scaleLabel);
  pair[1].yMax = 2.0;
  ChooseScaleLabels(pair, context);
  EXPECT_TRUE(pair[1].scaleLabel);
}

TEST(PlotScalingTest, LogarithmicAutomaticRangeNeverReachesZero) {
  std::vector<PlotGraph> graphs{Plotted(1, 0.0, 0.0)};
  graphs[0].yLinear = false;
  graphs[0].yMin = -5.0;
  graphs[0].yMax = -5.0;
  graphs[0].rangeMode = {kRangeSettled, kRangeAutomatic};
  PlotScaleContext context;
  CompactPlotGroups(graphs);
  ComputeNiceRanges(graphs, context, false, false, true);
  EXPECT_DOUBLE_EQ(graphs[0].yMax, 1e-4);
  EXPECT_DOUBLE_EQ(graphs[0].yMin, 1e-9);
}

}  // namespace
