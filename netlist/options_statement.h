// The .OPTIONS (.OPT) statements of a circuit: a text circuit's are kept as text lines by the
// text pass, a schematic's are among its statements. The build reads them once the parts are
// known and writes their values straight into the simulation options (a value outside an
// option's limits is clamped with a warning), the METHOD in use, MAXTIMESTEP and NUMDGT. The
// next build loads the options from their texts again. Stages of the netlist build.
#pragma once

class Circuit;

// 0 or an error code (reported). Stops at the first error; the options read before it keep
// their values.
int ParseOptionsStatement(Circuit& circuit);

// The NUMDGT a text circuit's .OPTIONS gave; -1 when none (reset by every ParseOptionsStatement).
int NumdgtOption();

// A text circuit's analyses run at the present temperature unless it says otherwise: an empty
// temperature field of the running analysis gets it.
void SetDefaultAnalysisTemperature(Circuit& circuit);
