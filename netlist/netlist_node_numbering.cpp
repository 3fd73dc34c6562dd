#include "netlist/netlist_node_numbering.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_pins.h"
#include "core/error_codes.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/macro_expansion.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_names.h"

namespace {

constexpr int kOtherDomainPinId = 17947;

constexpr int kUnnumbered = -1;
constexpr int kAnalog = 0;
constexpr int kDigital = 1;

bool IsCallNetlistNodeNumbering(const SchematicItem& part) {
  const int code = part.Definition();
  return code == kDefinitionMacro || code == kDefinitionSubcircuit;
}

bool IsLivePart(const SchematicItem& part) { return part.kind == kItemComponent && part.live == 1; }

// The domain a pin asks for: analog, digital, or (kinds that do not decide, and the interface
// calls the build made) whatever its node is.
int PinDomain(const SchematicItem& part, int pin, bool all_analog) {
  if (all_analog) return kAnalog;
  if ((part.buildFlags & kItemInterfaceCall) != 0) return kUnnumbered;
  const int digital = IsDigitalPin(&part, pin);
  return digital == 2 ? kUnnumbered : digital;
}

struct NodeGroup {
  int domain = kUnnumbered;
  int number = 0;
  const SchematicItem* firstPart = nullptr;
  int firstPin = 0;
};

// One group a provisional node number, ground's first.
using NodeGroups = std::vector<NodeGroup>;

// The number of groups: the largest node a live part's pin is on, plus 1.
int CountNodeGroups(const Circuit& circuit) {
  int highest = 0;
  for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    if (!IsLivePart(*part)) continue;
    for (const int32_t node : part->pinNodes) highest = std::max(highest, static_cast<int>(node));
  }
  return highest + 1;
}

}  // namespace

