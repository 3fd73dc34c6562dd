// A thousand function sources, each a polynomial of a sine source's voltage into its own load,
// run as a transient beside the same deck of B sources in ngspice. The counters give the mean
// time of a load pass (every function source evaluated and linearised) and the run's time ratio
// to ngspice.
//
// Run from an optimised build: build-rel/bench/function_sources_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>

#include "app/program_services.h"
#include "bench/ngspice_timing.h"
#include "bench/text_circuit_runs.h"
#include "circuit/circuit.h"
#include "core/circuit_kinds.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "engine/analysis_limits.h"
#include "engine/engine_state.h"
#include "engine/recording_run_results.h"
#include "engine/recording_run_status.h"
#include "engine/run_inputs.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/element_line.h"

namespace {

std::string FunctionSourceDeck(int count) {
  std::ostringstream text;
  text << count << " function sources\nV1 1 0 SIN(0 1 1K)\nR1 1 0 1K\n";
  for (int k = 1; k <= count; ++k) {
    // For k = 3 this writes B3 driving node N3 with 0.5*V(1)*V(1)+3M*V(1), and its load R4. Loads
    // are numbered k + 1 because R1 already sits across the sine source.
    text << "B" << k << " N" << k << " 0 V = 0.5*V(1)*V(1)+" << k << "M*V(1)\nR" << k + 1 << " N" << k << " 0 1K\n";
  }
  // ngspice takes its time range and step from this line, so it must agree with the 2m and 10u
  // limits set in FunctionSources, or the time ratio would compare different runs.
  text << ".TRAN 10U 2M 0 10U\n.PRINT TRAN V(N" << count << ")\n.END\n";
  return text.str();
}

// Accepts a dot statement and does nothing, so the deck's .TRAN and .PRINT serve ngspice alone.
int SkipStatements(NetlistBuildState&, Circuit&, const std::string&) { return 0; }

void FunctionSources(benchmark::State& bench, int count) {
  // The static initialiser installs the services once per process, however often the library calls
  // this function.
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  RecordingMessageSink sink(nullptr, true);
  ProgramMessageRoutes().sink = &sink;
  DotCommandDispatcher() = &SkipStatements;
  const std::string text = FunctionSourceDeck(count);
  const double ngspice = NgspiceSecondsOfText(text);
  double seconds = 0.0;
  double load_seconds = 0.0;
  long loads = 0;
  long runs = 0;
  for (auto _ : bench) {
    RecordingRunStatus status;
    ResetBenchRun(status);
    RecordingRunResults results;
    RunInputs inputs;
    inputs.options = kLimitsOperatingPoint;
    inputs.limits[kTransientTimeRange] = "2m";
    inputs.limits[kTransientMaxStep] = "10u";
    Circuit circuit;
    circuit.kind = kCircuitText;
    circuit.textArea = text;
    // The clock covers building the circuit from its text, the run and EndAnalysis, but not the
    // preparation of the inputs above.
    const auto start = std::chrono::steady_clock::now();
    AnalysisRunDriver driver(circuit);
    driver.RunAnalysis(kKindTransient, false);
    int result = driver.BuildError;
    // The engine is touched only after a build without error; its load time and count are read
    // before EndAnalysis.
    if (result == 0) {
      driver.Engine()->timing.enabled = true;
      result = driver.RunSetUpAnalysis(inputs, results);
      load_seconds += driver.Engine()->timing.load;
      loads += driver.Engine()->loadCount;
    }
    driver.EndAnalysis(true);
    seconds += Seconds(start);
    ++runs;
    // The status object dies with this iteration, so the global pointer is cleared first, on
    // failure too.
    SetRunStatus(nullptr);
    if (result != 0) {
      const std::string message = sink.Messages().empty() ? std::to_string(result) : sink.Messages().back().text;
      bench.SkipWithError(("the run failed: " + message).c_str());
      break;
    }
  }
  // The sink is local, so the route must not outlive it.
  ProgramMessageRoutes().sink = nullptr;
  SetNgspiceCounters(bench, seconds, runs, ngspice);
  // Mean microseconds per load pass: 0.5 s over 250 loads gives 2000. A run that failed before
  // loading leaves the counter out.
  if (loads > 0) bench.counters["load_us"] = 1e6 * load_seconds / static_cast<double>(loads);
  bench.counters["loads"] = static_cast<double>(loads) / static_cast<double>(std::max(runs, 1L));
}

}  // namespace

BENCHMARK_CAPTURE(FunctionSources, Sources1000, 1000)->Unit(benchmark::kMillisecond);
