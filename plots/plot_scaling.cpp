/*
 * Turns data extremes into axis limits with round steps and keeps the graphs of a plot group on
 * matching ranges. An automatic axis goes through three stages: SetAutoAxesToData copies the
 * extremes into the limits, UnifyGroupRanges merges them within each group, and ComputeNiceRanges
 * rounds them and marks the axis settled. AutoScaleGroup runs the three in that order. Limits are
 * edited in place, so each stage depends on what the previous one left. Labels also need the group
 * positions that CompactPlotGroups assigns.
 */
#include "plots/plot_scaling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "core/real_complex_math.h"
#include "expr/expr_classes.h"

bool PlotTableRounding = false;

namespace {

// Slack for division and pow, whose results can miss an exact decimal step by a few last bits.
constexpr double kRelativeTolerance = 1e-14;
constexpr int kNiceDivisions = 5;

// The scale comes from the caller because a and b may lie near zero, where a tolerance relative to
// themselves would vanish.
bool NearlyEqual(double a, double b, double scale) { return std::fabs(a - b) <= kRelativeTolerance * scale; }

// The step of the decade rounding: the first of F, 2F, 3F, 4F, 5F, 10F, 20F ... at or above d
// (F the power of ten at or below d).
double DecadeStep(double d) {
  // d must be above 0 for the logarithm. For d = 18.8, f is 10 and the step 20; for d = 0.7, f is
  // 0.1 and the search passes 0.5 and stops at 1.
  const double f = std::pow(10.0, std::floor(std::log10(d)));
  static constexpr double kMultiples[] = {1, 2, 3, 4, 5, 10, 20, 30, 40, 50};
  for (const double m : kMultiples) {
    const double step = m * f;
    if (step > d || NearlyEqual(step, d, d)) return step;
  }
  return 100.0 * f;
}

// The top of the window: the first multiple of the step at or above a (a is not negative here).
double WindowTop(double a, double b, double step, int divisions) {
  const double scale = std::max(std::fabs(a), std::fabs(b));
  // Data that fill the divisions exactly keep their own ends, even off the multiples of the step:
  // 2.5 to 7.5 in five divisions stays as it is, with step 1.
  if (NearlyEqual((a - b) / divisions, step, scale)) return a;
  // Starts below a and climbs to it: a = 97 with step 20 tries 60, 80 and then 100.
  double top = std::floor(std::fabs(a) / step) * step - step;
  for (int raise = 0; raise < 11; ++raise) {
    if (top >= a || NearlyEqual(top, a, std::max(std::fabs(a), step))) break;
    top += step;
  }
  return top;
}

bool Covers(double bottom, double top, double a, double b, double step) {
  // A thousandth of a step may stick out, so that rounding errors do not force a step twice as
  // large.
  const double slack = 0.001 * step;
  return bottom <= b + slack && top >= a - slack;
}

}  // namespace

