/*
 * Measures one number from one run of one stored graph by scanning its points for crossings,
 * extremes or digital states. Evaluate picks the measurement for a function row; most measurements
 * combine one or two basic searches and then compute a difference, a range or a slope. The
 * searches share the member result and clear it when they start, so a measurement that needs two
 * events must copy the first before searching for the second. An optional condition decides which
 * points count. Functions return kOk or an error code, and the number itself is left in
 * result.value.
 */
#include "specialplots/perf_search.h"

#include <algorithm>
#include <cmath>

#include "core/error_codes.h"
#include "core/real_complex_math.h"
#include "expr/digital_expr_levels.h"
#include "expr/expr_compiled.h"
#include "expr/expr_evaluator.h"
#include "plots/analysis_data.h"

namespace {

// The axes must stay 0 and 1: the code gets the other axis as 1 - axis.
constexpr int kAxisX = 0;
constexpr int kAxisY = 1;

// log10 of the magnitude, 0 for 0: how a logarithmic axis interpolates.
double LogMagnitudeOf(double value) { return value == 0.0 ? 0.0 : std::log10(std::fabs(value)); }

// c + (d - c) * (t - e) / (f - e), the first value where e equals f; on a logarithmic target
// axis t, e and f are taken as logarithms, on a logarithmic result axis c and d (and the
// result is raised back).
double Interpolate(double t, double e, double f, double c, double d, bool log_target, bool log_result) {
  // With a logarithmic target and a linear result, t = 10 between e = 1 and f = 100 lies halfway,
  // so c = 0 and d = 4 give 2.
  if (log_target) {
    t = LogMagnitudeOf(t);
    e = LogMagnitudeOf(e);
    f = LogMagnitudeOf(f);
  }
  if (log_result) {
    c = LogMagnitudeOf(c);
    d = LogMagnitudeOf(d);
  }
  // Equal ends would divide by zero, so the first point's value is taken.
  const double value = f == e ? c : c + (d - c) * (t - e) / (f - e);
  return log_result ? std::pow(10.0, value) : value;
}

// Both ends are included and a and b may come in either order, so rising and falling segments are
// treated alike.
bool LevelBetween(double level, double a, double b) { return (a <= level && level <= b) || (b <= level && level <= a); }

// A digital state is stored as a number in a double; only its low 16 bits are passed on to be
// turned into a state letter.
char StateOf(double stored) { return DigitalStateChar(static_cast<uint16_t>(static_cast<int64_t>(stored))); }

}  // namespace

// Gives the inclusive index range of the run within the graph's points. False means there is
// nothing to scan: no view, a graph or run out of range, or an empty run. The searches call this
// first, and the point readers rely on it because they do not check the view themselves.
bool PerfSearch::RunBounds(int32_t& first, int32_t& last) const {
  if (view == nullptr || graph < 0) return false;
  const WaveformStore& store = view->Store();
  if (static_cast<size_t>(graph) >= store.Graphs().size() || run < 0 || run >= store.RunCount()) return false;
  const StoreGraph& stored = store.Graphs()[static_cast<size_t>(graph)];
  first = stored.firstIndex[static_cast<size_t>(run)];
  last = stored.lastIndex[static_cast<size_t>(run)];
  return last >= first;
}

// A negative graph becomes a huge size_t in the cast, so it also fails the size test.
bool PerfSearch::Digital() const {
  return view != nullptr && static_cast<size_t>(graph) < view->Graphs().size() &&
         view->Graphs()[static_cast<size_t>(graph)].digital;
}

// An axis that can't be looked up counts as linear, which leaves interpolation on the plain
// values.
bool PerfSearch::AxisLinear(int axis) const {
  if (view == nullptr || static_cast<size_t>(graph) >= view->Graphs().size()) return true;
  const PlotGraph& g = view->Graphs()[static_cast<size_t>(graph)];
  return axis == kAxisX ? g.xLinear : g.yLinear;
}

double PerfSearch::StoredValue(int32_t index, int axis) const {
  return axis == kAxisX ? view->StoredX(graph, index) : view->StoredY(graph, index);
}

