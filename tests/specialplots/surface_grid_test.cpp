// The surface of a 3D plot built from the runs of real and synthetic analyses: its grid values
// are the runs' own values where grid and runs meet, and interpolated between them elsewhere.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "specialplots/perf_search.h"
#include "specialplots/surface_grid.h"
#include "tests/specialplots/rc_filter_surface_fixture.h"
#include "tests/specialplots/synthetic_waveforms.h"

namespace {

constexpr double kR[5] = {1e3, 2e3, 3e3, 4e3, 5e3};
constexpr double kC[5] = {100e-9, 200e-9, 300e-9, 400e-9, 500e-9};

// The gain at 100 Hz over R1 (X) and C1 (Z): with 8 patches each way every second grid point is
// a run; the value there is that run's measurement and the filter's closed form, and the points
// between are interpolated between their neighbours.
TEST_F(RcFilterSurfaceTest, PerformanceGridHoldsEachRunsMeasurementAndTheClosedForm) {
  ASSERT_EQ(Run(), kOk);
  const RunGrid grid = RunGridOf(&data, kKindAc);
  ASSERT_EQ(grid.storedRuns, 25);
  PlotSpec spec;
  spec.Init(0, grid);
  EXPECT_EQ(spec.xData, kStepVariableEntry);
  EXPECT_EQ(spec.zData, kStepVariableEntry + 1);
  spec.perfFunction = kPerfYLevel;
  spec.args = {1, 100, 0};
  SurfaceGrid surface;
  ASSERT_TRUE(RebuildSurface(surface, grid, {&spec, 8, 8, true}));
  ASSERT_EQ(surface.Columns(), 9);
  ASSERT_EQ(surface.RowCount(), 9);
  EXPECT_DOUBLE_EQ(surface.plotMin[kSurfaceX], 1e3);
  EXPECT_DOUBLE_EQ(surface.plotMax[kSurfaceX], 5e3);
  EXPECT_NEAR(surface.plotMin[kSurfaceZ], 100e-9, 1e-18);
  EXPECT_NEAR(surface.plotMax[kSurfaceZ], 500e-9, 1e-18);
  EXPECT_EQ(surface.axisNames[kSurfaceX], "R1");
  EXPECT_EQ(surface.axisNames[kSurfaceY], "Y_Level(DB(V(N2)))");
  EXPECT_EQ(surface.axisNames[kSurfaceZ], "C1");
  EXPECT_EQ(ComposeAutoTitle(grid, spec, true), "Y_Level(DB(V(N2)),1,1,100) vs R1 vs C1");

  PerfSearch search;
  search.view = &data;
  search.graph = 0;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      search.run = i * 5 + j;  // C1 changes fastest
      ASSERT_EQ(search.Evaluate(kPerfYLevel, 1, 100, 0), kOk);
      const double grid_value = surface.Y(2 * i, 2 * j);
      EXPECT_NEAR(grid_value, search.result.value, 1e-9) << kR[i] << " " << kC[j];
      EXPECT_NEAR(grid_value, GainDb(100, kR[i], kC[j]), 0.05) << kR[i] << " " << kC[j];
    }
  }
  // Half way between two resistances and between two capacitances.
  EXPECT_NEAR(surface.Y(1, 0), (surface.Y(0, 0) + surface.Y(2, 0)) / 2, 1e-9);
  EXPECT_NEAR(surface.Y(0, 1), (surface.Y(0, 0) + surface.Y(0, 2)) / 2, 1e-9);
  // The Y range is the grid's: the lowest gain at the largest R and C, the highest at the
  // smallest.
  EXPECT_DOUBLE_EQ(surface.dataMin[kSurfaceY], surface.Y(8, 8));
  EXPECT_DOUBLE_EQ(surface.dataMax[kSurfaceY], surface.Y(0, 0));
}