int NumberNetlistNodes(NetlistBuildState& netlist, Circuit& circuit, bool all_analog) {
  CircuitBuildState& build = CircuitBuild(circuit);
  build.analogNodeCount = 0;
  build.digitalNodeCount = 0;
  try {
    NodeGroups groups(static_cast<size_t>(CountNodeGroups(circuit)));
    // The first pin that touches each node decides its domain.
    for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
      if (!IsLivePart(*part) || IsCallNetlistNodeNumbering(*part)) continue;
      for (int pin = 0; pin < static_cast<int>(part->pinNodes.size()); ++pin) {
        const int node = part->pinNodes[static_cast<size_t>(pin)];
        if (node < 0 || groups[static_cast<size_t>(node)].firstPart != nullptr) continue;
        groups[static_cast<size_t>(node)].firstPart = part;
        groups[static_cast<size_t>(node)].firstPin = pin;
      }
    }
    const auto number = [&build](NodeGroup& group, int domain, bool ground) {
      group.domain = domain;
      if (domain == kDigital) {
        group.number = ++build.digitalNodeCount;
      } else {
        group.number = ground ? 0 : ++build.analogNodeCount;
      }
    };
    for (size_t node = 0; node < groups.size(); ++node) {
      NodeGroup& group = groups[node];
      if (group.firstPart == nullptr) continue;
      // Ground is the analog node 0.
      const int asked = node == 0 ? kAnalog : PinDomain(*group.firstPart, group.firstPin, all_analog);
      number(group, asked == kDigital ? kDigital : kAnalog, node == 0);
    }
    // A call's pin on a node that no other part touches takes a node of its pin's kind.
    for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
      if (!IsLivePart(*part) || !IsCallNetlistNodeNumbering(*part)) continue;
      for (int pin = 0; pin < static_cast<int>(part->pinNodes.size()); ++pin) {
        const int node = part->pinNodes[static_cast<size_t>(pin)];
        if (node < 0 || groups[static_cast<size_t>(node)].domain != kUnnumbered) continue;
        const int asked = node == 0 ? kAnalog : PinDomain(*part, pin, all_analog);
        number(groups[static_cast<size_t>(node)], asked == kDigital ? kDigital : kAnalog, node == 0);
      }
    }
    // The names of the analog nodes: a node-name text on the node, else its schematic number.
    // A digital node takes its node-name text, else its expansion name.
    build.analogNodeNames.assign(static_cast<size_t>(build.analogNodeCount) + 1, std::string());
    build.digitalNodeNames.assign(static_cast<size_t>(build.digitalNodeCount) + 1, std::string());
    for (size_t node = 0; node < groups.size(); ++node) {
      if (groups[node].domain == kAnalog) {
        build.analogNodeNames[static_cast<size_t>(groups[node].number)] = std::to_string(node);
      }
    }
    NetlistDefinitions* defs = netlist.definitions;
    for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
      if (text->live != 1 || !text->IsNodeName() || text->node < 0 || text->node >= static_cast<int>(groups.size())) {
        continue;
      }
      const NodeGroup& group = groups[static_cast<size_t>(text->node)];
      if (group.domain == kDigital) {
        std::string& shown = build.digitalNodeNames[static_cast<size_t>(group.number)];
        if (shown.empty()) shown = text->text;
      }
      if (group.domain != kAnalog) continue;
      build.analogNodeNames[static_cast<size_t>(group.number)] = text->text;
      if (defs != nullptr) AddNodeNameToTrie(*defs, QualifyScopedName(*defs, text->text, kCircuitScope), group.number);
    }
    // The node names of expanded macros and subcircuits ("X1.OUT") and of split nodes' digital
    // sides ("IN$ATOD").
    for (const auto& [name, node] : ExpansionNodeNames(netlist)) {
      if (node < 0 || node >= static_cast<int>(groups.size())) continue;
      const NodeGroup& group = groups[static_cast<size_t>(node)];
      if (group.domain == kDigital) {
        std::string& shown = build.digitalNodeNames[static_cast<size_t>(group.number)];
        if (shown.empty()) shown = name;
      }
      if (group.domain != kAnalog || group.number == 0) continue;
      if (defs != nullptr) AddNodeNameToTrie(*defs, name, group.number);
      std::string& shown = build.analogNodeNames[static_cast<size_t>(group.number)];
      if (shown == std::to_string(node)) shown = name;
    }
    // The node-name table's entries (the global supply nodes of digital parts, $G_DPWR and
    // $G_DGND, among them) were made with the schematic's node numbers: the analog ones take
    // the netlist's numbers, as the pins do below, so that a name reads the node it names.
    if (defs != nullptr) {
      for (NodeNameEntry& entry : defs->nodeNames.entries) {
        const int node = AliasedNode(netlist, entry.net);
        if (entry.digital || node <= 0 || node >= static_cast<int>(groups.size())) continue;
        const NodeGroup& group = groups[static_cast<size_t>(node)];
        if (group.domain == kAnalog) entry.net = group.number;
      }
    }
    // Every pin takes its node's number in its own domain.
    const bool simulating = netlist.buildingForRun;
    for (SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
      if (!IsLivePart(*part)) continue;
      for (int pin = 0; pin < static_cast<int>(part->pinNodes.size()); ++pin) {
        int32_t& node = part->pinNodes[static_cast<size_t>(pin)];
        if (node < 0) continue;
        const NodeGroup& group = groups[static_cast<size_t>(node)];
        const int asked = PinDomain(*part, pin, all_analog);
        const bool matches = asked == kUnnumbered || asked == group.domain || group.domain == kUnnumbered;
        node = matches ? group.number : (simulating ? -1 : 0);
      }
    }
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(netlist);
    return kErrorReported;
  }
  // The pins now hold the netlist's numbers: the schematic is numbered afresh before it is
  // edited, shown or built again.
  if (circuit.IsSchematic()) circuit.nodes.connectivityChanged = true;
  return kOk;
}

int CheckPinDomains(Circuit& circuit) {
  for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    if (!IsLivePart(*part)) continue;
    for (int pin = 0; pin < static_cast<int>(part->pinNodes.size()); ++pin) {
      if (part->pinNodes[static_cast<size_t>(pin)] != -1) continue;
      std::string name = GetComponentPinName(part->component, pin);
      if (name.empty()) name = std::to_string(pin + 1);
      return ReportPartError(&CircuitDefinitions(circuit), *part, kOtherDomainPinId, name);
    }
  }
  return kOk;
}
