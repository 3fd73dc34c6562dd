/*
 * Turns the stored runs of a repeated analysis into a rectangular grid of Y values and moves two
 * cursors over it. RebuildSurface drives the work: it checks the axis variables, sets ranges and
 * scale flags, fills the grid X and Z values, then blends each row from the curves of two
 * neighbouring runs of the Z walk. Those curves come from stored waveform samples or from
 * measurements repeated along X, and both are read through InterpolateSamples. The cursor
 * functions present the finished grid as one flat curve, so the general curve searches work on it;
 * they do nothing useful before a successful rebuild.
 */
#include "specialplots/surface_grid.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/error_codes.h"
#include "core/real_complex_math.h"
#include "core/show_message.h"
#include "plots/analysis_data.h"
#include "specialplots/perf_search.h"

namespace {

// The most patches along one axis a rebuild takes (a count read from a file may be anything).
constexpr int kMaxSurfacePatches = 2000;

bool IsSteppedAxis(int code) { return code >= kStepVariableEntry && code < kStepVariableEntry + kStepEntryCount; }

// Needs a code that IsSteppedAxis accepts: 1003 gives entry 3, while a code below 1000 would wrap
// to a huge unsigned index.
size_t StepEntryIndex(int code) { return static_cast<size_t>(code - kStepVariableEntry); }

const PlotGraph* SourceGraph(const RunGrid& grid, int index) {
  // A missing view and a bad index both give null, so callers test the pointer instead of checking
  // the index themselves.
  if (grid.view == nullptr || index < 0 || static_cast<size_t>(index) >= grid.view->Graphs().size()) return nullptr;
  return &grid.view->Graphs()[static_cast<size_t>(index)];
}

// Whether the analysis has the option an axis variable needs.
bool AxisVariableAvailable(const RunGrid& grid, int code, bool own_x_allowed) {
  if (code == kStepVariableTemperature) return grid.temperatureList;
  if (code == kStepVariableCase) return grid.monteCarloOn;
  if (code == kStepVariableOwnX) return own_x_allowed;
  // The range test inside IsSteppedAxis has to succeed before entryOn is indexed.
  if (IsSteppedAxis(code)) return grid.steppingOn && grid.entryOn[StepEntryIndex(code)];
  return false;
}

// Linear interpolation between (xa, ya) and (xb, yb) at x, in log10 of x and of y when asked (a
// logarithm of a value that is not positive falls back to the linear form).
double InterpolatePair(double x, double xa, double xb, double ya, double yb, bool log_x, bool log_y) {
  // The two axes fall back separately: a nonpositive X makes the position linear but leaves a
  // logarithmic Y in force.
  if (log_x && x > 0 && xa > 0 && xb > 0) {
    x = std::log10(x);
    xa = std::log10(xa);
    xb = std::log10(xb);
  }
  // Samples sharing one X would divide by zero; t = 0 takes the first one's Y. At t = 0.5 between
  // Y values 1 and 100, the logarithmic form gives 10 and the linear one 50.5.
  const double t = xb == xa ? 0.0 : (x - xa) / (xb - xa);
  if (log_y && ya > 0 && yb > 0) return std::pow(10.0, std::log10(ya) + (std::log10(yb) - std::log10(ya)) * t);
  return ya + (yb - ya) * t;
}

// Grid values from min to max, evenly spaced (in log10 on a logarithmic axis whose ends are both
// positive), the last one the maximum exactly.
void FillGridValues(std::vector<double>& values, double min, double max, bool linear) {
  const size_t n = values.size();
  if (n == 0) return;
  values[0] = min;
  if (n == 1) return;
  if (!linear && min > 0 && max > 0) {
    // The n values span n - 1 intervals: from 1 to 100 with three values the ratio is 100^(1/2) =
    // 10, giving 1, 10, 100.
    const double ratio = std::pow(max / min, 1.0 / static_cast<double>(n - 1));
    for (size_t i = 1; i < n; ++i) values[i] = values[i - 1] * ratio;
  } else {
    const double step = (max - min) / static_cast<double>(n - 1);
    for (size_t i = 1; i < n; ++i) values[i] = min + static_cast<double>(i) * step;
  }
  // Repeated multiplication gathers rounding error; without this the last grid value could land
  // just beside the range end and miss the last sample or run.
  values[n - 1] = max;
}

// The waveform of run `run` read at each grid X; the curve is left as it is for a run the plot
// data do not store.
void EvaluateWaveformCurve(const RunGrid& grid, int graph_index, int run, const std::vector<double>& xs,
                           std::vector<double>& curve) {
  AnalysisData& data = *grid.view;
  WaveformStore& store = data.Store();
  // A negative graph index becomes a huge unsigned number here and is turned away by the same
  // comparison.
  if (run < 0 || run >= store.RunCount() || static_cast<size_t>(graph_index) >= store.Graphs().size()) return;
  // Cleared only once the run is known to be stored; a stored run without points therefore yields
  // zeros, not the previous contents of the buffer.
  std::fill(curve.begin(), curve.end(), 0.0);
  const StoreGraph& stored = store.Graphs()[static_cast<size_t>(graph_index)];
  if (static_cast<size_t>(run) >= stored.firstIndex.size() || static_cast<size_t>(run) >= stored.lastIndex.size()) return;
  const int32_t first = stored.firstIndex[static_cast<size_t>(run)];
  // The recorded end of a run is capped at the newest stored point, so no index beyond it is read.
  const int32_t last = std::min(stored.lastIndex[static_cast<size_t>(run)], stored.newestIndex);
  if (first < 0 || last < first) return;
  const PlotGraph& graph = data.Graphs()[static_cast<size_t>(graph_index)];
  const int x_row = stored.rows[kStoreRowX];
  const int y_row = stored.rows[kStoreRowY];
  // The run's points, read once.
  const size_t count = static_cast<size_t>(last - first + 1);
  // The samples are copied out because the grid columns search them repeatedly, and
  // InterpolateSamples works on plain vectors.
  std::vector<double> px(count), py(count);
  bool monotonic = true;
  for (size_t k = 0; k < count; ++k) {
    px[k] = store.GetValue(x_row, first + static_cast<int32_t>(k));
    py[k] = store.GetValue(y_row, first + static_cast<int32_t>(k));
    // Equal neighbouring X values still count as rising. One step back makes the search restart
    // from the first sample for each column, so the first interval enclosing X wins.
    if (k > 0 && px[k] < px[k - 1]) monotonic = false;
  }
  int start = 0;
  for (size_t c = 0; c < xs.size(); ++c) {
    int found = 0;
    // The graph keeps linear flags while the interpolation wants logarithmic ones, hence the
    // negations.
    curve[c] = InterpolateSamples(xs[c], graph.digital, px, py, start, !graph.xLinear, !graph.yLinear, found);
    // The grid X values rise: a rising curve goes on from the interval just found.
    start = monotonic ? std::max(found - 1, 0) : 0;
  }
}

// The performance function over the runs that differ from run `run` only in the X variable, read
// at each grid X; a run whose measurement does not exist gives no sample.
void EvaluatePerformanceCurve(const RunGrid& grid, PlotSpec& spec, CRPNHeader& condition, const SurfaceGrid& surface,
                              int run, std::vector<double>& curve) {
  // Cleared before anything is measured, so a curve with no valid measurement is zero throughout.
  std::fill(curve.begin(), curve.end(), 0.0);
  // The runs visited are run, run + stride, run + 2 * stride and so on. With two nested entries of
  // 3 and 4 steps, X on the first gives count 3 and stride 4, so run 1 leads to runs 1, 5 and 9.
  // The starting run must have X at its first step, because k only counts upward.
  int count = 1;
  int stride = 1;
  if (spec.xData == kStepVariableTemperature) {
    count = GetRunGroupCount(grid);
    // Neighbouring temperatures lie one whole block of stepping runs apart.
    stride = GetRunCount(grid);
  } else if (IsSteppedAxis(spec.xData)) {
    count = grid.stepCount[StepEntryIndex(spec.xData)];
    stride = GetRunCountProduct(grid, static_cast<int>(StepEntryIndex(spec.xData)));
  } else {
    // Monte Carlo cases are stored one after another, so the stride stays 1.
    count = grid.monteCarloRuns;
  }
  // One search object serves the whole curve; within the loop just its run number changes.
  PerfSearch search;
  search.view = grid.view;
  search.graph = spec.graphIndex;
  search.condition = &condition;
  std::vector<double> xs, ys;
  bool monotonic = true;
  for (int k = 0; k < count; ++k) {
    const int q = run + k * std::max(stride, 1);
    // Run numbers rise with k, so the first one past the stored runs ends the walk. An unfinished
    // set of runs gives a shorter curve.
    if (q < 0 || q >= grid.storedRuns) break;
    search.run = q;
    // A failed measurement is skipped, not entered as zero, so the interpolation bridges the gap
    // between its neighbours.
    if (search.Evaluate(spec.perfFunction, spec.args[0], spec.args[1], spec.args[2]) != kOk) continue;
    // Under simultaneous stepping a stepped X axis counts the steps.
    const double x = grid.simultaneous && IsSteppedAxis(spec.xData) ? k + 1.0 : RunAxisValue(grid, spec.xData, q);
    if (!xs.empty() && x < xs.back()) monotonic = false;
    xs.push_back(x);
    ys.push_back(search.result.value);
  }
  if (xs.empty()) return;
  int start = 0;
  for (size_t c = 0; c < surface.xValues.size(); ++c) {
    int found = 0;
    // Measured values are treated as continuous even when the source graph is digital. The linear
    // flags of the surface must already be set when this runs.
    curve[c] = InterpolateSamples(surface.xValues[c], false, xs, ys, start, !surface.linear[kSurfaceX],
                                  !surface.linear[kSurfaceY], found);
    start = monotonic ? std::max(found - 1, 0) : 0;
  }
}

// The Y curve of run `run` at the grid X values: the performance function's, or the plotted
// waveform's.
void EvaluateRowCurve(const RunGrid& grid, PlotSpec& spec, SurfaceGrid& surface, int run, std::vector<double>& curve,
                      bool performance) {
  if (performance) {
    EvaluatePerformanceCurve(grid, spec, surface.compiledCondition, surface, run, curve);
  } else {
    EvaluateWaveformCurve(grid, spec.graphIndex, run, surface.xValues, curve);
  }
}

}  // namespace

