/*
 * Copies the engine state's method, order and coefficients into a step for the general
 * integration, which works on the state's own charge and current slots; a refusal becomes a stored
 * error that carries the order.
 */
#include "engine/state_integration.h"

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/engine_state.h"
#include "engine/integration.h"

int IntegrateChargeStateByMethod(EngineState& state, double capacitance, int state_index, double& geq,
                                 double& ceq) {
  IntegrationStep step;
  step.method = state.integrationMethod;
  step.order = state.integrationOrder;
  step.ag = state.ag;
  const auto slot = static_cast<size_t>(state_index);
  if (!IntegrateChargeState(step, capacitance, &state.charges[slot], &state.chargeCurrents[slot],
                            geq, ceq)) {
    return SetLastErrorFromId(kIntegrationOrderUnavailableMessage, state.integrationOrder);
  }
  return kOk;
}
