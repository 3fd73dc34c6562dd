// Renaming the parts of a schematic whose names a netlist can not hold, after the user agreed
// to it. Called by the netlist build before it builds again.
#pragma once

class Circuit;

// Gives the schematic's parts legal names.
void RenameParts(Circuit& circuit);
