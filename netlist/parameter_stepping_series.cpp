/*
 * Drives a series of repeated runs of one analysis, with parameter stepping or Monte Carlo
 * changing circuit values between runs. The start of the analysis resolves the entries and fixes
 * the run count. Each temperature then sets the first values, and each later run moves the values
 * on, building the circuit again where a change demands it. The end puts the unstepped circuit
 * back. The build holds a pointer to this object's stepping state while stepping is active, so
 * that pointer and the state must be set and cleared together.
 */
#include "netlist/parameter_stepping_series.h"

#include <algorithm>

#include "core/error_codes.h"
#include "core/scoped_override.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "expr/expr_engine_values.h"
#include "engine/run_inputs.h"
#include "engine/run_results.h"
#include "models/device_values.h"
#include "netlist/monte_carlo.h"
#include "netlist/netlist_build_state.h"
#include "netlist/run_temperatures.h"

NetlistRunSeries::~NetlistRunSeries() {
  // The build may outlive this object, and its pointer would then dangle. A pointer to another
  // series' stepping is left alone.
  if (build_.activeStepping == &stepping_) build_.activeStepping = nullptr;
}

int NetlistRunSeries::BeginAnalysis(EngineState& state, RunInputs& inputs, RunResults& results, int analysis_kind) {
  (void)state;
  results_ = &results;
  message_owner_ = inputs.messageOwner;
  kind_ = analysis_kind;
  texts_ = inputs.stepping ? &*inputs.stepping : nullptr;
  monte_carlo_ = inputs.monteCarlo ? &*inputs.monteCarlo : nullptr;
  stepping_ = SteppingRun();
  build_.activeStepping = nullptr;
  values_changed_ = false;
  rebuilds_ = 0;
  runs_ = 1;
  if (texts_ != nullptr && ResolveAllStepEntries(state.run, build_, stepping_, *texts_, CircuitDefinitions(circuit_)) != kOk) {
    return kErrorReported;
  }
  // Nested entries multiply: two entries with 3 and 4 values make 12 runs.
  runs_ = stepping_.runCount;
  if (monte_carlo_ != nullptr) {
    // Report When is compiled at the first temperature, once the plotted graphs it may name are.
    if (CountAnalysisRuns(build_.monteCarlo, state.run, *monte_carlo_, analysis_kind, probe_, stepping_.active, stepping_.runCount,
                          message_owner_, nullptr, false) != kOk) {
      return kErrorReported;
    }
    // The Monte Carlo count, which was given the stepping's count, replaces it.
    runs_ = build_.monteCarlo.runCount;
  }
  runs_ = std::max(runs_, 1);
  // Published only after both counts succeeded, so a failed start leaves the build without
  // stepping.
  if (stepping_.active) build_.activeStepping = &stepping_;
  MarkStepTargets(state.run, stepping_.active ? &stepping_ : nullptr);
  return kOk;
}

int NetlistRunSeries::BeginTemperature(EngineState& state, double celsius, bool first_temperature) {
  last_celsius_ = celsius;
  if (monte_carlo_ != nullptr) {
    if (first_temperature && !probe_ && !stepping_.active) {
      // The performance functions' waveform arguments may read the circuit's solution.
      ExprEngineValues& values = state.run.expr.values;
      const ScopedOverride<const double*> solution(values.realSolution, state.solution.data());
      const ScopedOverride<int> kind(values.runningAnalysisKind, kind_);
      if (CompileMonteCarloReportWhen(build_.monteCarlo, state.run, *monte_carlo_, kind_, message_owner_) != kOk) return kErrorReported;
    }
    if (const int error = InitMonteCarlo(build_.monteCarlo, *monte_carlo_, stepping_.active, first_temperature, message_owner_);
        error != kOk) {
      return error;
    }
  }
  if (!stepping_.active) return kOk;
  // The values before stepping are read from the models as parsed.
  RestoreNominalModelValues(build_);
  for (StepEntry& entry : stepping_.entries) entry.firstCall = entry.resolved;
  values_changed_ = true;
  return SetStepsToFirst(stepping_);
}

