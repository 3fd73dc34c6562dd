// Filling device lists in code for the benchmarks (a new record on a list, a resistor, an RC
// ladder) and the
// engine reset before each iteration.
#pragma once

#include "engine/current_run.h"
#include "engine/device_list_table.h"
#include "engine/device_passes.h"
#include "engine/engine_state.h"
#include "engine/newton_iteration.h"
#include "engine/recording_run_results.h"
#include "engine/recording_run_status.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "engine/run_inputs.h"
#include "engine/simulation_options.h"
#include "engine/state_variable_numbering.h"
#include "models/capacitor.h"
#include "models/device_kind_table.h"
#include "models/independent_source.h"
#include "models/resistor.h"

// Gives the thread's own device lists their kinds' records (as the program does at start-up)
// and empties them: a list not given its kind makes bare records, which a kind's fields would
// overrun.
inline void InitBenchDeviceLists() {
  InstallModelDeviceKinds();
  InitDeviceLists(ThreadRun().deviceLists);
}

// A run of the benchmark's own, current on the thread while it lives, as an analysis's run is
// while the analysis is set up. Made after the device kinds are installed and the options reset
// (ResetBenchRun, ReadyBenchSettings), it starts from those options and its lists make the
// kinds' records.
struct BenchRun {
  RunContext context;
  ScopedRunContext current{context};
};

// The options at their defaults and the device kinds installed, for a BenchRun made next; true.
inline bool ReadyBenchSettings() {
  ResetSimulationOptions();
  InstallModelDeviceKinds();
  return true;
}

// An engine state in a quiet run of the benchmark's own (the iterations read no keys), current
// on the thread while it lives: the base of the benchmarks' readied circuits.
class QuietBenchEngine {
 protected:
  QuietBenchEngine() = default;
  ~QuietBenchEngine() = default;

 private:
  const bool settingsReady_ = ReadyBenchSettings();

 protected:
  BenchRun run_;

 public:
  EngineState state{run_.context};

 private:
  RunInputs inputs_ = [] {
    RunInputs inputs;
    inputs.quiet = true;
    return inputs;
  }();
  RecordingRunResults results_;
  CurrentRunScope current_{run_.context, inputs_, results_};
};

// A circuit on a quiet run's device lists, solved once at its DC operating point for the
// benchmarks that time the passes of the iteration after it; the run ends with it.
class SolvedBenchCircuit : public QuietBenchEngine {
 public:
  double Gmin() const { return run_.context.expr.values.gmin; }
  const DeviceLists& Lists() const { return run_.context.deviceLists; }

  // Whether the operating point solved.
  bool ok = false;

 protected:
  SolvedBenchCircuit() = default;
  ~SolvedBenchCircuit() { FinishSimulationRun(state); }

  // Sizes the vectors for the lists filled with `nodes` nodes and `states` integrated states and
  // solves from the junctions' first guesses (at most `iterations`); the devices then load from
  // the solution.
  void SolveOperatingPoint(int nodes, int states, int iterations = 100) {
    const int unknowns = NumberStateVariables(run_.context.deviceLists, nodes);
    state.SizeVectors(nodes, unknowns - nodes, states);
    state.AnalysisPhase = kAnalysisDc;
    ok = InitAnalysisNumerics(state, true) == 0;
    state.EngineInitMode = kLoadJunctionInit;
    ok = ok && NewtonIterate(state, nullptr, iterations, Gmin()) == 0;
    state.EngineInitMode = kLoadFloat;
  }
};

template <class Record>
Record& AddBenchDevice(DeviceLists& lists, DeviceListRow row) {
  return *static_cast<Record*>(ListAddNew(lists[row], 0));
}

inline void AddBenchResistor(DeviceLists& lists, int a, int b, double ohms) {
  ResistorDevice& r = AddBenchDevice<ResistorDevice>(lists, kResistorList);
  r.plusNode = a;
  r.minusNode = b;
  r.nominalValue = r.value = ohms;
}

// An RC ladder on the device lists: node k (1 .. sections) ends section k, 1k from the node
// before and 1p to ground; a 1 V pulse with 1 ns edges drives node sections + 1. Returns the
// node count.
inline int BuildBenchPulseLadder(DeviceLists& lists, int sections) {
  const int source_node = sections + 1;
  TimeSource& v = AddBenchDevice<TimeSource>(lists, kIndependentSourceList);
  v.plusNode = source_node;
  v.wave.waveKind = kWavePulse;
  v.wave.params = {0.0, 1.0, 0.0, 1e-9, 1e-9, 1.0, 2.0};
  v.wave.lastGivenParam = 6;
  int previous = source_node;
  for (int k = 1; k <= sections; ++k) {
    AddBenchResistor(lists, previous, k, 1e3);
    CapacitorDevice& c = AddBenchDevice<CapacitorDevice>(lists, kCapacitorList);
    c.plusNode = k;
    c.nominalValue = c.value = 1e-12;
    c.stateIndex = 4 * (k - 1);
    previous = k;
  }
  return sections + 1;
}

// Puts the thread's own run back as the program starts, with `status` (without a status bar) as
// the run status: each benchmark iteration starts from the same state.
inline void ResetBenchRun(RecordingRunStatus& status) {
  ResetRunControl(ThreadRun());
  ResetSimulationOptions();
  InitBenchDeviceLists();
  status.SetStatusBarShown(false);
  SetRunStatus(&status);
}
