// Timing whole analyses of a text circuit through the run driver, one per benchmark iteration:
// each starts from a fresh engine and circuit, the limits are set once the analysis is set up,
// and a failed run ends the benchmark with its message. The counters report Quanterel's mean
// time beside ngspice's.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/bench_circuit.h"
#include "bench/ngspice_timing.h"
#include "circuit/circuit.h"
#include "core/circuit_kinds.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "engine/recording_run_results.h"
#include "engine/run_inputs.h"
#include "netlist/analysis_run_driver.h"

// `set_limits(inputs)` fills the kind's limits; `after_run(driver)` reads what the run left.
template <class SetLimits, class AfterRun>
void TimeTextCircuitRuns(benchmark::State& bench, const std::string& text, int kind, double ngspice,
                         RecordingMessageSink& sink, const SetLimits& set_limits, const AfterRun& after_run) {
  double seconds = 0.0;
  long runs = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    RecordingRunStatus status;
    ResetBenchRun(status);
    RecordingRunResults results;
    RunInputs inputs;
    Circuit circuit;
    circuit.kind = kCircuitText;
    circuit.textArea = text;
    bench.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    AnalysisRunDriver driver(circuit);
    driver.RunAnalysis(kind, false);
    int result = driver.BuildError;
    if (result == 0) {
      set_limits(inputs);
      result = driver.RunSetUpAnalysis(inputs, results);
      after_run(driver);
    }
    driver.EndAnalysis(true);
    seconds += Seconds(start);
    ++runs;

    bench.PauseTiming();
    SetRunStatus(nullptr);
    bench.ResumeTiming();
    if (result != 0) {
      const std::string message = sink.Messages().empty() ? std::to_string(result) : sink.Messages().back().text;
      bench.SkipWithError(("the run failed: " + message).c_str());
      break;
    }
  }
  ProgramMessageRoutes().sink = nullptr;
  SetNgspiceCounters(bench, seconds, runs, ngspice);
}
