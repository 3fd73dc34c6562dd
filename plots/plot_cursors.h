// The two cursors of a 2D plot (left 0, right 1) and the cursor functions that step them along
// the stored points of a graph: Next, Peak, Valley, High, Low, Inflection, Global High and Global
// Low, to the left or right along the cursor's run, or up and down between the runs of a stepped
// analysis. A cursor sits on a point of one run; its X may lie between stored points and its Y is
// the curve's value there. Placing a cursor in one graph places it at the same X in every graph
// of the plot group (every plotted graph with Align Cursors).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "plots/analysis_data.h"

// The cursor functions (their commands).
constexpr int kCursorNext = 18670;
constexpr int kCursorPeak = 18671;
constexpr int kCursorValley = 18672;
constexpr int kCursorHigh = 18673;
constexpr int kCursorLow = 18674;
constexpr int kCursorInflection = 18675;
constexpr int kCursorGlobalHigh = 18676;
constexpr int kCursorGlobalLow = 18677;

// The directions of a cursor step (the arrow keys).
constexpr int kCursorLeft = 760;
constexpr int kCursorRight = 761;
constexpr int kCursorUp = 762;
constexpr int kCursorDown = 763;

// What the cursor functions read of one graph: its stored X and Y values by point index, the
// first and last point index of each run, the newest point and the leading points of each run
// that hold no value yet.
struct CursorCurve {
  std::function<double(int32_t)> x;
  std::function<double(int32_t)> y;
  std::vector<int32_t> first;
  std::vector<int32_t> last;
  int32_t newest = -1;
  int lead = 0;
};

// The curve of graph `graph` of the data's store.
CursorCurve CurveOfGraph(AnalysisData& data, int graph);

// The run that holds the point; -1 when none does.
int FindRunOfPoint(const CursorCurve& curve, int32_t point);

// The point a cursor function gives from point `a` in a direction; -1 when `a` lies in no run,
// 0 for a function or direction that gives nothing.
int32_t FindCursorPoint(const CursorCurve& curve, int32_t a, int direction, int function);

// The absolute point index of a graph's cursor.
int32_t CursorSampleIndex(const AnalysisData& data, int graph, int cursor);

// Places cursor `cursor` at point `point` of graph `graph` (at `x` when given, else at the
// point's X) and at the same X in the other graphs of its plot group (every plotted graph when
// `align`): each graph's cursor Y is its curve's value there (its stored state for a digital
// graph), limited to the graph's data. Returns the point found in the last graph handled.
int32_t PlaceCursor(AnalysisData& data, int graph, int cursor, int32_t point, std::optional<double> x, bool align);

// The cursors after a run: in every plotted graph that leads its group, the left cursor at the
// first valid point and the right cursor at the last point of the first run.
void PlaceAllCursors(AnalysisData& data, bool align);

// The point where a curve, searched in run `run` from offset `offset` (counted from the run's
// first point) on and then from the run's start, reaches `value` on axis `axis` (0 X, 1 Y): the
// lower point of the first segment that holds it (for a digital Y, the first point in that
// state). The X there goes to `x`: the value itself on the X axis, else the crossing, interpolated
// in log10 along an axis that is not linear. Nothing when the curve never reaches it.
std::optional<int32_t> FindCurveValue(const CursorCurve& curve, bool digital, bool x_linear, bool y_linear, double value,
                                      int axis, int32_t offset, int run, double& x);

// The point where a graph's curve, searched in run `run` from offset `offset` on and then from
// the run's start, reaches `value` on axis `axis` (0 X, 1 Y); the X there goes to `x`. Nothing
// (no value) when the curve never reaches it.
std::optional<int32_t> FindCursorValue(AnalysisData& data, int graph, double value, int axis, int32_t offset,
                                       int run, double& x);

// The slope read-out between the two cursor points (xa, ya) and (xb, yb): the Y difference per
// unit of X (kSlopeNormal), per octave of X (kSlopeDbPerOctave) or per decade of X
// (kSlopeDbPerDecade), in E notation with 3 digits; "INF" where the X difference, or for the
// octave and decade the X ratio's logarithm, is 0 or undefined.
std::string CursorSlopeText(double xa, double ya, double xb, double yb, int method);

// The slope method of a graph's read-out: its own (its waveform row's) when X is the frequency
// alone and the Y expression takes a DB, else the plain slope.
int GraphSlopeMethod(const AnalysisData& data, int graph);
