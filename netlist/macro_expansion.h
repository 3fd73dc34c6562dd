// Macro calls of a schematic. A macro is a schematic circuit file (.MAC or .CIR) whose node
// labels that bear the calling symbol's pin names are its pins. Expanding a call copies the
// macro's parts into the circuit in a scope of their own (a part R1 of the macro called by X1 is
// X1.R1), ties the macro's pin nodes to the caller's nodes and gives every other node of the
// macro a node of its own; its .PARAMETERS take the call's values ("AMP(10K,2)" in the caller's
// VALUE), its .DEFINE, .PARAM, .FUNC and .MODEL statements belong to the scope. Macros met in a
// macro are expanded in turn; a macro that calls itself, directly or further down, is refused.
//
// The copies live in the circuit's part list only while the build and its run need them: they
// carry kItemExpansionCopy and RemoveExpansionCopies takes them out again.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "netlist/macro_circuit_files.h"

class Circuit;
class RunStatus;
struct NetlistBuildState;
struct SchematicItem;

// Marks a part the expansion appended to a schematic (SchematicItem::buildFlags).
constexpr unsigned kItemExpansionCopy = 0x40;
// Marks an interface or supply call the build made on a schematic (netlist/atod_interfaces.h):
// its subcircuit's nodes are bound by position, as a text circuit's call binds them, not by the
// names of a placed symbol's pins, and its pins take whatever domain their nodes have.
constexpr unsigned kItemInterfaceCall = 0x80;

// What the expansion of one schematic build keeps (NetlistBuildState::macroExpansion): the node
// numbers it gave, the node aliases and names, the calls it expanded and the macro files it opened.
struct MacroExpansionState {
  int highest = 0;
  std::vector<int> alias;  // each node's alias, the node itself when it has none
  std::vector<std::pair<std::string, int>> names;
  std::unordered_set<const SchematicItem*> expanded;
  // The macro files this build opened, by their upper-cased path, and in the order they were
  // opened with their path.
  std::map<std::string, std::unique_ptr<OpenedMacroCircuit>> opened;
  std::vector<std::pair<std::string, const Circuit*>> openedInOrder;
};

// Starts the expansion of a schematic: its nodes (the pins' node numbers) are the first ones,
// new nodes are numbered after the highest of them.
void BeginSchematicExpansion(NetlistBuildState& build, Circuit& circuit);

// Expands one macro call of a schematic; the numbering of a macro file it opens shows its prompt
// on `status` (the status of the run the build or the flattening reads the circuit for). 0, or
// 15055 after the report (the build error flag is set).
int ExpandMacroCall(NetlistBuildState& build, Circuit& circuit, SchematicItem& part, RunStatus& status);

// The macro files the present build opened, in order: each file's path and its circuit (whose
// text area may define subcircuits for the macro's subcircuit symbols).
const std::vector<std::pair<std::string, const Circuit*>>& OpenedMacroCircuits(const NetlistBuildState& build);

// Whether the part is a call the present build expanded (a macro or a subcircuit symbol).
bool IsExpandedCall(const NetlistBuildState& build, const SchematicItem& part);
void MarkExpandedCall(NetlistBuildState& build, const SchematicItem& part);

// A new node of the expansion (above every node given so far), and the highest node given.
int NewExpansionNode(NetlistBuildState& build);
int HighestExpansionNode(const NetlistBuildState& build);
void RaiseHighestExpansionNode(NetlistBuildState& build, int node);

// Joins two nodes of the expansion: the lower number stays (ground stays ground).
void AddNodeAlias(NetlistBuildState& build, int a, int b);
// Every pin of the circuit's parts takes the node its alias chain ends at.
void ResolveNodeAliases(NetlistBuildState& build, Circuit& circuit);
// The node a node's alias chain ends at.
int AliasedNode(NetlistBuildState& build, int node);

// The node names the expansion gave: the macros' node labels qualified with their scope
// ("X1.OUT") and the node names of the subcircuits' bodies, with their node.
const std::vector<std::pair<std::string, int>>& ExpansionNodeNames(const NetlistBuildState& build);
void AddExpansionNodeName(NetlistBuildState& build, const std::string& name, int node);

// Takes the parts the expansions appended out of a schematic's part list again.
void RemoveExpansionCopies(Circuit& circuit);

// The items of a macro call's list: the text after "(" split at the commas outside parentheses
// up to the ")" that closes it, each trimmed; "()" gives none. The number of items, or -1 for a
// list without its ")" or with text after it.
int SplitArgumentList(std::vector<std::string>& items, std::string_view text);

// The macro file a call names: a name without extension is looked for as name.MAC, then as
// name.CIR, first in the folder of `circuit_file`, then in the data directory. The first
// candidate that exists, else the data directory's .MAC path.
std::string ResolveMacroFileName(const std::string& name, const std::string& circuit_file);
