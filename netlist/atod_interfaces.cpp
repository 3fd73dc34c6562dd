#include "netlist/atod_interfaces.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_pins.h"
#include "circuit/grid_text.h"
#include "circuit/library_component.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "core/text_edit.h"
#include "core/token_array.h"
#include "engine/run_context.h"
#include "engine/run_status.h"
#include "engine/simulation_options.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/element_line.h"
#include "netlist/macro_expansion.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/sim_model.h"
#include "netlist/spice_line_source.h"
#include "netlist/spice_node_names.h"
#include "netlist/spice_reader_state.h"

namespace {

constexpr int kScanPromptId = 17907;           // "Scan for AtoD interface."
constexpr int kGlobalOnAnalogId = 10912;       // "%E%s can't be connected to an analog device."
constexpr int kMissingPowerNodeId = 10915;     // "%EMissing PWR node in part."
constexpr int kInterfaceOnMixedNodeId = 10916;  // "%E%s device has an analog node where ..."
constexpr int kMissingGroundNodeAtoDId = 10920;  // "%EMissing GND node in part."
constexpr int kLabelTooLongId = 10928;         // "%ELabel name too long '%s'."

constexpr size_t kLongestInterfaceNodeName = 195;

// Node kinds: which pins a node has.
constexpr uint8_t kHasAnalogPin = 1;
constexpr uint8_t kHasDigitalPin = 2;
constexpr uint8_t kMixedNode = kHasAnalogPin | kHasDigitalPin;

constexpr int kDirectionAtoD = 1;
constexpr int kDirectionDtoA = 2;

// Rows of the I/O model's parameters (models/model_type_params_digital_io.cpp).
constexpr int kIoRowInld = 0;
constexpr int kIoRowOutld = 1;
constexpr int kIoRowDrvh = 2;
constexpr int kIoRowDrvl = 3;
constexpr int kIoRowFirstAtoD = 4;  // ATOD1, DTOA1, ATOD2, DTOA2...
constexpr int kIoRowDigpower = 20;
constexpr int kIoLevels = 4;


struct PinRef {
  SchematicItem* part;
  int pin;
};

// A node as the scan meets it through one of its names. The name stays with whoever holds it
// (the name table, a grid text, the scan) until the scan inserts interfaces, which may add to
// those holders: then the scan keeps copies of its own (InterfaceScan::KeepNodeNames).
struct NamedNode {
  std::string_view name;
  int32_t net = 0;
};

// A node as a call or a pin takes it: its name (a text circuit's call statement names it) and
// what a pin on it holds (a text circuit's name entry, a schematic's node number).
struct NodeRef {
  std::string name;
  int32_t pin = 0;
};

bool ScansPart(const SchematicItem& part) {
  if (part.kind != kItemComponent || part.live != 1) return false;
  const int code = part.Definition();
  return code != kDefinitionMacro && code != kDefinitionSubcircuit;
}

// A text row of a model object: its value, or the type's default text.
std::string IoModelText(const SimModel& model, int row) {
  const size_t r = static_cast<size_t>(row);
  if (r < model.textValues.size() && !model.textValues[r].empty()) return model.textValues[r];
  return ModelTypeOf(kModelDigitalIo).params[r].defaultText;
}

// The I/O model object of a part (its IO MODEL attribute, made for the UIO type); null after
// the message.
SimModel* FindIoModel(NetlistBuildState& build, NetlistDefinitions& defs, SchematicItem& part) {
  return InstantiatePartModel(build, defs, part, kAttrIoModel, kModelDigitalIo);
}

double IoModelValue(const SimModel& model, int row, double fallback) {
  const size_t r = static_cast<size_t>(row);
  if (r >= model.values.size() || IsNotGivenValue(model.values[r])) return fallback;
  return model.values[r];
}

std::string FormatInterfaceParam(const char* format, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// The scan over the nodes of an expanded circuit. A text circuit's pins hold entries of its
// node name table and its calls are statements read in its own scope; a schematic's pins hold
// its node numbers and its calls are parts made on them (the parts the user placed keep their
// attributes). The two differ only in those operations.
class InterfaceScan {
 public:
  InterfaceScan(NetlistBuildState& build, const RunContext& run, Circuit& circuit)
      : build_(build), run_(run), circuit_(circuit), defs_(CircuitDefinitions(circuit)) {}
  virtual ~InterfaceScan() = default;
  InterfaceScan(const InterfaceScan&) = delete;
  InterfaceScan& operator=(const InterfaceScan&) = delete;
  int Run();

 protected:
  NetlistBuildState& build_;  // the build the scan appends to
  const RunContext& run_;
  // The node of a pin (its canonical node: a net), and the nodes by their names in the order
  // their first name decides which name the scan knows a node by.
  virtual int32_t NetOfPin(int32_t pin) const = 0;
  virtual std::vector<NamedNode> NodeNames() = 0;
  // The new digital node of the split node, by its name.
  virtual NodeRef NewDigitalNode(const std::string& name) = 0;
  // The node a node attribute of the part names (its power or ground); an empty name when the
  // part leaves it empty. False after a message.
  virtual bool NodeAttribute(SchematicItem& part, int attribute, NodeRef& node) = 0;
  // A call of the subcircuit on the nodes with the parameters, appended to the part list. 0 or
  // 15055 (reported).
  virtual int AppendCall(const std::string& name, const std::vector<NodeRef>& nodes, const std::string& subcircuit,
                         const std::string& params) = 0;
  // Whether a driving part gets the hidden " ISDTOA " attribute.
  virtual bool MarksDrivers() const = 0;

  Circuit& circuit_;
  NetlistDefinitions& defs_;

 private:
  // The pins of each net, for the nets that get interfaces.
  void CollectIncidence(size_t nets);
  // Points the names at copies the scan owns.
  void KeepNodeNames(std::vector<NamedNode>& names);
  int InsertInterfaces(const NamedNode& node, int direction);
  int InsertInterfaceSubcircuit(SchematicItem& part, const NodeRef& analog, const NodeRef& digital, int direction);

  std::vector<std::vector<PinRef>> incidence_;
  std::vector<std::string> kept_names_;
};

int InterfaceScan::Run() {
  // The nets run up to the highest a scanned pin is on: a net no pin is on has no kind, and the
  // name loop below passes over it.
  int32_t highest = 0;
  for (const SchematicItem* part = circuit_.items.head; part != nullptr; part = part->next) {
    if (!ScansPart(*part)) continue;
    for (const int32_t pin : part->pinNodes) highest = std::max(highest, NetOfPin(pin));
  }
  const size_t nets = static_cast<size_t>(highest) + 1;
  std::vector<uint8_t> kind(nets, 0);
  std::vector<uint8_t> direction(nets, kDirectionAtoD);
  bool mixed = false;
  for (SchematicItem* part = circuit_.items.head; part != nullptr; part = part->next) {
    if (!ScansPart(*part)) continue;
    int inputs = -1;  // the part's digital input count, asked at its first digital pin
    for (int pin = 0; pin < static_cast<int>(part->pinNodes.size()); ++pin) {
      const int32_t net = NetOfPin(part->pinNodes[static_cast<size_t>(pin)]);
      if (net < 0 || static_cast<size_t>(net) >= nets) continue;
      const int digital = IsDigitalPin(part, pin);
      if (digital == 1) {
        if (inputs < 0) inputs = part->component != nullptr ? part->component->DigitalInputCount() : 0;
        kind[static_cast<size_t>(net)] |= net == 0 ? kMixedNode : kHasDigitalPin;
        if (pin >= inputs) direction[static_cast<size_t>(net)] = kDirectionDtoA;
      } else if (digital == 0) {
        kind[static_cast<size_t>(net)] |= kHasAnalogPin;
      }
      mixed = mixed || kind[static_cast<size_t>(net)] == kMixedNode;
    }
  }
  std::vector<NamedNode> names = NodeNames();
  if (mixed) {
    CollectIncidence(nets);
    KeepNodeNames(names);
  }
  // Each node is handled once, through the first of its names.
  for (const NamedNode& node : names) {
    const auto net = static_cast<size_t>(std::max(node.net, 0));
    if (net >= nets) continue;
    const std::string_view name = node.name;
    if ((name == "$D_HI" || name == "$D_LO" || name == "$D_X" || name == "$D_NC") && kind[net] == kHasAnalogPin) {
      ShowMessage("dE", defs_.window, kGlobalOnAnalogId, name);
      return kErrorReported;
    }
    if (kind[net] == kMixedNode) {
      if (const int result = InsertInterfaces(node, direction[net]); result != kOk) return result;
    }
    kind[net] = 0;
  }
  return kOk;
}

void InterfaceScan::CollectIncidence(size_t nets) {
  incidence_.assign(nets, {});
  for (SchematicItem* part = circuit_.items.head; part != nullptr; part = part->next) {
    if (!ScansPart(*part)) continue;
    for (int pin = 0; pin < static_cast<int>(part->pinNodes.size()); ++pin) {
      const int32_t net = NetOfPin(part->pinNodes[static_cast<size_t>(pin)]);
      if (net < 0 || static_cast<size_t>(net) >= nets) continue;
      incidence_[static_cast<size_t>(net)].push_back({part, pin});
    }
  }
}

void InterfaceScan::KeepNodeNames(std::vector<NamedNode>& names) {
  kept_names_.clear();
  kept_names_.reserve(names.size());  // no reallocation below: the views stay on their copies
  for (NamedNode& node : names) {
    kept_names_.emplace_back(node.name);
    node.name = kept_names_.back();
  }
}

int InterfaceScan::InsertInterfaces(const NamedNode& node, int direction) {
  if (node.name.size() > kLongestInterfaceNodeName) {
    ShowMessage("dE", defs_.window, kLabelTooLongId, node.name);
    return kErrorReported;
  }
  const NodeRef digital =
      NewDigitalNode(std::string(node.name) + (direction == kDirectionDtoA ? "$DTOA" : "$ATOD"));
  bool inserted = false;
  // The node's pins as the scan found them (the calls appended below are not among them).
  const std::vector<PinRef> pins = incidence_[static_cast<size_t>(std::max(node.net, 0))];
  for (const PinRef& ref : pins) {
    SchematicItem& part = *ref.part;
    const int code = part.Definition();
    if (code == kDefinitionDigitalInput || code == kDefinitionDigitalOutput) {
      return ReportPartError(&defs_, part, kInterfaceOnMixedNodeId, std::string(ComponentDisplayName(code)));
    }
    if (IsDigitalPin(&part, ref.pin) != 1) continue;
    if (direction == kDirectionDtoA && MarksDrivers() && SetAttribute(circuit_, part, " ISDTOA ", "TRUE") == nullptr) {
      throw std::bad_alloc();
    }
    part.pinNodes[static_cast<size_t>(ref.pin)] = digital.pin;
    if (inserted) continue;
    inserted = true;
    if (const int result = InsertInterfaceSubcircuit(part, {std::string(node.name), node.net}, digital, direction);
        result != kOk) {
      return result;
    }
  }
  return kOk;
}

int InterfaceScan::InsertInterfaceSubcircuit(SchematicItem& part, const NodeRef& analog, const NodeRef& digital,
                                             int direction) {
  NodeRef ground, power;
  if (!NodeAttribute(part, kAttrGroundNode, ground)) return kErrorReported;
  if (ground.name.empty()) return ReportPartError(&defs_, part, kMissingGroundNodeAtoDId);
  if (!NodeAttribute(part, kAttrPowerNode, power)) return kErrorReported;
  if (power.name.empty()) return ReportPartError(&defs_, part, kMissingPowerNodeId);

  SimModel* io = FindIoModel(build_, defs_, part);
  if (io == nullptr) return kErrorReported;
  const int level = GetComponentIoLevel(defs_, run_, part);
  const int name_row = kIoRowFirstAtoD + 2 * (level - 1) + (direction == kDirectionDtoA ? 1 : 0);
  const std::string subcircuit = IoModelText(*io, name_row);
  const std::string supply = IoModelText(*io, kIoRowDigpower);
  const double load = IoModelValue(*io, direction == kDirectionDtoA ? kIoRowOutld : kIoRowInld, 0.0);
  const std::string params = FormatInterfaceParam("CAPACITANCE=%g", load) + FormatInterfaceParam(" DRVH=%g", IoModelValue(*io, kIoRowDrvh, 50.0)) +
                             FormatInterfaceParam(" DRVL=%g", IoModelValue(*io, kIoRowDrvl, 50.0));

  const int serial = ++build_.interfaceSerial;
  const NodeRef& first = direction == kDirectionDtoA ? digital : analog;
  const NodeRef& second = direction == kDirectionDtoA ? analog : digital;
  const std::string prefix = direction == kDirectionDtoA ? "X$DTOA" : "X$ATOD";
  if (const int result = AppendCall(prefix + std::to_string(serial), {first, second, power, ground}, subcircuit, params);
      result != kOk) {
    return result;
  }
  const bool known = std::any_of(build_.interfaceSupplies.begin(), build_.interfaceSupplies.end(),
                                 [&](const std::string& name) { return EqualsNoCase(name, supply); });
  if (known) return kOk;
  build_.interfaceSupplies.push_back(supply);
  return AppendCall("X$DIGPOWER" + std::to_string(build_.interfaceSupplies.size()), {{"0", 0}}, supply, std::string());
}

// A text circuit: pins hold name entries, calls are statements.
class TextInterfaceScan : public InterfaceScan {
 public:
  using InterfaceScan::InterfaceScan;

 protected:
  int32_t NetOfPin(int32_t pin) const override {
    const std::vector<NodeNameEntry>& table = defs_.nodeNames.entries;
    return pin > 0 && static_cast<size_t>(pin) < table.size() ? table[static_cast<size_t>(pin)].net : 0;
  }
  std::vector<NamedNode> NodeNames() override {
    std::vector<NamedNode> names;
    names.reserve(defs_.nodeNames.entries.size());
    for (const NodeNameEntry& entry : defs_.nodeNames.entries) names.push_back({entry.name, entry.net});
    return names;
  }
  NodeRef NewDigitalNode(const std::string& name) override {
    int32_t index = -1;
    if (ParseSpiceNodeName(build_, name, index, kCircuitScope, -1, true) != kOk || index < 0) throw std::bad_alloc();
    return {name, index};
  }
  bool NodeAttribute(SchematicItem& part, int attribute, NodeRef& node) override;
  int AppendCall(const std::string& name, const std::vector<NodeRef>& nodes, const std::string& subcircuit,
                 const std::string& params) override;
  bool MarksDrivers() const override { return true; }
};

bool TextInterfaceScan::NodeAttribute(SchematicItem& part, int attribute, NodeRef& node) {
  std::string text;
  if (!ExpandPartAttribute(&defs_, part, attribute, text)) return false;
  Trim(text);
  node = NodeRef{};
  if (text.empty()) return true;
  int32_t index = -1;
  const int result = ParseSpiceNodeName(build_, text, index, part.scopeIndex, -1, false);
  if (result == kErrorOutOfMemory) throw std::bad_alloc();
  if (result != kOk || index < 0) return false;
  node = {defs_.nodeNames.entries[static_cast<size_t>(index)].name, index};
  return true;
}

// Reads one call statement of the circuit's own scope.
int TextInterfaceScan::AppendCall(const std::string& name, const std::vector<NodeRef>& nodes,
                                  const std::string& subcircuit, const std::string& params) {
  std::string text = name;
  for (const NodeRef& node : nodes) text += " " + node.name;
  text += " " + subcircuit;
  if (!params.empty()) text += " PARAMS: " + params;
  const int saved_scope = defs_.currentScope;
  defs_.currentScope = kCircuitScope;
  OpenCircuitLineSource(build_.reader.lines, std::string(), circuit_.filePath);
  int result = build_.reader.StatementTokens.Tokenize(text.c_str(), CTokenArray::kElementNames);
  if (result == kOk) result = ParseSpiceLine(build_, circuit_, text);
  PopAllLineSources(build_.reader.lines);
  defs_.currentScope = saved_scope;
  build_.currentPart = nullptr;
  if (result == kErrorOutOfMemory) throw std::bad_alloc();
  return result == kOk ? kOk : kErrorReported;
}

// A schematic after its macros and subcircuits are expanded: pins hold node numbers; a node is
// known by its node-name text, else by the name the expansion gave it, else by its number.
class SchematicInterfaceScan : public InterfaceScan {
 public:
  using InterfaceScan::InterfaceScan;

 protected:
  int32_t NetOfPin(int32_t pin) const override { return pin; }
  std::vector<NamedNode> NodeNames() override;
  NodeRef NewDigitalNode(const std::string& name) override {
    const int node = NewExpansionNode(build_);
    AddExpansionNodeName(build_, name, node);
    return {name, node};
  }
  bool NodeAttribute(SchematicItem& part, int attribute, NodeRef& node) override;
  int AppendCall(const std::string& name, const std::vector<NodeRef>& nodes, const std::string& subcircuit,
                 const std::string& params) override;
  // The parts the user placed keep their attributes.
  bool MarksDrivers() const override { return false; }

 private:
  // The node a node name labels in the scope (a node-name text of the schematic, or a name the
  // expansion gave); -1 when none.
  int32_t LabelledNode(const std::string& name, int scope) const;

  std::vector<std::string> number_names_;  // "0", "1"...: the names of nodes by their number
};

std::vector<NamedNode> SchematicInterfaceScan::NodeNames() {
  std::vector<NamedNode> names;
  int32_t highest = HighestExpansionNode(build_);
  for (const GridTextItem* text = circuit_.gridTexts.head; text != nullptr; text = text->next) {
    if (text->live == 1 && text->IsNodeName() && text->node >= 0) names.push_back({text->text, AliasedNode(build_, text->node)});
  }
  for (const auto& [name, node] : ExpansionNodeNames(build_)) names.push_back({name, node});
  for (const SchematicItem* part = circuit_.items.head; part != nullptr; part = part->next) {
    for (const int32_t pin : part->pinNodes) highest = std::max(highest, pin);
  }
  number_names_.clear();
  number_names_.reserve(static_cast<size_t>(highest) + 1);  // the views below stay on their texts
  for (int32_t node = 0; node <= highest; ++node) {
    number_names_.push_back(std::to_string(node));
    names.push_back({number_names_.back(), node});
  }
  return names;
}

int32_t SchematicInterfaceScan::LabelledNode(const std::string& name, int scope) const {
  if (scope <= kCircuitScope) {
    for (const GridTextItem* text = circuit_.gridTexts.head; text != nullptr; text = text->next) {
      if (text->live == 1 && text->IsNodeName() && text->node >= 0 && EqualsNoCase(text->text, name)) {
        return AliasedNode(build_, text->node);
      }
    }
  }
  const std::string qualified = QualifyScopedName(defs_, name, scope);
  for (const auto& [expanded, node] : ExpansionNodeNames(build_)) {
    if (EqualsNoCase(expanded, qualified)) return AliasedNode(build_, node);
  }
  return -1;
}

// A power or ground attribute naming a node label is tied to that node; any other name (a global
// one such as $G_DPWR among them) is a node of the name table, which the supply subcircuit's
// body finds by the same name.
bool SchematicInterfaceScan::NodeAttribute(SchematicItem& part, int attribute, NodeRef& node) {
  std::string text;
  if (!ExpandPartAttribute(&defs_, part, attribute, text)) return false;
  Trim(text);
  node = NodeRef{};
  if (text.empty()) return true;
  const int32_t label = LabelledNode(text, part.scopeIndex);
  SimulatorNodeNameTable& table = defs_.nodeNames;
  table.highestNet = std::max(table.highestNet, HighestExpansionNode(build_));
  const size_t entries = table.entries.size();
  int32_t index = -1;
  const int result = ParseSpiceNodeName(build_, text, index, part.scopeIndex, -1, false);
  if (result == kErrorOutOfMemory) throw std::bad_alloc();
  if (result != kOk || index < 0) return false;
  NodeNameEntry& entry = table.entries[static_cast<size_t>(index)];
  if (label >= 0 && table.entries.size() > entries) {
    entry.net = label;  // a new name: the label's node
  } else if (label >= 0) {
    AddNodeAlias(build_, label, entry.net);  // a name a body gave already: both are one node
  }
  RaiseHighestExpansionNode(build_, table.highestNet);
  node = {entry.name, label >= 0 ? label : entry.net};
  return true;
}

int SchematicInterfaceScan::AppendCall(const std::string& name, const std::vector<NodeRef>& nodes,
                                       const std::string& subcircuit, const std::string& params) {
  OpenCircuitLineSource(build_.reader.lines, std::string(), circuit_.filePath);
  SchematicItem* part =
      NewSubcircuitCallPart(build_, circuit_, kCircuitScope, name, static_cast<int>(nodes.size()));
  PopAllLineSources(build_.reader.lines);
  build_.currentPart = nullptr;
  if (part == nullptr) throw std::bad_alloc();
  part->buildFlags |= kItemInterfaceCall;
  for (size_t pin = 0; pin < nodes.size(); ++pin) part->pinNodes[pin] = nodes[pin].pin;
  if (SetAttribute(circuit_, *part, kAttrName, subcircuit) == nullptr) throw std::bad_alloc();
  if (!params.empty() && SetAttribute(circuit_, *part, kAttrParams, params) == nullptr) throw std::bad_alloc();
  return kOk;
}

}  // namespace

namespace {

template <class Scan>
int RunInterfaceScan(NetlistBuildState& build, const RunContext& run, Circuit& circuit) {
  RunStatus& status = run.Status();
  status.ShowStatusPrompt(StringText(kScanPromptId));
  int result = kOk;
  try {
    Scan scan(build, run, circuit);
    result = scan.Run();
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    result = kErrorReported;
  }
  status.ShowStatusPrompt(std::string());
  return result;
}

}  // namespace

int ScanAtoDInterface(NetlistBuildState& build, const RunContext& run, Circuit& circuit) {
  return RunInterfaceScan<TextInterfaceScan>(build, run, circuit);
}

int ScanSchematicAtoDInterface(NetlistBuildState& build, const RunContext& run, Circuit& circuit) {
  return RunInterfaceScan<SchematicInterfaceScan>(build, run, circuit);
}

void ClearInterfaceSupplies(NetlistBuildState& build) {
  build.interfaceSupplies.clear();
  build.interfaceSerial = 0;
}

int GetComponentIoLevel(NetlistDefinitions& defs, const RunContext& run, SchematicItem& part) {
  int level = run.options.DIGIOLVL > 0 ? run.options.DIGIOLVL : 1;
  std::string text;
  if (ExpandPartAttribute(&defs, part, kAttrIoLevel, text) && !text.empty()) {
    double value = 0.0;
    int error = 0;
    if (ParseConstant(text, value, error) && static_cast<int>(value) != 0) level = static_cast<int>(value);
  }
  return std::clamp(level, 1, kIoLevels);
}

bool HasParamWord(std::string_view text, std::string_view word) {
  if (word.empty()) return false;
  for (size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) {
    const bool starts = at == 0 || text[at - 1] == ' ' || text[at - 1] == ':';
    const size_t end = at + word.size();
    const bool ends = end == text.size() || text[end] == ' ' || text[end] == '=' || text[end] == ';';
    if (starts && ends) return true;
  }
  return false;
}
