// The digital tables of a netlist build: the digital parts, their nodes and the interfaces to the
// analog side, for the digital engine. A stage of the netlist build.
#pragma once

class Circuit;

// 0 or an error code (reported).
int BuildDigitalTables(Circuit& circuit);
