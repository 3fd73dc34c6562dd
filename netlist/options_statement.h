// The .OPTIONS statement of a circuit: its options go into the simulation option table before
// the circuit is expanded. Stages of the netlist build.
#pragma once

class Circuit;

// 0 or an error code (reported).
int ParseOptionsStatement(Circuit& circuit);

// A text circuit's analyses run at the default temperature unless it says otherwise.
void SetDefaultAnalysisTemperature(Circuit& circuit);
