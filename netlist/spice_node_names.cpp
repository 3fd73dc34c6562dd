#include "netlist/spice_node_names.h"

#include <new>
#include <string>
#include <string_view>

#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_pins.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"
#include "netlist/netlist_node_numbering.h"
#include "netlist/part_names.h"

namespace {

constexpr std::string_view kNoConnectionSpiceNodeNames = "$D_NC";
constexpr std::string_view kGlobalNodePrefix = "$G_";

bool IsGlobalName(std::string_view name) {
  return name == "0" || name == "$D_HI" || name == "$D_LO" || name == "$D_X" ||
         name.starts_with(kGlobalNodePrefix);
}

// The name index, made again from the entries when it was released: in entry order, so that a
// name entered twice finds its last entry, as the entries' insertions left it.
SimulatorNodeNameTable::Index& NameIndex(SimulatorNodeNameTable& names) {
  if (names.index.empty() && !names.entries.empty()) {
    names.index.reserve(names.entries.size());
    for (size_t k = 0; k < names.entries.size(); ++k) {
      const std::string& name = names.entries[k].name;
      if (name != kNoConnectionSpiceNodeNames) names.index.insert_or_assign(name, static_cast<int32_t>(k));
    }
  }
  return names.index;
}

int32_t Lookup(SimulatorNodeNameTable& names, std::string_view name) { return NodeNameEntryOf(names, name); }

// A name of the circuit's own scope qualifies as its upper-case self: one already in upper case
// (as every name of a read statement is) is its own qualified name, with no copy made.
bool QualifiesAsItself(std::string_view name, int scope) {
  if (scope != kCircuitScope) return false;
  for (const char c : name) {
    if (ToUpperChar(c) != c) return false;
  }
  return true;
}

// Entry 0 is ground; it is made together with the first other entry.
void EnsureGroundEntry(NetlistDefinitions& defs) {
  SimulatorNodeNameTable& names = defs.nodeNames;
  if (!names.entries.empty()) return;
  NodeNameEntry ground;
  ground.name = "0";
  names.entries.push_back(std::move(ground));
  NameIndex(names);
  AddNodeNameToTrie(defs, "0", 0);
}

int32_t AddEntry(NetlistDefinitions& defs, std::string_view qualified, int scope, int net) {
  SimulatorNodeNameTable& names = defs.nodeNames;
  EnsureGroundEntry(defs);
  if (qualified == "0") return 0;
  int32_t number = net;
  if (number < 0) {
    number = ++names.highestNet;
  } else if (number > names.highestNet) {
    names.highestNet = number;
  }
  SimulatorNodeNameTable::Index& name_index = NameIndex(names);
  const auto index = static_cast<int32_t>(names.entries.size());
  NodeNameEntry entry;
  entry.name = qualified;
  entry.net = number;
  entry.scope = static_cast<int16_t>(scope);
  names.entries.push_back(std::move(entry));
  // The entry's own copy names it from here on: `qualified` may have pointed into the table.
  const std::string& stored = names.entries.back().name;
  // Every "$D_NC" is a node of its own: it is never found again by its name.
  if (stored != kNoConnectionSpiceNodeNames) {
    name_index.insert_or_assign(stored, index);
    AddNodeNameToTrie(defs, stored, index);
  }
  return index;
}


// The domain a pin of a text circuit's part asks for: 0 analog, 1 digital, 2 either. The pins of
// a subcircuit call take the domain of the nodes they join (the call builds nothing itself).
int PinDomainOfTextPart(const SchematicItem& part, int pin) {
  const int code = part.Definition();
  if (code == kDefinitionSubcircuit || code == kDefinitionMacro) return 2;
  return IsDigitalPin(&part, pin);
}

// A circuit with digital parts: each net is analog or digital by the first pin on it (ground is
// analog), and the two kinds are numbered apart, each densely from 1 in net order. A pin on a net
// of the other kind gets node -1, which the pin check reports (the two meet only through an
// interface). The names follow their nets.
void NumberDigitalNets(Circuit& circuit, SimulatorNodeNameTable& names, CircuitBuildState& build) {
  constexpr int kUnknown = -1;
  const size_t nets = static_cast<size_t>(names.highestNet) + 1;
  std::vector<int> domain(nets, kUnknown);
  domain[0] = 0;
  for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    if (part->kind != kItemComponent || part->live != 1) continue;
    for (size_t pin = 0; pin < part->pinNodes.size(); ++pin) {
      const int32_t net = part->pinNodes[pin];
      if (net < 0 || static_cast<size_t>(net) >= nets || domain[static_cast<size_t>(net)] != kUnknown) continue;
      const int asked = PinDomainOfTextPart(*part, static_cast<int>(pin));
      if (asked != 2) domain[static_cast<size_t>(net)] = asked;
    }
  }
  std::vector<int32_t> number(nets, 0);
  int analog = 0;
  int digital = 0;
  for (size_t net = 1; net < nets; ++net) {
    if (domain[net] == 1) {
      number[net] = ++digital;
    } else {
      domain[net] = 0;
      number[net] = ++analog;
    }
  }
  for (SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    if (part->kind != kItemComponent) continue;
    for (size_t pin = 0; pin < part->pinNodes.size(); ++pin) {
      int32_t& net = part->pinNodes[pin];
      if (net < 0 || static_cast<size_t>(net) >= nets) continue;
      const int asked = part->live == 1 ? PinDomainOfTextPart(*part, static_cast<int>(pin)) : 2;
      const bool matches = asked == 2 || asked == domain[static_cast<size_t>(net)];
      net = matches ? number[static_cast<size_t>(net)] : -1;
    }
  }
  for (NodeNameEntry& entry : names.entries) {
    if (entry.net <= 0 || static_cast<size_t>(entry.net) >= nets) continue;
    entry.digital = domain[static_cast<size_t>(entry.net)] == 1;
    entry.net = number[static_cast<size_t>(entry.net)];
  }
  build.analogNodeCount = analog;
  build.digitalNodeCount = digital;
}

}  // namespace

