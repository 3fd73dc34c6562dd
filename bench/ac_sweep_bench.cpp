// The AC sweep of a large RC ladder, run by Quanterel and by `ngspice -b` on the same text: the
// build, the operating point and 181 frequency points (20 a decade from 1 Hz to 1 GHz). Each
// benchmark times Quanterel's whole analysis and, before it, ngspice running the same file three
// times; the counters give ngspice's median seconds and the ratio of Quanterel's time to it.
//
// Run from an optimised build: build-rel/bench/ac_sweep_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/program_services.h"
#include "bench/bench_circuit.h"
#include "bench/ngspice_timing.h"
#include "bench/text_circuit_runs.h"
#include "circuit/circuit.h"
#include "core/circuit_kinds.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "engine/ac_run.h"
#include "engine/analysis_limits.h"
#include "engine/engine_state.h"
#include "engine/run_inputs.h"
#include "engine/run_control.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/element_line.h"

namespace {

// An AC source into `sections` sections of 1k and 1p.
std::string AcLadder(int sections) {
  std::ostringstream text;
  text << "RC ladder of " << sections << " sections\nV1 N0 0 DC 0 AC 1\n";
  for (int k = 1; k <= sections; ++k) {
    text << "R" << k << " N" << k - 1 << " N" << k << " 1K\nC" << k << " N" << k << " 0 1P\n";
  }
  text << ".AC DEC 20 1 1G\n.PRINT AC VDB(N" << sections << ")\n.END\n";
  return text.str();
}

// The analysis statements are the limits the benchmark gives the run.
int SkipStatements(NetlistBuildState&, Circuit&, const std::string&) { return 0; }

void AcLadderSweep(benchmark::State& bench, int sections) {
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  RecordingMessageSink sink(nullptr, true);
  ProgramMessageRoutes().sink = &sink;
  DotCommandDispatcher() = &SkipStatements;
  const std::string text = AcLadder(sections);
  const double ngspice = NgspiceSecondsOfText(text);

  long points = 0;
  TimeTextCircuitRuns(
      bench, text, kKindAc, ngspice, sink,
      [](RunInputs& inputs) {
        inputs.options = kAcStepLog | kLimitsOperatingPoint;
        inputs.limits[kAcFrequencyRange] = "1G,1";
        inputs.limits[kAcPoints] = "181";
      },
      [&](const AnalysisRunDriver& driver) { points = driver.acMemory.points; });
  bench.counters["points"] = static_cast<double>(points);
}

}  // namespace

BENCHMARK_CAPTURE(AcLadderSweep, RcLadder1k, 1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AcLadderSweep, RcLadder10k, 10000)->Unit(benchmark::kMillisecond);
