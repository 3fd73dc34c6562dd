#include "netlist/atod_interfaces.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "core/text_edit.h"
#include "core/token_array.h"
#include "engine/run_status.h"
#include "engine/simulation_options.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/element_line.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/schematic_part_naming.h"
#include "netlist/sim_model.h"
#include "netlist/spice_line_source.h"
#include "netlist/spice_node_names.h"
#include "netlist/statement_tokens.h"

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

struct InterfaceScanState {
  std::vector<std::string> supplies;  // the DIGPOWER names called so far
  int serial = 0;                     // numbers the parts the scan appends
};

InterfaceScanState& ScanState() {
  static thread_local InterfaceScanState state;
  return state;
}

struct PinRef {
  SchematicItem* part;
  int pin;
};

bool ScansPart(const SchematicItem& part) {
  if (part.kind != kItemComponent || part.live != 1) return false;
  const int code = part.Definition();
  return code != kDefinitionMacro && code != kDefinitionSubcircuit;
}

// The interface level of a digital part: its IO_LEVEL, else DIGIOLVL (1 when not positive).
int IoLevelOf(SchematicItem& part) {
  int level = RunOptions().DIGIOLVL > 0 ? RunOptions().DIGIOLVL : 1;
  std::string text;
  if (ExpandPartAttribute(part, kAttrIoLevel, text) && !text.empty()) {
    double value = 0.0;
    int error = 0;
    if (ParseConstant(text, value, error) && static_cast<int>(value) != 0) level = static_cast<int>(value);
  }
  return std::clamp(level, 1, kIoLevels);
}

