/*
 * Moves plot cursors over the stored points of a graph and works out crossings and slopes.
 * CurveOfGraph wraps a stored graph as two reader functions plus run bounds, and the searches work
 * on that curve with absolute point indices. A cursor itself is kept as a run number and an offset
 * from the run's first point, written by SetCursorPosition and turned back into an index by
 * CursorSampleIndex. FindCursorPoint only proposes a point; PlaceCursor is what stores it, with X
 * and Y, and carries it to the other graphs.
 */
#include "plots/plot_cursors.h"

#include <algorithm>
#include <cmath>

#include "core/number_format.h"
#include "plots/numeric_output_tables.h"
#include "plots/waveform_store.h"

namespace {

// The search bounds of High and Low.
constexpr double kHighStart = -9.999999999999998e37;
constexpr double kLowStart = 9.999999999999998e37;

int RunCountOf(const CursorCurve& c) { return static_cast<int>(std::min(c.first.size(), c.last.size())); }

// Next along run r: one step, wrapping past either end to the other (the leading points are
// skipped).
int32_t NextAlong(const CursorCurve& c, int r, int32_t a, int step) {
  // With a run from 0 to 9 and 2 leading points, a step right from 9 gives 2 and a step left from
  // 2 gives 9.
  int32_t p = a + step;
  if (p > c.last[static_cast<size_t>(r)]) p = c.first[static_cast<size_t>(r)] + c.lead;
  if (p < c.first[static_cast<size_t>(r)] + c.lead) p = c.last[static_cast<size_t>(r)];
  return p;
}

// Next up or down: the point of the neighbouring run (wrapping) nearest the X of point a.
int32_t NextBetween(const CursorCurve& c, int r, int32_t a, int step) {
  const int runs = RunCountOf(c);
  const double x0 = c.x(a);
  int n = r + step;
  if (n < 0) n = runs - 1;
  if (n >= runs) n = 0;
  const int32_t first = c.first[static_cast<size_t>(n)];
  const int32_t last = c.last[static_cast<size_t>(n)];
  for (int32_t j = first; j + 1 <= last; ++j) {
    const double xj = c.x(j);
    const double xk = c.x(j + 1);
    // Ordering the two X values makes this work for falling X too; a tie in distance goes to the
    // earlier point.
    if (std::min(xj, xk) <= x0 && x0 <= std::max(xj, xk)) return std::fabs(xk - x0) < std::fabs(xj - x0) ? j + 1 : j;
  }
  return c.x(first) > x0 ? first : last;
}

// The first point of the range with the largest (smallest) Y that beats the start; 0 for none.
int32_t Extreme(const CursorCurve& c, int32_t from, int32_t to, bool high) {
  double best = high ? kHighStart : kLowStart;
  int32_t found = 0;
  for (int32_t j = from; j <= to; ++j) {
    const double y = c.y(j);
    if (high ? y > best : y < best) {
      best = y;
      found = j;
    }
  }
  return found;
}

// Peak, Valley and Inflection walking from a along run r in step s.
int32_t WalkCursorFunction(const CursorCurve& c, int r, int32_t a, int s, int function) {
  const int32_t first = c.first[static_cast<size_t>(r)];
  const int32_t last = c.last[static_cast<size_t>(r)];
  int32_t end = s > 0 ? last : first;
  int trend = 0;
  double previous_measure = 0.0;
  int count = 0;
  bool wrapped = false;
  int32_t result = a;
  int32_t previous_point = -1;
  int32_t w = a;
  const auto not_passed = [&] { return s > 0 ? w <= end : w >= end; };
  while (not_passed()) {
    if (w == end && wrapped) {
      // A run without a peak gives its highest point, one without a valley its lowest.
      if (function == kCursorPeak) return Extreme(c, first, last, true);
      if (function == kCursorValley) return Extreme(c, first, last, false);
    }
    double measure = c.y(w);
    if (function == kCursorInflection) {
      measure = 0.0;
      if (previous_point >= 0 && c.x(previous_point) != c.x(w)) {
        // The sign is dropped, so an inflection is where the steepness peaks: at unit X steps, Y
        // 0, 1, 4, 5 has slopes 1, 3, 1 and a walk right from the first point returns the third.
        measure = std::fabs((c.y(previous_point) - c.y(w)) / (c.x(previous_point) - c.x(w)));
      }
    }
    ++count;
    // Y can be compared from the second point on, a slope only from the third, because the first
    // measure of a pass is not the slope of a segment in that pass.
    if (count >= (function == kCursorInflection ? 3 : 2)) {
      if (measure < previous_measure) {
        // The turn shows one point late, while result still holds the previous point: Y 1, 3, 2
        // walked from the 1 returns the 3. Equal values keep the trend, so a flat top gives its
        // last point walked. Starting on a peak moves on to the next one, as the trend is still 0
        // when the fall begins.
        if ((function == kCursorPeak || function == kCursorInflection) && trend == 1) return result;
        trend = -1;
      } else if (measure > previous_measure) {
        if (function == kCursorValley && trend == -1) return result;
        trend = 1;
      }
    }
    previous_measure = measure;
    result = w;
    previous_point = w;
    if (w == end && !wrapped) {
      wrapped = true;
      // The end of the run counts as a valley when the walk is still falling there, and as a peak
      // when still rising.
      if (function == kCursorValley && trend == -1) return w;
      if ((function == kCursorPeak || function == kCursorInflection) && trend == 1) return w;
      // On from the other end of the run, up to the start.
      w = s > 0 ? first + 1 : last - 1;
      // Trend and count restart so that the jump between the run's ends is not taken for a rise or
      // fall.
      trend = 0;
      count = 0;
      end = a;
      continue;
    }
    w += s;
  }
  return result;
}

}  // namespace

