// Text circuits run by Quanterel and by `ngspice -b` on the same files: the circuits of the
// examples folder and an RC ladder of 1,000 sections. Each benchmark times Quanterel's whole
// analysis (the text pass, the build and the transient run the file's .TRAN asks for, given
// to the run as its limits) and, before it, ngspice running the same file three times; the
// counters give ngspice's median seconds and the ratio of Quanterel's time to it.
//
// Run from an optimised build: build-rel/bench/spice_text_bench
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
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "models/device_kind_table.h"
#include "engine/run_inputs.h"
#include "engine/run_control.h"
#include "engine/simulation_options.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/element_line.h"
#include "netlist/model_statement.h"
#include "netlist/model_statement_scan.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_line_source.h"

namespace {

struct TextCircuit {
  std::string text;
  const char* timeRange;
  const char* maxStep;
};

std::string Example(const char* name) {
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/examples/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A 1 V step with a 1 ns rise into 1,000 sections of 1k and 1p.
std::string Ladder(int sections) {
  std::ostringstream text;
  text << "RC ladder of " << sections << " sections\nV1 N0 0 PULSE(0 1 0 1N 1N 1 2)\n";
  for (int k = 1; k <= sections; ++k) {
    text << "R" << k << " N" << k - 1 << " N" << k << " 1K\nC" << k << " N" << k << " 0 1P\n";
  }
  text << ".TRAN 20N 20U\n.PRINT TRAN V(N" << sections << ")\n.END\n";
  return text.str();
}

// Until the program reads every dot command of a text circuit, the benchmark reads the model
// statements and leaves the analysis statements to the limits it gives the run.
int ReadModelStatements(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  if (!StartsWithDotKeyword(line, ".MODEL")) return 0;
  StatementSource source;
  source.line = StatementStartLine(CurrentLineSource(build.reader.lines));
  return ParseModelStatement(CircuitDefinitions(circuit), line, 1, source) == 0 ? 0 : 15055;
}

void TextCircuitRun(benchmark::State& bench, const TextCircuit& circuit_text) {
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  RecordingMessageSink sink(nullptr, true);
  ProgramMessageRoutes().sink = &sink;
  DotCommandDispatcher() = &ReadModelStatements;
  const double ngspice = NgspiceSecondsOfText(circuit_text.text);

  TimeTextCircuitRuns(
      bench, circuit_text.text, kKindTransient, ngspice, sink,
      [&](RunInputs& inputs) {
        inputs.options = kLimitsOperatingPoint;
        inputs.limits[kTransientTimeRange] = circuit_text.timeRange;
        inputs.limits[kTransientMaxStep] = circuit_text.maxStep;
      },
      [](const AnalysisRunDriver&) {});
}

}  // namespace

BENCHMARK_CAPTURE(TextCircuitRun, RcFilter, TextCircuit{Example("rc_filter.ckt"), "5m", "20u"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextCircuitRun, DiodeBridge, TextCircuit{Example("diode_bridge.ckt"), "2m", "2u"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextCircuitRun, BjtAmplifier, TextCircuit{Example("bjt_amplifier.ckt"), "2m", "5u"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextCircuitRun, RlcCoupled, TextCircuit{Example("rlc_coupled.ckt"), "4m", "5u"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextCircuitRun, RcLadder1k, TextCircuit{Ladder(1000), "20u", "20n"})
    ->Unit(benchmark::kMillisecond);