int NiceRangeByDecades(bool logarithmic, double high, double low, int divisions, double& out_high, double& out_low,
                       double& out_step) {
  // Every return of -1 leaves the three outputs untouched, so the caller can keep the limits it
  // has.
  if (!std::isfinite(high) || !std::isfinite(low) || divisions < 1) return -1;
  double a = high;
  double b = low;
  // Both ends negative: worked on as positive numbers; a decreasing range as an increasing one.
  const bool negated = a < 0.0 && b < 0.0;
  // For example, high -10 and low -90 become 10 and 90 here, then a = 90 and b = 10 after the
  // swap. The window 0 to 100 found for them goes back out as high 0, low -100.
  if (negated) {
    a = -a;
    b = -b;
  }
  const bool swapped = b > a;
  if (swapped) std::swap(a, b);
  const double d = (a - b) / divisions;
  // A range of no width ends here, so callers have to widen equal limits themselves.
  if (!(d > 0.0)) return -1;
  double step = DecadeStep(d);
  double top = 0.0;
  double bottom = 0.0;
  // Rounding the top up can lift the bottom above the data. For 9 to 103 in five divisions, step
  // 20 gives 20 to 120, which misses 9; the doubled step 40 gives -80 to 120, which covers both
  // ends.
  for (int widen = 0; widen < 64; ++widen) {
    top = WindowTop(a, b, step, divisions);
    bottom = top - divisions * step;
    if (std::fabs(bottom - b) < 0.001 * step) bottom = b;
    if (Covers(bottom, top, a, b, step)) break;
    step *= 2.0;
  }
  // A logarithmic axis whose data do not go below 10^0 is not rounded below it: the window moves
  // up so that it starts at 0.
  if (logarithmic && bottom < 0.0 && b >= 0.0) {
    top -= bottom;
    bottom = 0.0;
  }
  // Of the windows shifted up by 0 to 4 steps that still cover the data, the one whose margins
  // below and above are the most equal.
  double best_bottom = bottom;
  double best_top = top;
  double best_difference = std::numeric_limits<double>::infinity();
  for (int shift = 0; shift <= 4; ++shift) {
    const double wb = bottom + shift * step;
    const double wt = top + shift * step;
    if (!Covers(wb, wt, a, b, step)) continue;
    // In that example the margins are 89 and 17 unshifted, 49 and 57 after one step, and 9 and 97
    // after two, so the window -40 to 160 wins.
    const double difference = std::fabs(std::fabs(b - wb) - std::fabs(a - wt));
    if (difference < best_difference) {
      best_difference = difference;
      best_bottom = wb;
      best_top = wt;
    }
  }
  bottom = best_bottom;
  top = best_top;
  const double slack = 0.001 * step;
  if (b > top + slack || b < bottom - slack) return -1;
  if (swapped) std::swap(top, bottom);
  if (negated) {
    top = -top;
    bottom = -bottom;
  }
  out_high = top;
  out_low = bottom;
  out_step = step;
  // An axis does not cross zero when its data do not, so -40 to 160 ends as 0 to 160. The step
  // stays 40, which leaves four divisions instead of five.
  if (out_high < 0.0 && high >= 0.0) out_high = 0.0;
  if (out_low < 0.0 && low >= 0.0) out_low = 0.0;
  return 0;
}

// Looks for the smallest table step at which the data fit in one division fewer than asked, which
// leaves about a division free at the end away from zero. For 10 to 90 in five divisions, 20
// reaches only 80, so 25 is taken and the range is 0 to 125.
int NiceRangeFromTable(double high, double low, int divisions, double& out_high, double& out_low, double& out_step) {
  static constexpr double kMantissas[] = {10, 12, 15, 16, 20, 25, 30, 40, 50, 60, 75, 80, 100, 120, 150};
  if (!std::isfinite(high) || !std::isfinite(low)) return -1;
  const bool decreasing = low > high;
  double bottom = std::min(low, high);
  double top = std::max(low, high);
  // Equal ends get a width first: 0 becomes 0 to 1, and 5 becomes 5 to 5.5.
  if (bottom == top) {
    if (top == 0.0) {
      top = 1.0;
    } else {
      top = bottom + std::fabs(bottom) / 10.0;
    }
  }
  // Ranges at or below zero are solved as their mirror image, so -90 to -10 gives -125 to 0, the
  // reflection of 10 to 90.
  const bool mirrored = top <= 0.0;
  if (mirrored) {
    const double t = -bottom;
    bottom = -top;
    top = t;
  }
  // At least 2, because the step is computed from n - 1.
  const int n = std::max(2, divisions);
  // k cuts each division into finer steps, so the start can sit closer to the data. A larger k is
  // tried only when no mantissa fits with the smaller one.
  for (const int k : {1, 2, 4}) {
    const double s0 = (top - bottom) / (k * (n - 1));
    if (!(s0 > 0.0) || !std::isfinite(s0)) return -1;
    // Scales s0 to a mantissa from 10 up to 100: 0.3 gives 30, and 200 gives 20. The two
    // corrections below catch a logarithm that rounds across a power of ten.
    const double power = std::pow(10.0, 1.0 - std::floor(std::log10(s0)));
    double m = s0 * power;
    if (m >= 100.0) m /= 10.0;
    if (m < 10.0) m *= 10.0;
    for (const double mantissa : kMantissas) {
      if (mantissa < m * (1.0 - kRelativeTolerance)) continue;
      const double step = mantissa * s0 / m;
      const double start = std::floor(bottom / step) * step;
      if (top <= start + k * (n - 1) * step * (1.0 + kRelativeTolerance)) {
        const double full = k * step;
        double lo = start;
        double hi = start + n * full;
        if (mirrored) {
          lo = -hi;
          hi = lo + n * full;
        }
        out_step = full;
        // A decreasing axis keeps its direction: out_low then holds the larger number.
        out_low = decreasing ? hi : lo;
        out_high = decreasing ? lo : hi;
        return 0;
      }
    }
  }
  return -1;
}

