// The surface of a 3D plot: a rectangular grid of Y values over two step variables of a finished
// stepped, temperature-list or Monte Carlo analysis, one along X and one along Z. A grid row
// belongs to one Z value: the two runs of the Z walk whose Z values enclose it are found, the Y
// curve of each is evaluated at every grid X and the row is interpolated between the two. The Y
// curve of a run is the plotted waveform itself read at X (waveform mode, X is then the
// waveform's own X), or a performance function measured over the runs that differ only in the X
// variable (performance mode). The grid has one more point than patches in each direction,
// evenly spaced (in log10 on a logarithmic axis) between the plot ranges of X and Z.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "expr/expr_compiled.h"
#include "plots/plot_cursors.h"
#include "specialplots/plot_spec.h"
#include "specialplots/run_counting.h"

// The three axes of a surface.
constexpr int kSurfaceX = 0;
constexpr int kSurfaceY = 1;
constexpr int kSurfaceZ = 2;

constexpr int kDefaultSurfacePatches = 40;
// A rebuild shows its progress for source graphs of more points than this.
constexpr int32_t kSurfaceProgressPoints = 100000;
// "Preparing data points %d%% complete."
constexpr int kMessagePreparingDataPoints = 31220;

// What a 3D window asks to be plotted (its stored settings).
struct SurfaceRequest {
  PlotSpec* spec = nullptr;  // its graph index and X variable are brought up to date
  int patchesX = kDefaultSurfacePatches;
  int patchesZ = kDefaultSurfacePatches;
  bool performance = false;  // Y is a performance function, else the waveform itself
};

struct SurfaceGrid {
  std::array<double, 3> dataMin{};
  std::array<double, 3> dataMax{};
  std::array<double, 3> plotMin{};
  std::array<double, 3> plotMax{};
  std::array<bool, 3> linear{true, true, true};
  std::vector<double> xValues;            // patchesX + 1 grid X values
  std::vector<double> zValues;            // patchesZ + 1 grid Z values
  std::vector<std::vector<double>> rows;  // rows[row][column]: the grid Y values
  std::array<std::string, 3> axisNames;
  // Set once a rebuild has taken the data ranges.
  bool dataBuilt = false;
  // The source graph holds digital states.
  bool digital = false;
  // A rebuild ran out of memory.
  bool outOfMemory = false;
  // The condition of a performance Y, compiled by the rebuild.
  CRPNHeader compiledCondition;

  SurfaceGrid() = default;
  ~SurfaceGrid();
  SurfaceGrid(const SurfaceGrid&) = delete;
  SurfaceGrid& operator=(const SurfaceGrid&) = delete;

  int Columns() const { return static_cast<int>(xValues.size()); }
  int RowCount() const { return static_cast<int>(rows.size()); }
  // The grid exists: there is something to draw.
  bool HasGrid() const { return dataBuilt && !rows.empty() && !xValues.empty(); }
  double Y(int column, int row) const { return rows[static_cast<size_t>(row)][static_cast<size_t>(column)]; }
  // An axis whose data ends are equal (nothing can be drawn over it).
  bool HasEmptyRange() const;
  // Plot ranges = data ranges on all three axes.
  void RestoreRanges() { plotMin = dataMin, plotMax = dataMax; }
  // Drops the grid and the compiled condition.
  void FreeData();
};

// Builds the grid from the runs the plot data store. Returns false when nothing was built (no
// graphs, an axis variable whose option is off, a waveform no graph plots, a condition that does
// not compile, no memory): the grid is then empty. `progress` is called with the percentage of
// the rows done when the source graph holds more than kSurfaceProgressPoints points.
bool RebuildSurface(SurfaceGrid& surface, const RunGrid& grid, SurfaceRequest request,
                    const std::function<void(int percent)>& progress = {});

// The X and Z data ranges from the axis variables (equal ends double the maximum), the Y data
// range from the graph's; each put in order. Returns whether some axis still has equal ends.
bool SetDataRanges(SurfaceGrid& surface, const RunGrid& grid, const PlotSpec& spec);
// X: a stepping entry is logarithmic when its method is Log, the own X follows the graph; Y the
// graph's; Z like X.
void SetAxisLinearFlags(SurfaceGrid& surface, const RunGrid& grid, const PlotSpec& spec);
// "Y vs X vs Z" with the held steps' text: Y is the performance call (in full) or the graph's Y
// expression, X and Z the step variables' names (the own X: the graph's X expression).
std::string ComposeAutoTitle(const RunGrid& grid, const PlotSpec& spec, bool performance);
// The axis names: as the title's, with the performance call in its short form.
std::array<std::string, 3> GetAxisNames(const RunGrid& grid, const PlotSpec& spec, bool performance);

// The value of the Z variable in a run (the step number under simultaneous stepping, counted
// from the walk's first run).
double ZValueOfRun(const RunGrid& grid, int code, int run, int first);
// The run r of the walk first, first + step, ... last whose Z value and that of run r + step
// enclose z (rising or falling); the walk's last run when none do; -1 for an empty walk.
int FindRunForZ(const RunGrid& grid, int code, double z, int first, int last, int step);

// Piecewise-linear interpolation in samples (x ascending or descending), optionally in log10 of
// x or y; a digital curve takes the sample at or left of x. The search starts at `start` and the
// index of the sample interval found is left in `found`.
double InterpolateSamples(double x, bool digital, const std::vector<double>& xs, const std::vector<double>& ys,
                          int start, bool log_x, bool log_y, int& found);

// ---- Cursors on the surface: a grid row, a column and an X that may lie between two columns.
struct SurfaceCursor {
  int column = 0;
  int row = 0;
  double x = 0.0;
  bool placed = false;
};
struct SurfacePoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};
// Y of a grid row at x: the grid value at column k when x is its X, else interpolated between
// columns k and k + 1.
double InterpolateRowY(const SurfaceGrid& surface, int column, int row, double x);
SurfacePoint SurfaceCursorPoint(const SurfaceGrid& surface, const SurfaceCursor& cursor);
// The grid as the cursor functions see a plotted curve: its rows are the runs, its points the
// grid points (flat index row x columns + column).
CursorCurve SurfaceCurve(const SurfaceGrid& surface);
// The cursor after a cursor function (kCursorNext...) in a direction (kCursorLeft...): it moves
// to the point the function finds; it stays when the function finds none.
void StepSurfaceCursor(const SurfaceGrid& surface, SurfaceCursor& cursor, int direction, int function);
// Go To X and Go To Y on the surface: the cursor moves along its grid row to the next place,
// searched from the column after its own and then from the row's start, where the row's X (axis
// kSurfaceX) or Y (kSurfaceY) reaches `value`; its X is the value itself, or the X where the row
// crosses the Y value (for a digital waveform the first column in that state). False, and the
// cursor stays, when the row never reaches it.
bool GotoSurfaceCursorValue(const SurfaceGrid& surface, SurfaceCursor& cursor, int axis, double value);
// The cursors after a rebuild: the left one at the first point of the first row, the right one
// at its last point.
void PlaceSurfaceCursors(const SurfaceGrid& surface, std::array<SurfaceCursor, 2>& cursors);