// The waveform itself along its own X (the frequency, a logarithmic axis) for each resistance,
// C1 held at its first value: every grid row at a resistance is that run's curve.
TEST_F(RcFilterSurfaceTest, WaveformGridReadsEachRunAlongItsOwnX) {
  ASSERT_EQ(Run(), kOk);
  const RunGrid grid = RunGridOf(&data, kKindAc);
  PlotSpec spec;
  spec.Init(0, grid);
  spec.zData = kStepVariableEntry;  // R1
  SurfaceGrid surface;
  ASSERT_TRUE(RebuildSurface(surface, grid, {&spec, 60, 4, false}));
  EXPECT_EQ(spec.xData, kStepVariableOwnX);
  EXPECT_FALSE(surface.linear[kSurfaceX]);
  EXPECT_EQ(surface.axisNames[kSurfaceX], "F");
  EXPECT_DOUBLE_EQ(surface.plotMin[kSurfaceX], 10);
  EXPECT_DOUBLE_EQ(surface.plotMax[kSurfaceX], 1e4);
  for (int row = 0; row < 5; ++row) {
    EXPECT_DOUBLE_EQ(surface.zValues[static_cast<size_t>(row)], kR[row]);
    const int run = row * 5;
    const StoreGraph& stored = data.Store().Graphs()[0];
    for (int column = 0; column <= 60; column += 10) {
      const double f = surface.xValues[static_cast<size_t>(column)];
      EXPECT_NEAR(surface.Y(column, row), GainDb(f, kR[row], kC[0]), 0.01) << f;
      // The grid frequencies are the sweep's own: the grid value is the stored point.
      const int32_t index = stored.firstIndex[static_cast<size_t>(run)] + column;
      EXPECT_NEAR(data.StoredX(0, index), f, 1e-9 * f);
      EXPECT_NEAR(surface.Y(column, row), data.StoredY(0, index), 1e-9) << f;
    }
  }
}

// ---- Synthetic runs: three Z values of one stepping entry over four points of X each.
class SurfaceEdgeTest : public ::testing::Test {
 protected:
  // Graph 0 holds y = k * x over x = 0..3 for the k of each run; entry 0 steps `values`.
  RunGrid Store(const std::vector<double>& values) {
    SyntheticGraph graph;
    std::vector<RunRecord> records;
    for (const double k : values) {
      graph.runs.push_back(PointsOf({0, 1, 2, 3}, {0, k, 2 * k, 3 * k}));
      RunRecord record;
      record.stepValues[0] = k;
      records.push_back(record);
    }
    StoreSyntheticGraphs(data, {graph}, records);
    PlotGraph& g = data.MutableGraphs()[0];
    g.yMin = 0;
    g.yMax = 1;
    g.dataMinX = 0;
    g.dataMaxX = 3;
    RunGrid grid;
    grid.view = &data;
    grid.kind = 0;
    grid.steppingOn = true;
    grid.entryOn[0] = true;
    grid.stepCount[0] = static_cast<int>(values.size());
    grid.method[0] = kStepLinear;
    grid.storedRuns = static_cast<int>(values.size());
    return grid;
  }
  PlotSpec WaveformSpec() {
    PlotSpec spec;
    spec.expression = "V(OUT)";
    spec.zData = kStepVariableEntry;
    return spec;
  }
  AnalysisData data;
};

TEST_F(SurfaceEdgeTest, RowsBetweenRunsInterpolateBetweenTheirTwoRuns) {
  const RunGrid grid = Store({1, 2, 4});
  PlotSpec spec = WaveformSpec();
  SurfaceGrid surface;
  ASSERT_TRUE(RebuildSurface(surface, grid, {&spec, 3, 6, false}));
  // Z from 1 to 4 in steps of 0.5: the row at z = 3 lies half way between the runs of 2 and 4.
  ASSERT_EQ(surface.RowCount(), 7);
  EXPECT_DOUBLE_EQ(surface.zValues[4], 3.0);
  EXPECT_DOUBLE_EQ(surface.Y(3, 4), 9.0);
  EXPECT_DOUBLE_EQ(surface.Y(3, 6), 12.0);  // the last run's own curve
  EXPECT_DOUBLE_EQ(surface.Y(2, 1), 3.0);   // z = 1.5 between 1 and 2
  EXPECT_DOUBLE_EQ(surface.dataMin[kSurfaceY], 0.0);
  EXPECT_DOUBLE_EQ(surface.dataMax[kSurfaceY], 12.0);

  // Fewer rows than runs: each row still takes its own two runs.
  ASSERT_TRUE(RebuildSurface(surface, grid, {&spec, 3, 2, false}));
  EXPECT_DOUBLE_EQ(surface.zValues[1], 2.5);
  EXPECT_DOUBLE_EQ(surface.Y(3, 1), 7.5);

  // A list given in falling order is walked as well.
  data.ClearGraphs();
  const RunGrid falling = Store({4, 2, 1});
  ASSERT_TRUE(RebuildSurface(surface, falling, {&spec, 3, 6, false}));
  EXPECT_DOUBLE_EQ(surface.Y(3, 4), 9.0);
  EXPECT_DOUBLE_EQ(surface.Y(3, 0), 3.0);
}