// Puts digital states on a numeric scale so that level searches and averages can work on them: low
// is 0, high is 100, an edge is 50 and any other state is 1. X values and analog Y values are
// returned as stored.
double PerfSearch::GetPerfPointValue(int32_t index, int axis) {
  const double stored = StoredValue(index, axis);
  if (axis == kAxisX || !Digital()) return stored;
  switch (StateOf(stored)) {
    case '0': return 0.0;
    case '1': return 100.0;
    case 'R':
    case 'F': return 50.0;
    default: return 1.0;
  }
}

// Returns 1 for a point that counts, 0 for one that doesn't, and the negated error code when the
// condition fails to evaluate. Callers must therefore test the sign and not just for non-zero.
int PerfSearch::PointPasses(int32_t index) {
  if (condition == nullptr) return 1;
  // The point has to be set before evaluation, as the condition is evaluated anew for each point
  // scanned.
  condition->storedPointIndex = index;
  Complex value;
  if (const int error = EvaluateExpression(*condition, &value); error != kOk) return -error;
  return value.re != 0.0 ? 1 : 0;
}

// Gives the coordinate on the other axis where the line between points a and b reaches the target.
// Each axis is interpolated logarithmically if the plot shows it that way.
double PerfSearch::InterpolateAt(double target, int target_axis, int32_t a, int32_t b) {
  const int other = 1 - target_axis;
  return Interpolate(target, GetPerfPointValue(a, target_axis), GetPerfPointValue(b, target_axis),
                     GetPerfPointValue(a, other), GetPerfPointValue(b, other), !AxisLinear(target_axis),
                     !AxisLinear(other));
}

// Finds the n-th event of a kind after the start point; -1 means the start of the run. An event
// belongs to the segment from point i - 1 to point i and is recorded under i. The condition is
// tested at point i only. If fewer than n events exist, or n is not positive, the result is
// cleared and kErrorReported comes back.
int PerfSearch::FindPerfEvent(int n, int kind, double level, int32_t start) {
  result = PerfResult{};
  int32_t first = 0, last = -1;
  if (!RunBounds(first, last)) return kErrorReported;
  if (start == -1) start = first;
  int found = 0;
  bool peak_seen = false, valley_seen = false;
  double event_x = 0.0;  // the interpolated coordinate of a crossing
  // The first segment examined ends at start + 1, so a caller that passes an event's own index
  // continues with the segment after it.
  int32_t i = start + 1;
  for (; i <= last; ++i) {
    if (PointPasses(i) <= 0) continue;
    const double xc = GetPerfPointValue(i, kAxisX);
    const double xp = GetPerfPointValue(i - 1, kAxisX);
    const double yc = GetPerfPointValue(i, kAxisY);
    const double yp = GetPerfPointValue(i - 1, kAxisY);
    // Peaks and valleys need their whole neighbourhood after the start point and in the run.
    auto extreme = [&](bool peak) {
      // Too close to either end there is no full neighbourhood to compare, so no extreme is
      // reported there.
      if (i - kPeakNeighbourhood <= start || i + kPeakNeighbourhood > last) return false;
      for (int k = 1; k <= kPeakNeighbourhood; ++k) {
        for (const int32_t j : {i - k, i + k}) {
          const double y = GetPerfPointValue(j, kAxisY);
          // The comparison is strict: a neighbour of equal height rules the point out, so a flat
          // top is not a peak.
          if (peak ? !(y < yc) : !(y > yc)) return false;
        }
      }
      return true;
    };
    bool event = false;
    switch (kind) {
      case kEventRising:
        // Only the upper end includes the level, so a sample exactly on it counts once. With
        // samples 4, 5, 6 and level 5, the event is in the segment 4 to 5 and not again in 5 to 6.
        event = yp < level && level <= yc;
        if (event) event_x = InterpolateAt(level, kAxisY, i - 1, i);
        break;
      case kEventFalling:
        event = yp > level && level >= yc;
        if (event) event_x = InterpolateAt(level, kAxisY, i - 1, i);
        break;
      case kEventPeak: event = extreme(true); break;
      case kEventValley: event = extreme(false); break;
      case kEventXCrossing:
        event = LevelBetween(level, xp, xc);
        if (event) event_x = InterpolateAt(level, kAxisX, i - 1, i);
        break;
      case kEventCrossing:
      case kEventAnyCrossing:
        event = LevelBetween(level, yp, yc);
        if (event) event_x = InterpolateAt(level, kAxisY, i - 1, i);
        break;
      case kEventPeakOrValley:
        // The latest peak is the first marked point, the latest valley the second; an event
        // is counted once both have been seen.
        if (extreme(true)) {
          result.index1 = i;
          result.x1 = xc;
          result.y1 = yc;
          peak_seen = true;
          // After the first pair, each further extreme counts as an event. Peak, valley, peak
          // gives event 1 at the valley and event 2 at the second peak, measured against that same
          // valley.
          event = valley_seen;
        } else if (extreme(false)) {
          result.index2 = i;
          result.x2 = xc;
          result.y2 = yc;
          valley_seen = true;
          event = peak_seen;
        }
        break;
      default: break;
    }
    // Leaving the loop here keeps i on the n-th event, and the code after the loop depends on
    // that.
    if (event && ++found == n) break;
  }
  // The test on n is needed as well: for n = 0, found < n is false even though no event was
  // selected.
  if (found < n || n <= 0) {
    result = PerfResult{};
    return kErrorReported;
  }
  if (kind == kEventPeakOrValley) {
    if (result.index1 == result.index2) return kErrorReported;
    result.value = std::fabs(result.y2 - result.y1);
    return kOk;
  }
  result.index1 = result.index2 = i;
  if (kind == kEventPeak || kind == kEventValley) {
    result.value = result.y1 = GetPerfPointValue(i, kAxisY);
    result.otherValue = result.x1 = GetPerfPointValue(i, kAxisX);
  } else {
    // For Y levels the interpolated coordinate is an X. For kEventXCrossing it is a Y and level is
    // the X, so x1 and y1 are exchanged at this point; YLevel sets them right.
    result.value = result.x1 = event_x;
    result.otherValue = result.y1 = level;
  }
  // A digital waveform holds its state until the next sample: the sample at or before the X.
  if (kind == kEventXCrossing && Digital() && level < GetPerfPointValue(i, kAxisX)) {
    result.index1 = result.index2 = i - 1;
  }
  return kOk;
}

