// The Dynamic DC mode on the schematic windows: while it is on, every change of the topmost
// schematic re-runs its circuit at once (quietly, its operating point only) and the schematic
// shows the node voltages and states of the new operating point; batteries, resistors and the
// SPICE sources carry value sliders. Entering the mode keeps a snapshot of every schematic;
// leaving it offers to restore each one that was changed. The main window's command turns the
// mode on and off through this file.
#pragma once

class CCirDraw;

// Whether the mode is on, and whether value sliders are shown while it is (the "Show Slider"
// preference, set by the main window when the mode starts).
bool DynamicDcOn();
bool DynamicDcSlidersShown();

// Entering: every schematic takes a snapshot and, when it shows none of its result displays,
// shows node voltages; the topmost schematic is run.
void EnterDynamicDc(bool show_sliders);
// Leaving: every schematic is redrawn without the mode, and each one changed during it is
// offered its snapshot back ("Do you want to restore the circuit '%s'?").
void LeaveDynamicDc();

// Re-runs the schematic's circuit when the mode is on, no run is in progress and the view is the
// topmost circuit window; the view is redrawn when `redraw` is set. 0, or the run's error
// (reported).
int RefreshProbeCircuit(CCirDraw& view, bool redraw);
