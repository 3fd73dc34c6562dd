// What drawing the waveform as a run goes costs the run: the transient run of a 1,000-section RC
// ladder (a 1 V step with a 1 ns rise, to 20 us) whose output is plotted, once with the points
// stored only and once with a shown full-HD plot view (one window for all runs, as the analysis
// window stays open) drawing the stored points as new segments. Both runs draw the new segments
// and pump the window events a few tens of times a second when the run polls its keys, as the
// analysis window does, so the live run pays for the drawing and the repaints it asks for. The two runs are
// paired in every iteration (their order alternating), and the counters give the run time of
// each and the share the live plot adds, in wall time and in the CPU time of the thread (which a
// busy machine disturbs less). The argument is the maximum time step in ns (0: the run's own
// steps, about 80 points; 10: 2,000 points).
//
// Run from an optimised build: build-rel/bench/plot_live_overhead_ui_bench
#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

// The engine's headers first: Qt's keyword macros (slots) would change their member names.
#include "app/program_services.h"
#include "bench/bench_circuit.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/run_inputs.h"
#include "engine/state_variable_numbering.h"
#include "engine/transient_run.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "models/capacitor.h"
#include "models/independent_source.h"
#include "plots/analysis_run_results.h"
#include "platform/system/clock.h"
#include "plots/ui/plot_view.h"

#include <QApplication>

namespace {

constexpr int kSections = 1000;

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

class BenchPlotView : public CAPDraw {
 public:
  uint32_t& DisplayOptions() override { return options_; }

 private:
  uint32_t options_ = kDisplayXGrid | kDisplayYGrid;
};

// The plot window's side of the run as the analysis window has it: the view laid out when the
// analysis begins, each run starting its lines, each stored point drawn.
class LivePlotResults : public AnalysisRunResults {
 public:
  LivePlotResults(AnalysisData& data, BenchPlotView& view) : AnalysisRunResults(data), view_(view) {}
  int BeginAnalysis(const AnalysisBegin& begin, AnalysisPlan& plan) override {
    const int result = AnalysisRunResults::BeginAnalysis(begin, plan);
    if (result == 0) view_.RedrawAll();
    return result;
  }
  void BeginRun(const RunBegin& run) override {
    AnalysisRunResults::BeginRun(run);
    view_.BeginRunDrawing();
    DrawContext dc;
    view_.GetWindowDC(dc);
    if (view_.LayoutGraphs(dc)) view_.DrawTitleLine(dc, false);
  }

 private:
  BenchPlotView& view_;
};

// The run's key polls draw the new segments and pump the window events (paints included) a few
// tens of times a second, as the analysis window's do.
class PumpingRunStatus : public RecordingRunStatus {
 public:
  explicit PumpingRunStatus(CAPDraw& view) : view_(view) {}
  int PollKeyPress() override {
    if (events_.Due()) {
      view_.DrawNewPoints();
      QApplication::processEvents(QEventLoop::AllEvents);
    }
    return 0;
  }

 private:
  CAPDraw& view_;
  UpdatePacer events_{0.025};
};

struct Setup {
  Setup() {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "plot_live_overhead_ui_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QApplication>(argc, argv);
    InstallProgramServices();
    InitProgramColors();
  }
  std::unique_ptr<QApplication> app;
};

void PlotOutput(AnalysisData& data) {
  AnalysisKindSetup& transient = data.Setups().kinds[kKindTransient];
  WaveformRow row;
  InitWaveformRow(row);
  row.xExpression = "T";
  row.yExpression = "V(OUT)";
  row.xRange = "Auto";
  row.yRange = "Auto";
  row.plotGroup = '1';
  row.options = kWaveformLinearX | kWaveformLinearY;
  transient.rows = {row};
  transient.options = 0;
  data.nodeNames = {{"OUT", kSections}};
}

// One run; its seconds (and its thread's CPU seconds), or a negative value when it failed.
double TimedRun(bool live, int max_step_ns, long& points, double& cpu_seconds) {
  // The window stays open from run to run, as the analysis window does.
  static BenchPlotView& view = [] () -> BenchPlotView& {
    static BenchPlotView shown;
    shown.resize(1920, 1080);
    shown.show();
    QApplication::processEvents();
    return shown;
  }();
  PumpingRunStatus status(view);
  ResetBenchRun(status);
  BenchRun run;
  DeviceLists& lists = run.context.deviceLists;
  const int nodes = BuildBenchPulseLadder(lists, kSections);
  EngineState state(run.context);
  state.SizeVectors(nodes, NumberStateVariables(lists, nodes) - nodes, kSections);
  RunInputs inputs;
  inputs.limits[kTransientTimeRange] = "20u";
  if (max_step_ns > 0) inputs.limits[kTransientMaxStep] = std::to_string(max_step_ns) + "n";
  AnalysisData data;
  PlotOutput(data);
  if (live) view.data = &data;
  std::unique_ptr<AnalysisRunResults> results;
  if (live) {
    data.pointListener = &view;
    results = std::make_unique<LivePlotResults>(data, view);
  } else {
    results = std::make_unique<AnalysisRunResults>(data);
  }
  TransientLoop loop;
  const auto start = std::chrono::steady_clock::now();
  const double cpu_start = ThreadCpuSeconds();
  const int result = RunTransientAnalysis(state, inputs, *results, loop);
  cpu_seconds = ThreadCpuSeconds() - cpu_start;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  points = loop.acceptedPoints;
  data.pointListener = nullptr;
  view.data = nullptr;
  ClearAllDeviceLists(lists);
  SetRunStatus(nullptr);
  return result == 0 ? seconds : -1.0;
}

void LivePlotOverhead(benchmark::State& bench) {
  static Setup setup;
  double stored = 0.0, live = 0.0, stored_cpu = 0.0, live_cpu = 0.0;
  long points = 0;
  bool live_first = false;
  for (auto _ : bench) {
    double pair[2] = {0.0, 0.0};  // stored, live
    for (const bool is_live : {live_first, !live_first}) {
      double cpu = 0.0;
      const double seconds = TimedRun(is_live, static_cast<int>(bench.range(0)), points, cpu);
      if (seconds < 0.0) {
        bench.SkipWithError("the run failed");
        return;
      }
      pair[is_live ? 1 : 0] = seconds;
      (is_live ? live_cpu : stored_cpu) += cpu;
    }
    live_first = !live_first;
    stored += pair[0];
    live += pair[1];
    bench.SetIterationTime(pair[0] + pair[1]);
  }
  const double n = static_cast<double>(bench.iterations());
  bench.counters["stored_ms"] = 1e3 * stored / n;
  bench.counters["live_ms"] = 1e3 * live / n;
  bench.counters["overhead%"] = stored > 0.0 ? 100.0 * (live - stored) / stored : 0.0;
  bench.counters["cpu_overhead%"] = stored_cpu > 0.0 ? 100.0 * (live_cpu - stored_cpu) / stored_cpu : 0.0;
  bench.counters["points"] = static_cast<double>(points);
}

}  // namespace

BENCHMARK(LivePlotOverhead)->Arg(0)->Arg(10)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
