// Expansion of macros and subcircuits into the flat list of parts, with the node numbering after
// expansion and the A/D interfaces. A stage of the netlist build and of flattening.
//
// A text circuit's subcircuit definitions are collected by its text pass: each .SUBCKT block
// (nested blocks included, on a stack that grows with the nesting) keeps its .SUBCKT line and the
// statements of its own depth. Each call (an X part) then opens a scope of its own: the call's
// nodes are bound to the .SUBCKT line's node names, its parameters to the declared ones, and the
// body's statements are read again as parts of that scope, whose names carry the scope's prefix
// ("X1.X2.R1"). Calls met in a body are expanded in turn; a call that would expand the same
// subcircuit inside itself is refused.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Circuit;
class RunContext;
struct BuilderCall;
struct NetlistBuildState;
struct SchematicItem;

// Expands the circuit (`expand` 1 expands macros and subcircuit calls; `only_item` limits it to
// one part) and sets its analog and digital node counts; `scan_atod` numbers digital nodes apart.
// Returns the build error flag. The bodies are read in the build's reader; the interfaces take the
// option values of `run`.
int ExpandSubcircuits(NetlistBuildState& build, const RunContext& run, Circuit& circuit, int expand,
                      SchematicItem* only_item, bool scan_atod);

// Expands one subcircuit call of a text circuit into a new scope. 0 or 15055 after the report.
int ExpandSubcircuit(NetlistBuildState& build, Circuit& circuit, SchematicItem& part);

// The builder of the call parts themselves (macros and subcircuit calls): an expanded call is
// registered under its name and builds nothing; one that was not expanded fails.
int BuildCallInstance(const BuilderCall& call);

// The most scopes one build makes: the scope number of a part is 16 bits wide.
constexpr int kMaxSubcircuitScopes = 32000;

// One statement of a definition's body, with the place it was read from.
struct SubcircuitStatement {
  std::string text;
  std::string fileName;
  int line = 0;
};

// One .SUBCKT block of a text circuit.
struct SubcircuitDefinition {
  std::string name;    // the second token of the .SUBCKT line
  std::string header;  // the .SUBCKT line
  std::string fileName;
  int line = 0;
  int parent = -1;     // the definition whose body holds this one; -1 at the top level
  bool closed = false; // its .ENDS was met
  int library = -1;    // read from the registered library of this index; -1 from the circuit
  std::vector<SubcircuitStatement> body;  // the statements of its own depth
};

// What the subcircuit expansion of one build keeps (NetlistBuildState::subcircuitExpansion).
struct DefinitionsSubcircuitExpansion {
  std::vector<SubcircuitDefinition> table;
  // The definitions still open, innermost last: a stack that grows with the nesting.
  std::vector<int> open;
  // Name to the definitions of that name, in table order.
  std::unordered_map<std::string, std::vector<int>> byName;
  // The calls the present build expanded.
  std::unordered_set<const SchematicItem*> expanded;
  // The macro files whose text areas were read: their subcircuits serve only the calls of
  // their own file.
  std::vector<std::string> macroFiles;
  // Parts of a schematic's build made from subcircuit bodies: their pins hold node-name entries
  // until the bodies' nodes are numbered, while the schematic's own parts hold node numbers.
  std::unordered_set<const SchematicItem*> textNodeParts;
  // Whether the present schematic build collected its subcircuit definitions and started its
  // node name table, and how many entries of the table have joined the expansion's node names.
  bool schematicDefinitions = false;
  bool schematicNames = false;
  size_t namedEntries = 0;
};

// The definitions of the build's text pass, in the order their .SUBCKT lines were read.
const std::vector<SubcircuitDefinition>& SubcircuitDefinitions(const NetlistBuildState& build);
void ClearSubcircuitDefinitions(NetlistBuildState& build);
// The text pass's calls: a .SUBCKT line opens a definition inside the innermost open one, a
// statement of a body joins the innermost open definition, .ENDS closes it.
void BeginSubcircuitDefinition(NetlistBuildState& build, const std::string& statement, const std::string& fileName,
                               int line);
void AddSubcircuitStatement(NetlistBuildState& build, const std::string& statement, const std::string& fileName,
                            int line);
void EndSubcircuitDefinition(NetlistBuildState& build);
// A definition still open at the end of the text: "Missing .ENDS for .SUBCKT ...". 0 or 15055.
int CheckSubcircuitDefinitionsClosed(NetlistBuildState& build, Circuit& circuit);

// The definition a call of `name` made in `scope` reads: one declared in the body of the scope's
// own definition, then in the bodies around it, then at the top level; -1 when none.
int FindSubcircuitDefinition(const NetlistBuildState& build, const std::string& name, int scope);

// A subcircuit that the circuit does not define, looked for in its registered libraries through
// their indexes: the library that holds the definition of `scope` first (a library subcircuit
// calling another of its own file), then every library in registration order. The block found
// (with the blocks nested in it) joins the definitions, so later calls reuse it; `definition`
// receives its index, -1 when no library holds the name. 0, or 15055 after a reported error (an
// index that cannot be made, a block without its .ENDS).
int FindSubcktInLibraries(NetlistBuildState& build, Circuit& circuit, const std::string& name, int scope,
                          int& definition);
