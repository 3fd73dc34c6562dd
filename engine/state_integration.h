// The integration of one charge or flux state, as the device loads call it: the engine state's
// method, order and coefficients (ag0 to ag6, set by the time step control) applied to the
// state's slots of the charge and current vectors (engine/integration.h does the arithmetic).
#pragma once

#include <cstddef>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/simulation_options.h"

// The error of a method and order the integration cannot form (Gear above the kept history).
constexpr int kIntegrationOrderUnavailableMessage = 13990;

// Integrates the state whose first double is `state_index` (four doubles per state in the charge
// and current vectors) for the capacitance (or inductance) `capacitance`: writes the state's
// present current and gives the equivalent conductance (ag0 x capacitance) and the equivalent
// current. Returns 0 or an error, leaving the state and geq, ceq unchanged then.
// The trapezoidal rule, which nearly every load meets, is worked out here in the caller; the other
// methods go through the general integration.
int IntegrateChargeStateByMethod(EngineState& state, double capacitance, int state_index, double& geq,
                                 double& ceq);

// The method and coefficients of the load pass, read once: a device load that integrates several
// states stores into the state vectors between them, after which the coefficients would be read
// from the engine state again for every state.
struct PassIntegration {
  explicit PassIntegration(const EngineState& state)
      : trapezoid(state.integrationMethod == kMethodTrapezoid &&
                  (state.integrationOrder == 1 || state.integrationOrder == 2)),
        firstOrder(state.integrationOrder == 1),
        ag0(state.ag[0]),
        ag1(state.ag[1]) {}
  bool trapezoid;  // worked out inline: the trapezoidal rule of order 1 or 2
  bool firstOrder;
  double ag0, ag1;
};

inline int IntegrateChargeState(EngineState& state, const PassIntegration& pass, double capacitance, int state_index,
                                double& geq, double& ceq) {
  if (!pass.trapezoid) return IntegrateChargeStateByMethod(state, capacitance, state_index, geq, ceq);
  const auto slot = static_cast<size_t>(state_index);
  const double* q = &state.charges[slot];
  double* c = &state.chargeCurrents[slot];
  const double ag0 = pass.ag0, ag1 = pass.ag1;
  c[0] = pass.firstOrder ? ag1 * q[1] + ag0 * q[0] : ag0 * (q[0] - q[1]) - ag1 * c[1];
  ceq = c[0] - ag0 * q[0];
  geq = ag0 * capacitance;
  return kOk;
}

inline int IntegrateChargeState(EngineState& state, double capacitance, int state_index, double& geq,
                                double& ceq) {
  return IntegrateChargeState(state, PassIntegration(state), capacitance, state_index, geq, ceq);
}
