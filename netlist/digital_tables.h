// The digital tables of a netlist build: the digital parts, their nodes and the interfaces to the
// analog side, for the digital engine. A stage of the netlist build.
#pragma once

class Circuit;
class RunContext;
struct NetlistBuildState;
struct SchematicItem;

// The circuit's digital part into the run (run.digital; none when the circuit has no digital
// part), with the run's digital options. 0 or an error code (reported).
int BuildDigitalTables(NetlistBuildState& build, RunContext& run, Circuit& circuit);

// The devices of the digital engine a live part becomes, in the order the stage numbers them:
// none for the parts that are analog devices (the interfaces and the DAC) or no digital parts,
// one per output for a PLD array, else one.
int DigitalDeviceCountOfPart(const SchematicItem& part);
