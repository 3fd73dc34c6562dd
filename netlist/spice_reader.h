// The SPICE text reader: the text pass that turns the lines of a text circuit into parts, and
// its per-build state. Stages of the netlist build (netlist/netlist_build.cpp calls them).
#pragma once

class Circuit;

// Clears what the reader kept from the last build (the statement tokens, the node names, the
// open sources, the component cache). 0 or a message id for the driver to show.
int ResetSpiceReader();

// Lets go of the reader's sources and buffers when a build's data are released.
void ReleaseSpiceReader();

// The text pass of a text circuit (a schematic has none): its statements become parts, with
// their pins numbered; 0, or an error code after the failure was reported.
int ParseTextCircuit(Circuit& circuit);
