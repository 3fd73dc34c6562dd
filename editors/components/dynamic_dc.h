// The operating point of Dynamic DC: while the main window's Dynamic DC mode is on, every change
// of the topmost schematic re-runs its circuit at once, quietly (no analysis window, limits
// dialog or status texts), and the schematic shows the node voltages and digital states of the
// new operating point. The windows call this after each change; it is headless so that the
// recomputation is tested and timed without them.
#pragma once

#include <vector>

#include "engine/run_inputs.h"

class Circuit;
class DigitalRun;
class EngineState;
struct ValueLabel;

// Builds the circuit, finds its operating point as a quiet transient analysis does (the
// transient limits of `inputs` give the start time; the run computes the operating point only)
// and ends the analysis again, all of it on the status `inputs` name (null: the program's). The node values of the operating point are kept in the circuit's
// node labels, for the node-voltage display, and the parts' currents, powers and conditions in
// `labels` when given. Returns 0, or the build's or the run's error (reported); `start_failed`,
// when given, tells whether the analysis could not start (the circuit did not build).
// Whether the circuit is built for the Transfer Function or Sensitivity dialog's run.
bool OperatingPointDialogRun(Circuit& circuit);

int ComputeDynamicDcOperatingPoint(Circuit& circuit, RunInputs inputs, std::vector<ValueLabel>* labels = nullptr,
                                   bool* start_failed = nullptr);

// The values of a run's solution in the labels of their nodes: a voltage for an analog node,
// the present state for a digital one (`digital` null: the digital nodes keep theirs).
void KeepNodeValues(Circuit& circuit, const EngineState& state, const DigitalRun* digital);
