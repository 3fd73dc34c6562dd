/*
 * Records which device, model and scoped name belong to a built part, and holds the steps the part
 * builders share. AddModelDeviceInstance links an instance into the run's part-name list and
 * enters its name in the trie; the two Find functions walk that list, while DeviceInstanceIndex
 * hashes it once by device address. The other functions number internal nodes and integrated
 * states, bind a part's model, and sort value texts into constants and expressions left for later
 * compilation. Failures come back as null, -1 or false, and running out of memory also aborts the
 * netlist.
 */
#include "netlist/device_instance.h"

#include <cstdint>
#include <new>
#include <string>
#include <typeinfo>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/run_context.h"
#include "expr/constant_expression.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "netlist/definitions_context.h"
#include "netlist/device_expressions.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_names.h"
#include "netlist/schematic_part_naming.h"
#include "netlist/sim_model.h"

namespace {

constexpr int kMustSpecifyPartNameId = 10841;  // "%EMust specify part name."
// Longer part names are cut to this many characters, so two names that differ only after the
// hundredth count as the same name.
constexpr size_t kPartNameLimit = 100;

}  // namespace

// The name is checked before anything is allocated or linked, so a rejected name leaves the
// part-name list and the part's device link as they were.
DeviceInstance* AddModelDeviceInstance(NetlistBuildState& build, DeviceRecord* device, int kind, SimModel* model, double* value_reference,
                                       SchematicItem& part) {
  NetlistDefinitions* defs = build.definitions;
  if (defs == nullptr) return nullptr;
  const ComponentAttribute* name_attribute = FindAttribute(&part, kAttrPart);
  const std::string_view name =
      name_attribute != nullptr ? std::string_view(name_attribute->value).substr(0, kPartNameLimit) : std::string_view();
  if (name.empty()) {
    ShowMessage("dNE", defs->window, static_cast<const MessageComponent*>(&part), kMustSpecifyPartNameId);
    return nullptr;
  }
  // The qualified name is both what the duplicate check looks up and the instance's name.
  std::string qualified = QualifyScopedName(*defs, name, part.scopeIndex);
  const PartNameSubject subject{&part, part.page};
  if (CheckQualifiedPartName(*defs, name, qualified, part.scopeIndex, kPartNameChecks, &subject)) {
    SetBuildError(build);
    return nullptr;
  }
  DeviceInstance* instance = nullptr;
  try {
    instance = new DeviceInstance();
    instance->qualifiedName = std::move(qualified);
  } catch (const std::bad_alloc&) {
    // When the allocation itself threw, the pointer is still null and the delete does nothing.
    delete instance;
    AbortNetlistOnMemoryError(build);
    return nullptr;
  }
  instance->tag = 9;
  instance->model = model;
  instance->valueReference = value_reference;
  instance->part = &part;
  instance->kind = kind;
  instance->device = device;
  // From here the list holds the record, so the later steps must not delete it.
  build.run->deviceLists[kPartNameList].items.Link(instance);
  // A part without a device of its own keeps whatever link it already had.
  if (device != nullptr) part.builtDevice = device;
  AddPartNameToTrie(*defs, instance->qualifiedName, instance);
  // The trie step hands back no result here, so a failure is read from the build state. Null can
  // therefore be returned while the instance stays linked in the list.
  return BuildFailed(build) ? nullptr : instance;
}

namespace {

// The record as a part's instance; null for any other record. The records of the part-name list
// are instances of exactly this type, which a type comparison answers before the general cast.
const DeviceInstance* AsDeviceInstance(const DeviceRecord* record) {
  if (typeid(*record) == typeid(DeviceInstance)) return static_cast<const DeviceInstance*>(record);
  return dynamic_cast<const DeviceInstance*>(record);
}

}  // namespace

const DeviceInstance* FindPartInstance(const RunContext& run, const SchematicItem& part) {
  for (DeviceRecord* record = run.deviceLists[kPartNameList].items.head; record != nullptr; record = record->next) {
    const DeviceInstance* instance = AsDeviceInstance(record);
    if (instance != nullptr && instance->part == &part) return instance;
  }
  return nullptr;
}

const DeviceInstance* FindDeviceInstance(const RunContext& run, const DeviceRecord* device) {
  // Instances may have a null device, so without this test a null argument would match the first
  // of them.
  if (device == nullptr) return nullptr;
  for (DeviceRecord* record = run.deviceLists[kPartNameList].items.head; record != nullptr; record = record->next) {
    const DeviceInstance* instance = AsDeviceInstance(record);
    if (instance != nullptr && instance->device == device) return instance;
  }
  return nullptr;
}

DeviceInstanceIndex::DeviceInstanceIndex(const RunContext& run) {
  const DeviceList& list = run.deviceLists[kPartNameList];
  size_t count = 0;
  for (const DeviceRecord* record = list.items.head; record != nullptr; record = record->next) ++count;
  // At most four fifths of the slots are used: a search meets an empty slot within a few steps
  // still, and a large circuit's table is half the size it would be at half the slots.
  size_t size = 8;
  int bits = 3;
  // The division rounds down: 7 instances need 8 slots and leave one free, while 8 need 10 and get
  // 16. At least one slot is free at any count, and the probe loops rely on that to end.
  while (size < count + count / 4) {
    size *= 2;
    ++bits;
  }
  slots_.assign(size, Slot{});
  // With 8 slots, bits is 3 and the shift 61, which leaves the top three bits of the product: a
  // slot number from 0 to 7.
  shift_ = 64 - bits;
  for (const DeviceRecord* record = list.items.head; record != nullptr; record = record->next) {
    const DeviceInstance* instance = AsDeviceInstance(record);
    // A null device marks a free slot, so an instance without a device cannot be entered.
    if (instance == nullptr || instance->device == nullptr) continue;
    // The first instance of a device wins, as in the walk of FindDeviceInstance.
    for (size_t at = SlotOf(instance->device);; at = (at + 1) & (slots_.size() - 1)) {
      // The mask wraps the probe around the table: with 8 slots, slot 7 is followed by slot 0.
      Slot& slot = slots_[at];
      if (slot.device == instance->device) break;
      if (slot.device != nullptr) continue;
      slot = {instance->device, instance};
      break;
    }
  }
}