int NetlistRunSeries::PrepareAnalysisRun(EngineState& state) {
  // Counted before the attempt, so even a failed rebuild makes EndAnalysis build the circuit
  // again.
  ++rebuilds_;
  int result = rebuild_ ? rebuild_(state) : kErrorReported;
  if (result == kOk) {
    // The start's update left the models moved; the run starts from their values as parsed.
    RestoreNominalModelValues(build_);
    // The entries hold pointers into the circuit that was just replaced, so they must find their
    // targets again, and the new parts need their marks.
    if (stepping_.active && texts_ != nullptr) {
      result = ReresolveStepEntries(state.run, build_, stepping_, *texts_, CircuitDefinitions(circuit_));
      MarkStepTargets(state.run, &stepping_);
    }
  }
  if (result == kOk && results_ != nullptr) result = results_->CircuitRebuilt(state);
  return result;
}

int NetlistRunSeries::PrepareNextRun(EngineState& state, double celsius, int run, bool& rebuilt) {
  rebuilt = false;
  last_celsius_ = celsius;
  RestoreNominalModelValues(build_);
  int result = kOk;
  MonteCarloState& monte_carlo = build_.monteCarlo;
  if (monte_carlo.active) {
    // The index handed to Monte Carlo is one-based: run 0 sets 1.
    monte_carlo.runIndex = run + 1;
    values_changed_ = true;
    result = InitMonteCarloRandom(build_, state.run, CircuitDefinitions(circuit_), kind_, [&] {
      rebuilt = true;
      return PrepareAnalysisRun(state);
    });
  } else if (stepping_.active) {
    values_changed_ = true;
    result = AdvanceSteps(stepping_, [&] { return PrepareAnalysisRun(state); }, rebuilt);
    if (result != kOk) {
      // A failed rebuild: the circuit is built again without stepping.
      build_.activeStepping = nullptr;
      // Cleared before the rebuild so that PrepareAnalysisRun skips resolving the entries again.
      // The rebuild's own result is dropped and the first error is returned.
      stepping_.active = false;
      if (rebuilt) PrepareAnalysisRun(state);
      return result;
    }
  }
  if (result != kOk) return result;
  // The parts' working values follow the stepped values.
  CopyDeviceValues(state.run.deviceLists);
  return UpdateRunTemperatures(build_, state, celsius);
}

void NetlistRunSeries::EndTemperature(EngineState& state) {
  (void)state;
  if (stepping_.active) RestoreSteppedValues(stepping_);
}

int NetlistRunSeries::EndAnalysis(EngineState& state, int result) {
  if (monte_carlo_ != nullptr) FinishMonteCarloRun(build_, state.run, result == kErrorStoppedByUser);
  // Must come before the rebuild below, while the entries' targets still belong to the current
  // circuit.
  if (stepping_.active) RestoreSteppedValues(stepping_);
  build_.activeStepping = nullptr;
  MarkStepTargets(state.run, nullptr);
  stepping_.active = false;
  if (rebuilds_ > 0) {
    // The circuit was built with stepped values: it is built again as it is.
    const int rebuilt = rebuild_ ? rebuild_(state) : kOk;
    if (rebuilt == kOk && results_ != nullptr) results_->CircuitRebuilt(state);
    // The cleanup runs whatever the outcome, but an earlier error is kept over a later one.
    if (result == kOk) result = rebuilt;
  }
  if (values_changed_) {
    RestoreNominalModelValues(build_);
    CopyDeviceValues(state.run.deviceLists);
    const int updated = UpdateRunTemperatures(build_, state, last_celsius_);
    if (result == kOk) result = updated;
    values_changed_ = false;
  }
  return result;
}
