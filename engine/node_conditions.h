// The circuit's initial conditions and node sets as the load pass applies them: a 'V' entry holds
// its node against the second node through a 1e6 S source of the entry's voltage (and leaves a
// 1e-20 S conductance when not applied), an 'I' entry injects its current, and a 'D' entry sets
// its digital node's present, saved and next states to the entry's level at full strength.
#pragma once

#include <vector>

#include "engine/digital_run.h"

class EngineState;

// The conductance pattern of every 'V' entry, in table order; stops at the first error.
int SetupNodeConditions(EngineState& state);
// Whether the entries are applied in this load: in DC, with initial conditions that are in use,
// or with node sets during the first operating point (or a DC sweep) in load modes 2 and 3.
bool NodeConditionsApplied(const EngineState& state);
// Stamps every entry; returns 0 or an error code.
int LoadNodeConditions(EngineState& state);

// A run without operating point starts from the initial conditions: each .IC voltage against
// ground is written into the solution and the vectors of the previous iteration and time points.
void ApplyInitialConditions(EngineState& state);
// The 'D' entries (initial conditions and node sets alike), in table order: the initial states
// a transient run starts its digital part from.
std::vector<DigitalInitialState> DigitalInitialStates(const EngineState& state);
