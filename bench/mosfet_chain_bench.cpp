// The level-1 MOSFET load of a DC sweep point on CMOS inverter chains of 1,000, 10,000 and
// 100,000 stages (bench/whole_runs.py's inverter_chain: 2,000 to 200,000 MOSFETs), built in the
// device lists and solved once at an input of 0 V. A sweep point of the chain takes two loads
// of every device: the predictor load, which evaluates each device, and an iteration's load,
// where the bypass holds nearly all of them (only the first stages follow the input). The
// benchmarks time these two loads (`SweepPointLoads`) and the two with the factorization and
// solution after each (`SweepPointIterations`), and report the time per MOSFET load
// ("ns_per_device"): a pass whose cost grows linearly with the circuit keeps it the same from 1k
// to 100k stages, where the records and matrix values no longer stay in the caches.
//
// Run from an optimised build: build-rel/bench/mosfet_chain_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_circuit.h"
#include "bench/bench_mosfets.h"
#include "engine/current_run.h"
#include "engine/device_list_table.h"
#include "engine/device_passes.h"
#include "engine/engine_state.h"
#include "engine/newton_iteration.h"
#include "engine/recording_run_results.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "engine/run_inputs.h"
#include "engine/simulation_options.h"
#include "engine/state_variable_numbering.h"
#include "expr/expr_engine_values.h"
#include "models/fet_temperature.h"
#include "models/independent_source.h"
#include "models/model_type_params.h"
#include "models/mosfet.h"

namespace {

const std::vector<double>& ChainNmos() {
  static const std::vector<double> model = BenchLevel1Model(1.0, 0.8, 100e-6, 0.4, 0.02, 0.0);
  return model;
}

const std::vector<double>& ChainPmos() {
  static const std::vector<double> model = BenchLevel1Model(-1.0, -0.8, 40e-6, 0.5, 0.03, 0.0);
  return model;
}

// Each device's own copy of its model's values, as the program gives every analog device one
// (PRIVATEANALOG is on by default): the load reads a few rows of it. Made anew by each chain.
std::vector<std::unique_ptr<std::vector<double>>>& PrivateModels() {
  static std::vector<std::unique_ptr<std::vector<double>>> models;
  return models;
}

void AddChainMosfet(DeviceLists& lists, const std::vector<double>& model, double type, int d, int g, int s,
                    double w) {
  PrivateModels().push_back(std::make_unique<std::vector<double>>(model));
  AddBenchMosfet(lists, PrivateModels().back()->data(), type, d, g, s, w);
}

// Node k (0 .. stages) is the output of stage k, node 0 the input driven at 0 V (numbered
// stages + 1), node stages + 2 the supply. Returns the node count.
template <int kStages>
int BuildChain(DeviceLists& lists) {
  const int input = kStages + 1, vdd = kStages + 2;
  PrivateModels().clear();
  TimeSource& supply = AddBenchDevice<TimeSource>(lists, kIndependentSourceList);
  supply.plusNode = vdd;
  supply.wave.dcValue = 5.0;
  TimeSource& in = AddBenchDevice<TimeSource>(lists, kIndependentSourceList);
  in.plusNode = input;
  for (int k = 1; k <= kStages; ++k) {
    const int gate = k == 1 ? input : k - 1;
    AddChainMosfet(lists, ChainPmos(), -1.0, k, gate, vdd, 5e-6);
    AddChainMosfet(lists, ChainNmos(), 1.0, k, gate, 0, 2e-6);
  }
  return vdd;
}

// A chain solved at 0 V in a run of its own (at most 500 iterations), then set up as a DC sweep's
// point.
class ReadyChain : public SolvedBenchCircuit {
 public:
  explicit ReadyChain(int (*build)(DeviceLists&)) {
    DeviceLists& lists = run_.context.deviceLists;
    const int nodes = build(lists);
    const bool temperatures = UpdateMos123InstanceTemps(state, lists[kMosfetList]) == 0;
    SolveOperatingPoint(nodes, CountIntegratedStates(lists), 500);
    ok = ok && temperatures;
    state.OperatingPointKind = kDcSweep;
    state.newerTimePoint = state.olderTimePoint = state.solution;
  }

  int Mosfets() const { return Lists()[kMosfetList].items.count; }
};

// The time per MOSFET load: two loads of every MOSFET per benchmark iteration.
void CountPerMosfetLoad(benchmark::State& run, const ReadyChain& chain) {
  run.counters["ns_per_device"] = benchmark::Counter(2.0 * chain.Mosfets() * 1e-9,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void SweepPointLoads(benchmark::State& run, int (*build)(DeviceLists&)) {
  ReadyChain chain(build);
  if (!chain.ok) return run.SkipWithError("the chain did not solve");
  EngineState& state = chain.state;
  for (auto _ : run) {
    state.EngineInitMode = kLoadPredictor;
    benchmark::DoNotOptimize(LoadAllDevices(state));
    state.EngineInitMode = kLoadFloat;
    benchmark::DoNotOptimize(LoadAllDevices(state));
  }
  CountPerMosfetLoad(run, chain);
}

void SweepPointIterations(benchmark::State& run, int (*build)(DeviceLists&)) {
  ReadyChain chain(build);
  if (!chain.ok) return run.SkipWithError("the chain did not solve");
  EngineState& state = chain.state;
  for (auto _ : run) {
    state.EngineInitMode = kLoadPredictor;
    benchmark::DoNotOptimize(LoadAllDevices(state));
    benchmark::DoNotOptimize(FactorAndSolve(state, chain.Gmin()));
    state.EngineInitMode = kLoadFloat;
    benchmark::DoNotOptimize(LoadAllDevices(state));
    benchmark::DoNotOptimize(FactorAndSolve(state, chain.Gmin()));
  }
  CountPerMosfetLoad(run, chain);
}

}  // namespace

BENCHMARK_CAPTURE(SweepPointLoads, Chain1k, BuildChain<1000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SweepPointLoads, Chain10k, BuildChain<10000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SweepPointLoads, Chain100k, BuildChain<100000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SweepPointIterations, Chain1k, BuildChain<1000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SweepPointIterations, Chain10k, BuildChain<10000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SweepPointIterations, Chain100k, BuildChain<100000>)->Unit(benchmark::kMicrosecond);
