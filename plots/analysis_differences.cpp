// The check of the difference graphs (DIFA, DIFD) at the end of each run: a DIFD graph loses the
// levels shorter than its tolerance from its stored points, and while a batch run logs, each
// point that shows a difference is written to the log.
#include <vector>

#include "core/file_names.h"
#include "core/message_routes.h"
#include "expr/digital_expr_differences.h"
#include "expr/expr_classes.h"
#include "plots/analysis_data.h"

bool AnalysisData::ReportDifferences() {
  const int run = store_.RunCount() - 1;
  if (run < 0) return false;
  struct Taken {
    int graph;
    int32_t first;
    size_t count;
  };
  std::vector<Taken> taken;
  std::vector<std::vector<double>> xs, ys;
  for (size_t g = 0; g < graphs_.size() && g < store_.Graphs().size(); ++g) {
    if ((graphs_[g].compiledY.featureFlags & kExprFlagDifference) == 0) continue;
    const StoreGraph& stored = store_.Graphs()[g];
    if (stored.newestIndex < 0 || static_cast<size_t>(run) >= stored.firstIndex.size()) continue;
    const int32_t first = stored.firstIndex[static_cast<size_t>(run)];
    if (first < 0 || first > stored.newestIndex) continue;
    std::vector<double> x, y;
    for (int32_t k = first; k <= stored.newestIndex; ++k) {
      x.push_back(StoredX(static_cast<int>(g), k));
      y.push_back(StoredY(static_cast<int>(g), k));
    }
    taken.push_back({static_cast<int>(g), first, x.size()});
    xs.push_back(std::move(x));
    ys.push_back(std::move(y));
  }
  if (taken.empty()) return false;
  std::vector<DifferenceGraph> differences(taken.size());
  for (size_t i = 0; i < taken.size(); ++i) {
    const PlotGraph& graph = graphs_[static_cast<size_t>(taken[i].graph)];
    DifferenceGraph& d = differences[i];
    d.digital = graph.digital;
    d.yExpression = &graph.compiledY;
    d.xText = graph.xText;
    d.yText = graph.yText;
    d.x = &xs[i];
    d.y = &ys[i];
  }
  std::function<void(const std::string&)> log;
  if (MessageLog* batch = ProgramMessageRoutes().batch_log) {
    log = [batch](const std::string& line) { batch->WriteLine(line); };
  }
  const bool redraw = ReportWaveformDifferences(differences, PathFileTitle(circuitPath) + PathExtension(circuitPath), log);
  // The compacted points go back into the store; the dropped ones leave its end.
  for (size_t i = 0; i < taken.size(); ++i) {
    if (xs[i].size() >= taken[i].count) continue;
    const StoreGraph& stored = store_.Graphs()[static_cast<size_t>(taken[i].graph)];
    for (size_t k = 0; k < xs[i].size(); ++k) {
      const int32_t index = taken[i].first + static_cast<int32_t>(k);
      store_.SetValue(stored.rows[kStoreRowX], index, xs[i][k]);
      store_.SetValue(stored.rows[kStoreRowY], index, ys[i][k]);
    }
    for (size_t k = xs[i].size(); k < taken[i].count; ++k) store_.TakeBackPoint(taken[i].graph);
  }
  return redraw;
}
