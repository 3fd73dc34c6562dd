// The engine's vectors for a run, sized by the netlist build: the unknowns of the matrix and the
// integrated states. Stages of the netlist build.
#pragma once

// The engine's three vectors of unknowns + 3 doubles, and two state vectors of 4 * states
// doubles when states > 0; false when memory runs out.
bool AllocateEngineVectors(int unknowns, int states);

// Six more vectors of unknowns + 3 doubles; false when memory runs out.
bool AllocateRunVectors(int unknowns);
