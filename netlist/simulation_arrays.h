// The data a netlist build makes for a run (devices, tables, the text lines the build appended)
// and their release. Stages of the netlist build.
#pragma once

class Circuit;
class RunContext;
struct NetlistBuildState;
struct NetlistDefinitions;

// ClearSimulationArrays bits.
constexpr int kReleaseBuildData = 0x01;       // name tries and index, library list, main text, pending texts
constexpr int kReleaseDefinitions = 0x02;     // the definitions of every scope
constexpr int kReleaseScopes = 0x04;          // the scope table
constexpr int kReleaseAppended = 0x08;        // the parts and text lines the build appended
constexpr int kReleaseExpansionWindows = 0x10;  // documents opened for an expansion
constexpr int kReleaseModelStatements = 0x20;   // the model statement table and its warnings
constexpr int kReleaseMarkedAttributes = 0x40;  // attributes marked for removal
constexpr int kReleaseDeletedComponents = 0x80;  // components deleted from the library

// ClearSimulationArrays flag sets.
constexpr int kReleaseAfterMemoryError = 3;  // the build ran out of memory
constexpr int kReleaseAfterSuccess = 17;     // bits 0 and 4: the build's temporary data
// What a build releases of the one before it before it begins: every table it fills again.
// (The parts a build appended are not cut then: the user may have added parts since.)
constexpr int kReleaseBeforeBuild = kReleaseBuildData | kReleaseScopes | kReleaseModelStatements;

// Releases the build's data by flag bits: the definitions' tables and what the build keeps
// for them.
void ClearSimulationArrays(NetlistBuildState& build, NetlistDefinitions& defs, int flags);
// The definitions' own part of the same release (their tables and the text lines appended to
// them), for a caller whose build has gone: what a build kept for them went with it.
void ClearSimulationArrays(NetlistDefinitions& defs, int flags);

// After a failed build: frees everything the run had made (devices and model objects too).
void FinishSimulationRun(NetlistBuildState& build, RunContext& run, Circuit& circuit);

// The devices, model objects and per-build lists of the run before: a build starts from none.
void ReleaseRunDevices(NetlistBuildState& build, RunContext& run);

// After a text circuit's build for an analysis: the parts its lines made have served the build, and go
// (a large circuit's parse would otherwise stay beside its devices through the whole run). The
// built parts' instances keep their names and lose their links to the parts; the next build reads
// the text again. A schematic's parts are the user's and stay. After the parts of a large circuit
// the heap's free pages go back to the system.
void ReleaseTextCircuitParts(NetlistBuildState& build, const RunContext& run, Circuit& circuit);