TEST_F(SurfaceEdgeTest, ASingleRunGivesAFlatSurfaceOfZerosFromZeroToOne) {
  const RunGrid grid = Store({27});
  PlotSpec spec = WaveformSpec();
  SurfaceGrid surface;
  ASSERT_TRUE(RebuildSurface(surface, grid, {&spec, 3, 3, false}));
  // Equal ends of the Z range double its maximum.
  EXPECT_DOUBLE_EQ(surface.plotMin[kSurfaceZ], 27.0);
  EXPECT_DOUBLE_EQ(surface.plotMax[kSurfaceZ], 54.0);
  for (const std::vector<double>& row : surface.rows) {
    for (const double y : row) EXPECT_EQ(y, 0.0);
  }
  EXPECT_DOUBLE_EQ(surface.dataMin[kSurfaceY], 0.0);
  EXPECT_DOUBLE_EQ(surface.dataMax[kSurfaceY], 1.0);
}

TEST_F(SurfaceEdgeTest, NothingIsBuiltWithoutTheAxisOptionOrTheWaveform) {
  const RunGrid grid = Store({1, 2});
  SurfaceGrid surface;
  PlotSpec spec = WaveformSpec();
  spec.zData = kStepVariableTemperature;  // no temperature list
  EXPECT_FALSE(RebuildSurface(surface, grid, {&spec, 3, 3, false}));
  EXPECT_FALSE(surface.HasGrid());
  spec = WaveformSpec();
  spec.zData = kStepVariableEntry + 1;  // entry 1 is off
  EXPECT_FALSE(RebuildSurface(surface, grid, {&spec, 3, 3, false}));
  spec = WaveformSpec();
  spec.expression = "V(IN)";  // plotted by no graph
  EXPECT_FALSE(RebuildSurface(surface, grid, {&spec, 3, 3, false}));
  EXPECT_EQ(spec.graphIndex, -1);
  spec = WaveformSpec();
  EXPECT_TRUE(RebuildSurface(surface, grid, {&spec, 3, 3, false}));
  EXPECT_TRUE(surface.HasGrid());
}

// Patch counts as a circuit file may hold them: none or fewer is taken as 2, a huge one is
// bounded.
TEST_F(SurfaceEdgeTest, PatchCountsFromAFileAreBounded) {
  const RunGrid grid = Store({1, 2});
  PlotSpec spec = WaveformSpec();
  SurfaceGrid surface;
  ASSERT_TRUE(RebuildSurface(surface, grid, {&spec, -5, 100000000, false}));
  EXPECT_EQ(surface.Columns(), 3);
  EXPECT_EQ(surface.RowCount(), 2001);
}

TEST(SurfaceGridTest, InterpolatesSamplesLinearlyLogarithmicallyAndDigitally) {
  const std::vector<double> xs{1, 10, 100, 1000};
  const std::vector<double> ys{1, 2, 3, 4};
  const struct {
    const char* what;
    double x;
    bool digital, log_x, log_y;
    double expected;
  } cases[] = {
      {"on a sample", 10, false, false, false, 2},
      {"linear between", 55, false, false, false, 2.5},
      {"log10 of x", std::sqrt(10.0), false, true, false, 1.5},
      {"log10 of y", 55, false, false, true, std::sqrt(2.0 * 3.0)},
      {"digital takes the left sample", 55, true, false, false, 2},
      {"digital on the right sample", 100, true, false, false, 3},
      {"beyond the end", 5000, false, false, false, 4},
  };
  for (const auto& c : cases) {
    int found = 0;
    EXPECT_NEAR(InterpolateSamples(c.x, c.digital, xs, ys, 0, c.log_x, c.log_y, found), c.expected, 1e-12) << c.what;
  }
}

