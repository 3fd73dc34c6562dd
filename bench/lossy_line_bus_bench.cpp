// A bus of 32 lossy transmission lines without coupling, each driven by its own pulse through
// 50 Ohm and ending in 100 Ohm: RLC lines of 50 Ohm and 5 ns with 20 Ohm of series loss, run
// for 1,000 time points of 0.2 ns. The same circuit runs in ngspice with its LTRA lines (O
// elements). The counters give Quanterel's time beside ngspice's, the memory the lines'
// histories and convolution coefficients hold at the end of the run, and the time points kept.
//
// Run from an optimised build: build-rel/bench/lossy_line_bus_bench
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "app/program_services.h"
#include "bench/ngspice_timing.h"
#include "bench/text_circuit_runs.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "engine/analysis_limits.h"
#include "engine/device_list_table.h"
#include "models/lossy_line.h"
#include "netlist/analysis_run_driver.h"
#include "netlist/element_line.h"
#include "netlist/model_statement.h"
#include "netlist/model_statement_scan.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_line_source.h"

namespace {

constexpr int kLines = 32;

// The bus in the program's words (T parts bound to a TRN model) or in ngspice's (O elements
// bound to an LTRA model).
std::string Bus(bool ngspice) {
  std::ostringstream text;
  text << "Bus of " << kLines << " lossy lines\n";
  for (int k = 1; k <= kLines; ++k) {
    text << "V" << k << " IN" << k << " 0 PULSE(0 1 " << k * 0.1 << "N 0.2N 0.2N 5N 30N)\n";
    text << "RS" << k << " IN" << k << " A" << k << " 50\n";
    text << (ngspice ? "O" : "T") << k << " A" << k << " 0 B" << k << " 0 BUSLINE\n";
    text << "RL" << k << " B" << k << " 0 100\n";
  }
  text << (ngspice ? ".MODEL BUSLINE LTRA" : ".MODEL BUSLINE TRN") << " (R=20 L=250N C=100P LEN=1)\n";
  text << ".TRAN 0.2N 200N 0 0.2N\n.PRINT TRAN V(B1)\n.END\n";
  return text.str();
}

int ReadBusModelStatements(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  if (!StartsWithDotKeyword(line, ".MODEL")) return 0;
  StatementSource source;
  source.line = StatementStartLine(CurrentLineSource(build.reader.lines));
  return ParseModelStatement(CircuitDefinitions(circuit), line, 1, source) == 0 ? 0 : 15055;
}

// The bytes the lines' histories and their models' coefficient lists hold, and the number of
// time points the run kept.
double HistoryBytes(const DeviceLists& lists, double& time_points) {
  size_t bytes = 0;
  for (const DeviceRecord* node = lists[kLossyTransmissionLineList].items.head; node != nullptr; node = node->next) {
    const auto* line = static_cast<const LossyLine*>(node);
    for (const auto* h : {&line->v1History, &line->i1History, &line->v2History, &line->i2History}) {
      bytes += h->capacity() * sizeof(double);
    }
    if (line->model->firstLine == line) {
      time_points = static_cast<double>(line->model->times.size());
      for (const auto* c : {&line->model->times, &line->model->h1Coefficients, &line->model->h2Coefficients,
                            &line->model->h3Coefficients}) {
        bytes += c->capacity() * sizeof(double);
      }
    }
  }
  return static_cast<double>(bytes);
}

void LossyLineBus(benchmark::State& bench) {
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  RecordingMessageSink sink(nullptr, true);
  ProgramMessageRoutes().sink = &sink;
  DotCommandDispatcher() = &ReadBusModelStatements;
  const double ngspice = NgspiceSecondsOfText(Bus(true));
  double history_bytes = 0.0;
  double time_points = 0.0;
  TimeTextCircuitRuns(
      bench, Bus(false), kKindTransient, ngspice, sink,
      [](RunInputs& inputs) {
        inputs.options = kLimitsOperatingPoint;
        inputs.limits[kTransientTimeRange] = "200n";
        inputs.limits[kTransientMaxStep] = "0.2n";
      },
      [&](const AnalysisRunDriver& driver) { history_bytes = HistoryBytes(driver.Context().deviceLists, time_points); });
  bench.counters["history_kB"] = history_bytes / 1024.0;
  bench.counters["time_points"] = time_points;
}

}  // namespace

BENCHMARK(LossyLineBus)->Unit(benchmark::kMillisecond);
