// The .IC and .NODESET statements of a circuit: kept as texts while the circuit is read (the
// dot commands of a text circuit and the statements of a schematic), turned into the node
// values the engine holds once the parts and nodes exist. Stages of the netlist build.
#pragma once

#include <string>
#include <string_view>

class Circuit;
class RunContext;
struct NetlistBuildState;

// The analog node number of a name in a scope: a named node of the build, or a node's number
// as messages show it (0 ground); -1 when the circuit has no such node.
int FindNodeIndexByName(Circuit& circuit, std::string_view name, int scope);

// The node number of a name as the engine numbers it, analog or digital: a text circuit's nodes
// come from its name table (whose order is not the nodes' once digital nodes are numbered apart
// or subcircuit nodes are bound to their callers'); -1 when there is no such node of that kind.
int FindNodeNumberByName(Circuit& circuit, std::string_view name, int scope, bool digital);

// Operations of ParseNodeValueStatement.
constexpr int kNodeValuesForget = 1;   // the pending statements are forgotten
constexpr int kNodeValuesAppend = 2;   // the statement is kept with its scope
constexpr int kNodeValuesFree = 4;     // the pending statements and their array go

// One operation on the build's pending statements (`text` and `scope` for kNodeValuesAppend). 0,
// or an error code after the failure was reported.
int ParseNodeValueStatement(NetlistBuildState& build, const std::string& text, int operation, int scope);

// The build's pending statements are forgotten (kNodeValuesForget).
void ForgetNodeValueStatements(NetlistBuildState& build);

// Keeps the .IC and .NODESET statements among the circuit's text lines (a schematic's
// statements; a text circuit's are kept by the text pass).
void CollectNodeValueStatements(NetlistBuildState& build, Circuit& circuit);
// The NUMDGT option of a text circuit becomes the value format of the rows of the run's analysis.
void ApplyNumdgtFormats(const NetlistBuildState& build, const RunContext& run, Circuit& circuit);
// The .IC and .NODESET values collected before, into the build's nodeConditions (a current
// condition names its inductor among the run's devices); the pending statements are then
// forgotten. 0 or an error code (reported).
int ParseNodeValueStatements(NetlistBuildState& build, const RunContext& run, Circuit& circuit);
