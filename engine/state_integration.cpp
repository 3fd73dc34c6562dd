#include "engine/state_integration.h"

#include "core/last_error.h"
#include "engine/device_kinds.h"
#include "engine/engine_state.h"

namespace {

}  // namespace

int IntegrateChargeState(EngineState& state, double capacitance, int state_index, double& geq,
                         double& ceq) {
  (void)state;
  (void)capacitance;
  (void)state_index;
  geq = 0.0;
  ceq = 0.0;
  return SetLastErrorFromId(kKindCannotBeSimulatedMessage, "integrated charge states");
}
