// Level-1 CMOS ring oscillators of 101, 401 and 1,001 stages (the inverters of
// examples/cmos_ring_oscillator.ckt, kicked by a 1 ns current pulse into the first stage's input),
// run for 20 ns with a 0.1 ns maximum step from zero node voltages (no operating point: the
// metastable operating point of a long ring takes ngspice most of a minute): the whole transient
// run here, and beside it `ngspice -b` on the same circuit written as a deck (start-up included).
// Reports each run's accepted and rejected time points and its Newton iterations here.
//
// Run from an optimised build: build-rel/bench/mosfet_ring_bench
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/bench_circuit.h"
#include "bench/bench_mosfets.h"
#include "engine/analysis_limits.h"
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
#include "models/device_kind_table.h"
#include "models/fet_temperature.h"
#include "models/independent_source.h"
#include "models/model_type_params.h"
#include "models/mosfet.h"

namespace {


constexpr const char* kNmos = "LEVEL=1 VTO=0.8 KP=100U GAMMA=0.4 PHI=0.65 LAMBDA=0.02 TOX=20N CGSO=0.3N CGDO=0.3N";
constexpr const char* kPmos = "LEVEL=1 VTO=-0.8 KP=40U GAMMA=0.5 PHI=0.65 LAMBDA=0.03 TOX=20N CGSO=0.3N CGDO=0.3N";

// Nodes 1 .. stages are the stage inputs, node stages + 1 the supply. Returns the node count.
int BuildRing(DeviceLists& lists, int stages, const std::vector<double>& nmos, const std::vector<double>& pmos) {
  const int vdd = stages + 1;
  TimeSource& supply = AddBenchDevice<TimeSource>(lists, kIndependentSourceList);
  supply.plusNode = vdd;
  supply.wave.dcValue = 5.0;
  TimeSource& kick = AddBenchDevice<TimeSource>(lists, kIndependentSourceList);
  kick.isVoltage = false;
  kick.plusNode = 0;
  kick.minusNode = 1;
  kick.wave.waveKind = kWavePulse;
  kick.wave.params = {0.0, 100e-6, 0.0, 0.1e-9, 0.1e-9, 1e-9, 1.0};
  kick.wave.lastGivenParam = 6;
  for (int i = 1; i <= stages; ++i) {
    const int out = i == stages ? 1 : i + 1;
    AddBenchMosfet(lists, pmos.data(), -1.0, out, i, vdd, 5e-6);
    AddBenchMosfet(lists, nmos.data(), 1.0, out, i, 0, 2e-6);
  }
  return vdd;
}

// The same circuit as a deck for ngspice.
std::string RingDeck(int stages) {
  std::ostringstream deck;
  deck << "* " << stages << "-stage CMOS ring oscillator, level-1 MOSFETs\n";
  deck << "VDD " << stages + 1 << " 0 DC 5\nIKICK 0 1 PULSE(0 100U 0 0.1N 0.1N 1N 1)\n";
  for (int i = 1; i <= stages; ++i) {
    const int out = i == stages ? 1 : i + 1;
    deck << "MP" << i << ' ' << out << ' ' << i << ' ' << stages + 1 << ' ' << stages + 1 << " PM L=1U W=5U\n";
    deck << "MN" << i << ' ' << out << ' ' << i << " 0 0 NM L=1U W=2U\n";
  }
  deck << ".MODEL NM NMOS (" << kNmos << ")\n.MODEL PM PMOS (" << kPmos << ")\n";
  deck << ".TRAN 0.1N 20N UIC\n.PRINT TRAN V(1)\n.END\n";
  return deck.str();
}

void QuanterelRing(benchmark::State& bench, int stages) {
  long points = 0;
  long rejected = 0;
  long iterations = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    RecordingRunStatus status;
    ResetBenchRun(status);
    RecordingRunResults results;
    RunInputs inputs;
    const std::vector<double> nmos = BenchLevel1Model(1.0, 0.8, 100e-6, 0.4, 0.02, 0.3e-9);
    const std::vector<double> pmos = BenchLevel1Model(-1.0, -0.8, 40e-6, 0.5, 0.03, 0.3e-9);
    BenchRun run;
    DeviceLists& lists = run.context.deviceLists;
    const int nodes = BuildRing(lists, stages, nmos, pmos);
    EngineState state(run.context);
    const int unknowns = NumberStateVariables(lists, nodes);
    state.SizeVectors(nodes, unknowns - nodes, CountIntegratedStates(lists));
    UpdateMos123InstanceTemps(state, lists[kMosfetList]);
    // No operating point: the run starts from zero node voltages, as the deck's UIC asks. (The
    // inputs' default asks for one, and a long ring's metastable point does not converge.)
    inputs.options = 0;
    inputs.limits[kTransientTimeRange] = "20n";
    inputs.limits[kTransientMaxStep] = "0.1n";
    TransientLoop loop;
    bench.ResumeTiming();
    const int result = RunTransientAnalysis(state, inputs, results, loop);
    bench.PauseTiming();
    points += loop.acceptedPoints;
    rejected += loop.solvedPoints - loop.acceptedPoints;
    iterations += loop.totalIterations;
    ClearAllDeviceLists(lists);
    SetRunStatus(nullptr);
    if (result != 0) {
      bench.SkipWithError(("the run failed with " + std::to_string(result)).c_str());
      break;
    }
    bench.ResumeTiming();
  }
  bench.counters["points"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kAvgIterations);
  bench.counters["rejected"] = benchmark::Counter(static_cast<double>(rejected), benchmark::Counter::kAvgIterations);
  bench.counters["iterations"] =
      benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kAvgIterations);
}

void NgspiceRing(benchmark::State& bench, int stages) {
  if (std::system("ngspice --version >/dev/null 2>&1") != 0) {
    bench.SkipWithError("ngspice is not installed");
    return;
  }
  std::string path = (std::filesystem::temp_directory_path() / "quanterel_ring_XXXXXX.cir").string();
  const int fd = mkstemps(path.data(), 4);
  if (fd < 0) {
    bench.SkipWithError("no deck file could be made");
    return;
  }
  close(fd);
  std::ofstream(path) << RingDeck(stages);
  const std::string command = "ngspice -b " + path + " >/dev/null 2>&1";
  for (auto _ : bench) {
    if (std::system(command.c_str()) != 0) {
      bench.SkipWithError("ngspice failed");
      break;
    }
  }
  std::filesystem::remove(path);
}

}  // namespace

BENCHMARK_CAPTURE(QuanterelRing, Stages5, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuanterelRing, Stages101, 101)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuanterelRing, Stages401, 401)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuanterelRing, Stages1001, 1001)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NgspiceRing, Stages5, 5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NgspiceRing, Stages101, 101)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NgspiceRing, Stages401, 401)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(NgspiceRing, Stages1001, 1001)->Unit(benchmark::kMillisecond);
