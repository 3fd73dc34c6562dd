// DC sweeps of text circuits run by Quanterel and by `ngspice -b` on the same files: the CMOS
// inverter of the examples swept in 5 mV steps (1,001 points), and a chain of 50 such inverters
// swept the same way. Each benchmark times Quanterel's whole analysis as a batch line with /D
// runs it (reading the file, the text pass, the build and the sweep its .DC asks for) and,
// before it, ngspice running the same file three times; the counters give ngspice's median
// seconds, Quanterel's seconds and the ratio of the two.
//
// Run from an optimised build: build-rel/bench/dc_sweep_bench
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

#include "app/batch_circuit_host.h"
#include "app/program_services.h"
#include "bench/bench_circuit.h"
#include "bench/ngspice_timing.h"
#include "core/message_routes.h"
#include "core/recording_message_sink.h"
#include "engine/analysis_limits.h"

namespace {

constexpr const char* kModels =
    ".MODEL NM NMOS (LEVEL=1 VTO=0.8 KP=100U GAMMA=0.4 PHI=0.65 LAMBDA=0.02 TOX=20N)\n"
    ".MODEL PM PMOS (LEVEL=1 VTO=-0.8 KP=40U GAMMA=0.5 PHI=0.65 LAMBDA=0.03 TOX=20N)\n";

// A chain of inverters from node N0, its input swept from 0 to 5 V in 5 mV steps.
std::string InverterChain(int stages) {
  std::ostringstream text;
  text << "CMOS inverter chain of " << stages << " stages\nVDD VDD 0 DC 5\nVIN N0 0 DC 0\n";
  for (int k = 1; k <= stages; ++k) {
    text << "MP" << k << " N" << k << " N" << k - 1 << " VDD VDD PM L=1U W=5U\n";
    text << "MN" << k << " N" << k << " N" << k - 1 << " 0 0 NM L=1U W=2U\n";
  }
  text << kModels << ".DC VIN 0 5 0.005\n.PRINT DC V(N" << stages << ")\n.END\n";
  return text.str();
}

std::string FineInverter() {
  std::ifstream in(std::string(QNTR_SOURCE_DIR) + "/examples/cmos_inverter_dc.ckt");
  std::stringstream text;
  text << in.rdbuf();
  std::string deck = text.str();
  const size_t at = deck.find(".DC VIN 0 5 0.05");
  if (at != std::string::npos) deck.replace(at, 16, ".DC VIN 0 5 0.005");
  return deck;
}

// A deck file of the benchmark's own.
std::filesystem::path WriteDeck(const std::string& text) {
  const std::filesystem::path deck =
      std::filesystem::temp_directory_path() / ("qntr_dc_bench_" + std::to_string(::getpid()) + ".ckt");
  std::ofstream(deck) << text;
  return deck;
}

void DcSweepRun(benchmark::State& bench, const std::string& text) {
  static const bool installed = [] {
    InstallProgramServices();
    return true;
  }();
  (void)installed;
  RecordingMessageSink sink(nullptr, true);
  ProgramMessageRoutes().sink = &sink;
  const std::filesystem::path deck = WriteDeck(text);
  const double ngspice = NgspiceSeconds(deck);

  double seconds = 0.0;
  long runs = 0;
  uint64_t points = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    RecordingRunStatus status;
    ResetBenchRun(status);
    HeadlessBatchHost host;
    bench.ResumeTiming();

    const auto start = std::chrono::steady_clock::now();
    BatchAnalysisFigures figures;
    const bool opened = host.OpenCircuit(deck.string());
    if (opened) host.RunAnalysis(kKindDc, kBatchModeNoSwitch, figures);
    seconds += Seconds(start);
    ++runs;
    points = figures.totalSolutions;

    bench.PauseTiming();
    SetRunStatus(nullptr);
    bench.ResumeTiming();
    if (!opened || !sink.Messages().empty() || figures.totalSolutions == 0) {
      const std::string message = sink.Messages().empty() ? "no points" : sink.Messages().back().text;
      bench.SkipWithError(("the sweep failed: " + message).c_str());
      break;
    }
  }
  std::filesystem::remove(deck);
  ProgramMessageRoutes().sink = nullptr;
  bench.counters["points"] = static_cast<double>(points);
  SetNgspiceCounters(bench, seconds, runs, ngspice);
}

}  // namespace

BENCHMARK_CAPTURE(DcSweepRun, CmosInverter, FineInverter())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DcSweepRun, InverterChain50, InverterChain(50))->Unit(benchmark::kMillisecond);