// Returns a reference, so callers also assign through it. Any axis other than 0 means Y.
double& AxisMinimum(PlotGraph& graph, int axis) { return axis == 0 ? graph.xMin : graph.yMin; }
double& AxisMaximum(PlotGraph& graph, int axis) { return axis == 0 ? graph.xMax : graph.yMax; }
bool AxisLinear(const PlotGraph& graph, int axis) { return axis == 0 ? graph.xLinear : graph.yLinear; }
bool GraphShown(const PlotGraph& graph) { return (graph.flags & kGraphPlot) != 0 && !graph.hidden; }

// Not just a test: when the mark matches the analysis kind, both limits are overwritten.
bool FixedAxisRange(PlotGraph& graph, int axis, const PlotScaleContext& context) {
  const char mark = axis == 0 ? graph.axisMarkX : graph.axisMarkY;
  bool fixed = false;
  if (mark == 'F' && context.analysisKind == kKindAc) {
    AxisMinimum(graph, axis) = context.fMin;
    AxisMaximum(graph, axis) = context.fMax;
    fixed = true;
  } else if (mark == 'T' && context.analysisKind == kKindTransient) {
    AxisMinimum(graph, axis) = context.tMin;
    AxisMaximum(graph, axis) = context.tMax;
    fixed = true;
  }
  // A logarithmic axis cannot start at 0.
  if (fixed && !AxisLinear(graph, axis) && AxisMinimum(graph, axis) == 0.0) AxisMinimum(graph, axis) = 1e-9;
  return fixed;
}

void ResetPlotAxisRange(PlotGraph& graph, int axis, const PlotScaleContext& context) {
  graph.rangeMode[static_cast<size_t>(axis)] = kRangeAutomatic;
  // Set before the call, which replaces both limits when the axis is fixed. Otherwise the range is
  // -10 to 10, or 1 to 10 on a logarithmic axis.
  AxisMaximum(graph, axis) = 10.0;
  if (FixedAxisRange(graph, axis, context)) return;
  AxisMinimum(graph, axis) = AxisLinear(graph, axis) ? -10.0 : 1.0;
}

void SetAutoAxesToData(std::span<PlotGraph> graphs) {
  for (PlotGraph& graph : graphs) {
    if (!GraphShown(graph)) continue;
    // The Y axis of a digital graph is left out; PrepareScales gives it a constant range.
    for (int axis = 0; axis < (graph.digital ? 1 : 2); ++axis) {
      const int mode = graph.rangeMode[static_cast<size_t>(axis)];
      if (mode != kRangeAutomatic && mode != kRangeAutomaticOnce) continue;
      double low = axis == 0 ? graph.dataMinX : graph.dataMinY;
      double high = axis == 0 ? graph.dataMaxX : graph.dataMaxY;
      if (low > high) continue;  // no data yet
      // Flat data get a range around their value: 3 gives 1.5 to 6. For -4 the products are -2 and
      // -8, hence the swap.
      if (low == high) {
        if (low == 0.0) {
          low = -1.0;
          high = 1.0;
        } else {
          const double v = low;
          low = v * 0.5;
          high = v * 2.0;
          if (low > high) std::swap(low, high);
        }
      }
      // The minimum always ends up below the maximum here, so a decreasing axis loses its
      // direction; AutoScaleGroup saves and restores it for that reason.
      AxisMinimum(graph, axis) = low;
      AxisMaximum(graph, axis) = high;
    }
  }
}

void UnifyGroupRanges(std::span<PlotGraph> graphs, int first_axis, int last_axis) {
  for (int group = 1; group <= 9; ++group) {
    for (int axis = first_axis; axis <= last_axis; ++axis) {
      bool any = false;
      bool decreasing = false;
      double low = 0.0;
      double high = 0.0;
      for (PlotGraph& graph : graphs) {
        if (!GraphShown(graph) || graph.plotGroup != group || (axis == 1 && graph.digital)) continue;
        const double a = AxisMinimum(graph, axis);
        const double b = AxisMaximum(graph, axis);
        // The first shown graph decides the direction for the group. Limits 0 to 5 followed by 10
        // to -2 become -2 to 10 for both; in the opposite order both become 10 to -2.
        if (!any) decreasing = a > b;
        low = any ? std::min(low, std::min(a, b)) : std::min(a, b);
        high = any ? std::max(high, std::max(a, b)) : std::max(a, b);
        any = true;
      }
      if (!any) continue;
      // A second pass, because the union is known only once every graph of the group has been
      // read.
      for (PlotGraph& graph : graphs) {
        if (!GraphShown(graph) || graph.plotGroup != group || (axis == 1 && graph.digital)) continue;
        AxisMinimum(graph, axis) = decreasing ? high : low;
        AxisMaximum(graph, axis) = decreasing ? low : high;
      }
    }
  }
}