// After FreeData the header is released a second time here, so FreeCompiledExpr has to accept one
// that is already freed.
SurfaceGrid::~SurfaceGrid() { FreeCompiledExpr(compiledCondition); }

bool SurfaceGrid::HasEmptyRange() const {
  for (size_t a = 0; a < 3; ++a) {
    if (dataMin[a] == dataMax[a]) return true;
  }
  return false;
}

// Ranges, flags and names stay as they are; HasGrid turns false because the vectors are empty.
void SurfaceGrid::FreeData() {
  xValues.clear();
  zValues.clear();
  rows.clear();
  FreeCompiledExpr(compiledCondition);
}

// The search only moves forward from start, so a caller may pass a start other than 0 only when
// the wanted interval cannot lie before it. Empty samples, or fewer Y than X values, give 0.
double InterpolateSamples(double x, bool digital, const std::vector<double>& xs, const std::vector<double>& ys,
                          int start, bool log_x, bool log_y, int& found) {
  found = 0;
  if (xs.empty() || ys.size() < xs.size()) return 0.0;
  const int last = static_cast<int>(xs.size()) - 1;
  int i = std::clamp(start, 0, last);
  // Handles a start on the last sample, which has no interval to its right, including a curve of
  // one sample.
  if (i >= last && x >= xs[static_cast<size_t>(i)]) {
    found = i;
    return ys[static_cast<size_t>(i)];
  }
  for (; i < last; ++i) {
    const double a = xs[static_cast<size_t>(i)];
    const double b = xs[static_cast<size_t>(i) + 1];
    // Both orders are tested, so falling X works too. The closed ends mean an X on a shared sample
    // stops at the earlier interval.
    if ((a <= x && x <= b) || (b <= x && x <= a)) break;
  }
  found = i;
  if (digital) {
    // At a digital edge the new state counts: with X 0, 1, 2 and states 0, 1, 0, x = 1 stops in
    // interval 0 and moves on to sample 1, giving 1. The reported index stays 0.
    if (i < last && x == xs[static_cast<size_t>(i) + 1]) ++i;
    return ys[static_cast<size_t>(std::min(i, last))];
  }
  if (i >= last) return ys[static_cast<size_t>(last)];
  const size_t k = static_cast<size_t>(i);
  return InterpolatePair(x, xs[k], xs[k + 1], ys[k], ys[k + 1], log_x, log_y);
}

