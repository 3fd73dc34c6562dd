/*
 * Decides whether a source's value has settled between two loads, replacing the stored value as it
 * goes, so each test compares with the load just before it.
 */
#include "models/behavioural_checks.h"

#include <algorithm>
#include <cmath>

#include "engine/engine_state.h"

namespace {

bool SourceValueSettled(EngineState& state, double value, double stored, double absolute) {
  const double tol = state.reltol * std::max(std::fabs(value), std::fabs(stored)) + absolute;
  if (std::fabs(value - stored) > tol) {
    ++state.NonConvergenceCount;
    return false;
  }
  return true;
}

}  // namespace

bool CheckSourceValue(EngineState& state, int form, double value, double& stored) {
  const bool current = form == 0 || form == 1 || form == kFunctionCurrentOutputKind;
  const bool settled = SourceValueSettled(state, value, stored, current ? state.abstol : state.vntol);
  stored = value;
  return settled;
}

bool CheckSourceInputOutput(EngineState& state, int form, double output, double& stored_output, double input,
                            double& stored_input) {
  const bool output_settled = CheckSourceValue(state, form, output, stored_output);
  // The input is tested even when the output has failed: both results are taken before the &&
  // below, so both stored values are renewed and each failure is counted.
  const bool input_settled = SourceValueSettled(state, input, stored_input, form <= 1 ? state.abstol : state.vntol);
  stored_input = input;
  return output_settled && input_settled;
}
