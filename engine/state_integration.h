// The integration of one charge or flux state, as the device loads call it. The formulas (the
// trapezoid and Gear rules with the coefficients ag0 to ag6 of the engine state) come with the
// transient time step control; until they are built in, integrating fails with a clear message
// and only the operating points (which integrate nothing) can be computed.
#pragma once

class EngineState;

// Integrates state `state_index` (four doubles per state in the charge and current vectors) for
// the capacitance (or inductance) `capacitance`: writes the state's present current and gives the
// equivalent conductance (ag0 x capacitance) and the equivalent current. Returns 0 or an error.
int IntegrateChargeState(EngineState& state, double capacitance, int state_index, double& geq,
                         double& ceq);
