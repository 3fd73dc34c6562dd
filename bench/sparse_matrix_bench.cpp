// The sparse matrix on circuit-shaped systems: order-and-factor, refactorization (with the load
// that precedes it in every Newton iteration), the factorization of values unchanged since the
// last refactorization (FactorUnchanged, which takes its factors) and solution, at 1,000, 10,000
// and 100,000 unknowns,
// beside SuiteSparse KLU on the same matrices when KLU is installed, and the refactorization of
// both in turn (PairedRefactor), whose ratio is the steadiest comparison on a loaded machine.
//
// Shapes: a 2D resistor mesh driven by a voltage source; a ring of CMOS inverters (linearised
// MOSFET and capacitor stamps, every PMOS source on the supply node); an RC ladder driven by a
// voltage source.
//
// Every iteration of either side starts from a heap that kept the memory earlier iterations freed,
// as KLU's own allocations, which stay below the heap's trimming threshold, always do: the times
// compare the two codes rather than the system handing out and zeroing fresh pages, which on a
// virtual machine costs more than most of the work. `--fresh_pages` (the first argument) keeps the
// heap's defaults, under which memory freed beyond the trimming threshold goes back to the system
// after each iteration and comes back as fresh pages (the matrix's large arrays, in mappings of
// their own, keep up to 64 MB of freed ones for reuse either way). The `faults` counter is the
// page faults of the last timed ordering, `kept` the bytes of heap and of large-array mappings it
// left allocated (what the matrix keeps).
//
// Run from an optimised build: build-rel/bench/sparse_matrix_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/resource.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "core/heap_pages.h"
#include "engine/sparse_matrix.h"

#ifdef QNTR_HAVE_KLU
#include <klu.h>
#endif

namespace {

constexpr double kPivotThreshold = 1e-3;

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The bytes allocated from the heap now (0 where the C library does not tell), with the large
// arrays that live in mappings of their own.
double HeapBytes() {
  const double mapped = static_cast<double>(MappedLargeArrayBytes());
#ifdef __GLIBC__
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) + mapped;
#else
  return mapped;
#endif
}

// One stamp of a load pass: a value added to entry (row, column), by external index.
struct Stamp {
  int row;
  int column;
  double value;
};

struct Circuit {
  int unknowns = 0;
  std::vector<Stamp> stamps;

  void Add(int row, int column, double value) {
    if (row != 0 && column != 0) stamps.push_back({row, column, value});
  }
  void Conductance(int a, int b, double g) {
    Add(a, a, g);
    Add(b, b, g);
    Add(a, b, -g);
    Add(b, a, -g);
  }
  // A voltage source from node a to node b with its branch current as unknown `branch`.
  void VoltageSource(int a, int b, int branch) {
    Add(a, branch, 1.0);
    Add(b, branch, -1.0);
    Add(branch, a, 1.0);
    Add(branch, b, -1.0);
  }
  // A MOSFET linearised at its operating point: output conductance gds and transconductance gm.
  void Mosfet(int drain, int gate, int source, double gm, double gds) {
    Add(drain, drain, gds);
    Add(drain, source, -gds - gm);
    Add(drain, gate, gm);
    Add(source, drain, -gds);
    Add(source, source, gds + gm);
    Add(source, gate, -gm);
  }
};

Circuit ResistorMesh(int unknowns) {
  int side = static_cast<int>(std::sqrt(static_cast<double>(unknowns - 1)));
  std::mt19937 generator(1);
  std::uniform_real_distribution<double> resistance(1e3, 1e4);
  Circuit circuit;
  auto node = [side](int x, int y) { return y * side + x + 1; };
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      if (x + 1 < side)
        circuit.Conductance(node(x, y), node(x + 1, y), 1.0 / resistance(generator));
      if (y + 1 < side)
        circuit.Conductance(node(x, y), node(x, y + 1), 1.0 / resistance(generator));
      circuit.Conductance(node(x, y), 0, 1e-12);
    }
  }
  int branch = side * side + 1;
  circuit.VoltageSource(node(0, 0), 0, branch);
  circuit.unknowns = branch;
  return circuit;
}

