/*
 * Reads the repeat settings of an analysis into a grid and answers how its stored runs are laid
 * out. The flat run number counts the stepped entries like digits, the last enabled entry changing
 * fastest, and a temperature list repeats that whole block. Run counts come from the numbers in
 * the grid, whereas axis values are fetched from the run records in the view's store, so the view
 * must still exist when they are asked for.
 */
#include "specialplots/run_counting.h"

#include <algorithm>
#include <cmath>

#include "core/number_parse.h"
#include "engine/run_context.h"
#include "netlist/monte_carlo.h"
#include "netlist/parameter_stepping.h"
#include "plots/analysis_data.h"

namespace {

// Entry values that cannot be parsed count as one step, which leaves the products of step counts
// unaffected.
int EntryStepCount(const StepEntryTexts& texts, ExprContext& values) {
  StepEntry entry;
  entry.flags = texts.flags;
  entry.method = texts.flags & kStepMethodMask;
  if (ParseStepEntryValues(entry, texts, values, nullptr) != 0) return 1;
  return CountEntrySteps(entry);
}

}  // namespace

RunGrid RunGridOf(AnalysisData* view, int kind) {
  RunGrid grid;
  grid.view = view;
  grid.kind = kind;
  // The early return still carries the view and kind, with the repeat flags at their defaults.
  if (view == nullptr || kind < 0 || kind >= kAnalysisKindCount) return grid;
  const AnalysisKindSetup& setup = view->Setups().kinds[static_cast<size_t>(kind)];
  grid.temperatureList = setup.temperatureType == kTemperatureList;
  grid.simultaneous = setup.stepping.simultaneous;
  for (size_t i = 0; i < kStepEntryCount; ++i) {
    const StepEntryTexts& entry = setup.stepping.entries[i];
    grid.entryOn[i] = (entry.flags & kStepOn) != 0;
    grid.method[i] = entry.flags & kStepMethodMask;
    if (grid.entryOn[i]) {
      grid.steppingOn = true;
      grid.stepCount[i] = EntryStepCount(entry, view->Run().expr);
    }
  }
  const int runs = std::clamp(ParseInt(setup.monteCarlo.runs), 1, kMonteCarloRunLimit);
  // Stepping takes precedence over Monte Carlo, and a single run does not count as Monte Carlo; a
  // run text of "0" is clamped to 1 and so switches it off.
  grid.monteCarloOn = !grid.steppingOn && (setup.monteCarlo.options & kMonteCarloOn) != 0 && runs > 1;
  grid.monteCarloRuns = grid.monteCarloOn ? runs : 1;
  grid.storedRuns = view->Store().RunCount();
  return grid;
}

// Gives the distance in runs between neighbouring steps of entry i, or the whole block size for i
// = -1. With counts 3, 4 and 2, entry 0 has stride 8 and -1 gives 24.
int GetRunCountProduct(const RunGrid& grid, int i) {
  if (i >= kStepEntryCount - 1) return 1;
  if (grid.simultaneous) {
    if (i != -1) return 1;
    for (int k = 0; k < kStepEntryCount; ++k) {
      if (grid.entryOn[static_cast<size_t>(k)]) return grid.stepCount[static_cast<size_t>(k)];
    }
    return 1;
  }
  long long product = 1;
  for (int k = i + 1; k < kStepEntryCount; ++k) {
    // The cap is applied at each factor, so the product fits an int when it is returned.
    if (grid.entryOn[static_cast<size_t>(k)]) product = std::min(product * grid.stepCount[static_cast<size_t>(k)], 1LL << 30);
  }
  return static_cast<int>(product);
}

int GetRunCount(const RunGrid& grid) {
  int count = 1;
  if (grid.steppingOn) {
    count = GetRunCountProduct(grid, -1);
  } else if (grid.monteCarloOn) {
    count = grid.monteCarloRuns;
  }
  // At least 1, because GetRunGroupCount divides by it.
  return std::max(count, 1);
}

int GetRunGroupCount(const RunGrid& grid) {
  const int n = GetRunCount(grid);
  // Rounds up so that a partly stored group counts: 25 runs in groups of 12 make 3 groups.
  return (std::max(grid.storedRuns, 0) + n - 1) / n;
}

// The number returned is that of the view's graphs, and it is 0 when nothing repeats the analysis.
int GetStepRunCount(const RunGrid& grid) {
  if (grid.view == nullptr || !(grid.temperatureList || grid.monteCarloOn || grid.steppingOn)) return 0;
  return static_cast<int>(grid.view->Graphs().size());
}

int CountSteppedDimensions(const RunGrid& grid) {
  int count = 0;
  for (bool on : grid.entryOn) {
    if (!on) continue;
    ++count;
    // Entries stepped together form one dimension.
    if (grid.simultaneous) break;
  }
  return count;
}

double RunAxisValue(const RunGrid& grid, int code, int run) {
  if (grid.view == nullptr || run < 0 || run >= grid.view->Store().RunCount()) return 0.0;
  const RunRecord& record = grid.view->Store().Run(run);
  if (code == kStepVariableCase) return record.runNumber;
  if (code == kStepVariableTemperature || code == kStepVariableOwnX) return record.temperature;
  if (code >= kStepVariableEntry && code < kStepVariableEntry + kStepEntryCount) {
    return record.stepValues[static_cast<size_t>(code - kStepVariableEntry)];
  }
  return 0.0;
}

// The outputs are left untouched when there is nothing to read, so callers should pass in usable
// values.
void AxisDataRange(const RunGrid& grid, int code, int graph, double& min, double& max) {
  if (code >= kStepVariableEntry && code < kStepVariableEntry + kStepEntryCount) {
    const size_t i = static_cast<size_t>(code - kStepVariableEntry);
    if (grid.simultaneous) {
      min = 1;
      max = std::min(grid.stepCount[i], grid.storedRuns + 1);
      return;
    }
    if (grid.storedRuns <= 0) return;
    // The value of run 0 and the value farthest from it, the first such run winning.
    min = RunAxisValue(grid, code, 0);
    max = min;
    double farthest = 0.0;
    for (int run = 1; run < grid.storedRuns; ++run) {
      const double value = RunAxisValue(grid, code, run);
      // Distance is taken without sign, so stepping downward through 10, 5, 1 gives min 10 and max
      // 1.
      if (std::fabs(value - min) > farthest) {
        farthest = std::fabs(value - min);
        max = value;
      }
    }
    return;
  }
  switch (code) {
    case kStepVariableTemperature: {
      if (grid.storedRuns <= 0) return;
      // The last run of the last temperature group; the last stored run when the analysis
      // stopped early.
      const int last = std::min(GetRunCount(grid) * GetRunGroupCount(grid), grid.storedRuns) - 1;
      min = RunAxisValue(grid, code, 0);
      max = RunAxisValue(grid, code, last);
      return;
    }
    case kStepVariableCase:
      min = 1;
      max = grid.monteCarloRuns;
      return;
    case kStepVariableOwnX:
      if (grid.view != nullptr && graph >= 0 && static_cast<size_t>(graph) < grid.view->Graphs().size()) {
        const PlotGraph& g = grid.view->Graphs()[static_cast<size_t>(graph)];
        min = g.dataMinX;
        max = g.dataMaxX;
      }
      return;
    default: return;
  }
}
