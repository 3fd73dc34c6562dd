#include "netlist/spice_node_names.h"

#include <new>
#include <string_view>
#include <unordered_map>

#include "circuit/circuit.h"
#include "core/error_codes.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_names.h"

bool GroundNodeSeen = false;

namespace {

bool text_nodes_pending = false;

constexpr std::string_view kNoConnectionSpiceNodeNames = "$D_NC";

struct NodeNames {
  std::vector<NodeNameEntry> entries;
  // Qualified name to entry index. (The build's node trie holds the names too, for the lookups
  // of other stages; it leaves out names with characters it has no slot for, this map does not.)
  std::unordered_map<std::string, int32_t> index;
  int32_t highestNet = 0;
};

NodeNames& Names() {
  static NodeNames names;
  return names;
}

bool IsGlobalName(std::string_view name) {
  return name == "0" || name == "$D_HI" || name == "$D_LO" || name == "$D_X" || name.starts_with("$G_");
}

int32_t Lookup(std::string_view name) {
  const NodeNames& names = Names();
  const auto found = names.index.find(std::string(name));
  return found == names.index.end() ? -1 : found->second;
}

// Entry 0 is ground; it is made together with the first other entry.
void EnsureGroundEntry(NetlistDefinitions* defs) {
  NodeNames& names = Names();
  if (!names.entries.empty()) return;
  NodeNameEntry ground;
  ground.name = "0";
  names.entries.push_back(std::move(ground));
  names.index["0"] = 0;
  if (defs != nullptr) AddNodeNameToTrie(*defs, "0", 0);
}

int32_t AddEntry(const std::string& qualified, int scope, int net) {
  NodeNames& names = Names();
  NetlistDefinitions* defs = CurrentNetlistDefinitions();
  EnsureGroundEntry(defs);
  if (qualified == "0") return 0;
  int32_t number = net;
  if (number < 0) {
    number = ++names.highestNet;
  } else if (number > names.highestNet) {
    names.highestNet = number;
  }
  const auto index = static_cast<int32_t>(names.entries.size());
  NodeNameEntry entry;
  entry.name = qualified;
  entry.net = number;
  entry.scope = static_cast<int16_t>(scope);
  names.entries.push_back(std::move(entry));
  // Every "$D_NC" is a node of its own: it is never found again by its name.
  if (qualified != kNoConnectionSpiceNodeNames) {
    names.index[qualified] = index;
    if (defs != nullptr) AddNodeNameToTrie(*defs, qualified, index);
  }
  return index;
}

}  // namespace

std::vector<NodeNameEntry>& NodeNameTable() { return Names().entries; }

int32_t HighestNodeNet() { return Names().highestNet; }

void ClearNodeNameTable() {
  NodeNames& names = Names();
  names.entries.clear();
  names.entries.shrink_to_fit();
  names.index.clear();
  names.highestNet = 0;
  GroundNodeSeen = false;
  text_nodes_pending = false;
}

bool TextCircuitNodesPending() { return text_nodes_pending; }

void SetTextCircuitNodesPending(bool pending) { text_nodes_pending = pending; }

int ParseSpiceNodeName(const std::string& given, int32_t& index, int scope, int net, bool noGlobal) {
  index = -1;
  std::string name = given;
  if (!name.empty() && name.front() == '[') {
    if (name.size() < 2 || name.back() != ']') {
      const NetlistDefinitions* defs = CurrentNetlistDefinitions();
      ShowMessage("dE", defs != nullptr ? defs->window : nullptr, kErrorExpecting, "]");
      return kErrorReported;
    }
    name = name.substr(1, name.size() - 2);
  }
  try {
    const NetlistDefinitions* defs = CurrentNetlistDefinitions();
    std::string qualified = defs != nullptr ? QualifyScopedName(*defs, name, scope) : name;
    if (name == "0") {
      qualified = "0";
      net = 0;
      GroundNodeSeen = true;
      NetlistBuild.groundSeen = true;
    }
    const bool no_connection = name == kNoConnectionSpiceNodeNames;
    if (!no_connection && net <= 0) {
      if (const int32_t found = Lookup(qualified); found >= 0) {
        index = found;
        return kOk;
      }
    }
    if (!noGlobal && IsGlobalName(name)) {
      // A global name is one node whatever scope names it: it lives in the circuit's scope.
      if (scope > kCircuitScope && net <= 0) {
        if (const int32_t found = Lookup(name); found >= 0) {
          index = found;
          return kOk;
        }
      }
      if (const int32_t found = Lookup(name); found >= 0 && net <= 0) {
        index = found;
        return kOk;
      }
      index = AddEntry(name, kCircuitScope, net);
      return kOk;
    }
    index = AddEntry(qualified, scope, net);
  } catch (const std::bad_alloc&) {
    index = -1;
    return kErrorOutOfMemory;
  }
  return kOk;
}

int NumberTextCircuitNodes(Circuit& circuit) {
  const NodeNames& names = Names();
  text_nodes_pending = false;
  try {
    for (SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
      if (part->kind != kItemComponent) continue;
      for (int32_t& pin : part->pinNodes) {
        pin = pin > 0 && pin < static_cast<int32_t>(names.entries.size()) ? names.entries[static_cast<size_t>(pin)].net : 0;
      }
    }
    CircuitBuildState& build = CircuitBuild(circuit);
    build.analogNodeCount = names.highestNet;
    build.digitalNodeCount = 0;
    build.analogNodeNames.assign(static_cast<size_t>(names.highestNet) + 1, std::string());
    build.analogNodeNames[0] = "0";
    for (const NodeNameEntry& entry : names.entries) {
      if (entry.net > 0 && entry.net <= names.highestNet) build.analogNodeNames[static_cast<size_t>(entry.net)] = entry.name;
    }
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError();
    return kErrorReported;
  }
  return kOk;
}

namespace {

// Back to the state at program start with every ResetProgramState().
const ProgramStateJoin kSpiceNodeNamesReset([] { ClearNodeNameTable(); });

}  // namespace
