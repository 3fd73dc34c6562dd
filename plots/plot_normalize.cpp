/*
 * Rewrites a graph's stored Y samples in place, so undoing means applying the inverse step to the
 * same samples. The caller's GraphNormalization carries the state between two calls: a non-zero
 * value means the samples are already changed.
 */
#include "plots/plot_normalize.h"

#include <algorithm>
#include <cctype>

bool ExpressionUsesDecibels(const std::string& text) {
  for (size_t at = 0; at + 2 < text.size(); ++at) {
    // DB at the end of a longer name does not count: ADB(x) is passed over, 2*DB(x) is found.
    const bool starts_word = at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
    if (!starts_word) continue;
    if (std::toupper(static_cast<unsigned char>(text[at])) != 'D' ||
        std::toupper(static_cast<unsigned char>(text[at + 1])) != 'B') {
      continue;
    }
    size_t next = at + 2;
    while (next < text.size() && text[next] == ' ') ++next;
    if (next < text.size() && text[next] == '(') return true;
  }
  return false;
}

bool NormalizeGraphAtCursor(AnalysisData& data, int graph, int cursor, GraphNormalization& normalization) {
  std::vector<PlotGraph>& graphs = data.MutableGraphs();
  if (graph < 0 || static_cast<size_t>(graph) >= graphs.size()) return false;
  PlotGraph& g = graphs[static_cast<size_t>(graph)];
  if (g.digital || static_cast<size_t>(graph) >= data.Store().Graphs().size()) return false;
  double factor = 0.0;
  // With 4 kept in mode 0 the factor is 0.25, and dividing by it multiplies by 4 again; in mode 1
  // it is -4, and subtracting it adds 4.
  if (normalization.value != 0.0) {
    // Undoing: the opposite step with the value kept.
    factor = normalization.mode == 1 ? -normalization.value : 1.0 / normalization.value;
    normalization.value = 0.0;
  } else {
    normalization.mode = ExpressionUsesDecibels(g.yText) ? 1 : 0;
    normalization.value = g.cursors[static_cast<size_t>(cursor)].y;
    factor = normalization.value;
  }
  if (factor == 0.0) return false;
  WaveformStore& store = data.Store();
  const StoreGraph& stored = store.Graphs()[static_cast<size_t>(graph)];
  const int row = stored.rows[kStoreRowY];
  // Inverted on purpose, so the first sample replaces both. With no samples they stay inverted,
  // which SetAutoAxesToData skips as no data.
  g.dataMaxY = -1e200;
  g.dataMinY = 1e200;
  for (int32_t j = 0; j <= stored.newestIndex; ++j) {
    const double value = store.GetValue(row, j);
    const double changed = normalization.mode == 1 ? value - factor : value / factor;
    store.SetValue(row, j, changed);
    g.dataMaxY = std::max(g.dataMaxY, changed);
    g.dataMinY = std::min(g.dataMinY, changed);
  }
  return true;
}
