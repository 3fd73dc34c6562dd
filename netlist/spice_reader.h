// The SPICE text reader: the text pass that turns the lines of a text circuit into parts, and
// its per-build state. Stages of the netlist build (netlist/netlist_build.cpp calls them).
#pragma once

class Circuit;
class RunContext;
struct NetlistBuildState;
struct SpiceReaderState;

// Clears what the build's reader kept from the last build (the statement tokens, the dot
// commands' bookkeeping, the open sources). 0 or a message id for the driver to show.
int ResetSpiceReader(NetlistBuildState& build);

// Lets go of the build's reader sources and buffers (and of the component cache) when a build's
// data are released.
void ReleaseSpiceReader(NetlistBuildState& build);

// The reader back to its state at the start of a read: no source open, no tokens, no
// transistor part waiting for its model's kind.
void ResetSpiceReaderState(SpiceReaderState& reader);

// The text pass of a text circuit (a schematic has none) in the build: its statements become
// parts, with their pins numbered; a pass for an analysis of the run (one is running) also
// finishes the circuit's analysis settings. 0, or an error code after the failure was reported.
int ParseTextCircuit(NetlistBuildState& build, const RunContext& run, Circuit& circuit);
