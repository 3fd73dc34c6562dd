// The operating point of Dynamic DC: while the main window's Dynamic DC mode is on, every change
// of the topmost schematic re-runs its circuit at once, quietly (no analysis window, limits
// dialog or status texts), and the schematic shows the node voltages and digital states of the
// new operating point. The windows call this after each change; it is headless so that the
// recomputation is tested and timed without them.
#pragma once

#include "engine/run_inputs.h"

class Circuit;

// Builds the circuit, finds its operating point as a quiet transient analysis does (the
// transient limits of `inputs` give the start time; the run computes the operating point only)
// and ends the analysis again. The node values of the operating point are kept in the circuit's
// node labels, for the node-voltage display. Returns 0, or the build's or the run's error
// (reported).
int ComputeDynamicDcOperatingPoint(Circuit& circuit, RunInputs inputs);