CursorCurve CurveOfGraph(AnalysisData& data, int graph) {
  CursorCurve curve;
  WaveformStore& store = data.Store();
  if (graph < 0 || static_cast<size_t>(graph) >= store.Graphs().size()) return curve;
  const StoreGraph& stored = store.Graphs()[static_cast<size_t>(graph)];
  const int x_row = stored.rows[kStoreRowX];
  const int y_row = stored.rows[kStoreRowY];
  // The readers hold a reference to the store, so a curve must not outlive the data it came from.
  curve.x = [&store, x_row](int32_t i) { return store.GetValue(x_row, i); };
  curve.y = [&store, y_row](int32_t i) { return store.GetValue(y_row, i); };
  // The runs as far as they have points.
  for (size_t r = 0; r < stored.firstIndex.size() && r < stored.lastIndex.size(); ++r) {
    const int32_t first = stored.firstIndex[r];
    const int32_t last = std::min(stored.lastIndex[r], stored.newestIndex);
    // Stopping here, rather than skipping the run, keeps the curve's run numbers equal to the
    // store's, which the cursors save.
    if (first < 0 || last < first) break;
    curve.first.push_back(first);
    curve.last.push_back(last);
  }
  curve.newest = stored.newestIndex;
  curve.lead = std::max(0, data.Graphs()[static_cast<size_t>(graph)].leadingPoints);
  return curve;
}

int FindRunOfPoint(const CursorCurve& curve, int32_t point) {
  for (int r = 0; r < RunCountOf(curve); ++r) {
    if (point >= curve.first[static_cast<size_t>(r)] && point <= curve.last[static_cast<size_t>(r)]) return r;
  }
  return -1;
}

int32_t FindCursorPoint(const CursorCurve& c, int32_t a, int direction, int function) {
  int r = FindRunOfPoint(c, a);
  if (r < 0) return -1;
  int s = direction == kCursorLeft ? -1 : direction == kCursorRight ? 1 : 0;
  const int v = direction == kCursorUp ? 1 : direction == kCursorDown ? -1 : 0;
  switch (function) {
    case kCursorNext:
      return v != 0 ? NextBetween(c, r, a, v) : NextAlong(c, r, a, s);
    case kCursorHigh:
    case kCursorLow: {
      // Up and down only select the run here; the point found in it is not used further.
      if (v != 0) r = std::max(0, FindRunOfPoint(c, NextBetween(c, r, a, v)));
      return Extreme(c, c.first[static_cast<size_t>(r)], c.last[static_cast<size_t>(r)], function == kCursorHigh);
    }
    case kCursorGlobalHigh:
    case kCursorGlobalLow:
      return Extreme(c, c.lead, c.newest, function == kCursorGlobalHigh);
    case kCursorPeak:
    case kCursorValley:
    case kCursorInflection:
      if (v != 0) {
        // Into the neighbouring run, one point back, and on to the right from there.
        a = NextBetween(c, r, a, v);
        r = FindRunOfPoint(c, a);
        if (r < 0) return -1;
        // Stepping back lets the landing point itself be found: landing on a peak at 5, the walk
        // starts at 4, rises to 5 and falls at 6.
        a = NextAlong(c, r, a, -1);
        s = 1;
      }
      // With a step of 0 the walk would stay on the same point.
      if (s == 0) return 0;
      return WalkCursorFunction(c, r, a, s, function);
    default:
      return 0;
  }
}