Circuit InverterRing(int unknowns) {
  int stages = unknowns - 2;
  int supply = stages + 1;
  int branch = stages + 2;
  std::mt19937 generator(2);
  std::uniform_real_distribution<double> spread(0.5, 1.5);
  Circuit circuit;
  for (int stage = 1; stage <= stages; ++stage) {
    int input = stage == 1 ? stages : stage - 1;
    int output = stage;
    circuit.Mosfet(output, input, 0, 1e-4 * spread(generator), 1e-6 * spread(generator));
    circuit.Mosfet(output, input, supply, 2e-4 * spread(generator), 2e-6 * spread(generator));
    circuit.Conductance(input, output, 1e-15 / 1e-11 * spread(generator));  // gate-drain charge
    circuit.Conductance(output, 0, 1e-14 / 1e-11 * spread(generator));      // load capacitance
    circuit.Conductance(output, 0, 1e-12);                                  // Gmin
  }
  circuit.VoltageSource(supply, 0, branch);
  circuit.unknowns = branch;
  return circuit;
}

Circuit RcLadder(int unknowns) {
  int nodes = unknowns - 1;
  Circuit circuit;
  for (int n = 1; n <= nodes; ++n) {
    if (n < nodes) circuit.Conductance(n, n + 1, 1e-3);
    circuit.Conductance(n, 0, 1e-12 / 1e-9);  // capacitor companion, C / h
  }
  circuit.VoltageSource(1, 0, nodes + 1);
  circuit.unknowns = nodes + 1;
  return circuit;
}

using ShapeBuilder = Circuit (*)(int);

const Circuit& CachedCircuit(ShapeBuilder builder, int unknowns) {
  static std::map<std::pair<ShapeBuilder, int>, Circuit> cache;
  auto key = std::make_pair(builder, unknowns);
  auto found = cache.find(key);
  if (found == cache.end()) found = cache.emplace(key, builder(unknowns)).first;
  return found->second;
}

// --- Our matrix ---------------------------------------------------------------------------------

struct LoadedMatrix {
  std::unique_ptr<SparseMatrix> matrix;
  std::vector<double*> addresses;

  explicit LoadedMatrix(const Circuit& circuit) {
    CreateSparseMatrix(matrix, kPivotThreshold);
    addresses.reserve(circuit.stamps.size());
    for (const Stamp& stamp : circuit.stamps) {
      addresses.push_back(matrix->GetElement(stamp.row, stamp.column));
    }
  }
  // With `nudged` the first stamp is larger by a part in 2^30: loads that alternate with and
  // without it never meet the values of the last refactorization, and so are refactored.
  void Load(const Circuit& circuit, bool nudged = false) {
    matrix->Clear();
    for (size_t i = 0; i < addresses.size(); ++i) *addresses[i] += circuit.stamps[i].value;
    if (nudged && !addresses.empty()) *addresses[0] += std::ldexp(circuit.stamps[0].value, -30);
  }
  // Loads the circuit and factors it once, which chooses the order the timed work then keeps.
  void LoadAndOrder(const Circuit& circuit, benchmark::State& state) {
    Load(circuit);
    matrix->Preorder();
    if (matrix->FactorReal(0.0, false) != 0) state.SkipWithError("factor failed");
  }
};

std::vector<double> RightHandSide(int unknowns) {
  std::vector<double> rhs(static_cast<size_t>(unknowns) + 1, 0.0);
  for (int i = 1; i <= unknowns; ++i) rhs[static_cast<size_t>(i)] = 1e-3 * ((i % 7) - 3);
  return rhs;
}