// Finds the n-th passing point whose state is the given one, or is not when equal is false. Unlike
// FindPerfEvent it examines the start point too, and it counts points, so two neighbouring points
// in the state count as two. A condition error ends the search and is returned. y1 keeps the
// stored state number, not the 0 to 100 scale.
int PerfSearch::FindDigitalState(int n, char state, int32_t start, bool equal) {
  result = PerfResult{};
  int32_t first = 0, last = -1;
  if (!RunBounds(first, last)) return kErrorReported;
  if (start == -1) start = first;
  int found = 0;
  for (int32_t i = start; i <= last; ++i) {
    const int passes = PointPasses(i);
    if (passes < 0) return -passes;
    if (passes == 0) continue;
    const double stored = StoredValue(i, kAxisY);
    if ((StateOf(stored) == state) != equal) continue;
    if (++found == n) {
      result.index1 = result.index2 = i;
      result.value = result.x1 = StoredValue(i, kAxisX);
      result.y1 = stored;
      return kOk;
    }
  }
  return kErrorReported;
}

// Finds the highest or lowest passing point, compared by Y or by X, and reports either coordinate
// of it. Both marked points are set to that point. With no run or no passing point it still
// returns kOk, with a cleared result.
int PerfSearch::FindExtreme(bool by_y, bool result_is_y, bool high) {
  result = PerfResult{};
  int32_t first = 0, last = -1;
  if (!RunBounds(first, last)) return kOk;
  bool taken = false;
  double best = 0.0;
  for (int32_t i = first; i <= last; ++i) {
    const int passes = PointPasses(i);
    if (passes < 0) return -passes;
    if (passes == 0) continue;
    const double compared = by_y ? GetPerfPointValue(i, kAxisY) : StoredValue(i, kAxisX);
    // The earliest of equal extremes stays.
    if (taken && !(high ? compared > best : compared < best)) continue;
    taken = true;
    best = compared;
    result.index1 = result.index2 = i;
    result.x1 = result.x2 = StoredValue(i, kAxisX);
    result.y1 = result.y2 = GetPerfPointValue(i, kAxisY);
    result.value = result_is_y ? result.y1 : result.x1;
  }
  return kOk;
}