int32_t CursorSampleIndex(const AnalysisData& data, int graph, int cursor) {
  const GraphCursor& k = data.Graphs()[static_cast<size_t>(graph)].cursors[static_cast<size_t>(cursor)];
  const StoreGraph& stored = const_cast<AnalysisData&>(data).Store().Graphs()[static_cast<size_t>(graph)];
  // Without a valid run, the offset is taken as the absolute index.
  if (k.run < 0 || static_cast<size_t>(k.run) >= stored.firstIndex.size()) return k.offset;
  return stored.firstIndex[static_cast<size_t>(k.run)] + k.offset;
}

namespace {

void SetCursorPosition(AnalysisData& data, int graph, int cursor, int32_t point) {
  const CursorCurve curve = CurveOfGraph(data, graph);
  const int run = FindRunOfPoint(curve, point);
  // A point outside the runs leaves the cursor's run and offset as they were.
  if (run < 0) return;
  GraphCursor& k = data.MutableGraphs()[static_cast<size_t>(graph)].cursors[static_cast<size_t>(cursor)];
  k.run = run;
  k.offset = point - curve.first[static_cast<size_t>(run)];
}

bool CursorGraphPlotted(const PlotGraph& g) { return (g.flags & kGraphPlot) != 0; }

}  // namespace

int32_t PlaceCursor(AnalysisData& data, int graph, int cursor, int32_t point, std::optional<double> x, bool align) {
  std::vector<PlotGraph>& graphs = data.MutableGraphs();
  WaveformStore& store = data.Store();
  if (graph < 0 || static_cast<size_t>(graph) >= graphs.size() || static_cast<size_t>(graph) >= store.Graphs().size()) return 0;
  const CursorCurve curve = CurveOfGraph(data, graph);
  const double target = x.has_value() ? *x : curve.x(point);
  // The loop below passes over graphs that are not plotted, so this is what positions the named
  // graph when it is one of them.
  SetCursorPosition(data, graph, cursor, point);
  const PlotGraph& g = graphs[static_cast<size_t>(graph)];
  const int flags = (g.xLinear ? 0 : 1) | (g.yLinear ? 0 : 2);
  const int run_of_point = FindRunOfPoint(curve, point);
  int32_t found = 0;
  for (size_t i = 0; i < graphs.size() && i < store.Graphs().size(); ++i) {
    PlotGraph& other = graphs[i];
    if (!CursorGraphPlotted(other) || (!align && other.plotGroup != g.plotGroup)) continue;
    const StoreGraph& stored = store.Graphs()[i];
    GraphCursor& k = other.cursors[static_cast<size_t>(cursor)];
    k.x = target;
    const StoredRowReader x_row = [&store, row = stored.rows[kStoreRowX]](int32_t j) { return store.GetValue(row, j); };
    const StoredRowReader y_row = [&store, row = stored.rows[kStoreRowY]](int32_t j) { return store.GetValue(row, j); };
    // With fewer than two points there is no segment to interpolate, so Y comes from point 0.
    if (stored.newestIndex < 1) {
      k.y = y_row(0);
      found = 0;
    } else {
      int32_t start = point;
      // Another graph can have different point indices at the same X, so its search starts at its
      // own first point of the same run number. A digital named graph also starts there rather
      // than at the point.
      if (static_cast<int>(i) != graph || g.digital) {
        const size_t r = static_cast<size_t>(std::max(0, run_of_point));
        start = r < stored.firstIndex.size() ? std::max(0, stored.firstIndex[r]) : 0;
      }
      double value = 0.0;
      found = FindCurveCrossing(value, target, other.digital, x_row, y_row, false, stored.newestIndex, start, flags);
      k.y = other.digital ? y_row(found) : value;
      // Beyond the data, X, point and Y move together to the end sample: a target of 12 with data
      // up to 10 leaves the cursor at 10.
      if (k.x > other.dataMaxX) {
        k.x = other.dataMaxX;
        found = other.indexMaxX;
        k.y = y_row(found);
      }
      if (k.x < other.dataMinX) {
        k.x = other.dataMinX;
        found = other.indexMinX;
        k.y = y_row(found);
      }
    }
    SetCursorPosition(data, static_cast<int>(i), cursor, found);
  }
  return found;
}