size_t DeviceInstanceIndex::SlotOf(const DeviceRecord* device) const {
  // Fibonacci hashing: the multiplication mixes the address's low bits into the top ones kept.
  return static_cast<size_t>((reinterpret_cast<uintptr_t>(device) * 0x9E3779B97F4A7C15ULL) >> shift_);
}

// Entries are made in the constructor and not removed, so the first free slot on the probe path
// proves that the device is absent.
const DeviceInstance* DeviceInstanceIndex::Find(const DeviceRecord* device) const {
  if (device == nullptr) return nullptr;
  for (size_t at = SlotOf(device);; at = (at + 1) & (slots_.size() - 1)) {
    const Slot& slot = slots_[at];
    if (slot.device == device) return slot.instance;
    if (slot.device == nullptr) return nullptr;
  }
}

const MessageComponent* PartSubject(const SchematicItem& part) { return &part; }

int MakeInternalNode(NetlistBuildState& netlist_build, SchematicItem& part, double resistance, std::string_view suffix, int node) {
  if (resistance == 0.0) return node;
  Circuit* circuit = netlist_build.circuit;
  NetlistDefinitions* defs = netlist_build.definitions;
  if (circuit == nullptr || defs == nullptr) return node;
  CircuitBuildState& build = CircuitBuild(*circuit);
  // The count is also the highest node number: with 5 nodes so far, the new node is 6.
  const int number = ++build.analogNodeCount;
  try {
    NameInternalNode(*defs, build, part, suffix, number);
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(netlist_build);
    return -1;
  }
  return number;
}

void NameInternalNode(NetlistDefinitions& defs, CircuitBuildState& build, const SchematicItem& part, std::string_view suffix,
                      int number) {
  // The node is named after the part, qualified by its scope; a name already in use gets
  // "_1", "_2"... until it is new.
  const std::string base = part.PartName().value_or(std::string()) + std::string(suffix);
  // The counter is added to the local name before the scope is applied. For part Q1 and suffix
  // "_base" the names tried are Q1_base, Q1_base_1, Q1_base_2 and so on, each qualified by the
  // scope.
  std::string name = QualifyScopedName(defs, base, part.scopeIndex);
  for (int n = 1; FindNodeNameIndex(defs, name) != -1; ++n) {
    name = QualifyScopedName(defs, base + "_" + std::to_string(n), part.scopeIndex);
  }
  AddNodeNameToTrie(defs, name, number);
  // The table is indexed by node number, hence the extra element. The number must be the highest
  // so far, because resizing to a smaller one would drop the names above it.
  build.analogNodeNames.resize(static_cast<size_t>(number) + 1);
  build.analogNodeNames[static_cast<size_t>(number)] = name;
}

// The result is an index in doubles, not in states. With 3 states taken and a count of 2 it
// returns 12, and the next device starts at 20.
int NextStateIndex(NetlistBuildState& build, int count) {
  const int first = build.integratedStates;
  build.integratedStates += count;
  return 4 * first;
}

SimModel* BindPartModel(NetlistBuildState& build, SchematicItem& part) {
  NetlistDefinitions* defs = build.definitions;
  if (defs == nullptr) return nullptr;
  const SchematicPartNaming naming(part);
  const int row = FindPartModel(*defs, naming, kAttrModel);
  if (row < 0) {
    SetBuildError(build);
    return nullptr;
  }
  SimModel* model = InstantiateModelForType(build, *defs, kModelRequestPart, row);
  if (model == nullptr) SetBuildError(build);
  return model;
}

// The type must be the one the model was made for, since it decides which row the name stands for.
// A row beyond the model's values gives the fallback, as does a value marked not given.
double ModelValue(const SimModel& model, int type, std::string_view name, double fallback) {
  const int row = FindModelParamIndex(type, name);
  if (row < 0 || row >= static_cast<int>(model.values.size())) return fallback;
  const double value = model.values[static_cast<size_t>(row)];
  return IsNotGivenValue(value) ? fallback : value;
}

// The value is overwritten even when the parse fails, so a caller that must keep its old value
// passes a temporary, as SetValueOrExpression does.
bool ParseConstant(std::string_view text, double& value, int& error) {
  error = 0;
  value = ParseValueEx(text, &error);
  return error == 0;
}

bool SetValueOrExpression(NetlistBuildState& build, SchematicItem& part, std::string_view text, double& value,
                          std::unique_ptr<CRPNHeader>* expression) {
  int error = 0;
  double constant = 0.0;
  // Empty text skips the parse and is queued as an expression.
  if (!text.empty() && ParseConstant(text, constant, error)) {
    value = constant;
    return true;
  }
  // The addresses of the value and the expression are kept until the compile stage, so both must
  // stay in place until then.
  return AddExpressionText(build, part, std::string(text), expression, &value);
}
