// Whole transient runs of RC ladders of 1,000 and 10,000 sections driven by a 1 V step with a
// 1 ns rise: operating point, then time points to 20 us with the default maximum step. Reports
// the accepted time points per second of run time and the shares of the run time spent in the
// load passes, the factorizations, the solves and the step control of the time loop.
//
// Run from an optimised build: build-rel/bench/engine_transient_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_circuit.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/recording_run_results.h"
#include "engine/recording_run_status.h"
#include "engine/run_inputs.h"
#include "engine/run_control.h"
#include "engine/simulation_options.h"
#include "engine/state_variable_numbering.h"
#include "engine/transient_run.h"
#include "models/capacitor.h"
#include "models/device_kind_table.h"
#include "models/independent_source.h"
#include "models/resistor.h"

namespace {

void TransientRun(benchmark::State& bench, int sections) {
  long points = 0;
  long rejections = 0;
  EngineState::Timing timing;
  double run_seconds = 0.0;
  for (auto _ : bench) {
    bench.PauseTiming();
    RecordingRunStatus status;
    ResetBenchRun(status);
    RecordingRunResults results;
    RunInputs inputs;
    BenchRun run;
    DeviceLists& lists = run.context.deviceLists;
    const int nodes = BuildBenchPulseLadder(lists, sections);
    EngineState state(run.context);
    const int unknowns = NumberStateVariables(lists, nodes);
    state.SizeVectors(nodes, unknowns - nodes, sections);
    inputs.limits[kTransientTimeRange] = "20u";
    TransientLoop loop;
    state.timing.enabled = true;
    const auto start = std::chrono::steady_clock::now();
    bench.ResumeTiming();
    const int result = RunTransientAnalysis(state, inputs, results, loop);
    bench.PauseTiming();
    if (result != 0) {
      bench.SkipWithError(("the run failed with " + std::to_string(result)).c_str());
      ClearAllDeviceLists(lists);
      SetRunStatus(nullptr);
      break;
    }
    run_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    timing.load += state.timing.load;
    timing.factor += state.timing.factor;
    timing.solve += state.timing.solve;
    timing.stepControl += state.timing.stepControl;
    points += loop.acceptedPoints;
    rejections += loop.rejections;
    ClearAllDeviceLists(lists);
    SetRunStatus(nullptr);
    bench.ResumeTiming();
  }
  bench.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
  bench.counters["points"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
  bench.counters["rejected"] = benchmark::Counter(static_cast<double>(rejections), benchmark::Counter::kAvgIterations);
  // Percentages of the run time.
  if (run_seconds > 0.0) {
    bench.counters["load%"] = 100.0 * timing.load / run_seconds;
    bench.counters["factor%"] = 100.0 * timing.factor / run_seconds;
    bench.counters["solve%"] = 100.0 * timing.solve / run_seconds;
    bench.counters["step%"] = 100.0 * timing.stepControl / run_seconds;
  }
}

}  // namespace

BENCHMARK_CAPTURE(TransientRun, RcLadder1k, 1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TransientRun, RcLadder10k, 10000)->Unit(benchmark::kMillisecond);
