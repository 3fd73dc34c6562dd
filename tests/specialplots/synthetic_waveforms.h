// Plot data holding waveforms written point by point (no simulation): one graph per waveform,
// each run a list of (x, y) points, stored in the plot data's waveform store as a run stores
// them. The performance, Monte Carlo and plot specification tests measure them.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/error_codes.h"
#include "core/format_code.h"
#include "plots/analysis_data.h"

using PointList = std::vector<std::pair<double, double>>;

struct SyntheticGraph {
  std::vector<PointList> runs;  // the points of each run
  bool digital = false;
  bool xLinear = true;
  bool yLinear = true;
  std::string yText = "V(OUT)";
};

// Stores the graphs in the data (transient kind); every graph has the same number of runs.
inline void StoreSyntheticGraphs(AnalysisData& data, const std::vector<SyntheticGraph>& graphs,
                                 const std::vector<RunRecord>& records = {}) {
  std::vector<PlotGraph> made(graphs.size());
  for (size_t g = 0; g < graphs.size(); ++g) {
    made[g].digital = graphs[g].digital;
    made[g].xLinear = graphs[g].xLinear;
    made[g].yLinear = graphs[g].yLinear;
    made[g].plotGroup = 1;
    made[g].flags = kGraphPlot;
    made[g].xText = "T";
    made[g].yText = graphs[g].yText;
  }
  ASSERT_EQ(data.AdoptGraphs(std::move(made), static_cast<int>(graphs.size()), 0), kOk);
  WaveformStore& store = data.Store();
  const size_t runs = graphs.empty() ? 0 : graphs[0].runs.size();
  for (size_t r = 0; r < runs; ++r) {
    RunRecord record = r < records.size() ? records[r] : RunRecord{};
    if (r >= records.size()) record.runNumber = static_cast<int32_t>(r + 1);
    ASSERT_EQ(store.BeginRun(record), kOk);
    for (size_t g = 0; g < graphs.size(); ++g) {
      for (const auto& [x, y] : graphs[g].runs[r]) {
        ASSERT_EQ(store.AddRunPoint(static_cast<int>(g)), 1);
        const StoreGraph& stored = store.Graphs()[g];
        store.SetValue(stored.rows[kStoreRowX], stored.newestIndex, x);
        store.SetValue(stored.rows[kStoreRowY], stored.newestIndex, y);
      }
    }
  }
}

// PointsOf (x[i], y[i]).
inline PointList PointsOf(const std::vector<double>& x, const std::vector<double>& y) {
  PointList points;
  for (size_t i = 0; i < x.size() && i < y.size(); ++i) points.emplace_back(x[i], y[i]);
  return points;
}

// PointsOf (i, y[i]).
inline PointList SamplesOf(const std::vector<double>& y) {
  PointList points;
  for (size_t i = 0; i < y.size(); ++i) points.emplace_back(static_cast<double>(i), y[i]);
  return points;
}
