// Storing accepted points in the waveform store: one graph with its own X and Y rows, points
// counted and both values set, as a run stores them; in memory and with every block spilled to
// the temporary file.
#include <benchmark/benchmark.h>

#include <limits>

#include "engine/run_context.h"
#include "engine/run_control.h"
#include "plots/waveform_store.h"

namespace {

MemoryStatus NoMemory() { return {0, 0}; }
MemoryStatus Plenty() { return {std::numeric_limits<uint64_t>::max(), std::numeric_limits<uint64_t>::max()}; }

void StorePoints(benchmark::State& state, MemoryStatus (*memory)()) {
  const int32_t points = static_cast<int32_t>(state.range(0));
  RunContext run;
  for (auto _ : state) {
    WaveformStore store([&run] { ReportOutOfMemoryInRun(run); });
    store.SetMemoryStatusReader(memory);
    const StoreGraphSpec graph;
    store.PrepareDataStore({&graph, 1}, 1);
    store.ResetDataStore();
    store.BeginRun({});
    for (int32_t i = 0; i < points; ++i) {
      store.AddRunPoint(0);
      store.SetValue(1, i, i * 1e-9);
      store.SetValue(2, i, 0.5 * i);
    }
    benchmark::DoNotOptimize(store.GetValue(2, points - 1));
  }
  state.SetItemsProcessed(state.iterations() * points);
}

void StoreInMemory(benchmark::State& state) { StorePoints(state, &Plenty); }
void StoreSpilled(benchmark::State& state) { StorePoints(state, &NoMemory); }

BENCHMARK(StoreInMemory)->Arg(10'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(StoreSpilled)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