// Averages the Y of the passing points, each with the same weight whatever its distance in X.
// Gives 0 when no point passes, and does not touch result.
double PerfSearch::Mean() {
  int32_t first = 0, last = -1;
  if (!RunBounds(first, last)) return 0.0;
  double sum = 0.0;
  int count = 0;
  for (int32_t i = first; i <= last; ++i) {
    if (PointPasses(i) <= 0) continue;
    sum += GetPerfPointValue(i, kAxisY);
    ++count;
  }
  return count == 0 ? 0.0 : sum / count;
}

// The N-th point in `state`, then the first point from there whose state is no longer it; the
// result is the X between them.
int PerfSearch::TwoDigitalStates(int n, char state) {
  if (const int error = FindDigitalState(n, state, -1, true); error != kOk) return error;
  const PerfResult start = result;
  // The start point is still in the state, so the search passes over it. For states 0, R, 1 at X
  // 10, 20, 30 and state R, the points are 20 and 30 and the result is 10.
  if (const int error = FindDigitalState(1, state, start.index1, false); error != kOk) return error;
  const PerfResult end = result;
  result = start;
  result.index2 = end.index1;
  result.x2 = end.x1;
  result.y2 = end.y1;
  result.value = result.x2 - result.x1;
  return kOk;
}

// The N-th event of the first kind from the run start, then the first event of the second kind
// from the segment of the first on (a fast edge crosses both levels within one segment).
int PerfSearch::TwoEvents(int n, int first_kind, double first_level, int second_kind, double second_level) {
  if (const int error = FindPerfEvent(n, first_kind, first_level, -1); error != kOk) return error;
  const PerfResult start = result;
  // Passing index1 - 1 makes the search examine the first event's segment again. With samples 0
  // and 5 at X 0 and 10, levels 1 and 2 are crossed at X 2 and 4 on linear axes, giving 2. The
  // argument can't turn into the -1 that means run start, since an event's index is at least one
  // past the run's first point.
  if (const int error = FindPerfEvent(1, second_kind, second_level, start.index1 - 1); error != kOk) return error;
  const PerfResult end = result;
  result = start;
  result.index2 = end.index1;
  // For a level crossing, value holds the interpolated X, which is finer than the X of the sample
  // at index2.
  result.x2 = end.value;
  result.y2 = end.y1;
  result.value = end.value - start.value;
  return kOk;
}

int PerfSearch::PeakOrFallback(int n, bool peak, bool want_y) {
  int error = FindPerfEvent(n, peak ? kEventPeak : kEventValley, 0.0, -1);
  if (error == kOk) {
    // The search leaves the Y in value and the X in otherValue.
    if (!want_y) std::swap(result.value, result.otherValue);
    return kOk;
  }
  // Only the first peak or valley has a substitute, the run's overall extreme. A run that just
  // rises 1, 2, 3 has no peak, so Peak_Y with n = 1 gives 3, while n = 2 fails.
  if (error != kErrorReported || n != 1) return error;
  return FindExtreme(true, want_y, peak);
}

// The value is the distance in Y between the two marked points, without sign; the level argument
// plays no part for this kind.
int PerfSearch::PeakValley(int n) { return FindPerfEvent(n, kEventPeakOrValley, 0.0, -1); }

int PerfSearch::Period(int n) {
  if (Digital()) {
    if (const int error = FindDigitalState(1, '1', -1, true); error != kOk) return error;
    const PerfResult start = result;
    // The low state in between must be found first: a search for '1' from the start point would
    // return that same point.
    if (const int error = FindDigitalState(1, '0', start.index1, true); error != kOk) return error;
    if (const int error = FindDigitalState(1, '1', result.index1, true); error != kOk) return error;
    const PerfResult end = result;
    result = start;
    result.index2 = end.index1;
    result.x2 = end.x1;
    result.y2 = end.y1;
    result.value = result.x2 - result.x1;
    return kOk;
  }
  // The mean serves as the crossing level, so the caller need not supply one.
  const double mean = Mean();
  if (const int error = FindPerfEvent(n, kEventRising, mean, -1); error != kOk) return error;
  const PerfResult start = result;
  // Starting at index1 skips the segment just found; otherwise the same crossing would be returned
  // and the period would be 0. Rising crossings at X 2 and 7 give 5.
  if (const int error = FindPerfEvent(1, kEventRising, mean, start.index1); error != kOk) return error;
  const PerfResult end = result;
  result = start;
  result.index2 = end.index1;
  result.x2 = end.value;
  result.y2 = end.y1;
  result.value = end.value - start.value;
  return kOk;
}

