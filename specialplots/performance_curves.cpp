/*
 * Turns each plot spec into a list of points by measuring one waveform once per selected run. A
 * preparation step first settles the graph, the X variable, the axis kinds and the compiled
 * condition, because the run range and the search read what it leaves in the spec and the curve.
 * The result holds one curve per spec in the same order; when the grid has no data to measure, the
 * curves come back without even a dummy point.
 */
#include "specialplots/performance_curves.h"

#include <algorithm>

#include "core/error_codes.h"
#include "plots/analysis_data.h"

bool PerformanceDataExists(const RunGrid& grid) {
  return grid.view != nullptr && !grid.view->Graphs().empty() &&
         (grid.temperatureList || grid.steppingOn || grid.monteCarloOn);
}

namespace {

void PrepareCurve(PlotSpec& spec, const RunGrid& grid, PerformanceCurve& curve) {
  curve.hidden = spec.hidden != 0;
  if (!curve.hidden) spec.missing = false;
  spec.FindGraph(grid);
  if (spec.graphIndex < 0) {
    curve.hidden = true;
    spec.missing = true;
  }
  // A graph index of -1 falls back to graph 0 so that labels and scales still have a source; this
  // relies on the caller having checked that the graph list is not empty.
  const PlotGraph& source = grid.view->Graphs()[static_cast<size_t>(std::max(spec.graphIndex, 0))];
  // A stepping entry switched off since: the curve moves to the first enabled one.
  if (spec.xData >= kStepVariableEntry && spec.xData < kStepVariableEntry + kStepEntryCount &&
      !grid.entryOn[static_cast<size_t>(spec.xData - kStepVariableEntry)]) {
    for (int i = 0; i < kStepEntryCount; ++i) {
      if (grid.entryOn[static_cast<size_t>(i)]) {
        spec.xData = kStepVariableEntry + i;
        break;
      }
    }
  }
  if (spec.xData >= kStepVariableEntry && spec.xData < kStepVariableEntry + kStepEntryCount) {
    curve.xLinear = grid.method[static_cast<size_t>(spec.xData - kStepVariableEntry)] != kStepLog;
  } else {
    curve.xLinear = spec.xData == kStepVariableOwnX ? source.xLinear : true;
  }
  curve.yLinear = source.yLinear;
  curve.xLabel = StepVariableName(grid, spec.xData, std::max(spec.graphIndex, 0));
  curve.yLabel = spec.FormatPerformanceCall(false);
  if (!curve.hidden && spec.CompileCondition(curve.condition, grid) != kOk) {
    curve.hidden = true;
    spec.missing = true;
  }
}

}  // namespace

std::vector<PerformanceCurve> BuildPerformanceCurves(std::vector<PlotSpec>& specs, const RunGrid& grid) {
  std::vector<PerformanceCurve> curves(specs.size());
  if (!PerformanceDataExists(grid)) return curves;
  for (size_t j = 0; j < specs.size(); ++j) {
    PlotSpec& spec = specs[j];
    PerformanceCurve& curve = curves[j];
    PrepareCurve(spec, grid, curve);
    if (!curve.hidden) {
      const StepRange range = GetStepRange(spec, kAxisXData, grid);
      PerfSearch search;
      search.view = grid.view;
      search.graph = std::max(spec.graphIndex, 0);
      search.condition = &curve.condition;
      // The step test keeps a zero step from looping forever on the first run.
      for (int run = range.first; run <= range.last && range.step > 0; run += range.step) {
        search.run = run;
        if (search.Evaluate(spec.perfFunction, spec.args[0], spec.args[1], spec.args[2]) != kOk) continue;
        curve.points.push_back({RunAxisValue(grid, spec.xData, run), search.result.value, search.result});
      }
    }
    // Hidden curves also arrive here with no points and get the dummy.
    if (curve.points.empty()) {
      curve.points.push_back({kDummyPointX, 0.0, PerfResult{}});
      curve.dummy = true;
    }
  }
  return curves;
}
