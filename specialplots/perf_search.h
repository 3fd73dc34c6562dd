// One measurement of a performance function on the stored points of one run of one plotted
// waveform. The search walks the run's points in the plot data's waveform store, passing over
// the points where the condition (a compiled expression over the stored waveforms) is 0, and
// leaves the function's value and the one or two waveform points it used in `result`. A digital
// waveform (its stored values are state codes) is measured by state searches instead of level
// crossings.
#pragma once

#include <cstdint>

#include "specialplots/perf_function_table.h"

class AnalysisData;
struct CRPNHeader;

// Peaks and valleys are judged against this many points on each side.
constexpr int kPeakNeighbourhood = 2;

// The event kinds of a level search.
constexpr int kEventRising = 0;
constexpr int kEventFalling = 1;
constexpr int kEventPeak = 2;
constexpr int kEventValley = 3;
constexpr int kEventXCrossing = 4;
constexpr int kEventCrossing = 5;
constexpr int kEventNone = 6;
constexpr int kEventPeakOrValley = 7;
constexpr int kEventAnyCrossing = 8;

// What a search found: cleared first, filled on success.
struct PerfResult {
  int32_t index1 = 0;  // point index of the first marked point
  int32_t index2 = 0;  // of the second (equal to index1 for one-point results)
  double value = 0.0;  // the function's result
  double otherValue = 0.0;  // the other coordinate of a single event
  double x1 = 0.0, x2 = 0.0;
  double y1 = 0.0, y2 = 0.0;
};

class PerfSearch {
 public:
  AnalysisData* view = nullptr;      // the plot data holding the stored waveforms
  int graph = 0;                     // the graph whose X and Y rows are measured
  CRPNHeader* condition = nullptr;   // points take part where it is non-zero; null: every point
  int run = 0;                       // the run searched
  PerfResult result;

  // Runs function `row` with its numeric arguments (those beyond the row's labels are ignored;
  // N is the first truncated toward zero). 0 with result.value set; 15055 when the measurement
  // does not exist in the run (nothing is shown); or the condition's evaluation error. A row
  // outside the table returns 0 and leaves the context as it was.
  int Evaluate(int row, double arg0, double arg1, double arg2);

  // The searches the functions are made of (also used by the cursors' Go To).
  int FindPerfEvent(int n, int kind, double level, int32_t start);
  int FindDigitalState(int n, char state, int32_t start, bool equal);
  int FindExtreme(bool by_y, bool result_is_y, bool high);
  // X (axis 0) or Y (axis 1) of a point; a digital Y is mapped from its state: "0" 0, "1" 100,
  // "R" and "F" 50, any other 1.
  double GetPerfPointValue(int32_t index, int axis);

 private:
  bool RunBounds(int32_t& first, int32_t& last) const;
  bool Digital() const;
  bool AxisLinear(int axis) const;
  double StoredValue(int32_t index, int axis) const;
  // 1 when the point passes the condition, 0 when not, or -error when the evaluation failed.
  int PointPasses(int32_t index);
  // The value on the other axis at `target` on axis `target_axis`, between two points.
  double InterpolateAt(double target, int target_axis, int32_t a, int32_t b);
  double Mean();
  int TwoDigitalStates(int n, char state);
  int TwoEvents(int n, int first_kind, double first_level, int second_kind, double second_level);
  int PeakOrFallback(int n, bool peak, bool want_y);
  int PeakValley(int n);
  int Period(int n);
  int Width(int n, double level);
  int XLevel(int n, double level);
  int YLevel(int n, double x_level);
  int XDelta(int n, double low, double high);
  int YDelta(int n, double low, double high);
  int BandScan(int band_axis, double low, double high);
  int XRange(int n, double low, double high);
  int YRange(int n, double low, double high);
  int Slope(int n, double x_value);
};
