// The load pass over junction devices: 1,000 diodes, each fed from a 5 V source through 1k, and
// 1,000 common-emitter stages with divider bias and series resistances. Each circuit is solved
// once; the benchmark then times the load pass (every device evaluated, bypass off) as the
// Newton iteration runs it.
//
// Run from an optimised build: build-rel/bench/junction_load_bench
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/bench_circuit.h"
#include "engine/device_list_table.h"
#include "engine/device_passes.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/newton_iteration.h"
#include "engine/current_run.h"
#include "engine/recording_run_results.h"
#include "engine/run_inputs.h"
#include "engine/run_control.h"
#include "engine/simulation_options.h"
#include "engine/state_variable_numbering.h"
#include "expr/expr_engine_values.h"
#include "models/bipolar_transistor.h"
#include "models/diode.h"
#include "models/independent_source.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "models/resistor.h"

namespace {

constexpr int kCount = 1000;

std::vector<double>& DiodeModel() {
  static std::vector<double> values = [] {
    std::vector<double> v(diode_slot::kCount, 0.0);
    for (size_t row = 0; row < kDiodeParams.size(); ++row) v[row] = kDiodeParams[row].defaultValue;
    v[diode_slot::kRs] = 10.0;
    v[diode_slot::kCjo] = 1e-12;
    PrepareDiodeModel(v, {});
    UpdateDiodeModelTemperature(v, 27.0, {});
    return v;
  }();
  return values;
}

std::vector<double>& BipolarModel() {
  static std::vector<double> values = [] {
    std::vector<double> v(bjt_slot::kCount, 0.0);
    for (size_t row = 0; row < kBipolarParams.size(); ++row) {
      v[row] = kBipolarParams[row].defaultValue;
    }
    v[bjt_slot::kIs] = 1e-14;
    v[bjt_slot::kBf] = 150.0;
    v[bjt_slot::kVaf] = 80.0;
    v[bjt_slot::kIkf] = 0.1;
    v[bjt_slot::kRb] = 100.0;
    v[bjt_slot::kRc] = 1.0;
    v[bjt_slot::kRe] = 0.5;
    PrepareBipolarModel(v, {}, false);
    UpdateBipolarModelTemps(v, 27.0, {});
    return v;
  }();
  return values;
}

// Node 1 is the supply; diode k has its anode at node 2k and its internal anode at 2k + 1.
int BuildDiodes(DeviceLists& lists, int& states) {
  TimeSource& v = AddBenchDevice<TimeSource>(lists, kIndependentSourceList);
  v.plusNode = 1;
  v.wave.dcValue = 5.0;
  for (int k = 1; k <= kCount; ++k) {
    AddBenchResistor(lists, 1, 2 * k, 1e3);
    DiodeDevice& d = AddBenchDevice<DiodeDevice>(lists, kDiodeList);
    d.anodeNode = 2 * k;
    d.internalAnodeNode = 2 * k + 1;
    d.model = DiodeModel().data();
    d.stateIndex = 4 * states++;
  }
  return 2 * kCount + 1;
}

// Node 1 is the supply; stage k uses nodes 6k - 4 .. 6k + 1 (base, collector, emitter and the
// three internal nodes).
int BuildStages(DeviceLists& lists, int& states) {
  TimeSource& v = AddBenchDevice<TimeSource>(lists, kIndependentSourceList);
  v.plusNode = 1;
  v.wave.dcValue = 12.0;
  for (int k = 1; k <= kCount; ++k) {
    const int b = 6 * k - 4, c = b + 1, e = b + 2;
    AddBenchResistor(lists, 1, b, 47e3);
    AddBenchResistor(lists, b, 0, 10e3);
    AddBenchResistor(lists, 1, c, 4.7e3);
    AddBenchResistor(lists, e, 0, 1e3);
    BjtDevice& q = AddBenchDevice<BjtDevice>(lists, kBipolarTransistorList);
    q.baseNode = b;
    q.collectorNode = c;
    q.emitterNode = e;
    q.collectorPrime = b + 3;
    q.basePrime = b + 4;
    q.emitterPrime = b + 5;
    q.model = BipolarModel().data();
    q.stateIndex = 4 * states;
    states += 5;
    ScaleBipolarDevice(q);
  }
  return 6 * kCount + 1;
}

// The circuit `build` fills (counting its states), solved with a GMIN of 1e-12; every device is
// evaluated at each load (bypass off).
class JunctionCircuit : public SolvedBenchCircuit {
 public:
  explicit JunctionCircuit(int (*build)(DeviceLists&, int&)) {
    run_.context.expr.values.gmin = 1e-12;
    int states = 0;
    const int nodes = build(run_.context.deviceLists, states);
    SolveOperatingPoint(nodes, states);
    state.BypassAllowed = 0;
  }
};

void Load(benchmark::State& run, int (*build)(DeviceLists&, int&)) {
  JunctionCircuit circuit(build);
  if (!circuit.ok) return run.SkipWithError("the circuit did not solve");
  for (auto _ : run) benchmark::DoNotOptimize(LoadAllDevices(circuit.state));
}

BENCHMARK_CAPTURE(Load, Diodes1k, BuildDiodes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Load, CommonEmitterStages1k, BuildStages)->Unit(benchmark::kMicrosecond);

}  // namespace
