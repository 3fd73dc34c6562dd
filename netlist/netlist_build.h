// The netlist build: one circuit (a schematic or a text circuit) becomes what the engines
// simulate: definitions, the flat list of parts, one or more devices per part, the digital
// tables, the engine's vectors and the results of the circuit checks. It runs each time an
// analysis starts. Two lighter forms serve callers that need only the flat parts or only the
// definitions.
//
// Each stage reports its own errors and sets the circuit's build error flag; later stages test
// the flag and do nothing, and the build returns 15055 so that callers stay silent.
#pragma once

class Circuit;
class RunContext;
struct NetlistBuildState;
struct SchematicItem;

// FlattenCircuit flags.
constexpr int kFlattenFindModels = 0x1;    // look up the model statements of the parts
constexpr int kFlattenExpandMacros = 0x4;  // expand macros
constexpr int kFlattenScanAtoD = 0x8;      // number digital nodes apart (A/D scan)

// BuildSimulatorNetlist, and once more after the user asked to rename parts with illegal names.
// `mode` is the macro-expansion switch: 1 for analysis runs, 0 for the digital path-delay view.
// The build works in `build` and fills the device lists and vectors of `run`; `run` must be
// active on the calling thread (ScopedRunContext: the value texts the stages read without naming
// a run read its values) and `build` bound to it for the messages shown
// there (ThreadMessageBuild), which is how the error messages of the stages fail the build. The
// definitions the build collects know it (GiveBuildDefinitions): the definitions the statement
// readers add take the values its runs give.
int PrepareSimulation(NetlistBuildState& build, RunContext& run, Circuit& circuit, int mode);

// The full build; 0, or 15055 when any stage failed.
int BuildSimulatorNetlist(NetlistBuildState& build, RunContext& run, Circuit& circuit, int mode);

// Text parsing and expansion without devices, counting the parts of each kind and (with
// kFlattenFindModels) looking up their model statements; `only_item` limits expansion and model
// lookup to one part. The flattening works in `build`; the circuit's .OPTIONS go to `run`. Returns
// the build error flag.
// A caller outside an analysis run works in a build of its own (netlist/one_off_build.h).
int FlattenCircuit(NetlistBuildState& build, RunContext& run, Circuit& circuit, SchematicItem* only_item, int flags);

// Makes the circuit current in `build` and sets up its definitions only (the option values of
// `run` read from the settings). The build error flag; 0 for no circuit.
int CollectCircuitDefinitions(NetlistBuildState& build, RunContext& run, Circuit* circuit);

// "The circuit is missing a ground." for a schematic, "The SPICE circuit is missing a ground
// node." for a text circuit.
void ReportMissingGround(NetlistBuildState& build, Circuit& circuit);
