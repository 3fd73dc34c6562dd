// Newton iterations of the analog engine on two linear circuits built in the device lists: a
// 100 x 100 mesh of resistors (10,000 nodes) driven by a voltage source, and RC ladders of
// 1,000, 10,000 and 100,000 sections. Each circuit is readied once; the benchmarks then time the
// three parts of an iteration separately (the load pass over every device, the refactorization
// with Gmin on the diagonal, the forward and back solution) and the three together as the
// iteration runs them. The circuits are linear, so that an iteration loads the values of the one
// before and its factorization takes their factors; the refactorization alone meets other values
// each time.
//
// The ladders' load and iteration report the time per device as well ("ns_per_device"): a pass
// whose cost grows linearly with the circuit keeps it the same from 1k to 100k sections, where
// the records and matrix values no longer stay in the caches between passes.
//
// The ladder's capacitors are loaded at the operating point, where they stamp their reserved
// zeros; the load pass walks them all the same. The transient load has them integrate their
// charges, as at a time point of a whole run.
//
// Run from an optimised build: build-rel/bench/engine_newton_bench
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_circuit.h"
#include "engine/device_list_table.h"
#include "engine/device_passes.h"
#include "engine/engine_state.h"
#include "engine/integration.h"
#include "engine/run_context.h"
#include "engine/newton_iteration.h"
#include "engine/run_control.h"
#include "engine/current_run.h"
#include "engine/recording_run_results.h"
#include "engine/run_inputs.h"
#include "engine/simulation_options.h"
#include "engine/state_variable_numbering.h"
#include "expr/expr_engine_values.h"
#include "models/capacitor.h"
#include "models/independent_source.h"
#include "models/resistor.h"

