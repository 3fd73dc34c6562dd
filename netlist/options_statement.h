// The .OPTIONS (.OPT) statements of a circuit: a text circuit's are kept as text lines by the
// text pass, a schematic's are among its statements. The build reads them once the parts are
// known and writes their values straight into the simulation options (a value outside an
// option's limits is clamped with a warning), the METHOD in use, MAXTIMESTEP and NUMDGT. The
// next build loads the options from their texts again. Stages of the netlist build.
#pragma once

class Circuit;
class RunContext;
struct NetlistBuildState;

// The options go to `run` (METHOD and MAXTIMESTEP among them), NUMDGT to the build's
// numdgtOption (-1 when none). 0 or an error code (reported). Stops at the first error; the
// options read before it keep their values.
int ParseOptionsStatement(NetlistBuildState& build, RunContext& run, Circuit& circuit);

// A text circuit's analyses run at the present temperature unless it says otherwise: an empty
// temperature field of the run's analysis gets the run's temperature.
void SetDefaultAnalysisTemperature(const RunContext& run, Circuit& circuit);
