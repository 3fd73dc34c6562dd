// The data a netlist build makes for a run (devices, tables, the text lines the build appended)
// and their release. Stages of the netlist build.
#pragma once

class Circuit;
struct NetlistDefinitions;

// ClearSimulationArrays flag sets.
constexpr int kReleaseAfterMemoryError = 3;  // the build ran out of memory
constexpr int kReleaseAfterSuccess = 17;     // bits 0 and 4: the build's temporary data

// Releases the build's data by flag bits.
void ClearSimulationArrays(NetlistDefinitions& defs, int flags);

// After a failed build: frees everything the run had made.
void FinishSimulationRun(Circuit& circuit);