namespace {

constexpr int kMeshSide = 100;

void AddSource(DeviceLists& lists, int plus, double volts) {
  TimeSource& v = AddBenchDevice<TimeSource>(lists, kIndependentSourceList);
  v.plusNode = plus;
  v.wave.dcValue = volts;
}

// Nodes 1 .. side^2, row by row; every node has 1k to its right and lower neighbours and 1M to
// ground, and the source drives the first node.
int BuildMesh(DeviceLists& lists) {
  const auto node = [](int row, int column) { return row * kMeshSide + column + 1; };
  for (int row = 0; row < kMeshSide; ++row) {
    for (int column = 0; column < kMeshSide; ++column) {
      if (column + 1 < kMeshSide) AddBenchResistor(lists, node(row, column), node(row, column + 1), 1e3);
      if (row + 1 < kMeshSide) AddBenchResistor(lists, node(row, column), node(row + 1, column), 1e3);
      AddBenchResistor(lists, node(row, column), 0, 1e6);
    }
  }
  AddSource(lists, 1, 5.0);
  return kMeshSide * kMeshSide;
}

// Node k (1 .. sections) is the end of section k: 1k from node k - 1 (the source node 1 for the
// first section, numbered sections + 1) and 1n to ground.
template <int kLadderSections>
int BuildLadder(DeviceLists& lists) {
  const int source_node = kLadderSections + 1;
  AddSource(lists, source_node, 1.0);
  int previous = source_node;
  int states = 0;
  for (int k = 1; k <= kLadderSections; ++k) {
    AddBenchResistor(lists, previous, k, 1e3);
    CapacitorDevice& c = AddBenchDevice<CapacitorDevice>(lists, kCapacitorList);
    c.plusNode = k;
    c.nominalValue = c.value = 1e-9;
    c.stateIndex = 4 * states++;
    previous = k;
  }
  return kLadderSections + 1;
}

// A readied circuit in a run of its own: the lists filled, the numerics initialised and one
// operating point solved.
class ReadyCircuit : public SolvedBenchCircuit {
 public:
  explicit ReadyCircuit(int (*build)(DeviceLists&)) {
    DeviceLists& lists = run_.context.deviceLists;
    const int nodes = build(lists);
    SolveOperatingPoint(nodes, lists[kCapacitorList].items.count);
  }
};

// The time per device of each pass, beside the time per pass.
void CountPerDevice(benchmark::State& run, const ReadyCircuit& circuit) {
  double devices = 0.0;
  for (const DeviceList& list : circuit.Lists()) devices += static_cast<double>(list.items.count);
  run.counters["ns_per_device"] = benchmark::Counter(
      devices * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Load(benchmark::State& run, int (*build)(DeviceLists&)) {
  ReadyCircuit circuit(build);
  if (!circuit.ok) return run.SkipWithError("the circuit did not solve");
  for (auto _ : run) benchmark::DoNotOptimize(LoadAllDevices(circuit.state));
  CountPerDevice(run, circuit);
}

// The load at a transient time point after the first: the capacitors integrate their charges
// (trapezoidal, first order, 20 ns steps), as in a whole run of the ladder.
void TransientLoad(benchmark::State& run, int (*build)(DeviceLists&)) {
  ReadyCircuit circuit(build);
  if (!circuit.ok) return run.SkipWithError("the circuit did not solve");
  EngineState& state = circuit.state;
  state.AnalysisPhase = kAnalysisTransient;
  state.integrationMethod = kMethodTrapezoid;
  state.integrationOrder = 1;
  if (!ComputeIntegrationCoefficients(kMethodTrapezoid, 1, std::vector<double>{20e-9}, state.ag)) {
    return run.SkipWithError("no integration coefficients");
  }
  for (auto _ : run) benchmark::DoNotOptimize(LoadAllDevices(state));
  CountPerDevice(run, circuit);
}

void Factor(benchmark::State& run, int (*build)(DeviceLists&)) {
  ReadyCircuit circuit(build);
  if (!circuit.ok) return run.SkipWithError("the circuit did not solve");
  LoadAllDevices(circuit.state);
  SparseMatrix& matrix = *circuit.state.Matrix();
  // Gmin and twice it in turn: each factorization meets values other than the last one's, which
  // it would otherwise take the factors of, and so refactors.
  bool doubled = false;
  for (auto _ : run) {
    // Refactoring overwrites the values with their factors: reload them outside the timing.
    run.PauseTiming();
    LoadAllDevices(circuit.state);
    doubled = !doubled;
    run.ResumeTiming();
    benchmark::DoNotOptimize(matrix.FactorReal(doubled ? 2 * circuit.Gmin() : circuit.Gmin(), true));
  }
}

void Solve(benchmark::State& run, int (*build)(DeviceLists&)) {
  ReadyCircuit circuit(build);
  if (!circuit.ok) return run.SkipWithError("the circuit did not solve");
  LoadAllDevices(circuit.state);
  SparseMatrix& matrix = *circuit.state.Matrix();
  matrix.FactorReal(circuit.Gmin(), true);
  for (auto _ : run) {
    benchmark::DoNotOptimize(matrix.Solve(circuit.state.rightHandSide, circuit.state.solution));
  }
}

void Iteration(benchmark::State& run, int (*build)(DeviceLists&)) {
  ReadyCircuit circuit(build);
  if (!circuit.ok) return run.SkipWithError("the circuit did not solve");
  EngineState& state = circuit.state;
  for (auto _ : run) {
    benchmark::DoNotOptimize(LoadAllDevices(state));
    benchmark::DoNotOptimize(FactorAndSolve(state, circuit.Gmin()));
  }
  CountPerDevice(run, circuit);
}

BENCHMARK_CAPTURE(Load, ResistorMesh10k, BuildMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Factor, ResistorMesh10k, BuildMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Solve, ResistorMesh10k, BuildMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Iteration, ResistorMesh10k, BuildMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Load, RcLadder1k, BuildLadder<1000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Load, RcLadder10k, BuildLadder<10000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Load, RcLadder100k, BuildLadder<100000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TransientLoad, RcLadder1k, BuildLadder<1000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TransientLoad, RcLadder10k, BuildLadder<10000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TransientLoad, RcLadder100k, BuildLadder<100000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Factor, RcLadder10k, BuildLadder<10000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Solve, RcLadder10k, BuildLadder<10000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Iteration, RcLadder1k, BuildLadder<1000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Iteration, RcLadder10k, BuildLadder<10000>)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Iteration, RcLadder100k, BuildLadder<100000>)->Unit(benchmark::kMicrosecond);

}  // namespace
