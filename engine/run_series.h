// The series of runs an analysis makes: per temperature of its temperature field, one run per
// stepping combination or Monte Carlo run (one run when neither is on). The transient, AC and DC
// run loops call it at fixed places, and the netlist layer, which knows the circuit, implements
// it: per run it brings the models back to their values as parsed, applies the run's stepped or
// random values (building the simulator's circuit again when a value changes its structure) and
// moves the models and devices to the run's temperature; at the end, whether the analysis ended
// normally, by Esc or by an error, it puts every stepped value back.
#pragma once

#include <array>

#include "engine/analysis_stepping.h"

class EngineState;
class RunResults;
struct RunInputs;

class RunSeries {
 public:
  virtual ~RunSeries() = default;

  // Once, after the limits were read and before the results' BeginAnalysis: the stepping entries
  // of the run's inputs are resolved against the built circuit and the runs counted (a Monte
  // Carlo run count out of range is corrected in `inputs`, the run's own copy); `results` hear
  // of every rebuild of the circuit. 0, or 15055 once the error was shown (the analysis does
  // not start).
  virtual int BeginAnalysis(EngineState& state, RunInputs& inputs, RunResults& results, int analysis_kind) = 0;
  // The runs at each temperature (at least 1).
  virtual int RunsPerTemperature() const = 0;
  // A new temperature begins: the first values of the stepping entries. 0 or an error.
  virtual int BeginTemperature(EngineState& state, double celsius, bool first_temperature) = 0;
  // Before each run (`run` counts from 0 within the temperature): the run's values applied and
  // the models and devices at `celsius`. `rebuilt` is set when the simulator's circuit was built
  // again: every device record, vector and matrix of the engine state is new. 0, or an error
  // whose message is shown or pending (as the temperature update's).
  virtual int PrepareNextRun(EngineState& state, double celsius, int run, bool& rebuilt) = 0;
  // The values of the ten stepping entries in the run just begun (0 for an entry that is off).
  virtual std::array<double, kStepEntryCount> StepValues() const = 0;
  // After the last run of a temperature.
  virtual void EndTemperature(EngineState& state) = 0;
  // The end of the analysis, whatever its result: the stepped values and the models go back to
  // their nominal values. Returns `result`, or an error of its own when `result` is 0.
  virtual int EndAnalysis(EngineState& state, int result) = 0;
};

// Brings the models and devices to a run's temperature before the run (the netlist layer's
// UpdateRunTemperatures); null when the caller has nothing to update.
using RunTemperatureUpdate = int (*)(EngineState& state, double celsius);

// The series of an analysis without stepping or Monte Carlo: one run per temperature, each
// after `update` (when given) moved the models and devices to it.
class TemperatureRunSeries : public RunSeries {
 public:
  explicit TemperatureRunSeries(RunTemperatureUpdate update) : update_(update) {}
  int BeginAnalysis(EngineState&, RunInputs&, RunResults&, int) override { return 0; }
  int RunsPerTemperature() const override { return 1; }
  int BeginTemperature(EngineState&, double, bool) override { return 0; }
  int PrepareNextRun(EngineState& state, double celsius, int, bool& rebuilt) override {
    rebuilt = false;
    return update_ != nullptr ? update_(state, celsius) : 0;
  }
  std::array<double, kStepEntryCount> StepValues() const override { return {}; }
  void EndTemperature(EngineState&) override {}
  int EndAnalysis(EngineState&, int result) override { return result; }

 private:
  RunTemperatureUpdate update_;
};