void OrderAndFactor(benchmark::State& state, ShapeBuilder shape) {
  const Circuit& circuit = CachedCircuit(shape, static_cast<int>(state.range(0)));
  {
    // Once untimed, so that a single timed iteration meets the heap as the later ones do.
    LoadedMatrix warm_up(circuit);
    warm_up.Load(circuit);
    warm_up.matrix->Preorder();
    warm_up.matrix->FactorReal(0.0, false);
  }
  int fill = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto loaded = std::make_unique<LoadedMatrix>(circuit);
    loaded->Load(circuit);
    int before = loaded->matrix->ElementCount();
    const double heap = HeapBytes();
    state.ResumeTiming();
    const long faults = PageFaults();
    loaded->matrix->Preorder();
    if (loaded->matrix->FactorReal(0.0, false) != 0) state.SkipWithError("factor failed");
    state.PauseTiming();
    state.counters["faults"] = static_cast<double>(PageFaults() - faults);
    state.counters["kept"] = HeapBytes() - heap;
    fill = loaded->matrix->ElementCount() - before;
    loaded.reset();
    state.ResumeTiming();
  }
  state.counters["fill"] = fill;
}

void Refactor(benchmark::State& state, ShapeBuilder shape) {
  const Circuit& circuit = CachedCircuit(shape, static_cast<int>(state.range(0)));
  LoadedMatrix loaded(circuit);
  loaded.LoadAndOrder(circuit, state);
  const uint64_t reused = loaded.matrix->ReusedFactorizations();
  bool nudged = false;
  for (auto _ : state) {
    nudged = !nudged;
    loaded.Load(circuit, nudged);
    if (loaded.matrix->FactorReal(0.0, false) != 0) state.SkipWithError("refactor failed");
  }
  state.counters["elements"] = loaded.matrix->ElementCount();
  if (loaded.matrix->ReusedFactorizations() != reused) state.SkipWithError("a factorization took kept factors");
}

// The same values at every load, as a linear circuit loads them at an unchanged time step: after
// the first refactorization each factorization compares them and takes its factors.
void FactorUnchanged(benchmark::State& state, ShapeBuilder shape) {
  const Circuit& circuit = CachedCircuit(shape, static_cast<int>(state.range(0)));
  LoadedMatrix loaded(circuit);
  loaded.LoadAndOrder(circuit, state);
  loaded.Load(circuit);
  if (loaded.matrix->FactorReal(0.0, false) != 0) state.SkipWithError("refactor failed");
  const uint64_t reused = loaded.matrix->ReusedFactorizations();
  for (auto _ : state) {
    loaded.Load(circuit);
    if (loaded.matrix->FactorReal(0.0, false) != 0) state.SkipWithError("factor failed");
  }
  if (loaded.matrix->ReusedFactorizations() - reused != state.iterations()) {
    state.SkipWithError("a factorization of unchanged values was refactored");
  }
}

void Solve(benchmark::State& state, ShapeBuilder shape) {
  const Circuit& circuit = CachedCircuit(shape, static_cast<int>(state.range(0)));
  LoadedMatrix loaded(circuit);
  loaded.LoadAndOrder(circuit, state);
  std::vector<double> rhs = RightHandSide(circuit.unknowns);
  std::vector<double> solution(rhs.size(), 0.0);
  for (auto _ : state) {
    loaded.matrix->Solve(rhs, solution);
    benchmark::DoNotOptimize(solution.data());
  }
}

// --- KLU on the same matrices ------------------------------------------------------------------

#ifdef QNTR_HAVE_KLU
// The circuit in compressed columns (0-based), with each stamp's place in the value array.
struct KluSystem {
  int n = 0;
  std::vector<int> column_start;
  std::vector<int> row_index;
  std::vector<double> values;
  std::vector<int> stamp_slot;
  klu_common common{};
  klu_symbolic* symbolic = nullptr;
  klu_numeric* numeric = nullptr;