// Ranges are ordered last because doubling can reverse them: 5..5 becomes 5..10, but -5..-5
// becomes -5..-10 and is swapped to -10..-5. A range of 0..0 stays empty, and the result reports
// it.
bool SetDataRanges(SurfaceGrid& surface, const RunGrid& grid, const PlotSpec& spec) {
  const int graph = std::max(spec.graphIndex, 0);
  for (const auto& [axis, code] : {std::pair{kSurfaceX, spec.xData}, std::pair{kSurfaceZ, spec.zData}}) {
    const size_t a = static_cast<size_t>(axis);
    AxisDataRange(grid, code, graph, surface.dataMin[a], surface.dataMax[a]);
    if (surface.dataMin[a] == surface.dataMax[a]) surface.dataMax[a] *= 2;
  }
  if (const PlotGraph* source = SourceGraph(grid, graph)) {
    surface.dataMin[kSurfaceY] = source->yMin;
    surface.dataMax[kSurfaceY] = source->yMax;
  }
  for (size_t a = 0; a < 3; ++a) {
    if (surface.dataMin[a] > surface.dataMax[a]) std::swap(surface.dataMin[a], surface.dataMax[a]);
  }
  return surface.HasEmptyRange();
}

void SetAxisLinearFlags(SurfaceGrid& surface, const RunGrid& grid, const PlotSpec& spec) {
  const PlotGraph* source = SourceGraph(grid, spec.graphIndex);
  const auto linear_of = [&](int code) {
    if (IsSteppedAxis(code)) return grid.method[StepEntryIndex(code)] != kStepLog;
    if (code == kStepVariableOwnX) return source == nullptr || source->xLinear;
    return true;
  };
  surface.linear[kSurfaceX] = linear_of(spec.xData);
  surface.linear[kSurfaceY] = source == nullptr || source->yLinear;
  // Z cannot be the waveform's own X, so that code is replaced by one that yields a linear axis.
  surface.linear[kSurfaceZ] = linear_of(spec.zData == kStepVariableOwnX ? kStepVariableNone : spec.zData);
}