int PerfSearch::Width(int n, double level) {
  if (Digital()) {
    if (const int error = FindDigitalState(n, '1', -1, true); error != kOk) return error;
    const PerfResult start = result;
    // The pulse ends at the earlier of the first falling and the first low state after it.
    bool ended = false;
    PerfResult end;
    for (const char state : {'F', '0'}) {
      // Each try overwrites result, so the better end is copied out. A state that isn't found is
      // simply passed over, as one of the two is enough.
      if (FindDigitalState(1, state, start.index1, true) == kOk && (!ended || result.index1 < end.index1)) {
        end = result;
        ended = true;
      }
    }
    if (!ended) {
      result = PerfResult{};
      return kErrorReported;
    }
    result = start;
    result.index2 = end.index1;
    result.x2 = end.x1;
    result.y2 = end.y1;
    result.value = result.x2 - result.x1;
    return kOk;
  }
  const int positive = TwoEvents(n, kEventRising, level, kEventFalling, level);
  if (positive != kErrorReported) return positive;
  // If no positive pulse is complete, a negative one is measured. Samples 5, 1, 5 at X 0, 1, 2
  // with level 2 rise but never fall afterwards; they fall at 0.75 and rise at 1.25, so the width
  // is 0.5.
  return TwoEvents(n, kEventFalling, level, kEventRising, level);
}

int PerfSearch::XLevel(int n, double level) {
  if (Digital()) {
    // For a digital waveform the level is itself a state number, and the search is for points in
    // that state.
    const char state = DigitalStateChar(static_cast<uint16_t>(static_cast<int64_t>(level)));
    return FindDigitalState(n, state, -1, true);
  }
  return FindPerfEvent(n, kEventCrossing, level, -1);
}

int PerfSearch::YLevel(int n, double x_level) {
  if (const int error = FindPerfEvent(n, kEventXCrossing, x_level, -1); error != kOk) return error;
  if (Digital()) {
    // No interpolation between digital states: the value is the state number held at the sample
    // that FindPerfEvent chose.
    result.value = result.y1 = StoredValue(result.index1, kAxisY);
    result.x1 = x_level;
    result.otherValue = x_level;
    return kOk;
  }
  // The crossing search left the interpolated Y in value, so the point's coordinates are put in
  // their proper places here.
  result.y1 = result.value;
  result.x1 = x_level;
  return kOk;
}

int PerfSearch::XDelta(int n, double low, double high) {
  if (Digital()) return TwoDigitalStates(n, 'R');
  if (const int error = FindPerfEvent(n, kEventAnyCrossing, low, -1); error != kOk) return error;
  const PerfResult start = result;
  // Both levels are searched from the run start with the same n, so the order of the crossings
  // decides the sign. On a line falling from 5 at X 0 to 0 at X 5, level 1 is at X 4 and level 2
  // at X 3, which gives -1.
  if (const int error = FindPerfEvent(n, kEventAnyCrossing, high, -1); error != kOk) return error;
  const PerfResult end = result;
  result = start;
  result.index2 = end.index1;
  result.x2 = end.value;
  result.y2 = end.y1;
  result.value = end.value - start.value;
  return kOk;
}

int PerfSearch::YDelta(int n, double low, double high) {
  if (Digital()) return kErrorReported;
  if (const int error = YLevel(n, low); error != kOk) return error;
  const PerfResult start = result;
  if (const int error = YLevel(n, high); error != kOk) return error;
  const PerfResult end = result;
  result = start;
  result.index2 = end.index1;
  result.x2 = end.x1;
  result.y2 = end.y1;
  // The difference has no sign, unlike XDelta's, so a falling curve also gives a positive value.
  result.value = std::fabs(end.y1 - start.y1);
  return kOk;
}