  explicit KluSystem(const Circuit& circuit) : n(circuit.unknowns) {
    std::vector<std::pair<int, int>> positions;  // (column, row), 0-based
    for (const Stamp& s : circuit.stamps) positions.emplace_back(s.column - 1, s.row - 1);
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    column_start.assign(static_cast<size_t>(n) + 1, 0);
    for (auto [column, row] : positions) {
      ++column_start[static_cast<size_t>(column) + 1];
      row_index.push_back(row);
    }
    for (int c = 0; c < n; ++c)
      column_start[static_cast<size_t>(c) + 1] += column_start[static_cast<size_t>(c)];
    values.assign(positions.size(), 0.0);
    for (const Stamp& s : circuit.stamps) {
      auto at = std::lower_bound(positions.begin(), positions.end(),
                                 std::make_pair(s.column - 1, s.row - 1));
      stamp_slot.push_back(static_cast<int>(at - positions.begin()));
    }
    klu_defaults(&common);
  }
  ~KluSystem() {
    if (numeric != nullptr) klu_free_numeric(&numeric, &common);
    if (symbolic != nullptr) klu_free_symbolic(&symbolic, &common);
  }
  void Load(const Circuit& circuit) {
    std::fill(values.begin(), values.end(), 0.0);
    for (size_t i = 0; i < stamp_slot.size(); ++i)
      values[static_cast<size_t>(stamp_slot[i])] += circuit.stamps[i].value;
  }
  // Entries of the factors: both diagonal blocks' L and U (each holding the diagonal) and the
  // off-diagonal blocks that block triangular form leaves unfactored.
  double FactorEntries() const {
    return static_cast<double>(numeric->lnz) + numeric->unz - n + numeric->nzoff;
  }
  bool AnalyzeAndFactor() {
    symbolic = klu_analyze(n, column_start.data(), row_index.data(), &common);
    if (symbolic == nullptr) return false;
    numeric = klu_factor(column_start.data(), row_index.data(), values.data(), symbolic, &common);
    return numeric != nullptr;
  }
  // Loads the circuit, analyses and factors it once, as LoadedMatrix::LoadAndOrder.
  void LoadAndAnalyze(const Circuit& circuit, benchmark::State& state) {
    Load(circuit);
    if (!AnalyzeAndFactor()) state.SkipWithError("klu failed");
  }
};

void KluOrderAndFactor(benchmark::State& state, ShapeBuilder shape) {
  const Circuit& circuit = CachedCircuit(shape, static_cast<int>(state.range(0)));
  KluSystem system(circuit);
  system.Load(circuit);
  system.AnalyzeAndFactor();  // once untimed, as for the matrix
  klu_free_numeric(&system.numeric, &system.common);
  klu_free_symbolic(&system.symbolic, &system.common);
  double fill = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const double heap = HeapBytes();
    state.ResumeTiming();
    const long faults = PageFaults();
    if (!system.AnalyzeAndFactor()) state.SkipWithError("klu failed");
    state.PauseTiming();
    state.counters["faults"] = static_cast<double>(PageFaults() - faults);
    state.counters["kept"] = HeapBytes() - heap;
    fill = system.FactorEntries() - static_cast<double>(system.values.size());
    klu_free_numeric(&system.numeric, &system.common);
    klu_free_symbolic(&system.symbolic, &system.common);
    state.ResumeTiming();
  }
  state.counters["fill"] = fill;
}

void KluRefactor(benchmark::State& state, ShapeBuilder shape) {
  const Circuit& circuit = CachedCircuit(shape, static_cast<int>(state.range(0)));
  KluSystem system(circuit);
  system.LoadAndAnalyze(circuit, state);
  for (auto _ : state) {
    system.Load(circuit);
    klu_refactor(system.column_start.data(), system.row_index.data(), system.values.data(),
                 system.symbolic, system.numeric, &system.common);
  }
  state.counters["elements"] = system.FactorEntries();
}

void KluSolve(benchmark::State& state, ShapeBuilder shape) {
  const Circuit& circuit = CachedCircuit(shape, static_cast<int>(state.range(0)));
  KluSystem system(circuit);
  system.LoadAndAnalyze(circuit, state);
  std::vector<double> rhs = RightHandSide(circuit.unknowns);
  std::vector<double> b(static_cast<size_t>(circuit.unknowns));
  for (auto _ : state) {
    std::copy(rhs.begin() + 1, rhs.end(), b.begin());
    klu_solve(system.symbolic, system.numeric, circuit.unknowns, 1, b.data(), &system.common);
    benchmark::DoNotOptimize(b.data());
  }
}

