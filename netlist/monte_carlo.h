// Monte Carlo runs: an analysis repeated a number of times, each model parameter and define that
// carries a LOT or DEV tolerance taking a random value around its nominal value before every run,
// and everything back at its nominal value after the runs. Stepping and Monte Carlo exclude each
// other (stepping wins). The run series of an analysis (the stepping side, which owns the
// preparation of a run) calls these in order:
//   CountMonteCarloRuns at the preparation -> per temperature InitMonteCarlo -> per run
//   InitMonteCarloRandom (after the nominal model values were restored) -> FinishMonteCarloRun.
// The netlist build calls FormatMonteCarloDefineValue for every definition and ApplyRunState
// (netlist/model_run_state.h) calls RestoreModelFromCopy for every new model object, so that a
// rebuild in the middle of the runs keeps the run's random values.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis_stepping.h"

class MessageWindow;
struct NetlistDefinitions;
struct SimModel;

// The program-wide state of the Monte Carlo runs of the running analysis.
struct MonteCarloState {
  int runCount = 1;   // the analysis's runs (stepping's product when stepping is active)
  int runIndex = 0;   // the current run, counted from 1
  bool active = false;
  std::array<double, 10> lot{};
  std::array<double, 10> dev{};
  std::vector<double> gaussTable;
};
MonteCarloState& CurrentMonteCarlo();

// The run count of an analysis kind: 1 in probe mode or with Monte Carlo off; the stepping count
// when stepping is active; else Number of Runs limited to 1..30000 (the text then shows the
// limit). Compiles the Report When expression. 0, or 15055 after a reported error.
int CountMonteCarloRuns(MonteCarloOptions& options, int analysis_kind, bool probe, bool stepping_active,
                        int stepping_runs, MessageWindow* window);

// At the start of each temperature: decides whether Monte Carlo is active (warning 15004 and the
// on bit cleared when stepping is active too) and builds the Gauss table. 0, 15002 or 15001.
int InitMonteCarlo(MonteCarloOptions& options, bool stepping_active, bool first_temperature,
                   MessageWindow* window);

// At the start of every run, after the run index was raised: draws the LOT and DEV numbers and
// applies the random values to the defines and models of `defs`. When a value changes the
// circuit's structure, or a define changed, `rebuild` is called (it rebuilds the simulator's
// netlist from the circuit) with the saved values in place. 0 or the error.
int InitMonteCarloRandom(NetlistDefinitions& defs, int analysis_kind, const std::function<int()>& rebuild);

// After the run loop: a run stopped with Esc is not counted; the nominal values come back.
void FinishMonteCarloRun(bool stopped_by_esc);

// A value drawn from the nominal value, its tolerance and distribution (0: the analysis's),
// the LOT or DEV number `index` (-1 for a fresh number).
double MonteCarloValue(double nominal, double tolerance, int distribution, int index, bool dev);

// During a rebuild inside the runs: the Monte Carlo value of a toleranced define ("%g"); false
// when the define keeps its own value.
bool FormatMonteCarloDefineValue(int scope, std::string_view name, std::string& out);
// During a rebuild inside the runs: a new model object takes the run's random working values.
void RestoreModelFromCopy(SimModel& model, int model_type);
