// The end of a run with DSP graphs: each DSP graph's expression is reduced on the run resampled
// at N evenly spaced points, and the run's points of every analog graph are replaced by the N
// points of the grid, so that all graphs of the run share the grid.
#include <algorithm>
#include <cmath>

#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "plots/analysis_data.h"
#include "plots/dsp_waveforms.h"

namespace {

// The run's points of a graph: X, Y and the main variable, by store index.
struct RunPoints {
  std::vector<double> main, x, y;
};

}  // namespace

int AnalysisData::ComputeDspWaveforms() {
  const bool any = std::any_of(graphs_.begin(), graphs_.end(), [](const PlotGraph& g) { return g.dsp != nullptr; });
  if (!any || store_.Graphs().empty() || store_.RunCount() == 0 || kind_ < 0) return kOk;
  const size_t run = static_cast<size_t>(store_.RunCount() - 1);
  const StoreGraph& reference = store_.Graphs()[0];
  if (reference.firstIndex.size() <= run) return kOk;
  const int32_t intervals = reference.lastIndex[run] - reference.firstIndex[run];
  if (intervals < 3) return kOk;
  int n = DspPointCount(intervals);

  // The window: the DSP window of the kind when it is on; else the run's span from 0 (the end
  // time; the highest frequency of an AC run; the last sweep value of a DC run).
  const ExprEngineValues& values = Run().expr.values;
  double span = kind_ == kKindTransient ? values.tMax : kind_ == kKindAc ? values.fMax : SweepValue();
  DspGrid grid;
  if (DspWindow window; DspWindowOf(dspControls[static_cast<size_t>(kind_)], kind_ == kKindAc, window, Run().expr)) {
    span = window.span;
    n = window.points;
    if (kind_ != kKindAc) grid.lower = window.lower;
  }
  if (!(span > 0.0)) return kOk;
  DspSteps sampling;
  grid.points = n;
  if (kind_ == kKindAc) {
    sampling.sampleStep = 1.0 / span;
    sampling.frequencyStep = span / n;
    grid.step = sampling.frequencyStep;
  } else {
    sampling.sampleStep = span / n;
    sampling.frequencyStep = 1.0 / span;
    grid.step = sampling.sampleStep;
  }

  // Every graph's new points are worked out before any is written: the graphs share the row of
  // the main variable, which the rewrite changes.
  struct NewPoints {
    bool rewrite = false;
    std::vector<double> xs, ys;
  };
  std::vector<NewPoints> rewritten(graphs_.size());
  int result = kOk;
  for (size_t g = 0; g < graphs_.size() && g < store_.Graphs().size() && result == kOk; ++g) {
    PlotGraph& graph = graphs_[g];
    const StoreGraph& stored = store_.Graphs()[g];
    if (graph.digital || stored.firstIndex.size() <= run || stored.lastIndex[run] < stored.firstIndex[run]) continue;
    NewPoints& points = rewritten[g];
    points.rewrite = true;
    if (graph.dsp != nullptr) {
      std::vector<Complex> values;
      result = ReduceDspExpression(graph.compiledY, *graph.dsp, grid, sampling, values);
      const bool frequency_axis = graph.axisMarkX == 'F';
      for (int i = 0; i < n && result == kOk; ++i) {
        const Complex& v = values[static_cast<size_t>(i)];
        points.ys.push_back(v.im == 0.0 ? v.re : std::hypot(v.re, v.im));
        points.xs.push_back(frequency_axis ? i * sampling.frequencyStep : grid.lower + i * grid.step);
      }
    } else {
      // Any other analog graph: its X and Y looked up on the grid by the main variable.
      RunPoints old;
      for (int32_t index = stored.firstIndex[run]; index <= stored.lastIndex[run]; ++index) {
        old.main.push_back(store_.GetValue(0, index));
        old.x.push_back(store_.GetValue(stored.rows[kStoreRowX], index));
        old.y.push_back(store_.GetValue(stored.rows[kStoreRowY], index));
      }
      points.ys = ResampleDspColumn(old.main, old.y, grid);
      if (stored.rows[kStoreRowX] == 0) {
        // An X that is the main variable itself is the grid.
        for (int i = 0; i < n; ++i) points.xs.push_back(grid.lower + i * grid.step);
      } else {
        points.xs = ResampleDspColumn(old.main, old.x, grid);
      }
    }
  }
  // The run's points become the grid's.
  for (size_t g = 0; g < rewritten.size() && result == kOk; ++g) {
    if (!rewritten[g].rewrite) continue;
    PlotGraph& graph = graphs_[g];
    const StoreGraph& stored = store_.Graphs()[g];
    const int32_t first = stored.firstIndex[run];
    while (store_.Graphs()[g].newestIndex >= first) store_.TakeBackPoint(static_cast<int>(g));
    graph.dataMaxX = graph.dataMaxY = -1e200;
    graph.dataMinX = graph.dataMinY = 1e200;
    for (int i = 0; i < n; ++i) {
      if (store_.AddRunPoint(static_cast<int>(g)) == 0) {
        result = kErrorReported;
        break;
      }
      const int32_t index = store_.Graphs()[g].newestIndex;
      const double x = rewritten[g].xs[static_cast<size_t>(i)];
      const double y = rewritten[g].ys[static_cast<size_t>(i)];
      store_.SetValue(0, index, grid.lower + i * grid.step);
      store_.SetValue(stored.rows[kStoreRowX], index, x);
      store_.SetValue(stored.rows[kStoreRowY], index, y);
      graph.dataMaxX = std::max(graph.dataMaxX, x);
      graph.dataMinX = std::min(graph.dataMinX, x);
      graph.dataMaxY = std::max(graph.dataMaxY, y);
      graph.dataMinY = std::min(graph.dataMinY, y);
    }
  }
  if (result != kOk && result != kErrorReported) ShowMessage("E", result);
  return result;
}