// A negative graph index is read as graph 0. Without a matching graph the waveform's Y name stays
// empty.
std::array<std::string, 3> GetAxisNames(const RunGrid& grid, const PlotSpec& spec, bool performance) {
  const int graph = std::max(spec.graphIndex, 0);
  std::array<std::string, 3> names;
  names[kSurfaceX] = StepVariableName(grid, spec.xData, graph);
  names[kSurfaceZ] = StepVariableName(grid, spec.zData, graph);
  if (performance) {
    names[kSurfaceY] = spec.FormatPerformanceCall(false);
  } else if (const PlotGraph* source = SourceGraph(grid, graph)) {
    names[kSurfaceY] = source->yText;
  }
  return names;
}

std::string ComposeAutoTitle(const RunGrid& grid, const PlotSpec& spec, bool performance) {
  std::array<std::string, 3> names = GetAxisNames(grid, spec, performance);
  if (performance) names[kSurfaceY] = spec.FormatPerformanceCall(true);
  return names[kSurfaceY] + " vs " + names[kSurfaceX] + " vs " + names[kSurfaceZ] + StepSelectionText(grid, spec, true);
}

double ZValueOfRun(const RunGrid& grid, int code, int run, int first) {
  // Entries stepping together have no single value to show, so the position in the walk stands in:
  // with first = 3, run 5 gives 3.
  if (IsSteppedAxis(code) && grid.simultaneous) return run - first + 1;
  if (code == kStepVariableTemperature || code == kStepVariableCase || IsSteppedAxis(code)) {
    return RunAxisValue(grid, code, run);
  }
  return 1.0;
}

