// The checks of a built circuit: pins connected to nothing, voltage loops, nodes without a DC
// path to ground, the windings of magnetic cores and AC sources without a magnitude. Stages of
// the netlist build; each returns 0 or an error code after its report.
#pragma once

class Circuit;
class RunContext;
struct NetlistBuildState;

int CheckNodeConnections(NetlistBuildState& build, Circuit& circuit, bool single_connection_check);
int CheckVoltageLoops(NetlistBuildState& build, RunContext& run, Circuit& circuit, int analog_nodes);
int CheckDcPathToGround(NetlistBuildState& build, RunContext& run, Circuit& circuit, int analog_nodes);
// Magnetic core windings: the number of turns of each must be at least 1.
int CheckCoreTurns(Circuit& circuit);
void WarnZeroAcSources(RunContext& run, Circuit& circuit);
