// Builders of the switches: the Switch part (controlled by time, a voltage or the current of an
// inductor across its inputs), the S switch controlled by a voltage and the W switch controlled
// by the current of a named voltage source; and the two passes after the builders that bind the
// current-controlled ones to their controlling device.
#include <cmath>
#include <string>
#include <string_view>

#include "circuit/circuit.h"
#include "circuit/attribute_names.h"
#include "core/error_codes.h"
#include "engine/run_context.h"
#include "engine/value_list.h"
#include "models/controlled_switch.h"
#include "models/independent_source.h"
#include "models/inductor.h"
#include "models/model_type_params.h"
#include "models/schematic_switch.h"
#include "netlist/device_instance.h"
#include "netlist/device_links.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_builders.h"
#include "netlist/part_names.h"
#include "netlist/sim_model.h"

namespace {

constexpr int kIllegalSwitchValueId = 10835;  // "%EIllegal switch VALUE attribute %s."
constexpr int kNoSwitchInductorId = 10865;    // "%ECan't find an inductor across switch input nodes."
constexpr int kMissingSwitchSourceId = 10854; // "%EMissing voltage source in W Device."
constexpr int kSwitchSourceNotFoundId = 10799;  // "%ECan't find the source '%s'."

// Strips blanks and tabs only. The result is a view into the caller's characters, so it must not
// outlive them; text made only of blanks comes back empty.
std::string_view TrimmedPartBuildersSwitches(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The fallback covers both a row past the end of the model's values and a row marked as not given.
// An explicit 0 is kept, since it is a given value.
double ModelRow(const SimModel& model, int row, double fallback) {
  if (row >= static_cast<int>(model.values.size())) return fallback;
  const double value = model.values[static_cast<size_t>(row)];
  return IsNotGivenValue(value) ? fallback : value;
}

// The cast is unchecked, so the list passed in must be one that holds Record objects. On null the
// memory error has already been handled, and the caller only has to return kErrorReported.
template <class Record>
Record* AppendSwitch(const BuilderCall& call, int list) {
  RunContext& run = *call.run;
  auto* record = static_cast<Record*>(ListAddNew(run.deviceLists[list], 0));
  if (record == nullptr) AbortNetlistOnMemoryError(*call.build);
  return record;
}

}  // namespace

// Needs no model: everything comes from the text, a control letter followed by two limits and the
// on and off resistances. All text checks come before the append, so a refused text leaves no
// record in the list.
int BuildSwitch(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  const std::string text = call.text ? *call.text : std::string();
  const char letter = text.empty() ? '\0' : text.front();
  // The comparison is case-sensitive, and a leading blank or an empty text is refused too.
  if (letter != 'T' && letter != 'V' && letter != 'I') return ReportPartError(call.build->definitions, part, kIllegalSwitchValueId, text);
  const std::string_view rest = TrimmedPartBuildersSwitches(std::string_view(text).substr(1));
  // Drops one comma after the letter, so "V,5,3" and "V5,3" both leave "5,3" to be parsed.
  const std::string_view list = !rest.empty() && rest.front() == ',' ? rest.substr(1) : rest;
  if (const int error = ParseValues(list, 5); error != kOk) return ReportPartError(call.build->definitions, part, kIllegalSwitchValueId, text);
  // ParsedValues is shared by all callers of ParseValues, so the numbers are copied out before
  // anything else can parse over them.
  const double n1 = ParsedValues[0];
  double n2 = ParsedValues[1];
  // A zero resistance is replaced by a default, which also keeps the two conductance divisions
  // below away from zero: 0.001 gives an on conductance of 1000.
  const double ron = ParsedValues[2] == 0.0 ? 0.001 : ParsedValues[2];
  const double roff = ParsedValues[3] == 0.0 ? 1e9 : ParsedValues[3];
  // The search starts at index 2 to pass over a comma right after the letter. "V,5" therefore has
  // no second limit and gets 1e30, while "V,5,3" finds the comma at index 3 and keeps 3.
  if (text.size() < 3 || text.find(',', 2) == std::string::npos) n2 = 1e30;
  if (n1 == n2) return ReportPartError(call.build->definitions, part, kIllegalSwitchValueId, text);
  auto* sw = AppendSwitch<SwitchDevice>(call, kSwitchList);
  if (sw == nullptr) return kErrorReported;
  // MatchSwitchInductors compares this pointer to find the part to name in its message.
  part.builtDevice = sw;
  sw->plusNode = call.nodes[0];
  sw->minusNode = call.nodes[1];
  // The control nodes are stored crosswise: the third pin is control2 and the fourth is control1.
  sw->control2 = call.nodes[2];
  sw->control1 = call.nodes[3];
  sw->controlKind = letter == 'T' ? kSwitchByTime : letter == 'V' ? kSwitchByVoltage : kSwitchByCurrent;
  sw->firstLimit = n1;
  sw->secondLimit = n2;
  sw->onConductance = 1.0 / ron;
  sw->offConductance = 1.0 / roff;
  return kOk;
}

int BuildVoltageSwitch(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  SimModel* model = BindPartModel(*call.build, part);
  if (model == nullptr) return kErrorReported;
  auto* sw = AppendSwitch<ControlledSwitch>(call, kVoltageSwitchList);
  if (sw == nullptr) return kErrorReported;
  sw->plusNode = call.nodes[0];
  sw->minusNode = call.nodes[1];
  sw->controlPlus = call.nodes[2];
  sw->controlMinus = call.nodes[3];
  // Rows 0 to 3 of the model are read as ron, roff, on and off; a model that gives none of them
  // yields 1, 1e6, 1 and 0.
  sw->ron = ModelRow(*model, 0, 1.0);
  sw->roff = ModelRow(*model, 1, 1e6);
  sw->on = ModelRow(*model, 2, 1.0);
  sw->off = ModelRow(*model, 3, 0.0);
  if (AddModelDeviceInstance(*call.build, sw, 115, model, nullptr, part) == nullptr) return kErrorReported;
  return kOk;
}

// Leaves controlBranch unset here; ResolveCurrentSwitchSources fills it in later, and finds the
// part through the instance added at the end of this builder.
int BuildCurrentSwitch(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  SimModel* model = BindPartModel(*call.build, part);
  if (model == nullptr) return kErrorReported;
  auto* sw = AppendSwitch<ControlledSwitch>(call, kCurrentSwitchList);
  if (sw == nullptr) return kErrorReported;
  sw->plusNode = call.nodes[0];
  sw->minusNode = call.nodes[1];
  sw->ron = ModelRow(*model, 0, 1.0);
  sw->roff = ModelRow(*model, 1, 1e6);
  // The default on threshold is 1e-3 here, against 1.0 for the voltage-controlled switch.
  sw->on = ModelRow(*model, 2, 1e-3);
  sw->off = ModelRow(*model, 3, 0.0);
  if (AddModelDeviceInstance(*call.build, sw, 116, model, nullptr, part) == nullptr) return kErrorReported;
  return kOk;
}

// Runs once the inductors are in their list and the analog node count is final, because the branch
// row is computed from that count. It returns no status: an unmatched switch is reported and the
// loop goes on to the next.
void MatchSwitchInductors(RunContext& run, Circuit& circuit) {
  const int node_count = CircuitBuild(circuit).analogNodeCount;
  for (DeviceRecord* node = run.deviceLists[kSwitchList].items.head; node != nullptr; node = node->next) {
    auto* sw = static_cast<SwitchDevice*>(node);
    if (sw->controlKind != kSwitchByCurrent) continue;
    const InductorInstance* found = nullptr;
    // The first inductor across the two control nodes wins, in either orientation; later ones in
    // parallel are ignored.
    for (DeviceRecord* l = run.deviceLists[kInductorList].items.head; l != nullptr && found == nullptr; l = l->next) {
      const auto* inductor = static_cast<const InductorInstance*>(l);
      if ((inductor->plusNode == sw->control1 && inductor->minusNode == sw->control2) ||
          (inductor->plusNode == sw->control2 && inductor->minusNode == sw->control1)) {
        found = inductor;
      }
    }
    // The switch record holds no link to its part, so the parts are searched for the one whose
    // builtDevice is this switch.
    if (found == nullptr) {
      for (SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
        if (part->builtDevice == sw) {
          ReportPartError(&CircuitDefinitions(circuit), *part, kNoSwitchInductorId);
          break;
        }
      }
      continue;
    }
    sw->controlBranch = found->BranchRow(node_count);
  }
}

// Unlike the inductor pass, this one stops at the first failure and returns it, leaving the
// switches after it unresolved.
int ResolveCurrentSwitchSources(const NetlistBuildState& build, RunContext& run, Circuit& circuit) {
  NetlistDefinitions* defs = build.definitions;
  for (DeviceRecord* node = run.deviceLists[kCurrentSwitchList].items.head; node != nullptr; node = node->next) {
    auto* sw = static_cast<ControlledSwitch*>(node);
    const DeviceInstance* instance = FindDeviceInstance(run, sw);
    // A switch without an instance or a part is passed over with its controlBranch untouched.
    if (instance == nullptr || instance->part == nullptr) continue;
    SchematicItem& part = *instance->part;
    std::string name;
    if (!ExpandPartAttribute(build.definitions, part, kAttrRef, name)) return kErrorReported;
    name = std::string(TrimmedPartBuildersSwitches(name));
    // The name was trimmed first, so a reference of only blanks counts as missing.
    if (name.empty()) return ReportPartError(build.definitions, part, kMissingSwitchSourceId);
    const DeviceInstance* source = defs != nullptr ? FindPartByName(*defs, name, part.scopeIndex) : nullptr;
    const auto* independent =
        source != nullptr && (source->kind == 13 || source->kind == 17 || source->kind == 30)
            ? dynamic_cast<const TimeSource*>(source->device)
            : nullptr;
    // One message covers an unknown name, a device of another kind and a current source.
    if (independent == nullptr || !independent->isVoltage) {
      return ReportPartError(build.definitions, part, kSwitchSourceNotFoundId, name);
    }
    // The row number is copied, so the source must have its final branchRow before this pass runs.
    sw->controlBranch = independent->branchRow;
  }
  (void)circuit;
  return kOk;
}
