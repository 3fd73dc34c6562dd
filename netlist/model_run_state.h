// The running analysis's side of a model object: stepping, sensitivity, Monte Carlo and DC
// sweeps change model parameters while the circuit's analysis window exists.
#pragma once

struct NetlistDefinitions;
struct SimModel;

// Brings a model object to the running analysis's state.
void ApplyRunState(NetlistDefinitions& defs, SimModel& model);
