// The runs of a stepped, temperature-list or Monte Carlo analysis as the performance, 3D and
// Monte Carlo plots walk them. The circuit's plot data store the runs temperature by
// temperature and, within a temperature, by the enabled stepping entries (the last enabled
// entry changing fastest; all together under simultaneous stepping), or one per Monte Carlo
// case. The counts here give every walk (PlotSpec::GetStepRange computes the walk itself).
#pragma once

#include <array>

#include "engine/analysis_stepping.h"

class AnalysisData;

// Step-variable codes of the plot axes.
constexpr int kStepVariableNone = 0;
constexpr int kStepVariableTemperature = 1;
constexpr int kStepVariableOwnX = 2;  // the measured graph's own X (time, frequency, sweep)
constexpr int kStepVariableCase = 3;  // the Monte Carlo run
constexpr int kStepVariableEntry = 1000;  // + i: stepping entry i (0..9)

// What the walks read of the analysis whose runs a plot view stores.
struct RunGrid {
  AnalysisData* view = nullptr;  // the circuit's 2D plot data; null: none
  int kind = -1;                 // its analysis kind
  bool temperatureList = false;
  bool steppingOn = false;  // some stepping entry is enabled
  bool simultaneous = false;
  std::array<bool, kStepEntryCount> entryOn{};
  std::array<int, kStepEntryCount> stepCount{};  // values of each enabled entry
  std::array<int, kStepEntryCount> method{};     // kStepLinear, kStepLog or kStepList
  bool monteCarloOn = false;                     // Monte Carlo runs (more than one, no stepping)
  int monteCarloRuns = 1;
  int storedRuns = 0;  // the runs the plot data store
};

// The grid of the view's analysis kind as its settings give it (null view: an empty grid).
RunGrid RunGridOf(AnalysisData* view, int kind);

// The product of the step counts of the enabled entries after entry i (i = -1: of them all);
// under simultaneous stepping the first enabled entry's count for -1, else 1. 1 for i >= 9.
int GetRunCountProduct(const RunGrid& grid, int i);
// The runs of one temperature: the stepping's runs, else the Monte Carlo runs, else 1.
int GetRunCount(const RunGrid& grid);
// The temperature groups of the stored runs (the smallest n with n * GetRunCount at least the
// stored run count).
int GetRunGroupCount(const RunGrid& grid);
// The graphs of the plot view when something repeats the analysis, else 0.
int GetStepRunCount(const RunGrid& grid);
// The enabled stepping entries (under simultaneous stepping 0 or 1).
int CountSteppedDimensions(const RunGrid& grid);

// The value range of an axis variable over the stored runs; any other code leaves min and max
// as they were.
void AxisDataRange(const RunGrid& grid, int code, int graph, double& min, double& max);
// The value of an axis variable in a stored run: the run number for Case, the temperature for
// Temperature and the graph's own X, the entry's value for a stepping entry; 0 otherwise.
double RunAxisValue(const RunGrid& grid, int code, int run);