TEST_F(SurfaceEdgeTest, CursorsStepAlongRowsAndBetweenThem) {
  const RunGrid grid = Store({1, 2, 3});
  PlotSpec spec = WaveformSpec();
  SurfaceGrid surface;
  ASSERT_TRUE(RebuildSurface(surface, grid, {&spec, 3, 2, false}));
  std::array<SurfaceCursor, 2> cursors;
  PlaceSurfaceCursors(surface, cursors);
  EXPECT_EQ(cursors[0].column, 0);
  EXPECT_EQ(cursors[1].column, 3);
  SurfaceCursor& k = cursors[0];
  StepSurfaceCursor(surface, k, kCursorRight, kCursorNext);
  StepSurfaceCursor(surface, k, kCursorUp, kCursorNext);
  const SurfacePoint p = SurfaceCursorPoint(surface, k);
  EXPECT_DOUBLE_EQ(p.x, 1.0);
  EXPECT_DOUBLE_EQ(p.z, 2.0);
  EXPECT_DOUBLE_EQ(p.y, 2.0);
  // Between two columns, Next to the left goes to the column on the left first.
  k.x = 1.5;
  EXPECT_DOUBLE_EQ(SurfaceCursorPoint(surface, k).y, 3.0);
  StepSurfaceCursor(surface, k, kCursorLeft, kCursorNext);
  EXPECT_EQ(k.column, 1);
  EXPECT_DOUBLE_EQ(k.x, 1.0);
  StepSurfaceCursor(surface, k, kCursorRight, kCursorGlobalHigh);
  EXPECT_EQ(k.row, 2);
  EXPECT_EQ(k.column, 3);
}

TEST_F(SurfaceEdgeTest, GoToXAndYMoveACursorAlongItsRowFromThePointAfterIt) {
  // Rows k = 1, 2, 3 of y = k * x over the columns x = 0, 1, 2, 3.
  const RunGrid grid = Store({1, 2, 3});
  PlotSpec spec = WaveformSpec();
  SurfaceGrid surface;
  ASSERT_TRUE(RebuildSurface(surface, grid, {&spec, 3, 2, false}));
  struct Case {
    const char* what;
    int column;
    double x;
    int axis;
    double value;
    bool found;
    int newColumn;
    double newX;
  };
  const Case cases[] = {
      {"X between two columns", 0, 0.0, kSurfaceX, 2.5, true, 2, 2.5},
      {"X on a column is that column's point", 0, 0.0, kSurfaceX, 2.0, true, 2, 2.0},
      {"Y crossed between columns gives the X there", 0, 0.0, kSurfaceY, 3.0, true, 1, 1.5},
      {"behind the cursor the search starts again at the row's start", 3, 3.0, kSurfaceY, 1.0, true, 0, 0.5},
      {"the cursor's own point is found only after the rest of the row", 1, 1.0, kSurfaceX, 1.0, true, 1, 1.0},
      {"a Y above the row's top is not reached", 1, 1.0, kSurfaceY, 7.0, false, 1, 1.0},
  };
  for (const Case& c : cases) {
    SurfaceCursor k{c.column, 1, c.x, true};
    EXPECT_EQ(GotoSurfaceCursorValue(surface, k, c.axis, c.value), c.found) << c.what;
    EXPECT_EQ(k.row, 1) << c.what;
    EXPECT_EQ(k.column, c.newColumn) << c.what;
    EXPECT_DOUBLE_EQ(k.x, c.newX) << c.what;
    if (c.found && c.axis == kSurfaceY) {
      EXPECT_DOUBLE_EQ(SurfaceCursorPoint(surface, k).y, c.value) << c.what;
    }
  }
  // The Z axis is no Go To axis.
  SurfaceCursor k{0, 1, 0.0, true};
  EXPECT_FALSE(GotoSurfaceCursorValue(surface, k, kSurfaceZ, 2.0));
}

}  // namespace
