#include "engine/gmin_stepping.h"

#include <cmath>

#include "core/error_codes.h"
#include "core/program_state.h"
#include "engine/engine_state.h"
#include "engine/newton_iteration.h"
#include "engine/transient_run.h"

bool GminSteppingPreference = true;

namespace {

const ProgramStateJoin kGminSteppingReset([] { GminSteppingPreference = true; });

constexpr int kFirstSeriesSteps = 5;
constexpr int kLastSeriesSteps = 10;
constexpr double kConductanceSpan = 1e10;

bool ConvergenceFailure(int result) { return result == kErrorFailedToConverge || result == kErrorSingularMatrix; }

// One series of `steps` + 1 solves from 1e10 x gmin down to gmin. Returns 0 when every solve
// converged, else the first failure.
int SeriesGminStepping(EngineState& state, double gmin, int steps, int iteration_limit, int& total_iterations) {
  const double ratio = std::pow(kConductanceSpan, 1.0 / steps);
  ResetToInitialState(state);
  double conductance = gmin * std::pow(ratio, steps);
  state.EngineInitMode = kLoadJunctionInit;
  state.diagonalGminFlag = 1;
  for (int i = 0; i <= steps; ++i) {
    state.gminSteppingConductance = conductance;
    const int result = NewtonIterate(state, nullptr, iteration_limit, conductance);
    total_iterations += state.iterationCount;
    if (result != kOk) return result;
    conductance /= ratio;
    state.EngineInitMode = kLoadFloat;
  }
  return kOk;
}

}  // namespace

int GminStepping(EngineState& state, double gmin, int iteration_limit, int& total_iterations) {
  int result = kErrorFailedToConverge;
  for (int steps = kFirstSeriesSteps; steps <= kLastSeriesSteps; steps *= 2) {
    result = SeriesGminStepping(state, gmin, steps, iteration_limit, total_iterations);
    state.gminSteppingConductance = 0.0;
    state.diagonalGminFlag = 0;
    // Esc, memory running out or a fault end the stepping at once.
    if (ConvergenceFailure(result)) continue;
    if (result != kOk) break;
    // The last solve, with no extra conductance, from the solution at gmin.
    state.EngineInitMode = kLoadFloat;
    result = NewtonIterate(state, nullptr, iteration_limit, gmin);
    total_iterations += state.iterationCount;
    if (result != kErrorFailedToConverge) break;
  }
  state.gminSteppingConductance = 0.0;
  state.diagonalGminFlag = 0;
  return result;
}
