// The integration of one charge or flux state, as the device loads call it: the engine state's
// method, order and coefficients (ag0 to ag6, set by the time step control) applied to the
// state's slots of the charge and current vectors (engine/integration.h does the arithmetic).
#pragma once

class EngineState;

// The error of a method and order the integration cannot form (Gear above the kept history).
constexpr int kIntegrationOrderUnavailableMessage = 13990;

// Integrates the state whose first double is `state_index` (four doubles per state in the charge
// and current vectors) for the capacitance (or inductance) `capacitance`: writes the state's
// present current and gives the equivalent conductance (ag0 x capacitance) and the equivalent
// current. Returns 0 or an error, leaving the state and geq, ceq unchanged then.
int IntegrateChargeState(EngineState& state, double capacitance, int state_index, double& geq,
                         double& ceq);
