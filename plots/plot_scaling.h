// Scaling of plot axes: an axis is fixed by its waveform row's range text or automatic; an
// automatic axis takes the extents of the stored data and is rounded to a nice range of five
// divisions (by decades, or from a table of mantissas). Graphs of one plot group share their X
// range, and their Y range with the view's Same Y Scales option; graphs whose Y range and scale
// format equal an earlier one of the group share its scale numbers. The plot views call these at
// the start of plotting, after each run and for the Auto Scale command.
#pragma once

#include <span>
#include <vector>

#include "plots/analysis_data.h"

// Range modes of an axis.
constexpr int kRangeSettled = -1;
constexpr int kRangeAutomatic = -2;     // the row's range is "Auto"
constexpr int kRangeAutomaticOnce = -3; // automatic for one Auto Scale command only

// What the scaling reads of the view and the analysis.
struct PlotScaleContext {
  int analysisKind = kKindTransient;
  double tMin = 0.0, tMax = 0.0;  // the transient's time range
  double fMin = 0.0, fMax = 0.0;  // the AC frequency range
  bool sameYScales = false;
  bool tableRounding = false;  // the table rounding instead of the decade rounding
  // The rows that take the new ranges of automatic axes back (null: none are written).
  AnalysisKindSetup* rows = nullptr;
};

// The program-wide rounding of automatic ranges: the table rounding when set (Ctrl+Alt+S in a
// plot switches it), else the decade rounding.
extern bool PlotTableRounding;

// The default rounding: a range from `low` to `high` widened to `divisions` steps of 1, 2, 3,
// 4 or 5 times a power of ten, centred where it can be. 0, or -1 when it cannot be rounded.
int NiceRangeByDecades(bool logarithmic, double high, double low, int divisions, double& out_high, double& out_low,
                       double& out_step);
// The table rounding: steps of the mantissas 10, 12, 15, 16, 20, 25, 30, 40, 50, 60, 75, 80,
// 100, 120, 150 times a power of ten. 0, or -1.
int NiceRangeFromTable(double high, double low, int divisions, double& out_high, double& out_low, double& out_step);

// The shown range of an axis (0 X, 1 Y), minimum and maximum.
double& AxisMinimum(PlotGraph& graph, int axis);
double& AxisMaximum(PlotGraph& graph, int axis);
bool AxisLinear(const PlotGraph& graph, int axis);
// Plotted and not hidden.
bool GraphShown(const PlotGraph& graph);

// The range the analysis gives an axis: F of an AC analysis FMIN to FMAX, T of a transient
// TMIN to TMAX (true); a logarithmic axis whose minimum is exactly 0 then starts at 1e-9.
bool FixedAxisRange(PlotGraph& graph, int axis, const PlotScaleContext& context);
// Makes an axis automatic with its default range: the analysis's, else -10 to 10 (linear) or
// 1 to 10 (logarithmic).
void ResetPlotAxisRange(PlotGraph& graph, int axis, const PlotScaleContext& context);
// Every shown automatic axis (only X of a digital graph) takes the data's extents.
void SetAutoAxesToData(std::span<PlotGraph> graphs);
// The union of the ranges of each plot group's shown graphs, for axes first..last.
void UnifyGroupRanges(std::span<PlotGraph> graphs, int first_axis, int last_axis);
// X always, Y too with Same Y Scales.
void ShareGroupRanges(std::span<PlotGraph> graphs, const PlotScaleContext& context);
// Which graphs draw their own Y scale numbers.
void ChooseScaleLabels(std::span<PlotGraph> graphs, const PlotScaleContext& context);
// Rounds every automatic axis of the shown graphs (nothing unless every shown graph has data);
// true when an automatic axis was seen. Afterwards every axis is settled.
bool ComputeNiceRanges(std::span<PlotGraph> graphs, const PlotScaleContext& context, bool refresh_formats,
                       bool fixed_range, bool all_have_data);
// Auto Scale of one plot group (the current graph's): both axes of the group's shown graphs
// become automatic once, take the data's extents and a nice range; the other groups keep their
// ranges, and each axis keeps its direction (a decreasing axis stays decreasing).
void AutoScaleGroup(std::span<PlotGraph> graphs, int group, const PlotScaleContext& context, bool all_have_data);
// The value and scale formats of an axis take their scale and suffix from its shown range; the
// unit index follows the compiled expression's unit class.
void SetAxisFormats(PlotGraph& graph, int axis);
// The value whose scale and suffix every number of an axis shares: the difference of the ends
// when they lie more than three decades apart, else the end of larger magnitude (the minimum when
// only it is not 0).
double ChooseAxisFormatReference(double minimum, double maximum);

// The plot groups' bookkeeping when plotting starts: groups numbered without gaps, positions
// within the groups, group kinds (0 analog, 1 digital, 2 mixed), automatic axes given the range
// of another graph of their group, then the scales prepared (digital Y ranges 0 to 20, group
// ranges shared, scale labels chosen, formats, limit scales).
void CompactPlotGroups(std::span<PlotGraph> graphs);
void SetGroupKinds(std::span<PlotGraph> graphs);
void ShareAutoRanges(std::span<PlotGraph> graphs, const PlotScaleContext& context);
// The scales: digital Y ranges 0 to 20, the group ranges shared, the scale labels chosen, then
// every printed or plotted graph's axis formats and its limit scales set to its shown scales.
void PrepareScales(std::span<PlotGraph> graphs, const PlotScaleContext& context);
