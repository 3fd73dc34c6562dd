// The failure report of a Monte Carlo run: when the analysis's Report When expression holds after
// a run, the numeric output file receives the condition's line and, for every model whose
// toleranced parameters moved in the run, the parts that use it and its .MODEL statement at the
// run's values. File > Load MC File reads the reports back and makes one circuit per failing run.
//
//   V(OUT)<0.99 occurred for the following parameters:
//   model for:R1 R2
//   .MODEL RM RES (R=0.9137)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class RunContext;
struct NetlistBuildState;
struct NetlistDefinitions;

// Whether the compiled Report When of the build's Monte Carlo runs holds after the run that just
// ended: plotted waveforms it names are read at `stored_point` (the run's newest stored point).
// False when the runs have no Report When, or when evaluating it failed.
bool MonteCarloReportWhenHolds(NetlistBuildState& build, int32_t stored_point);

// The report of the run's failure: "<condition> occurred for the following parameters:", then
// for each model object with a tolerance whose toleranced parameters differ from their nominal
// values and which some part uses, "model for:" with the names of those parts (each followed by
// a blank) and the model's .MODEL statement with the run's values ("+" continuation lines). The
// statement holds the parameters its statement gave and the toleranced ones. Lines end with
// "\n". Empty when no model moved.
// The parts are those built into `run`, the model objects the build's; the statements are read in
// `defs`, the circuit's definitions (none: every parameter off its default is written).
std::string MonteCarloFailureReport(const RunContext& run, NetlistBuildState& build, const NetlistDefinitions* defs,
                                    std::string_view condition);
