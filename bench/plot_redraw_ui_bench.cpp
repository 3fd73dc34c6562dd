// Redrawing a 2D plot: one waveform of 1,000,000 stored points (a noisy sine of 200 periods)
// drawn from the waveform store into a full-HD plot view, with its frame, scale numbers and
// labels: the repaint a user sees after a run, a resize or an Auto Scale. A second case draws a
// transient run live: the points of a 20,000-point run handed to the view one by one, noted and
// drawn as new segments at the run's end, against storing them alone.
//
// Run from an optimised build: build-rel/bench/plot_redraw_ui_bench
#include <cmath>
#include <memory>

#include <QApplication>
#include <benchmark/benchmark.h>

#include "bench/offscreen_application.h"
#include "plots/plot_scaling.h"
#include "plots/ui/plot_view.h"

namespace {

class BenchPlotView : public CAPDraw {
 public:
  uint32_t& DisplayOptions() override { return options_; }

 private:
  uint32_t options_ = kDisplayXGrid | kDisplayYGrid;
};

// One plotted graph of the values of y(i) at x = i / (n - 1), stored as a run stores them.
void FillOneWaveform(AnalysisData& data, int n, double (*y)(int, int)) {
  PlotGraph graph;
  graph.flags = kGraphPlot;
  graph.plotGroup = 1;
  graph.xText = "T";
  graph.yText = "V(OUT)";
  graph.style.lineColor = 12;
  graph.style.textColor = 12;
  graph.xMin = 0.0;
  graph.xMax = 1.0;
  graph.yMin = -1.5;
  graph.yMax = 1.5;
  std::vector<PlotGraph> graphs;
  graphs.push_back(std::move(graph));
  data.AdoptGraphs(std::move(graphs), 1, kKindTransient);
  WaveformStore& store = data.Store();
  store.BeginRun({});
  const StoreGraph& stored = store.Graphs().front();
  for (int i = 0; i < n; ++i) {
    store.AddRunPoint(0);
    store.SetValue(stored.rows[kStoreRowX], i, static_cast<double>(i) / (n - 1));
    store.SetValue(stored.rows[kStoreRowY], i, y(i, n));
  }
}

double NoisySine(int i, int n) {
  const double noise = ((i * 2654435761u) % 1000) / 1000.0 - 0.5;
  return std::sin(2.0 * M_PI * 200.0 * i / n) + 0.2 * noise;
}

void RedrawMillionPoints(benchmark::State& state) {
  StartOffscreenApplication();
  BenchPlotView view;
  AnalysisData data;
  view.data = &data;
  view.resize(1920, 1080);
  FillOneWaveform(data, static_cast<int>(state.range(0)), &NoisySine);
  for (auto _ : state) {
    view.InvalidateAll();
    benchmark::DoNotOptimize(view.Image().constBits());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The live drawing of a run: each point stored is noted as its segment, and the segments are
// drawn at the end. `draw` off stores them only (the view not listening).
void LivePoints(benchmark::State& state, bool draw) {
  StartOffscreenApplication();
  BenchPlotView view;
  AnalysisData data;
  view.data = &data;
  view.resize(1920, 1080);
  const int n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    FillOneWaveform(data, 1, &NoisySine);
    data.Store().ResetDataStore();
    data.Store().BeginRun({});
    view.InvalidateAll();
    state.ResumeTiming();
    WaveformStore& store = data.Store();
    PlotGraph& graph = data.MutableGraphs().front();
    for (int i = 0; i < n; ++i) {
      graph.currentX = static_cast<double>(i) / (n - 1);
      graph.currentY = NoisySine(i, n);
      store.AddRunPoint(0);
      const StoreGraph& stored = store.Graphs().front();
      store.SetValue(stored.rows[kStoreRowX], i, graph.currentX);
      store.SetValue(stored.rows[kStoreRowY], i, graph.currentY);
      if (draw) view.PointStored(0, false);
    }
    // The end of the run draws the segments noted since the last update.
    if (draw) view.DrawNewPoints();
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void LiveDrawn(benchmark::State& state) { LivePoints(state, true); }
void LiveStoredOnly(benchmark::State& state) { LivePoints(state, false); }

}  // namespace

BENCHMARK(RedrawMillionPoints)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(LiveDrawn)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(LiveStoredOnly)->Arg(20'000)->Unit(benchmark::kMillisecond);