int FindRunForZ(const RunGrid& grid, int code, double z, int first, int last, int step) {
  if (first > last) return -1;
  step = std::max(step, 1);
  int r = first;
  // The bound keeps r + step inside the walk: for runs 0, 4, 8 it is 5, so r takes 0 and 4, and
  // falling out of the loop leaves r = 8, the last run.
  for (; r < last - step + 1; r += step) {
    const double here = ZValueOfRun(grid, code, r, first);
    const double next = ZValueOfRun(grid, code, r + step, first);
    // A walk whose values fall (a list given in falling order) is searched as well.
    if ((here <= z && z < next) || (next < z && z <= here)) return r;
  }
  return r;
}

double InterpolateRowY(const SurfaceGrid& surface, int column, int row, double x) {
  const int columns = surface.Columns();
  if (row < 0 || row >= surface.RowCount() || columns == 0) return 0.0;
  column = std::clamp(column, 0, columns - 1);
  const double xk = surface.xValues[static_cast<size_t>(column)];
  // The last column has no right neighbour, so its own value is returned for whatever x is given.
  if (x == xk || column + 1 >= columns) return surface.Y(column, row);
  const double xn = surface.xValues[static_cast<size_t>(column) + 1];
  const double yk = surface.Y(column, row);
  const double yn = surface.Y(column + 1, row);
  // Blending is linear even on logarithmic axes: X 2 and 4 with Y 10 and 20 give 15 at x = 3. An x
  // outside the two columns is extrapolated, not clamped.
  return xn == xk ? yk : yk + (yn - yk) * (x - xk) / (xn - xk);
}

SurfacePoint SurfaceCursorPoint(const SurfaceGrid& surface, const SurfaceCursor& cursor) {
  SurfacePoint p;
  if (!surface.HasGrid()) return p;
  const int row = std::clamp(cursor.row, 0, surface.RowCount() - 1);
  p.x = cursor.x;
  p.y = InterpolateRowY(surface, cursor.column, row, cursor.x);
  p.z = surface.zValues[static_cast<size_t>(row)];
  return p;
}

CursorCurve SurfaceCurve(const SurfaceGrid& surface) {
  CursorCurve curve;
  const int columns = surface.Columns();
  if (!surface.HasGrid()) return curve;
  // The functions hold a reference to the surface but a copy of the column count, so the curve
  // must not be used after the surface is rebuilt or destroyed. With 41 columns, flat index 85 is
  // row 2, column 3.
  curve.x = [&surface, columns](int32_t i) { return surface.xValues[static_cast<size_t>(i % columns)]; };
  curve.y = [&surface, columns](int32_t i) { return surface.Y(i % columns, i / columns); };
  for (int r = 0; r < surface.RowCount(); ++r) {
    curve.first.push_back(r * columns);
    curve.last.push_back(r * columns + columns - 1);
  }
  curve.newest = surface.RowCount() * columns - 1;
  return curve;
}

void StepSurfaceCursor(const SurfaceGrid& surface, SurfaceCursor& cursor, int direction, int function) {
  if (!surface.HasGrid()) return;
  const int columns = surface.Columns();
  cursor.row = std::clamp(cursor.row, 0, surface.RowCount() - 1);
  cursor.column = std::clamp(cursor.column, 0, columns - 1);
  // Between two columns, Next to the left first goes to the column on the left.
  if (function == kCursorNext && direction == kCursorLeft &&
      cursor.x > surface.xValues[static_cast<size_t>(cursor.column)]) {
    cursor.x = surface.xValues[static_cast<size_t>(cursor.column)];
    cursor.placed = true;
    return;
  }
  const CursorCurve curve = SurfaceCurve(surface);
  const int32_t from = cursor.row * columns + cursor.column;
  const int32_t to = FindCursorPoint(curve, from, direction, function);
  // The walking functions answer 0 when they find nothing.
  const bool walks = function == kCursorPeak || function == kCursorValley || function == kCursorInflection;
  if (to < 0 || (to == 0 && walks)) return;
  // The point found may belong to another row, so row and column are both recovered from the flat
  // index.
  cursor.row = to / columns;
  cursor.column = to % columns;
  cursor.x = surface.xValues[static_cast<size_t>(cursor.column)];
  cursor.placed = true;
}