void PlaceAllCursors(AnalysisData& data, bool align) {
  for (size_t i = 0; i < data.Graphs().size() && i < data.Store().Graphs().size(); ++i) {
    const PlotGraph& g = data.Graphs()[i];
    if (!CursorGraphPlotted(g) || g.positionInGroup != 0) continue;
    const StoreGraph& stored = data.Store().Graphs()[i];
    if (stored.newestIndex < 0 || stored.lastIndex.empty()) continue;
    PlaceCursor(data, static_cast<int>(i), 0, std::max(0, g.leadingPoints), std::nullopt, align);
    // The newest point limits a run that has not filled up: a last index of 100 with 60 as the
    // newest puts the cursor at 60.
    PlaceCursor(data, static_cast<int>(i), 1, std::min(stored.lastIndex[0], stored.newestIndex), std::nullopt, align);
  }
}

std::optional<int32_t> FindCurveValue(const CursorCurve& curve, bool digital, bool x_linear, bool y_linear, double value,
                                      int axis, int32_t offset, int run, double& x) {
  if (run < 0 || run >= RunCountOf(curve)) return std::nullopt;
  const bool states = axis == 1 && digital;
  const std::function<double(int32_t)>& row = axis == 0 ? curve.x : curve.y;
  const int32_t first = curve.first[static_cast<size_t>(run)];
  const int32_t last = curve.last[static_cast<size_t>(run)];
  const auto hit = [&](int32_t i) {
    if (states) return std::lround(row(i)) == std::lround(value);
    const double a = row(i);
    const double b = row(i + 1);
    // A rising segment holds both its ends, a falling one leaves out its upper end: 5 to 3 holds 3
    // and 4 but not 5.
    return (a <= value && value <= b) || (b <= value && value < a);
  };
  // For a run from 100 to 199, offset 30 searches 130 to 198 and then 100 to 129. The clamp keeps
  // an offset outside the run from reading another run's points, and both loops stop before last
  // because hit may read i + 1.
  const int32_t from = std::clamp(first + offset, first, last);
  std::optional<int32_t> found;
  for (int32_t i = from; i < last && !found; ++i) {
    if (hit(i)) found = i;
  }
  for (int32_t i = first; i < from && i < last && !found; ++i) {
    if (hit(i)) found = i;
  }
  // The caller's x is left untouched when nothing is found.
  if (!found) return std::nullopt;
  x = value;
  if (axis == 1) {
    if (states) {
      x = curve.x(*found);
    } else {
      // The crossing is searched with Y as the independent row: its log flag comes first.
      double crossing = 0.0;
      const int flags = (y_linear ? 0 : kCrossingLogX) | (x_linear ? 0 : kCrossingLogY);
      FindCurveCrossing(crossing, value, false, curve.y, curve.x, false, curve.newest, *found, flags);
      x = crossing;
    }
  }
  return found;
}

std::optional<int32_t> FindCursorValue(AnalysisData& data, int graph, double value, int axis, int32_t offset, int run,
                                       double& x) {
  const PlotGraph& g = data.Graphs()[static_cast<size_t>(graph)];
  return FindCurveValue(CurveOfGraph(data, graph), g.digital, g.xLinear, g.yLinear, value, axis, offset, run, x);
}

namespace {

constexpr int kSlopeNumberFlags = kFormatLowerSuffix | kFormatTrimExponent;

}  // namespace

std::string CursorSlopeText(double xa, double ya, double xb, double yb, int method) {
  const double dy = yb - ya;
  double run = xb - xa;
  if (method == kSlopeDbPerOctave || method == kSlopeDbPerDecade) {
    // A zero xa is caught before the division. A negative ratio gives NaN and a zero xb gives
    // minus infinity, and both end as INF below.
    run = xa == 0.0 ? 0.0 : std::log10(xb / xa);
    // From (100, -3) to (1000, -23) the run is 1 decade and the slope -20; dividing by log10 of 2
    // makes it about 3.32 octaves and the slope about -6.02.
    if (method == kSlopeDbPerOctave) run /= std::log10(2.0);
  }
  if (run == 0.0 || !std::isfinite(run)) return "INF";
  return FormatNumber(dy / run, 3, 'E', kSlopeNumberFlags);
}

int GraphSlopeMethod(const AnalysisData& data, int graph) {
  const PlotGraph& g = data.Graphs()[static_cast<size_t>(graph)];
  return g.axisMarkX == 'F' && g.yUsesDb ? g.slopeMethod : kSlopeNormal;
}
