#include "engine/state_integration.h"

#include "core/last_error.h"
#include "engine/device_kinds.h"
#include "engine/engine_state.h"
#include "engine/integration.h"
#include "engine/simulation_options.h"

int IntegrateChargeState(EngineState& state, double capacitance, int state_index, double& geq,
                         double& ceq) {
  IntegrationStep step;
  step.method = MethodInUse;
  step.order = state.integrationOrder;
  step.ag = state.ag;
  double* q = state.charges.data() + state_index;
  double* c = state.chargeCurrents.data() + state_index;
  if (!IntegrateChargeState(step, capacitance, q, c, geq, ceq)) {
    return SetLastErrorFromId(kKindCannotBeSimulatedMessage, "integrated charge states");
  }
  return 0;
}