bool GotoSurfaceCursorValue(const SurfaceGrid& surface, SurfaceCursor& cursor, int axis, double value) {
  if (!surface.HasGrid() || (axis != kSurfaceX && axis != kSurfaceY)) return false;
  const int columns = surface.Columns();
  // The clamped position is kept in locals, so a search that fails leaves the cursor exactly as it
  // was.
  const int row = std::clamp(cursor.row, 0, surface.RowCount() - 1);
  const int column = std::clamp(cursor.column, 0, columns - 1);
  double x = value;
  const std::optional<int32_t> found =
      FindCurveValue(SurfaceCurve(surface), surface.digital, surface.linear[kSurfaceX], surface.linear[kSurfaceY], value,
                     axis == kSurfaceX ? 0 : 1, column + 1, row, x);
  if (!found) return false;
  cursor.row = row;
  cursor.column = *found % columns;
  // A value at the end of the segment found is that grid column's own point.
  if (cursor.column + 1 < columns && x == surface.xValues[static_cast<size_t>(cursor.column + 1)]) ++cursor.column;
  cursor.x = x;
  cursor.placed = true;
  return true;
}

void PlaceSurfaceCursors(const SurfaceGrid& surface, std::array<SurfaceCursor, 2>& cursors) {
  if (!surface.HasGrid()) {
    // Default cursors are marked as not placed, so none keeps a position from a grid that has
    // gone.
    cursors = {};
    return;
  }
  const int last = surface.Columns() - 1;
  cursors[0] = {0, 0, surface.xValues.front(), true};
  cursors[1] = {last, 0, surface.xValues[static_cast<size_t>(last)], true};
}

