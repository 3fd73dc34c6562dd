// Monte Carlo runs: an analysis repeated a number of times, each model parameter and define that
// carries a LOT or DEV tolerance taking a random value around its nominal value before every run,
// and everything back at its nominal value after the runs. Stepping and Monte Carlo exclude each
// other (stepping wins). The run series of an analysis (the stepping side, which owns the
// preparation of a run) calls these in order:
//   CountAnalysisRuns at the preparation -> per temperature InitMonteCarlo -> per run
//   InitMonteCarloRandom (after the nominal model values were restored) -> FinishMonteCarloRun.
// The netlist build calls FormatMonteCarloDefineValue for every definition and ApplyRunState
// (netlist/model_run_state.h) calls RestoreModelFromCopy for every new model object, so that a
// rebuild in the middle of the runs keeps the run's random values.
//
// The random numbers come from the program's one generator (core/random_generator.h): a seed
// repeats a whole series of runs exactly.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/analysis_stepping.h"
#include "expr/expr_compiled.h"
#include "models/model_type_table.h"

class MessageWindow;
class RunContext;
struct NetlistBuildState;
struct NetlistDefinitions;
struct SimModel;

// The Gauss table holds at most this many values; a build that would pass it fails with 15001.
constexpr int kGaussTableLimit = 2002;
// The Number of Runs is limited to 1..kMonteCarloRunLimit.
constexpr int kMonteCarloRunLimit = 30000;

// A define's Monte Carlo value, kept for the rebuild's define table.
struct MonteCarloSavedDefine {
  int scope = 0;
  std::string name;
  double value = 0.0;
};

// A model object's working values (its parameter rows), kept for the rebuild's model object at
// the same position of its type's list.
struct MonteCarloSavedModel {
  std::string name;
  std::vector<double> values;
};

// The random values of the present run, kept while the netlist is rebuilt between runs.
struct MonteCarloSaveArea {
  bool definesSaved = false;
  std::vector<MonteCarloSavedDefine> defines;
  bool modelsSaved = false;
  std::array<std::vector<MonteCarloSavedModel>, kModelTypeCount> models;
};

// The state of the Monte Carlo runs of the running analysis, kept in the build state the runs
// rebuild (NetlistBuildState::monteCarlo).
struct MonteCarloState {
  int runCount = 1;   // the analysis's runs (stepping's product when stepping is active)
  int runIndex = 0;   // the current run, counted from 1
  bool active = false;
  // The analysis's distribution (the options word's low bits), for a value whose own
  // distribution is 0.
  uint32_t distribution = kMonteCarloGauss;
  std::array<double, 10> lot{};
  std::array<double, 10> dev{};
  // z + 10 for a standard normal z within +-3: a uniformly picked element is a Gauss deviate.
  std::vector<double> gaussTable;
  // The compiled Report When expression of the analysis (empty when it has none); evaluated
  // after each run, when it holds the run's failure is reported in the numeric output
  // (netlist/monte_carlo_failure_report.h).
  CRPNHeader reportWhen;
  // The last InitMonteCarloRandom rebuilt the simulator's netlist.
  bool reprepared = false;
  // Some run of the series rebuilt the netlist with random define values: the netlist must be
  // built again from the nominal values when the series ends.
  bool netlistHoldsRandomValues = false;
};

// The run count of an analysis kind: 1 in probe mode or with Monte Carlo off; the stepping count
// when stepping is active; else Number of Runs limited to 1..30000 (the text then shows the
// limit). With two runs or more a Report When text is compiled for the kind in the expression
// context of `run` (with the defines of `defs` expanded when given). 0, or 15055 after a reported
// error (the fatal run error of `run` is set). With `compile_report_when` false the text is left
// for CompileMonteCarloReportWhen.
int CountAnalysisRuns(MonteCarloState& state, RunContext& run, MonteCarloOptions& options, int analysis_kind,
                      bool probe, bool stepping_active, int stepping_runs, MessageWindow* window,
                      NetlistDefinitions* defs = nullptr, bool compile_report_when = true);

// Compiles the Report When text of a Monte Carlo analysis of two runs or more, as
// CountAnalysisRuns does. A run calls it once the plot data have compiled their graphs (at its
// first temperature), so that the text can name the circuit's nodes and parts and the plotted
// waveforms it names are bound to their stored values. 0, or 15055 after a reported error (the
// fatal run error is set).
int CompileMonteCarloReportWhen(MonteCarloState& state, RunContext& run, const MonteCarloOptions& options,
                                int analysis_kind, MessageWindow* window, NetlistDefinitions* defs = nullptr);

// At the start of each temperature: decides whether Monte Carlo is active (warning 15004 and the
// on bit cleared when stepping is active too) and builds the Gauss table. 0, 15002 or 15001
// (not shown: the run function reports its result).
int InitMonteCarlo(MonteCarloState& state, MonteCarloOptions& options, bool stepping_active, bool first_temperature,
                   MessageWindow* window);

// At the start of every run, after the run index was raised: draws the LOT and DEV numbers and
// applies the random values to the defines of `defs` and the model objects of `build` (the SD
// option of `run` scales the Gauss deviations). When a value changes the circuit's structure, or
// a define changed, `rebuild` is called (it rebuilds the simulator's netlist from the circuit)
// with the values saved in the build's save area. 0 or the error.
int InitMonteCarloRandom(NetlistBuildState& build, const RunContext& run, NetlistDefinitions& defs, int analysis_kind,
                         const std::function<int()>& rebuild);

// After the run loop: a run stopped with Esc is not counted; the nominal values come back (into
// the devices of `run`). When a run rebuilt the netlist with random define values, `rebuild`
// (when given) builds it again from the nominal values.
void FinishMonteCarloRun(NetlistBuildState& build, RunContext& run, bool stopped_by_esc,
                         const std::function<int()>& rebuild = {});

// A value drawn from the nominal value, its tolerance and distribution (0: the analysis's),
// the LOT or DEV number `index` (-1 for a fresh number); a Gauss value's tolerance spans
// `sd_option` standard deviations (the SD option; 2.58 when it is not set, 0).
double MonteCarloValue(const MonteCarloState& state, double sd_option, double nominal, double tolerance,
                       int distribution, int index, bool dev);

// Fills the Gauss table. 0, or 15001 when it would hold more than kGaussTableLimit values.
int BuildGaussTable(MonteCarloState& state);

// During a rebuild inside the runs: the Monte Carlo value of a toleranced define ("%g"); false
// when the define keeps its own value.
bool FormatMonteCarloDefineValue(const NetlistBuildState& build, int scope, std::string_view name, std::string& out);
// During a rebuild inside the runs: a new model object takes the run's random working values.
void RestoreModelFromCopy(const NetlistBuildState& build, SimModel& model, int model_type);
// RestoreModelFromCopy for every model object of the build.
void RestoreMonteCarloModels(NetlistBuildState& build);

// The analysis's compiled Report When expression and its Gauss table go (run clean-up and the
// end of the analysis).
void FreeMonteCarloReportExpr(MonteCarloState& state);
void FreeMonteCarloTable(MonteCarloState& state);
