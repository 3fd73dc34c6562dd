// The names of a SPICE netlist: the element name of every part (its letter in front, clashes
// renumbered, references to other parts resolved) and the text of every node.
#include <cctype>
#include <string>

#include "circuit/attribute.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "core/case_compare.h"
#include "core/text_format.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"
#include "netlist/node_value_statements.h"
#include "netlist/spice_export_settings.h"
#include "netlist/spice_node_names.h"
#include "netlist/spice_writer.h"


namespace {

// A part the names of a netlist count: a live component whose kind writes an element.
bool IsNamedPart(const SchematicItem& part) {
  if (part.kind != kItemComponent || part.live != 1) return false;
  const int code = part.Definition();
  const ComponentDefinition* definition = FindComponentDefinition(code);
  return code > 0 && definition != nullptr && definition->pinLayout != kPinLayoutWiring;
}

std::string SpiceNameOf(const SchematicItem& part) { return GetAttributeValue(&part, kAttrSpiceName); }

void IndexNames(SpiceWriter& w) {
  if (w.namesIndexed) return;
  w.namesIndexed = true;
  for (SchematicItem* part = w.circuit.items.head; part != nullptr; part = part->next) {
    if (!IsNamedPart(*part)) continue;
    const std::string name = UpperCased(GetAttributeValue(part, kAttrPart));
    if (!name.empty()) w.partsByName[part->scopeIndex][name].push_back(part);
    const std::string spice = UpperCased(SpiceNameOf(*part));
    if (!spice.empty()) w.partsBySpiceName[part->scopeIndex][spice] = part;
  }
}

// Whether a part other than `self` of the group is named `candidate` by its PART or SPICE name.
bool NameTaken(SpiceWriter& w, const std::string& candidate, const SchematicItem* self, int group) {
  const auto& byName = w.partsByName[group];
  if (auto found = byName.find(candidate); found != byName.end()) {
    for (const SchematicItem* other : found->second) {
      if (other != self) return true;
    }
  }
  const auto& bySpice = w.partsBySpiceName[group];
  const auto found = bySpice.find(candidate);
  return found != bySpice.end() && found->second != self;
}

// The node text of a schematic or text circuit's node in a group: a name the circuit gives it.
// A text circuit numbers its analog and digital nodes apart, so a digital pin's node is looked up
// among the digital names only (and an analog pin's among the analog ones).
std::string FindNodeNameByNumber(Circuit& circuit, int node, int group, bool digital) {
  if (circuit.IsSchematic()) {
    if (group != kCircuitScope) return {};
    for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
      if (text->IsNodeName() && text->node == node && text->live == 1) return text->text;
    }
    return {};
  }
  for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit))) {
    if (entry.net == node && entry.digital == digital && entry.scope == group && entry.name.find('.') == std::string::npos) {
      return entry.name;
    }
  }
  if (group == kCircuitScope) {
    for (const NodeNameEntry& entry : NodeNameTable(CircuitDefinitions(circuit))) {
      if (entry.net == node && entry.digital == digital && entry.scope == group) return entry.name;
    }
  }
  return {};
}

}  // namespace

std::string NetlistNodeName(Circuit& circuit, int node, int group, bool digital) {
  if (node == 0) return "0";
  const std::string name = UpperCased(FindNodeNameByNumber(circuit, node, group, digital));
  return name.empty() ? std::to_string(node) : name;
}

std::string SpiceNodeName(SpiceWriter& w, int node, int group, bool digital) {
  if (node != 0 && !SpiceDialectHasNames()) return std::to_string(node);
  return NetlistNodeName(w.circuit, node, group, digital);
}

std::string MakeSpicePartName(SpiceWriter& w, const std::string& name, SchematicItem* part, int kind, int group) {
  if (part != nullptr) {
    const std::string existing = SpiceNameOf(*part);
    if (!existing.empty()) return existing;
  }
  if (kind == 0 && !name.empty() && std::isdigit(static_cast<unsigned char>(name[0])) != 0) return name;
  IndexNames(w);
  const std::string requested = UpperCased(name);
  char letter = 0;
  if (kind != 0) {
    const ComponentDefinition* definition = FindComponentDefinition(kind);
    letter = definition != nullptr ? definition->spiceLetter : ' ';
    if (SpiceDialectIs3() && (kind == 35 || kind == 37)) letter = 'B';
    if (SpiceDialectIs3() && kind == 48) letter = 'Z';
  }
  std::string candidate = requested;
  if (kind != 0 && letter != ' ' && (candidate.empty() || candidate[0] != letter)) candidate.insert(0, 1, letter);
  // A reference to another part by its PART name is that part's SPICE name.
  if (auto found = w.partsByName[group].find(requested); found != w.partsByName[group].end()) {
    for (const SchematicItem* other : found->second) {
      if (other == part) continue;
      if (part == nullptr && !requested.empty() && std::isdigit(static_cast<unsigned char>(requested[0])) != 0) break;
      const std::string spice = SpiceNameOf(*other);
      if (!spice.empty()) return spice;
    }
  }
  int counter = 0;
  while (NameTaken(w, candidate, part, group)) {
    if (kind == 0) return name;
    candidate = StrSprintf("%c%d", letter, ++counter);
  }
  if (part != nullptr) {
    if (ComponentAttribute* attribute = SetAttribute(w.circuit, *part, kAttrSpiceName, candidate)) {
      attribute->displayFlags = kAttributeMarkedForRemoval;
    }
    w.partsBySpiceName[group][candidate] = part;
  }
  return candidate;
}

void AssignSpiceNames(SpiceWriter& w) {
  for (SchematicItem* part = w.circuit.items.head; part != nullptr; part = part->next) {
    if (part->kind != kItemComponent || part->live != 1) continue;
    const std::string name = GetAttributeValue(part, kAttrPart);
    if (name.empty()) continue;
    MakeSpicePartName(w, name, part, part->Definition(), part->scopeIndex);
  }
}

std::string MakeInternalNodeName(SpiceWriter& w, const std::string& base, int group) {
  if (w.internalNodeCounter == 0) {
    w.internalNodeCounter = SpiceDialectIs2G() ? CircuitBuild(w.circuit).analogNodeCount + 1 : 1;
  }
  for (;;) {
    const int n = w.internalNodeCounter++;
    const std::string candidate = SpiceDialectIs2G() ? std::to_string(n) : base + std::to_string(n);
    if (FindNodeIndexByName(w.circuit, candidate, group) < 0) return candidate;
  }
}