void ShareGroupRanges(std::span<PlotGraph> graphs, const PlotScaleContext& context) {
  // X ranges are shared in every case, Y ranges only on request.
  UnifyGroupRanges(graphs, 0, context.sameYScales ? 1 : 0);
}

void ChooseScaleLabels(std::span<PlotGraph> graphs, const PlotScaleContext& context) {
  for (size_t i = 0; i < graphs.size(); ++i) {
    PlotGraph& graph = graphs[i];
    if (graph.hidden || graph.digital) {
      graph.scaleLabel = false;
      continue;
    }
    graph.scaleLabel = true;
    // The first graph of a group keeps its label. Later ones lose it when an earlier shown graph
    // already has the same Y limits and format code.
    if (graph.positionInGroup == 0) continue;
    if (context.sameYScales) {
      graph.scaleLabel = false;
      continue;
    }
    for (size_t j = 0; j < i; ++j) {
      const PlotGraph& earlier = graphs[j];
      if (!GraphShown(earlier) || earlier.digital || earlier.plotGroup != graph.plotGroup) continue;
      if (earlier.yMin == graph.yMin && earlier.yMax == graph.yMax &&
          earlier.scaleFormat[1].code == graph.scaleFormat[1].code) {
        graph.scaleLabel = false;
        break;
      }
    }
  }
  // A group whose graphs all lost the flag gives it to its first shown analog graph.
  for (int group = 1; group <= 9; ++group) {
    PlotGraph* first = nullptr;
    bool labelled = false;
    for (PlotGraph& graph : graphs) {
      if (graph.plotGroup != group || (graph.flags & kGraphPlot) == 0) continue;
      labelled = labelled || graph.scaleLabel;
      if (first == nullptr && !graph.hidden && !graph.digital) first = &graph;
    }
    // Happens, for instance, when the graph at position 0 is hidden and sameYScales has cleared
    // the others.
    if (!labelled && first != nullptr) first->scaleLabel = true;
  }
}

bool ComputeNiceRanges(std::span<PlotGraph> graphs, const PlotScaleContext& context, bool refresh_formats,
                       bool fixed_range, bool all_have_data) {
  // Returning before any mode changes leaves the axes automatic, so a later call can still round
  // them.
  if (!all_have_data) return false;
  bool seen = false;
  for (PlotGraph& graph : graphs) {
    if (!GraphShown(graph)) continue;
    for (int axis = 0; axis < 2; ++axis) {
      const int mode = graph.rangeMode[static_cast<size_t>(axis)];
      if (mode != kRangeAutomatic && mode != kRangeAutomaticOnce) continue;
      seen = true;
      if (fixed_range && FixedAxisRange(graph, axis, context)) continue;
      double& low = AxisMinimum(graph, axis);
      double& high = AxisMaximum(graph, axis);
      if ((axis == 1 && graph.digital) || low == high) continue;
      const bool linear = AxisLinear(graph, axis);
      // Logarithmic axes are rounded in exponents: 1 to 1000 is 0 to 3, which the decade method
      // widens to 0 to 5, so the axis runs from 1 to 1e5.
      const double a = linear ? high : SafeLog10(high);
      const double b = linear ? low : SafeLog10(low);
      double top = 0.0;
      double bottom = 0.0;
      double step = 0.0;
      const int result = context.tableRounding ? NiceRangeFromTable(a, b, kNiceDivisions, top, bottom, step)
                                               : NiceRangeByDecades(!linear, a, b, kNiceDivisions, top, bottom, step);
      // On failure the unrounded limits stay in place.
      if (result != 0) continue;
      // A spectrum's X axis shows only its lower half.
      if (axis == 0 && (graph.compiledY.featureFlags & kExprFlagDsp) != 0) top *= 0.5;
      high = linear ? top : Pow10(top);
      low = linear ? bottom : Pow10(bottom);
    }
  }
  ChooseScaleLabels(graphs, context);
  for (PlotGraph& graph : graphs) {
    for (int axis = 0; axis < 2; ++axis) {
      const size_t a = static_cast<size_t>(axis);
      // Only fully automatic axes get their range text and limitScales written; one on
      // kRangeAutomaticOnce keeps the old ones.
      if (graph.rangeMode[a] == kRangeAutomatic) {
        double& low = AxisMinimum(graph, axis);
        double& high = AxisMaximum(graph, axis);
        if (!AxisLinear(graph, axis)) {
          // Both limits must be positive on a logarithmic axis. A missing low end is put five
          // decades below the high one.
          if (high <= 0.0) high = 1e-4;
          if (low <= 0.0) low = high * 1e-5;
          if (low > high) std::swap(low, high);
        }
        if (low == high) {
          low -= 1.0;
          high += 1.0;
        }
        if (context.rows != nullptr && !(axis == 1 && graph.digital)) {
          SetRowRangeText(*context.rows, graph.sourceRow, axis, FormatRangePair(high, low));
        }
        // limitScales holds both minimums first, then both maximums, hence the offset of 2.
        graph.limitScales[a] = low;
        graph.limitScales[a + 2] = high;
      }
      if (refresh_formats) SetAxisFormats(graph, axis);
      // Settles hidden graphs too. A further call rounds nothing until a mode is made automatic
      // again.
      graph.rangeMode[a] = kRangeSettled;
    }
  }
  return seen;
}