// A text row of a model object: its value, or the type's default text.
std::string IoModelText(const SimModel& model, int row) {
  const size_t r = static_cast<size_t>(row);
  if (r < model.textValues.size() && !model.textValues[r].empty()) return model.textValues[r];
  return ModelTypeOf(kModelDigitalIo).params[r].defaultText;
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

class InterfaceScan {
 public:
  explicit InterfaceScan(Circuit& circuit) : circuit_(circuit), defs_(CircuitDefinitions(circuit)) {}
  int Run();

 private:
  int InsertInterfaces(size_t name_index, int direction);
  int InsertInterfaceSubcircuit(SchematicItem& part, const std::string& analog, const std::string& digital,
                                int direction);
  int ParseCall(const std::string& text);
  // The table name a node attribute of the part resolves to in its scope; empty when the part
  // leaves it empty.
  bool NodeNameOf(SchematicItem& part, int attribute, std::string& name);

  Circuit& circuit_;
  NetlistDefinitions& defs_;
  std::vector<std::vector<PinRef>> incidence_;
};

int InterfaceScan::Run() {
  // The entries' nets are the canonical nodes; the pins hold entry indices.
  std::vector<NodeNameEntry>& table = defs_.nodeNames.entries;
  int32_t highest = 0;
  for (const NodeNameEntry& entry : table) highest = std::max(highest, entry.net);
  const size_t nets = static_cast<size_t>(highest) + 1;
  incidence_.assign(nets, {});
  std::vector<uint8_t> kind(nets, 0);
  std::vector<uint8_t> direction(nets, kDirectionAtoD);
  auto net_of = [&](int32_t entry) -> int32_t {
    return entry > 0 && static_cast<size_t>(entry) < table.size() ? table[static_cast<size_t>(entry)].net : 0;
  };
  for (SchematicItem* part = circuit_.items.head; part != nullptr; part = part->next) {
    if (!ScansPart(*part)) continue;
    const int inputs = part->component != nullptr ? part->component->DigitalInputCount() : 0;
    for (int pin = 0; pin < static_cast<int>(part->pinNodes.size()); ++pin) {
      const int32_t net = net_of(part->pinNodes[static_cast<size_t>(pin)]);
      if (net < 0 || static_cast<size_t>(net) >= nets) continue;
      incidence_[static_cast<size_t>(net)].push_back({part, pin});
      const int digital = IsDigitalPin(part, pin);
      if (digital == 1) {
        kind[static_cast<size_t>(net)] |= net == 0 ? kMixedNode : kHasDigitalPin;
        if (pin >= inputs) direction[static_cast<size_t>(net)] = kDirectionDtoA;
      } else if (digital == 0) {
        kind[static_cast<size_t>(net)] |= kHasAnalogPin;
      }
    }
  }
  // Each node is handled once, through the first of its names.
  for (size_t j = 0; j < table.size(); ++j) {
    const std::string name = table[j].name;
    const auto net = static_cast<size_t>(std::max(table[j].net, 0));
    if (net >= nets) continue;
    if ((name == "$D_HI" || name == "$D_LO" || name == "$D_X" || name == "$D_NC") && kind[net] == kHasAnalogPin) {
      ShowMessage("dE", defs_.window, kGlobalOnAnalogId, name);
      return kErrorReported;
    }
    if (kind[net] == kMixedNode) {
      if (const int result = InsertInterfaces(j, direction[net]); result != kOk) return result;
    }
    kind[net] = 0;
  }
  return kOk;
}

int InterfaceScan::InsertInterfaces(size_t name_index, int direction) {
  const NodeNameEntry entry = defs_.nodeNames.entries[name_index];
  if (entry.name.size() > kLongestInterfaceNodeName) {
    ShowMessage("dE", defs_.window, kLabelTooLongId, entry.name);
    return kErrorReported;
  }
  const std::string digital = entry.name + (direction == kDirectionDtoA ? "$DTOA" : "$ATOD");
  int32_t digital_index = -1;
  if (ParseSpiceNodeName(digital, digital_index, kCircuitScope, -1, true) != kOk || digital_index < 0) {
    throw std::bad_alloc();
  }
  bool inserted = false;
  // The node's pins as the scan found them (the calls appended below are not among them).
  const std::vector<PinRef> pins = incidence_[static_cast<size_t>(std::max(entry.net, 0))];
  for (const PinRef& ref : pins) {
    SchematicItem& part = *ref.part;
    const int code = part.Definition();
    if (code == kDefinitionDigitalInput || code == kDefinitionDigitalOutput) {
      return ReportPartError(part, kInterfaceOnMixedNodeId, std::string(ComponentDisplayName(code)));
    }
    if (IsDigitalPin(&part, ref.pin) != 1) continue;
    if (direction == kDirectionDtoA && SetAttribute(circuit_, part, " ISDTOA ", "TRUE") == nullptr) {
      throw std::bad_alloc();
    }
    part.pinNodes[static_cast<size_t>(ref.pin)] = digital_index;
    if (inserted) continue;
    inserted = true;
    if (const int result = InsertInterfaceSubcircuit(part, entry.name, digital, direction); result != kOk) {
      return result;
    }
  }
  return kOk;
}

bool InterfaceScan::NodeNameOf(SchematicItem& part, int attribute, std::string& name) {
  std::string text;
  if (!ExpandPartAttribute(part, attribute, text)) return false;
  Trim(text);
  if (text.empty()) {
    name.clear();
    return true;
  }
  int32_t index = -1;
  const int result = ParseSpiceNodeName(text, index, part.scopeIndex, -1, false);
  if (result == kErrorOutOfMemory) throw std::bad_alloc();
  if (result != kOk || index < 0) return false;
  name = defs_.nodeNames.entries[static_cast<size_t>(index)].name;
  return true;
}

// Reads one call statement of the circuit's own scope.
int InterfaceScan::ParseCall(const std::string& text) {
  const int saved_scope = defs_.currentScope;
  defs_.currentScope = kCircuitScope;
  OpenCircuitLineSource(std::string(), circuit_.filePath);
  int result = StatementTokens().Tokenize(text.c_str(), CTokenArray::kElementNames);
  if (result == kOk) result = ParseSpiceLine(circuit_, text);
  PopAllLineSources();
  defs_.currentScope = saved_scope;
  CurrentNetlistBuild().currentPart = nullptr;
  if (result == kErrorOutOfMemory) throw std::bad_alloc();
  return result == kOk ? kOk : kErrorReported;
}

int InterfaceScan::InsertInterfaceSubcircuit(SchematicItem& part, const std::string& analog,
                                             const std::string& digital, int direction) {
  std::string ground, power;
  if (!NodeNameOf(part, kAttrGroundNode, ground)) return kErrorReported;
  if (ground.empty()) return ReportPartError(part, kMissingGroundNodeAtoDId);
  if (!NodeNameOf(part, kAttrPowerNode, power)) return kErrorReported;
  if (power.empty()) return ReportPartError(part, kMissingPowerNodeId);

  const SchematicPartNaming naming(part);
  const int row = FindPartModel(defs_, naming, kAttrIoModel);
  if (row < 0) return kErrorReported;
  SimModel* io = InstantiateModelForType(defs_, kModelDigitalIo, row);
  if (io == nullptr) return kErrorReported;
  const int level = IoLevelOf(part);
  const int name_row = kIoRowFirstAtoD + 2 * (level - 1) + (direction == kDirectionDtoA ? 1 : 0);
  const std::string subcircuit = IoModelText(*io, name_row);
  const std::string supply = IoModelText(*io, kIoRowDigpower);
  const double load = IoModelValue(*io, direction == kDirectionDtoA ? kIoRowOutld : kIoRowInld, 0.0);
  const std::string params = FormatInterfaceParam("CAPACITANCE=%g", load) + FormatInterfaceParam(" DRVH=%g", IoModelValue(*io, kIoRowDrvh, 50.0)) +
                             FormatInterfaceParam(" DRVL=%g", IoModelValue(*io, kIoRowDrvl, 50.0));

  InterfaceScanState& state = ScanState();
  const int serial = ++state.serial;
  const std::string& first = direction == kDirectionDtoA ? digital : analog;
  const std::string& second = direction == kDirectionDtoA ? analog : digital;
  const std::string prefix = direction == kDirectionDtoA ? "X$DTOA" : "X$ATOD";
  if (const int result = ParseCall(prefix + std::to_string(serial) + " " + first + " " + second + " " + power + " " +
                                   ground + " " + subcircuit + " PARAMS: " + params);
      result != kOk) {
    return result;
  }
  const bool known = std::any_of(state.supplies.begin(), state.supplies.end(),
                                 [&](const std::string& name) { return EqualsNoCase(name, supply); });
  if (known) return kOk;
  state.supplies.push_back(supply);
  return ParseCall("X$DIGPOWER" + std::to_string(state.supplies.size()) + " 0 " + supply);
}

}  // namespace

int ScanAtoDInterface(Circuit& circuit) {
  CurrentRunStatus().ShowStatusPrompt(StringText(kScanPromptId));
  int result = kOk;
  try {
    InterfaceScan scan(circuit);
    result = scan.Run();
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError();
    result = kErrorReported;
  }
  CurrentRunStatus().ShowStatusPrompt(std::string());
  return result;
}

void ClearInterfaceSupplies() {
  ScanState().supplies.clear();
  ScanState().serial = 0;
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
