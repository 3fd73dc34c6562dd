/*
 * Finds a source factor at which the Newton iteration converges, climbs from it to full sources,
 * then iterates again at exactly full value. Control passes between the stages through
 * state.rejectFlag: nonzero on entry selects the lowering stage, and zero afterwards admits the
 * raising stage. The shared solution vector carries each converged step into the next, with
 * newerTimePoint as its backup, so whatever that vector held before is overwritten.
 */
#include "engine/source_stepping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/error_codes.h"
#include "core/string_table.h"
#include "engine/engine_state.h"
#include "engine/newton_iteration.h"
#include "engine/run_context.h"
#include "engine/run_status.h"
#include "engine/simulation_options.h"
#include "expr/expr_engine_values.h"

namespace {

// "   Lowering sources to %g%%." and "Raising sources to %g%%."
constexpr int kLoweringStatusText = 13996;
constexpr int kRaisingStatusText = 13997;
constexpr double kLowestFactor = 0.001953125;  // 1/512
constexpr double kSmallestMultiplier = 1.0001;

void ShowFactor(EngineState& state, int text_id) {
  RunStatus& status = state.run.Status();
  if (!status.StatusBarShown()) return;
  char text[96];
  std::snprintf(text, sizeof text, FindStringText(text_id), state.SourceStepFactor * 100.0);
  state.statusText.assign(text);
  status.ShowStatusPrompt(state.statusText);
}

int Newton(EngineState& state, RunDrawTarget* poll_target, int iteration_limit) {
  return NewtonIterate(state, poll_target, iteration_limit, state.run.expr.values.gmin);
}

// Lowers the factor by halves until an iteration converges. Returns the last Newton result,
// or 14190 when the factor reached its floor.
int LowerSources(EngineState& state, RunDrawTarget* poll_target, int iteration_limit) {
  int result = kOk;
  int tries = 0;
  do {
    // Halving comes before the first attempt: from 1/16 the tries run at 1/32, 1/64, 1/128 and
    // 1/256, and the next halving meets the 1/512 floor and fails without iterating.
    state.SourceStepFactor *= 0.5;
    if (state.SourceStepFactor <= kLowestFactor || state.SourceStepFactor > 1.0) {
      state.rejectFlag = 1;
      return kErrorFailedToConverge;
    }
    state.EngineInitMode = kLoadJunctionInit;
    ShowFactor(state, kLoweringStatusText);
    result = Newton(state, poll_target, iteration_limit);
    if (result != kErrorFailedToConverge) return result;
    state.totalIterations += state.iterationCount;
    ++tries;
  } while (tries <= state.run.options.ITL1 && state.rejectFlag != 0);
  return result;
}

// Raises the factor to 1, backing off from each step that fails. Returns 0 at full sources,
// 14190 when the multiplier shrank too far, or 15002.
int RaiseSources(EngineState& state, RunDrawTarget* poll_target, int iteration_limit) {
  double multiplier = 2.0;
  while (state.rejectFlag == 0) {
    int steps = 0;
    for (;;) {
      const double remembered = state.SourceStepFactor;
      std::copy(state.solution.begin(), state.solution.end(), state.newerTimePoint.begin());
      // From 1/16 with multiplier 2, four good steps give 1/8, 1/4, 1/2 and 1; the cap stops a
      // step from overshooting full value.
      state.SourceStepFactor = std::min(state.SourceStepFactor * multiplier, 1.0);
      state.EngineInitMode = kLoadInitFix;
      ShowFactor(state, kRaisingStatusText);
      const int result = Newton(state, poll_target, iteration_limit);
      if (result == kErrorOutOfMemory) return result;
      ++steps;
      state.totalIterations += state.iterationCount;
      if (steps > state.run.options.ITL1 || state.rejectFlag != 0) {
        state.SourceStepFactor = remembered;
        // Both the solution and the previous iterate go back, so the retry does not start from the
        // failed step's values.
        std::copy(state.newerTimePoint.begin(), state.newerTimePoint.end(),
                  state.solution.begin());
        std::copy(state.newerTimePoint.begin(), state.newerTimePoint.end(),
                  state.previousIteration.begin());
        // A good step does not widen the multiplier again, so back-offs add up over the whole
        // climb: 2, 1.414, 1.189 and so on, until the thirteenth root drops below the limit.
        multiplier = std::sqrt(multiplier);
        if (multiplier <= kSmallestMultiplier) {
          state.rejectFlag = 1;
          return kErrorFailedToConverge;
        }
        state.rejectFlag = 0;
        break;  // raise again with a new step counter
      }
      if (std::fabs(state.SourceStepFactor - 1.0) <= 0.001) return kOk;
    }
  }
  return kOk;
}

}  // namespace

int SourceStepping(EngineState& state, RunDrawTarget* poll_target, int iteration_limit) {
  state.SourceStepFactor = 0.0625;
  state.EngineInitMode = kLoadJunctionInit;
  state.sourceSteppingFlag = 1;
  int result = kOk;
  if (state.rejectFlag != 0) result = LowerSources(state, poll_target, iteration_limit);
  if (state.rejectFlag == 0) {
    result = RaiseSources(state, poll_target, iteration_limit);
    if (result == kOk) {
      state.SourceStepFactor = 1.0;
      // The climb may stop within 0.001 of full value, so the solution is settled again at exactly
      // 1, repeating while the iteration is rejected.
      for (int i = 0; i < state.run.options.ITL1; ++i) {
        result = Newton(state, poll_target, iteration_limit);
        if (state.rejectFlag == 0) break;
      }
    }
  }
  // Reached on failure too, so later loads do not see scaled sources.
  state.SourceStepFactor = 1.0;
  state.EngineInitMode = kLoadJunctionInit;
  return result;
}