// The extent on the other axis of the stored curve inside the band low..high of `band_axis`,
// between the two points the caller found (result.index1 and index2), each widened by one point
// of its run. Plain linear interpolation on the stored values.
int PerfSearch::BandScan(int band_axis, double low, double high) {
  const int other = 1 - band_axis;
  int32_t s = std::min(result.index1, result.index2);
  int32_t e = std::max(result.index1, result.index2);
  const WaveformStore& store = view->Store();
  // The run check keeps the scan from joining points of two different runs, which lie in the same
  // index sequence. The marks must be read before result is cleared below.
  if (s > 0 && store.FindRun(s - 1, graph) == store.FindRun(s, graph)) --s;
  if (store.FindRun(e + 1, graph) == store.FindRun(e, graph)) ++e;
  result = PerfResult{};
  bool any = false;
  double smallest = 0.0, largest = 0.0;
  for (int32_t c = s; c < e; ++c) {
    const double band_c = StoredValue(c, band_axis), band_n = StoredValue(c + 1, band_axis);
    const double other_c = StoredValue(c, other), other_n = StoredValue(c + 1, other);
    // Each segment offers one candidate point: its start, or the place where it crosses a band
    // edge. With the band on Y from 1 to 2, a segment from Y 0 to 1.5 over X 0 to 3 enters the
    // band at X 2.
    double band = band_c, along = other_c;
    if (LevelBetween(low, band_c, band_n)) {
      band = low;
      along = Interpolate(low, band_c, band_n, other_c, other_n, false, false);
    }
    if (LevelBetween(high, band_c, band_n)) {
      band = high;
      along = Interpolate(high, band_c, band_n, other_c, other_n, false, false);
    }
    if (!LevelBetween(band, low, high)) continue;
    const double x = band_axis == kAxisY ? along : band;
    const double y = band_axis == kAxisY ? band : along;
    // The first mark goes to the smallest coordinate and the second to the largest, so index1 may
    // be greater than index2. The flag any lets the first candidate set both.
    if (!any || along < smallest) {
      smallest = along;
      result.index1 = c;
      result.x1 = x;
      result.y1 = y;
    }
    if (!any || along > largest) {
      largest = along;
      result.index2 = c;
      result.x2 = x;
      result.y2 = y;
    }
    any = true;
  }
  if (!any) {
    result = PerfResult{};
    return kErrorReported;
  }
  result.value = std::fabs(largest - smallest);
  return kOk;
}

int PerfSearch::XRange(int n, double low, double high) {
  int32_t a = 0, b = 0;
  if (Digital()) {
    if (const int error = TwoDigitalStates(n, 'R'); error != kOk) return error;
    a = result.index1;
    b = result.index2;
  } else {
    int error = FindPerfEvent(n, kEventAnyCrossing, low, -1);
    // For the first crossing only, a low level the curve never reaches is replaced by the lowest
    // point, and below a missing high level by the highest point, so a curve that stays inside the
    // band can still be measured.
    if (error == kErrorReported && n == 1) error = FindExtreme(true, true, false);
    if (error != kOk) return error;
    a = result.index1;
    error = FindPerfEvent(n, kEventAnyCrossing, high, -1);
    if (error == kErrorReported && n == 1) error = FindExtreme(true, true, true);
    if (error != kOk) return error;
    b = result.index1;
  }
  // BandScan takes its two limits from result, so they are put back after the second search has
  // overwritten them.
  result.index1 = a;
  result.index2 = b;
  return BandScan(kAxisY, low, high);
}

int PerfSearch::YRange(int n, double low, double high) {
  if (Digital()) return kErrorReported;
  int error = YLevel(n, low);
  // An X level outside the run has no crossing; for n = 1 the point with the smallest X stands in
  // for the low level and the one with the largest X for the high level.
  if (error == kErrorReported && n == 1) error = FindExtreme(false, false, false);
  if (error != kOk) return error;
  const int32_t a = result.index1;
  error = YLevel(n, high);
  if (error == kErrorReported && n == 1) error = FindExtreme(false, false, true);
  if (error != kOk) return error;
  const int32_t b = result.index1;
  result.index1 = a;
  result.index2 = b;
  if (const int scan = BandScan(kAxisX, low, high); scan != kOk) return scan;
  // BandScan orders its marks by Y; here they are put in point order. The value is a size without
  // sign, so it stays the same.
  if (result.index1 > result.index2) {
    std::swap(result.index1, result.index2);
    std::swap(result.x1, result.x2);
    std::swap(result.y1, result.y2);
  }
  return kOk;
}

