// The links between built devices: inductor couplings, switched inductors, the control sources
// of polynomial and current-controlled parts, lossy lines, function sources' unknowns and the
// transfer-function run's input. Stages of the netlist build, run after the part builders.
#pragma once

class Circuit;
struct NetlistBuildState;

// The transfer-function run's input source, when its dialog asks for one.
void AddTransferFunctionInput(Circuit& circuit);
// The couplings of the K parts the build's part walk found.
int BuildCouplings(NetlistBuildState& build, Circuit& circuit);
void MatchSwitchInductors(Circuit& circuit);
int ResolvePolyControlSources(Circuit& circuit);
int LinkLossyLines(Circuit& circuit);
int ResolveCurrentSwitchSources(Circuit& circuit);
void FreePolySourceData();
// 0, 15002 (out of memory, not yet reported) or another code after a report.
int BuildFunctionSourceUnknowns();
