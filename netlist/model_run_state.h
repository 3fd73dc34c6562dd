// The running analysis's side of a model object: stepping, sensitivity, Monte Carlo and DC
// sweeps change model parameters while the circuit's analysis window exists.
#pragma once

struct NetlistBuildState;
struct SimModel;

// Brings a model object to the state of the analysis running on the build: the random values
// of its Monte Carlo run and the values of its stepping.
void ApplyRunState(NetlistBuildState& build, SimModel& model);