int PerfSearch::Slope(int n, double x_value) {
  if (const int error = YLevel(n, x_value); error != kOk) return error;
  if (Digital()) return kOk;
  int32_t first = 0, last = -1;
  // The return value can be ignored, because YLevel has already succeeded with the same bounds.
  RunBounds(first, last);
  // The points on either side of the crossing, kept inside the run.
  const int32_t d = result.index1;
  // The found index ends the crossed segment, so the slope normally spans that segment and the
  // next. For points (0,0), (1,2), (2,6) and X value 0.5 it is (6 - 0) / (2 - 0) = 3. At the run's
  // last point only one segment remains.
  const int32_t before = std::max(first, d - 1);
  const int32_t after = std::min(last, d + 1);
  result = PerfResult{};
  result.index1 = before;
  result.index2 = after;
  result.x1 = StoredValue(before, kAxisX);
  result.y1 = StoredValue(before, kAxisY);
  result.x2 = StoredValue(after, kAxisX);
  result.y2 = StoredValue(after, kAxisY);
  // Two points at the same X have no finite slope, so this fails instead of dividing by zero.
  if (result.x2 == result.x1) {
    result = PerfResult{};
    return kErrorReported;
  }
  result.value = (result.y2 - result.y1) / (result.x2 - result.x1);
  return kOk;
}

// Runs the function of the given row, with the numeric arguments in the order of the table's
// labels. A row outside the table returns kOk and leaves result untouched.
int PerfSearch::Evaluate(int row, double arg0, double arg1, double arg2) {
  if (row < 0 || row >= kPerfFunctionCount) return kOk;
  // The clamp comes before the conversion because a double beyond the range of int can't be
  // converted with a defined result. Fractions are dropped, so 2.9 asks for the second event.
  const int n = static_cast<int>(std::trunc(std::clamp(arg0, -2e9, 2e9)));
  const bool digital = Digital();
  switch (row) {
    case kPerfRiseTime:
      return digital ? TwoDigitalStates(n, 'R') : TwoEvents(n, kEventRising, arg1, kEventRising, arg2);
    case kPerfFallTime:
      // A falling edge meets the high level first, so the levels go in the opposite order to
      // Rise_Time. Digital waveforms use neither level and measure the time spent in the edge
      // state.
      return digital ? TwoDigitalStates(n, 'F') : TwoEvents(n, kEventFalling, arg2, kEventFalling, arg1);
    case kPerfPeakX: return PeakOrFallback(n, true, false);
    case kPerfPeakY: return PeakOrFallback(n, true, true);
    case kPerfValleyX: return PeakOrFallback(n, false, false);
    case kPerfValleyY: return PeakOrFallback(n, false, true);
    case kPerfPeakValley: return PeakValley(n);
    case kPerfPeriod: return Period(n);
    case kPerfFrequency: {
      const int error = Period(n);
      // A zero period gives frequency 0 and not a division by zero. The marked points remain those
      // of the period, so only the value differs.
      if (error == kOk) result.value = result.value == 0.0 ? 0.0 : 1.0 / result.value;
      return error;
    }
    case kPerfWidth: return Width(n, arg1);
    case kPerfHighX: return FindExtreme(true, false, true);
    case kPerfHighY: return FindExtreme(true, true, true);
    case kPerfLowX: return FindExtreme(true, false, false);
    case kPerfLowY: return FindExtreme(true, true, false);
    case kPerfXLevel: return XLevel(n, arg1);
    case kPerfYLevel: return YLevel(n, arg1);
    case kPerfXDelta: return XDelta(n, arg1, arg2);
    case kPerfYDelta: return YDelta(n, arg1, arg2);
    case kPerfXRange: return XRange(n, arg1, arg2);
    case kPerfYRange: return YRange(n, arg1, arg2);
    case kPerfSlope: return Slope(n, arg1);
    default: return kOk;
  }
}
