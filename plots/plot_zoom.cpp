/*
 * Changes shown ranges in place, then has the axis formats follow the new ends. Zoom and pan pick
 * the plotted graphs of one group and store ranges through SetRangeChecked, which writes both ends
 * or neither, so a refused step leaves the old range standing. RestoreLimitScales walks all graphs
 * passed in, whatever their group, without that check.
 */
#include "plots/plot_zoom.h"

#include <cmath>

#include "plots/plot_scaling.h"

namespace {

// Both bounds are strict, and a NaN fails because comparisons with it are false.
bool ValidEnd(double v, bool linear) {
  if (linear && v == 0.0) return true;
  const double magnitude = std::fabs(v);
  return magnitude < 1e50 && magnitude > 1e-50 && (linear || v > 0.0);
}

bool ZoomablePlotted(const PlotGraph& g, int group) { return (g.flags & kGraphPlot) != 0 && g.plotGroup == group; }

}  // namespace

bool SetRangeChecked(PlotGraph& graph, int axis, double minimum, double maximum) {
  const bool linear = AxisLinear(graph, axis);
  if (!ValidEnd(minimum, linear) || !ValidEnd(maximum, linear)) return false;
  AxisMinimum(graph, axis) = minimum;
  AxisMaximum(graph, axis) = maximum;
  return true;
}

void KeepOrientation(PlotGraph& graph, int axis, bool ascending) {
  double& low = AxisMinimum(graph, axis);
  double& high = AxisMaximum(graph, axis);
  if ((ascending && low > high) || (!ascending && low < high)) std::swap(low, high);
}

void ZoomGroup(std::span<PlotGraph> graphs, int group, bool zoom_in) {
  for (PlotGraph& g : graphs) {
    if (!ZoomablePlotted(g, group)) continue;
    for (int axis = 0; axis < (g.digital ? 1 : 2); ++axis) {
      const double low = AxisMinimum(g, axis);
      const double high = AxisMaximum(g, axis);
      // For 0 to 10, zooming in gives d = 2.5 and 2.5 to 7.5; zooming out again returns to 0 to
      // 10. On a descending axis d is negative, so the direction survives.
      const double d = (zoom_in ? 0.25 : 0.5) * (high - low);
      const bool set = zoom_in ? SetRangeChecked(g, axis, low + d, high - d) : SetRangeChecked(g, axis, low - d, high + d);
      // A refused X also skips this graph's Y; the other graphs are still zoomed.
      if (!set) break;
      SetAxisFormats(g, axis);
    }
  }
}

void PanGroup(std::span<PlotGraph> graphs, int group, int command) {
  const int axis = command == kPanLeft || command == kPanRight ? 0 : 1;
  const bool up = command == kPanRight || command == kPanUp;
  for (PlotGraph& g : graphs) {
    if (!ZoomablePlotted(g, group) || (axis == 1 && g.digital)) continue;
    const double low = AxisMinimum(g, axis);
    const double high = AxisMaximum(g, axis);
    if (AxisLinear(g, axis)) {
      // The step follows the axis's direction: right turns 0 to 10 into 1 to 11, but 10 to 0 into
      // 9 to -1.
      const double d = (up ? 0.1 : -0.1) * (high - low);
      SetRangeChecked(g, axis, low + d, high + d);
    } else {
      const double f = up ? 10.0 : 0.1;
      SetRangeChecked(g, axis, low * f, high * f);
    }
    SetAxisFormats(g, axis);
  }
}

bool RestoreLimitScales(std::span<PlotGraph> graphs) {
  bool changed = false;
  for (PlotGraph& g : graphs) {
    // The limit scales are kept as minimum X, Y, then maximum X, Y.
    for (int axis = 0; axis < 2; ++axis) {
      const double low = g.limitScales[static_cast<size_t>(axis)];
      const double high = g.limitScales[static_cast<size_t>(axis) + 2];
      if (AxisMinimum(g, axis) == low && AxisMaximum(g, axis) == high) continue;
      AxisMinimum(g, axis) = low;
      AxisMaximum(g, axis) = high;
      SetAxisFormats(g, axis);
      changed = true;
    }
  }
  return changed;
}
