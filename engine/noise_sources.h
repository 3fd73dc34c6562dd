// The noise sources of the noise analysis: at each frequency point every device kind's noise
// routine (the noise column of its kind row) appends its independent noise current sources,
// each with its two nodes and its spectral current density in A/sqrt(Hz), to the table in the
// engine state's AC stamps. ONOISE and INOISE combine the table with the adjoint solution.
#pragma once

class EngineState;

// When noise is on, reserves the table for the circuit's devices. Returns 0, or 15002 when
// memory runs out.
int AllocNoiseSources(EngineState& state);
// Empties the table and collects the sources of every device at the state's current frequency.
// Returns 0, or the error of a device's routine. Does nothing when noise is off.
int ComputeNoise(EngineState& state);
// Appends one source; nothing when the two nodes are the same. A node of 0 or less is ground.
void AddNoiseSource(EngineState& state, int node1, int node2, double density);
// Frees the table.
void FreeNoiseSources(EngineState& state);