bool RebuildSurface(SurfaceGrid& surface, const RunGrid& grid, SurfaceRequest request,
                    const std::function<void(int percent)>& progress) {
  surface.dataBuilt = false;
  surface.outOfMemory = false;
  // The old grid goes before the checks, so each early return leaves an empty surface.
  surface.FreeData();
  if (request.spec == nullptr || grid.view == nullptr || grid.view->Graphs().empty()) return false;
  PlotSpec& spec = *request.spec;
  // A count below 1 (from a file) is taken as 2, as the sheet stores it.
  const auto patches = [](int count) {
    return static_cast<size_t>(count < 1 ? 2 : std::min(count, kMaxSurfacePatches)) + 1;
  };
  // Both counts come out at 2 or more, so the first and last grid values exist: 40 patches give 41
  // points, 0 gives 3, and 5000 is cut to 2001.
  const size_t nx = patches(request.patchesX);
  const size_t nz = patches(request.patchesZ);

  // The waveform itself runs along its own X; every axis variable needs its option.
  if (!request.performance) spec.xData = kStepVariableOwnX;
  // A performance function yields one number per run, so the own X is refused as its X axis, and
  // as Z in both modes.
  if (!AxisVariableAvailable(grid, spec.xData, !request.performance) || !AxisVariableAvailable(grid, spec.zData, false)) {
    return false;
  }
  spec.FindGraph(grid);
  if (spec.graphIndex < 0) return false;
  const PlotGraph& source = grid.view->Graphs()[static_cast<size_t>(spec.graphIndex)];

  try {
    surface.xValues.assign(nx, 0.0);
    surface.zValues.assign(nz, 0.0);
    surface.rows.assign(nz, std::vector<double>(nx, 0.0));
  } catch (const std::bad_alloc&) {
    surface.FreeData();
    surface.outOfMemory = true;
    ShowMessage("E", kErrorOutOfMemory);
    return false;
  }
  // The order matters from here: data ranges first, then the scale flags, then the copy into the
  // plot ranges, since the grid values are spaced from the plot ranges and the flags.
  SetDataRanges(surface, grid, spec);
  surface.dataBuilt = true;
  SetAxisLinearFlags(surface, grid, spec);
  surface.RestoreRanges();
  surface.digital = source.digital;
  surface.axisNames = GetAxisNames(grid, spec, request.performance);
  FillGridValues(surface.xValues, surface.plotMin[kSurfaceX], surface.plotMax[kSurfaceX], surface.linear[kSurfaceX]);
  FillGridValues(surface.zValues, surface.plotMin[kSurfaceZ], surface.plotMax[kSurfaceZ], surface.linear[kSurfaceZ]);

  // Compiled once ahead of the curves, as each measurement refers to this same header.
  if (request.performance && spec.CompileCondition(surface.compiledCondition, grid) != kOk) {
    surface.FreeData();
    surface.dataBuilt = false;
    return false;
  }

  // The two runs enclosing each row's Z; their curves are kept from row to row, so a row whose
  // run is the previous row's needs no evaluation and one a step further needs one.
  const StepRange walk = GetStepRange(spec, kAxisZData, grid);
  const int step = std::max(walk.step, 1);
  const auto curve_of = [&](int run, std::vector<double>& curve) {
    EvaluateRowCurve(grid, spec, surface, run, curve, request.performance);
  };
  std::vector<double> a(nx, 0.0), b(nx, 0.0);
  int r0 = FindRunForZ(grid, spec.zData, surface.zValues[0], walk.first, walk.last, step);
  const bool source_is_large =
      spec.graphIndex < static_cast<int>(grid.view->Store().Graphs().size()) &&
      grid.view->Store().Graphs()[static_cast<size_t>(spec.graphIndex)].newestIndex + 1 > kSurfaceProgressPoints;
  // Blending needs at least two runs in the walk; otherwise the rows keep their zeros.
  if (r0 >= 0 && walk.last > walk.first) {
    curve_of(r0, a);
    // When r0 is already the last run, this asks for a run beyond the walk; such a row is copied
    // from a alone, so b does not matter.
    curve_of(r0 + step, b);
    const bool log_z = !surface.linear[kSurfaceZ];
    const bool log_y = !surface.linear[kSurfaceY];
    for (size_t i = 0; i < nz; ++i) {
      std::vector<double>& row = surface.rows[i];
      const double z = surface.zValues[i];
      const int r = FindRunForZ(grid, spec.zData, z, walk.first, walk.last, step);
      // Skipping before r0 changes keeps the two held curves matched to their run number; the row
      // stays zero.
      if (r < 0 || r >= grid.storedRuns) continue;
      if (progress && source_is_large) progress(static_cast<int>((i + 1) * 100 / nz));
      const bool at_end = r >= walk.last - step + 1;
      if (r != r0) {
        if (r == r0 + step) {
          // The upper curve of the previous pair is the lower curve of this one, so only the new
          // upper run is evaluated.
          std::swap(a, b);
          curve_of(r + step, b);
        } else {
          curve_of(r, a);
          curve_of(r + step, b);
        }
        r0 = r;
      }
      if (at_end) {
        row = a;
        continue;
      }
      const double vr = ZValueOfRun(grid, spec.zData, r, walk.first);
      const double vn = ZValueOfRun(grid, spec.zData, r + step, walk.first);
      double f = 1.0;
      if (vn != vr) {
        const bool in_logs = log_z && z > 0 && vr > 0 && vn > 0;
        const double t = in_logs ? (std::log10(z) - std::log10(vr)) / (std::log10(vn) - std::log10(vr)) : (z - vr) / (vn - vr);
        // f is the weight of the lower run: z = 2.5 between runs at 2 and 4 gives t = 0.25 and f =
        // 0.75. Equal Z values keep f = 1, the lower run alone.
        f = 1.0 - t;
      }
      for (size_t c = 0; c < nx; ++c) {
        // Decided column by column, so one nonpositive value makes just its own column blend
        // linearly.
        if (log_y && a[c] > 0 && b[c] > 0) {
          row[c] = std::pow(10.0, std::log10(b[c]) + (std::log10(a[c]) - std::log10(b[c])) * f);
        } else {
          row[c] = b[c] + (a[c] - b[c]) * f;
        }
      }
    }
  }

  // The Y range is the grid's.
  double low = 1.0e200, high = -1.0e200;
  for (const std::vector<double>& row : surface.rows) {
    for (const double y : row) {
      low = std::min(low, y);
      high = std::max(high, y);
    }
  }
  // A flat surface gets a height of 1 so that its Y axis has an extent.
  if (low == high) high = low + 1;
  surface.dataMin[kSurfaceY] = low;
  surface.dataMax[kSurfaceY] = high;
  // Needed again because the first copy took the source graph's Y range, which the grid's own has
  // now replaced.
  surface.RestoreRanges();
  return true;
}
