// The devices the definitions context adds for builders, and the inductor lookups of couplings.
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "core/case_compare.h"
#include "models/capacitor.h"
#include "models/independent_source.h"
#include "models/inductor.h"
#include "models/resistor.h"
#include "netlist/definitions_context.h"
#include "engine/run_context.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_state.h"

namespace {

constexpr int kResistorTag = 17;
constexpr int kCapacitorTag = 4;
constexpr int kSourceTag = 8;
// The one kind that AddSourceDevice compares against; any other value, 11 included, gives a source
// with isVoltage false.
constexpr int kVoltageSourceKind = 30;
constexpr int kInductorNotFound = 10802;
constexpr int kInductorFoundTwice = 10801;

}  // namespace

// The value goes into both nominalValue and value, and the node numbers are stored as given. A
// null result means the build has already been failed, so the caller only has to stop.
ResistorDevice* AddResistorDevice(NetlistBuildState& build, double value, int node_a, int node_b) {
  auto* r = static_cast<ResistorDevice*>(ListAddNew(build.run->deviceLists[kResistorList], kResistorTag));
  if (r == nullptr) {
    // Shows its message only if the build has not failed yet, so several failed additions report
    // once.
    AbortNetlistOnMemoryError(build);
    return nullptr;
  }
  r->nominalValue = r->value = value;
  r->plusNode = node_a;
  r->minusNode = node_b;
  return r;
}

// The node arguments run opposite to AddResistorDevice: passing 3, 5 here gives minusNode 3 and
// plusNode 5, while the resistor gets plusNode 3 and minusNode 5.
CapacitorDevice* AddCapacitorDevice(NetlistBuildState& build, double value, int node_b, int node_a) {
  auto* c = static_cast<CapacitorDevice*>(ListAddNew(build.run->deviceLists[kCapacitorList], kCapacitorTag));
  if (c == nullptr) {
    AbortNetlistOnMemoryError(build);
    return nullptr;
  }
  c->nominalValue = c->value = value;
  c->plusNode = node_a;
  c->minusNode = node_b;
  // Requested only once the record exists, so a failed addition takes no state index.
  c->stateIndex = NextStateIndex(build, 1);
  return c;
}

TimeSource* AddSourceDevice(NetlistBuildState& build, int plus, int minus, int kind, double value) {
  auto* source = static_cast<TimeSource*>(ListAddNew(build.run->deviceLists[kIndependentSourceList], kSourceTag));
  if (source == nullptr) {
    AbortNetlistOnMemoryError(build);
    return nullptr;
  }
  source->plusNode = plus;
  source->minusNode = minus;
  source->isVoltage = kind == kVoltageSourceKind;
  source->wave.dcValue = value;
  return source;
}

// The first match in list order wins; a second part of the same name in the scope goes unnoticed
// here.
SchematicItem* FindInductorPart(Circuit& circuit, std::string_view name, int scope) {
  for (SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    if (part->kind != kItemComponent || part->live != 1 || part->scopeIndex != scope) continue;
    if (part->Definition() != 3) continue;
    if (EqualsNoCase(GetAttributeValue(part, kAttrPart), name)) return part;
  }
  return nullptr;
}

InductorInstance* FindInductorDevice(const RunContext& run, Circuit& circuit, std::string_view name, int scope, int& status) {
  // Set before the search, so a missing part and a part without an inductor device both end in
  // 10802 with null.
  status = kInductorNotFound;
  const SchematicItem* part = FindInductorPart(circuit, name, scope);
  if (part == nullptr) return nullptr;
  InductorInstance* found = nullptr;
  // Inductor records carry no owner: the part's instances tell which inductor it built.
  for (DeviceRecord* record = run.deviceLists[kPartNameList].items.head; record != nullptr; record = record->next) {
    const auto* instance = dynamic_cast<const DeviceInstance*>(record);
    if (instance == nullptr || instance->part != part) continue;
    auto* inductor = dynamic_cast<InductorInstance*>(instance->device);
    // Instances of the part whose device is null or of another type are passed over.
    if (inductor == nullptr) continue;
    // The walk goes on after the first match to catch a second: status then changes from 0 to
    // 10801 and the first find is discarded.
    if (found != nullptr) {
      status = kInductorFoundTwice;
      return nullptr;
    }
    status = 0;
    found = inductor;
  }
  return found;
}
