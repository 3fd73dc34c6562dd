// The links between built devices: inductor couplings, switched inductors, the control sources
// of polynomial and current-controlled parts, lossy lines, function sources' unknowns and the
// transfer-function run's input. Stages of the netlist build, run after the part builders.
#pragma once

class Circuit;
class RunContext;
struct NetlistBuildState;

// The transfer-function run's input source, when its dialog asks for one.
void PrepareTfOutputImpedance(NetlistBuildState& build, Circuit& circuit);
// The couplings of the K parts the build's part walk found.
int BuildCouplings(NetlistBuildState& build, Circuit& circuit);
// The stages below work on the devices of `run`; the resolvers look the sources up by name in
// the definitions of `build`.
void MatchSwitchInductors(RunContext& run, Circuit& circuit);
int ResolvePolyControlSources(const NetlistBuildState& build, RunContext& run, Circuit& circuit);
int LinkLossyLines(RunContext& run, Circuit& circuit);
int ResolveCurrentSwitchSources(const NetlistBuildState& build, RunContext& run, Circuit& circuit);
void FreePolySourceData(RunContext& run);
// 0, 15002 (out of memory, not yet reported) or another code after a report.
int BuildFunctionSourceUnknowns(RunContext& run);