double ChooseAxisFormatReference(double minimum, double maximum) {
  const double lmin = Log10Abs(minimum);
  const double lmax = Log10Abs(maximum);
  // Limits more than three rounded decades apart are represented by their span: 2 and 5000 round
  // to 0 and 4, so the reference is 4998. For -500 to 20 the minimum has the larger magnitude and
  // is used.
  if (std::abs(RoundHalfAway(lmin) - RoundHalfAway(lmax)) > 3) return std::fabs(maximum - minimum);
  if ((lmin > lmax && lmin != 0.0) || lmax == 0.0) return minimum;
  return maximum;
}

void SetAxisFormats(PlotGraph& graph, int axis) {
  const size_t a = static_cast<size_t>(axis);
  const double minimum = AxisMinimum(graph, axis);
  const double maximum = AxisMaximum(graph, axis);
  const double reference = ChooseAxisFormatReference(minimum, maximum);
  FormatSuffixParts(graph.valueFormat[a], reference);
  FormatSuffixParts(graph.scaleFormat[a], reference);
  const CRPNHeader& expr = axis == 0 ? graph.compiledX : graph.compiledY;
  const int low_bits = expr.unitClass & 0xFFFF;
  graph.unitIndex[a] = -1;
  for (int i = 0; i < 16; ++i) {
    // A unit is found only if exactly one of the low 16 bits is set: 0x8 gives 3, while 0 and 0x6
    // both leave -1.
    if (low_bits == (1 << i)) graph.unitIndex[a] = i;
  }
}

void CompactPlotGroups(std::span<PlotGraph> graphs) {
  for (int a = 1; a <= 9; ++a) {
    bool again = true;
    // Each round closes the gap at a by one: groups 1 and 4 become 1 and 3, then 1 and 2. Hidden
    // graphs still count as using their group.
    for (int guard = 0; again && guard < 9; ++guard) {
      again = false;
      bool used = false;
      bool higher = false;
      for (const PlotGraph& graph : graphs) {
        if ((graph.flags & kGraphPlot) == 0) continue;
        used = used || graph.plotGroup == a;
        higher = higher || graph.plotGroup > a;
      }
      if (used || !higher) break;
      for (PlotGraph& graph : graphs) {
        if ((graph.flags & kGraphPlot) != 0 && graph.plotGroup > a) --graph.plotGroup;
      }
      again = true;
    }
  }
  // Graphs that get no place in a group keep a number from 10 up, so they are not mistaken for the
  // first one at position 0.
  for (size_t i = 0; i < graphs.size(); ++i) graphs[i].positionInGroup = 10 + static_cast<int>(i);
  for (int group = 1; group <= 9; ++group) {
    int position = 0;
    for (PlotGraph& graph : graphs) {
      if ((graph.flags & kGraphPlot) != 0 && graph.plotGroup == group) graph.positionInGroup = position++;
    }
  }
}