// Refactorization, ours and KLU's in turn: one of ours (its load and factorization), then one of
// KLU's, so that both meet the same state of the machine. Separate runs of the two sides move
// apart by a third on a shared machine; a ratio taken pair by pair does not. The time shown is
// ours; `klu` is KLU's median and `ratio` the median of the pairs' ratios (below 1: ours ahead).
void PairedRefactor(benchmark::State& state, ShapeBuilder shape) {
  const Circuit& circuit = CachedCircuit(shape, static_cast<int>(state.range(0)));
  LoadedMatrix loaded(circuit);
  loaded.LoadAndOrder(circuit, state);
  KluSystem system(circuit);
  system.LoadAndAnalyze(circuit, state);
  std::vector<double> klu_seconds;
  std::vector<double> ratios;
  const uint64_t reused = loaded.matrix->ReusedFactorizations();
  bool nudged = false;
  for (auto _ : state) {
    nudged = !nudged;
    const auto start = std::chrono::steady_clock::now();
    loaded.Load(circuit, nudged);
    if (loaded.matrix->FactorReal(0.0, false) != 0) state.SkipWithError("refactor failed");
    const auto middle = std::chrono::steady_clock::now();
    system.Load(circuit);
    klu_refactor(system.column_start.data(), system.row_index.data(), system.values.data(),
                 system.symbolic, system.numeric, &system.common);
    const auto end = std::chrono::steady_clock::now();
    const double ours = std::chrono::duration<double>(middle - start).count();
    const double theirs = std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(ours);
    klu_seconds.push_back(theirs);
    ratios.push_back(ours / theirs);
  }
  auto median = [](std::vector<double>& values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
  };
  state.counters["klu_us"] = median(klu_seconds) * 1e6;
  state.counters["ratio"] = median(ratios);
  if (loaded.matrix->ReusedFactorizations() != reused) state.SkipWithError("a factorization took kept factors");
}
#endif

void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}

}  // namespace

#define QNTR_SPARSE_BENCHMARKS(Shape)                             \
  BENCHMARK_CAPTURE(OrderAndFactor, Shape, Shape)->Apply(Sizes);  \
  BENCHMARK_CAPTURE(Refactor, Shape, Shape)->Apply(Sizes);        \
  BENCHMARK_CAPTURE(FactorUnchanged, Shape, Shape)->Apply(Sizes);  \
  BENCHMARK_CAPTURE(Solve, Shape, Shape)->Apply(Sizes);

QNTR_SPARSE_BENCHMARKS(ResistorMesh)
QNTR_SPARSE_BENCHMARKS(InverterRing)
QNTR_SPARSE_BENCHMARKS(RcLadder)

#ifdef QNTR_HAVE_KLU
#define QNTR_KLU_BENCHMARKS(Shape)                                  \
  BENCHMARK_CAPTURE(KluOrderAndFactor, Shape, Shape)->Apply(Sizes); \
  BENCHMARK_CAPTURE(KluRefactor, Shape, Shape)->Apply(Sizes);       \
  BENCHMARK_CAPTURE(KluSolve, Shape, Shape)->Apply(Sizes);

QNTR_KLU_BENCHMARKS(ResistorMesh)
QNTR_KLU_BENCHMARKS(InverterRing)
QNTR_KLU_BENCHMARKS(RcLadder)

#define QNTR_PAIRED_BENCHMARKS(Shape) \
  BENCHMARK_CAPTURE(PairedRefactor, Shape, Shape)->Apply(Sizes)->UseManualTime();

QNTR_PAIRED_BENCHMARKS(ResistorMesh)
QNTR_PAIRED_BENCHMARKS(InverterRing)
QNTR_PAIRED_BENCHMARKS(RcLadder)
#endif

int main(int argc, char** argv) {
  const bool fresh_pages = argc > 1 && std::string_view(argv[1]) == "--fresh_pages";
  if (fresh_pages) {
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
#ifdef __GLIBC__
  if (!fresh_pages) {
    // Every block comes from the heap (no mapping of its own), and the heap gives nothing back.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, INT_MAX);
  }
#endif
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
