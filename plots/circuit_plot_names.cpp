#include "plots/circuit_plot_names.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "circuit/component_definition.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_node_names.h"
#include "plots/default_plot_expressions.h"

namespace {

// A name bound for one of the solution's name maps.
template <class Value>
struct PendingName {
  std::string_view name;
  Value value;
};

// Enters the names as emplacing them one by one in walk order would: a name the map holds, or
// one met earlier, keeps its value. Sorted first (stably, so that the first of equal names comes
// first), each name goes in at the end of the map with one comparison instead of a search from
// the root.
template <class Value, class Map>
void EmplaceInNameOrder(Map& map, std::vector<PendingName<Value>>& names) {
  std::stable_sort(names.begin(), names.end(),
                   [](const PendingName<Value>& a, const PendingName<Value>& b) { return a.name < b.name; });
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0 && names[i].name == names[i - 1].name) continue;
    map.emplace_hint(map.end(), names[i].name, names[i].value);
  }
}

}  // namespace

void SetDefaultRowExpressions(AnalysisKindSetup& setup, int kind, Circuit& circuit) {
  std::vector<PlotNodeEntry> entries;
  for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit))) {
    if (entry.net > 0) entries.push_back({entry.name, entry.net, kPlotNodeAnalog, entry.scope, 0});
  }
  // The build's name of each analog node: a schematic's node without a node-name text is
  // named by its number.
  const std::vector<std::string>& built = CircuitBuild(circuit).analogNodeNames;
  for (size_t net = 1; net < built.size(); ++net) {
    if (!built[net].empty()) entries.push_back({built[net], static_cast<int32_t>(net), kPlotNodeAnalog, 1, 0});
  }
  // A schematic names its nodes with the node-name texts on its grid.
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->IsNodeName() && text->node > 0) entries.push_back({text->text, text->node, kPlotNodeAnalog, 1, 0});
  }
  SetDefaultPlotExpressions(setup, kind, {entries, CircuitBuild(circuit).analogNodeCount}, false, false);
}

void NameSolution(AnalysisData& data, Circuit& circuit, const RunContext& run) {
  // The rows' expressions are expanded with the circuit's definitions before they are compiled:
  // a row may plot a name the circuit's text defines.
  data.definitions = &CircuitDefinitions(circuit);
  std::vector<PendingName<int>> nodes;
  const std::vector<NodeNameEntry>& entries = NodeNameTable(CircuitDefinitions(circuit));
  nodes.reserve(entries.size());
  for (const NodeNameEntry& entry : entries) {
    if (entry.net >= 0) nodes.push_back({entry.name, entry.net});
  }
  // The build's names of the analog nodes: V(2) reads a schematic's node 2 that has no name.
  const std::vector<std::string>& built = CircuitBuild(circuit).analogNodeNames;
  for (size_t net = 1; net < built.size(); ++net) {
    if (!built[net].empty()) nodes.push_back({built[net], static_cast<int>(net)});
  }
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->IsNodeName() && text->node >= 0) {
      nodes.push_back({text->text, text->node});
    }
  }
  EmplaceInNameOrder(data.nodeNames, nodes);
  std::vector<PendingName<const DeviceRecord*>> parts;
  for (const DeviceRecord* d = run.deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
    const auto& instance = static_cast<const DeviceInstance&>(*d);
    if (instance.device == nullptr) continue;
    parts.push_back({instance.qualifiedName, instance.device});
  }
  EmplaceInNameOrder(data.partNames, parts);
}

std::vector<std::string> CircuitAnalogNodeNames(Circuit& circuit) {
  std::vector<std::string> nodes;
  for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit))) {
    if (entry.net > 0 && entry.scope == 1) nodes.push_back(entry.name);
  }
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->IsNodeName() && text->node > 0) nodes.push_back(text->text);
  }
  return nodes;
}

std::vector<std::string> CircuitDigitalNodeNames(Circuit& circuit) {
  std::vector<std::string> nodes;
  const CircuitBuildState& build = CircuitBuild(circuit);
  const int first = build.analogNodeCount + 1;
  const int last = build.analogNodeCount + build.digitalNodeCount;
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->IsNodeName() && text->node >= first && text->node <= last) nodes.push_back(text->text);
  }
  return nodes;
}

std::vector<DeviceVariablePart> CircuitDeviceVariableParts(const RunContext& run) {
  std::vector<DeviceVariablePart> parts;
  for (const DeviceRecord* d = run.deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
    const auto& instance = static_cast<const DeviceInstance&>(*d);
    const ComponentDefinition* definition = FindComponentDefinition(instance.kind);
    if (definition == nullptr || instance.device == nullptr) continue;
    parts.push_back({instance.qualifiedName, static_cast<uint32_t>(definition->deviceKindBits)});
  }
  return parts;
}

bool LookUpBuiltPart(const RunContext& run, std::string_view name, BuiltPart& part) {
  for (const DeviceRecord* d = run.deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
    const auto& instance = static_cast<const DeviceInstance&>(*d);
    if (!EqualsNoCase(instance.qualifiedName, name)) continue;
    const ComponentDefinition* definition = FindComponentDefinition(instance.kind);
    part.name = instance.qualifiedName;
    part.kind = instance.kind;
    part.deviceClasses = definition != nullptr ? static_cast<uint32_t>(definition->deviceKindBits) : 0;
    part.digital = definition != nullptr && definition->domain == kDomainDigital;
    return true;
  }
  return false;
}

std::vector<ProbeSelectionNode> CircuitProbeNodes(Circuit& circuit) {
  std::vector<ProbeSelectionNode> nodes;
  const CircuitBuildState& build = CircuitBuild(circuit);
  for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit))) {
    if (entry.net > 0) nodes.push_back({entry.name, entry.net, entry.digital});
  }
  // A schematic names its nodes with its node-name texts; digital nodes follow the analog ones.
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (!text->IsNodeName() || text->node <= 0) continue;
    const bool digital = text->node > build.analogNodeCount;
    nodes.push_back({text->text, digital ? text->node - build.analogNodeCount : text->node, digital});
  }
  return nodes;
}

NumericOutputSource CircuitNumericOutputSource(Circuit& circuit, const std::string& circuit_path) {
  NumericOutputSource source;
  source.circuitPath = circuit_path;
  source.definitions = &CircuitDefinitions(circuit);
  source.analogNodeNames = &CircuitBuild(circuit).analogNodeNames;
  return source;
}

void SetCircuitAnalysisSettings(Circuit& circuit, AnalysisSettingsTarget* target) {
  CircuitBuild(circuit).analysisSettings = target;
}