const std::vector<NodeNameEntry>& NodeNameTable(const NetlistDefinitions& defs) { return defs.nodeNames.entries; }

void ClearNodeNameTable(NetlistDefinitions& defs) {
  SimulatorNodeNameTable& names = defs.nodeNames;
  names.entries.clear();
  names.entries.shrink_to_fit();
  names.index.clear();
  names.highestNet = 0;
  names.GroundNodeSeen = false;
  names.numberingPending = false;
}

int32_t NodeNameEntryOf(SimulatorNodeNameTable& names, std::string_view qualified) {
  const SimulatorNodeNameTable::Index& index = NameIndex(names);
  const auto found = index.find(qualified);
  return found == index.end() ? -1 : found->second;
}

void ReleaseNodeNameIndex(NetlistDefinitions& defs) { SimulatorNodeNameTable::Index().swap(defs.nodeNames.index); }

int ParseSpiceNodeName(NetlistBuildState& build, std::string_view given, int32_t& index, int scope, int net,
                       bool noGlobal) {
  index = -1;
  NetlistDefinitions* defs = build.definitions;
  if (defs == nullptr) return kErrorReported;  // no build in progress: no table to resolve in
  SimulatorNodeNameTable& names = defs->nodeNames;
  std::string_view name = given;
  if (!name.empty() && name.front() == '[') {
    if (name.size() < 2 || name.back() != ']') {
      ShowMessage("dE", defs->window, kErrorExpecting, "]");
      return kErrorReported;
    }
    name = name.substr(1, name.size() - 2);
  }
  try {
    // The qualified name is the name itself where it can be, or a text made for it.
    std::string qualified_text;
    std::string_view qualified = name;
    if (!QualifiesAsItself(name, scope)) {
      qualified_text = QualifyScopedName(*defs, name, scope);
      qualified = qualified_text;
    }
    if (name == "0") {
      qualified = "0";
      net = 0;
      names.GroundNodeSeen = true;
      build.groundSeen = true;
    }
    const bool no_connection = name == kNoConnectionSpiceNodeNames;
    if (!no_connection && net <= 0) {
      if (const int32_t found = Lookup(names, qualified); found >= 0) {
        index = found;
        return kOk;
      }
    }
    if (!noGlobal && IsGlobalName(name)) {
      // A global name is one node whatever scope names it: it lives in the circuit's scope.
      if (scope > kCircuitScope && net <= 0) {
        if (const int32_t found = Lookup(names, name); found >= 0) {
          index = found;
          return kOk;
        }
      }
      if (const int32_t found = Lookup(names, name); found >= 0 && net <= 0) {
        index = found;
        return kOk;
      }
      index = AddEntry(*defs, name, kCircuitScope, net);
      return kOk;
    }
    index = AddEntry(*defs, qualified, scope, net);
  } catch (const std::bad_alloc&) {
    index = -1;
    return kErrorOutOfMemory;
  }
  return kOk;
}

int NumberTextCircuitNodes(NetlistBuildState& netlist_build, Circuit& circuit) {
  try {
    SimulatorNodeNameTable& names = CircuitDefinitions(circuit).nodeNames;
    names.numberingPending = false;
    bool digital_parts = false;
    for (SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
      if (part->kind != kItemComponent) continue;
      for (int32_t& pin : part->pinNodes) {
        pin = pin > 0 && pin < static_cast<int32_t>(names.entries.size()) ? names.entries[static_cast<size_t>(pin)].net : 0;
      }
      const ComponentDefinition* row = FindComponentDefinition(part->Definition());
      digital_parts = digital_parts || (part->live == 1 && row != nullptr && row->pinClass != kPinClassAnalog);
    }
    CircuitBuildState& build = CircuitBuild(circuit);
    build.analogNodeCount = names.highestNet;
    build.digitalNodeCount = 0;
    if (digital_parts) NumberDigitalNets(circuit, names, build);
    build.analogNodeNames.assign(static_cast<size_t>(build.analogNodeCount) + 1, std::string());
    build.analogNodeNames[0] = "0";
    // A node takes its first name: the caller's, before the names a subcircuit body binds to it.
    for (const NodeNameEntry& entry : names.entries) {
      if (!entry.digital && entry.net > 0 && entry.net <= build.analogNodeCount &&
          build.analogNodeNames[static_cast<size_t>(entry.net)].empty()) {
        build.analogNodeNames[static_cast<size_t>(entry.net)] = entry.name;
      }
    }
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(netlist_build);
    return kErrorReported;
  }
  // A pin on a node of the other kind (analog and digital meeting without an interface).
  return CheckPinDomains(circuit);
}