void SetGroupKinds(std::span<PlotGraph> graphs) {
  for (int group = 1; group <= 9; ++group) {
    int kind = -1;
    for (const PlotGraph& graph : graphs) {
      if ((graph.flags & kGraphPlot) == 0 || graph.plotGroup != group) continue;
      const int own = graph.digital ? 1 : 0;
      // 0 is all analog, 1 all digital and 2 mixed. Once 2, it stays 2, since own is only 0 or 1.
      kind = kind < 0 ? own : (kind == own ? kind : 2);
    }
    for (PlotGraph& graph : graphs) {
      if ((graph.flags & kGraphPlot) != 0 && graph.plotGroup == group) graph.groupKind = kind < 0 ? 0 : kind;
    }
  }
}

void ShareAutoRanges(std::span<PlotGraph> graphs, const PlotScaleContext& context) {
  // Must come first, because the matching below goes by the final group numbers.
  CompactPlotGroups(graphs);
  SetGroupKinds(graphs);
  for (size_t i = 0; i < graphs.size(); ++i) {
    PlotGraph& graph = graphs[i];
    for (int axis = 0; axis < 2; ++axis) {
      if (graph.rangeMode[static_cast<size_t>(axis)] != kRangeAutomatic) continue;
      for (size_t j = 0; j < graphs.size(); ++j) {
        PlotGraph& other = graphs[j];
        // An automatic axis borrows the limits of the first graph in its group whose axis is not
        // automatic. Its mode is kept, so ComputeNiceRanges can still replace them.
        if (j == i || other.plotGroup != graph.plotGroup || other.rangeMode[static_cast<size_t>(axis)] == kRangeAutomatic) {
          continue;
        }
        if (axis == 1 && other.digital != graph.digital) continue;
        AxisMinimum(graph, axis) = AxisMinimum(other, axis);
        AxisMaximum(graph, axis) = AxisMaximum(other, axis);
        break;
      }
    }
  }
  PrepareScales(graphs, context);
}

void PrepareScales(std::span<PlotGraph> graphs, const PlotScaleContext& context) {
  for (PlotGraph& graph : graphs) {
    if (graph.digital) {
      graph.yMin = 0.0;
      graph.yMax = 20.0;
    }
  }
  // Sharing comes before the labels and formats, since both are worked out from the limits it
  // changes.
  ShareGroupRanges(graphs, context);
  ChooseScaleLabels(graphs, context);
  for (PlotGraph& graph : graphs) {
    if ((graph.flags & (kGraphOutput | kGraphPlot)) == 0) continue;
    for (int axis = 0; axis < 2; ++axis) SetAxisFormats(graph, axis);
    graph.limitScales = {graph.xMin, graph.yMin, graph.xMax, graph.yMax};
  }
}

void AutoScaleGroup(std::span<PlotGraph> graphs, int group, const PlotScaleContext& context, bool all_have_data) {
  std::vector<std::array<bool, 2>> increasing(graphs.size());
  for (size_t g = 0; g < graphs.size(); ++g) {
    PlotGraph& graph = graphs[g];
    if (!GraphShown(graph) || graph.plotGroup != group) continue;
    for (int axis = 0; axis < 2; ++axis) {
      increasing[g][static_cast<size_t>(axis)] = AxisMaximum(graph, axis) >= AxisMinimum(graph, axis);
    }
    // The one-time mode fits the axes to the data without rewriting the range texts.
    graph.rangeMode = {kRangeAutomaticOnce, kRangeAutomaticOnce};
  }
  SetAutoAxesToData(graphs);
  ShareGroupRanges(graphs, context);
  // fixed_range is false, so axes marked F or T are fitted to the data as well.
  ComputeNiceRanges(graphs, context, true, false, all_have_data);
  for (size_t g = 0; g < graphs.size(); ++g) {
    PlotGraph& graph = graphs[g];
    if (!GraphShown(graph) || graph.plotGroup != group) continue;
    for (int axis = 0; axis < 2; ++axis) {
      const bool now = AxisMaximum(graph, axis) >= AxisMinimum(graph, axis);
      // Puts back the direction that fitting to the data removed, so a decreasing axis stays
      // decreasing.
      if (now != increasing[g][static_cast<size_t>(axis)]) std::swap(AxisMinimum(graph, axis), AxisMaximum(graph, axis));
    }
  }
}
