// The run series of an analysis of a built circuit: stepping and Monte Carlo over the circuit's
// devices, models and defines. The analysis run driver hands one to the transient, AC and DC
// run loops; the rebuild it is given builds the simulator's circuit again into the same engine
// state (as the analysis start built it), for a stepped value that changes the circuit's
// structure and for every value of a stepped define.
#pragma once

#include <functional>

#include "engine/run_series.h"
#include "netlist/parameter_stepping.h"

class Circuit;
class MessageWindow;
struct NetlistBuildState;
class RunResults;
struct MonteCarloOptions;

class NetlistRunSeries : public RunSeries {
 public:
  using Rebuild = std::function<int(EngineState& state)>;
  // The runs rebuild the circuit in `build`, which keeps their stepping and Monte Carlo state.
  NetlistRunSeries(NetlistBuildState& build, Circuit& circuit, Rebuild rebuild, bool probe = false)
      : build_(build), circuit_(circuit), rebuild_(std::move(rebuild)), probe_(probe) {}
  ~NetlistRunSeries() override;
  NetlistRunSeries(const NetlistRunSeries&) = delete;
  NetlistRunSeries& operator=(const NetlistRunSeries&) = delete;

  int BeginAnalysis(EngineState& state, RunInputs& inputs, RunResults& results, int analysis_kind) override;
  int RunsPerTemperature() const override { return runs_; }
  int BeginTemperature(EngineState& state, double celsius, bool first_temperature) override;
  int PrepareNextRun(EngineState& state, double celsius, int run, bool& rebuilt) override;
  std::array<double, kStepEntryCount> StepValues() const override { return CurrentStepValues(stepping_); }
  void EndTemperature(EngineState& state) override;
  int EndAnalysis(EngineState& state, int result) override;

  const SteppingRun& Stepping() const { return stepping_; }
  // The times the simulator's circuit was built again during the analysis.
  int Rebuilds() const { return rebuilds_; }
  // Builds the circuit again in the middle of a run (a DC sweep of a PARAM), the stepped values
  // found again and the plotted expressions bound to the new circuit. 0 or an error shown.
  int RebuildCircuit(EngineState& state) { return PrepareAnalysisRun(state); }

 private:
  // Builds the simulator's circuit again for the next run: the models come back to their values
  // as parsed, the step entries are resolved against the new records and the results compile
  // their expressions again. 0 or the error.
  int PrepareAnalysisRun(EngineState& state);

  NetlistBuildState& build_;
  Circuit& circuit_;
  Rebuild rebuild_;
  bool probe_ = false;
  RunResults* results_ = nullptr;
  MessageWindow* message_owner_ = nullptr;
  int kind_ = -1;
  const AnalysisStepping* texts_ = nullptr;
  MonteCarloOptions* monte_carlo_ = nullptr;
  SteppingRun stepping_;
  int runs_ = 1;
  bool values_changed_ = false;  // some run applied stepped or random values
  int rebuilds_ = 0;
  double last_celsius_ = 27.0;
};
