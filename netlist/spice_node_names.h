// The node names of a text circuit: every name an element line or a node statement gives is
// resolved to one entry of the node-name table of the circuit being built, created when first
// seen. Entry 0 is always ground ("0"); a name of a subcircuit body is qualified with its scope
// unless it is global ("0", "$D_HI", "$D_LO", "$D_X" and names beginning with "$G_"); every
// "$D_NC" makes a node of its own. The table belongs to the circuit's definitions context
// (netlist/definitions_context.h), so each circuit's build has its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class Circuit;
struct NetlistBuildState;
struct NetlistDefinitions;

struct NodeNameEntry {
  std::string name;  // qualified with the scope's prefix; a top-level or global name stays plain
  int32_t net = 0;
  int16_t scope = 1;
  int16_t mark = -1;
  bool digital = false;  // after numbering: net is a digital node number
};

// Hashes a node name given as any text as the standard hash of its characters (which a
// std::string key hashes to as well), so that the table is searched by a name's characters
// without a std::string being made for each lookup.
struct NodeNameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};

// The node names of one build of a text circuit.
struct SimulatorNodeNameTable {
  std::vector<NodeNameEntry> entries;
  // Qualified name to entry index. (The build's node trie holds the names too, for the lookups
  // of other stages; it leaves out names with characters it has no slot for, this map does not.)
  // Released at the end of a build with the build's other data (a large circuit's names take
  // megabytes) and made again from the entries by the first lookup after: use NodeNameEntryOf.
  using Index = std::unordered_map<std::string, int32_t, NodeNameHash, std::equal_to<>>;
  Index index;
  int32_t highestNet = 0;  // the highest net number given so far
  bool GroundNodeSeen = false;  // a node named "0" was parsed (the ground check reads it)
  // The text pass left the numbering of the nodes to the expansion of the subcircuit calls (the
  // calls bind their subcircuits' node names to the callers' nodes first).
  bool numberingPending = false;
};

// The table of the circuit's definitions: the last build's, or the one in progress.
const std::vector<NodeNameEntry>& NodeNameTable(const NetlistDefinitions& defs);

// Empties the table (the start of every build).
void ClearNodeNameTable(NetlistDefinitions& defs);

// The entry index of a qualified name, -1 when the table has none; the name index is made again
// first when it was released.
int32_t NodeNameEntryOf(SimulatorNodeNameTable& names, std::string_view qualified);

// Frees the name index, keeping the entries (the end of a build).
void ReleaseNodeNameIndex(NetlistDefinitions& defs);

// Resolves `name` (any text, a name the table holds among them) in `scope` to its node index
// (out) in the table of the build's definitions context, creating the entry when needed; `net`
// is the net number to give a new entry (-1: the next free one) and `noGlobal` keeps a name from
// being taken as a global node. Ground ("0") is marked seen in the build. 0, kErrorOutOfMemory,
// kErrorReported when the build has no definitions, or an error code after a reported bracket
// error.
int ParseSpiceNodeName(NetlistBuildState& build, std::string_view name, int32_t& index, int scope, int net,
                       bool noGlobal);

// The nodes of a flat text circuit: every part's pins change from node-name entries to their
// net numbers, and the circuit's analog node count and node names are set. 0 or 15055 after
// memory ran out (reported).
int NumberTextCircuitNodes(NetlistBuildState& build, Circuit& circuit);
