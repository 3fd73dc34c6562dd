/*
 * Builds the lists in three passes: over the run's part list, over the model list of each model
 * type, and over the rows of the define table. Parts and models share one helper that turns a
 * model type's table into parameter names, so a part with a model offers the same names as the
 * model's own entry. The restricted flag filters the first two passes only; defines are collected
 * the same way in both forms. Nothing is sorted or checked for duplicates, so the names keep the
 * order of the walks.
 */
#include "netlist/steppable_names.h"

#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "core/text_format.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "models/independent_source.h"
#include "models/model_type_table.h"
#include "netlist/define_table.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_state.h"
#include "netlist/sim_model.h"

namespace {

constexpr int kStepResistorCode = 2;
constexpr int kStepInductorCode = 3;
constexpr int kStepCapacitorCode = 4;
constexpr int kStepTransmissionLineCode = 15;
constexpr int kStepCouplingCode = 123;
constexpr int kStepCurrentSourceCode = 11;
constexpr int kStepVoltageSourceCode = 30;
constexpr int kStepPmosCode = 8;
constexpr int kStepNmosCode = 9;

void AddModelParameters(std::vector<std::string>& parameters, int type) {
  const ModelTypeInfo& info = ModelTypeOf(type);
  for (int row = 0; row < info.rowCount; ++row) {
    const ModelParamInfo& param = info.params[row];
    if (param.kind != kParamReal || (param.listClass & kParamListNever) != 0) continue;
    // A tempRow above 0 marks the first of four consecutive rows to skip: with 10, rows 10 to 13
    // are left out. At 0 or below nothing is skipped here.
    if (info.tempRow > 0 && row >= info.tempRow && row < info.tempRow + 4) continue;
    parameters.emplace_back(param.name);
  }
}

// The MOSFET part's own fields that can be stepped (its value.* names).
void ListPartValueParameters(std::vector<std::string>& parameters) {
  for (const char* param : {"value.m", "value.l", "value.w", "value.ad", "value.as", "value.pd", "value.ps",
                            "value.nrd", "value.nrs", "value.nrb", "value.nrg"}) {
    parameters.emplace_back(param);
  }
}

// A SPICE source's parameters: its DC and AC values and those of its waveform's function (a
// current source names its levels with an i for the v).
void ListSourceParameters(std::vector<std::string>& parameters, const TimeSource& source) {
  for (const char* param : {"dc.value", "ac.magval", "ac.phaseval"}) parameters.emplace_back(param);
  struct Function {
    int kind;
    std::vector<const char*> params;
  };
  static const Function kFunctions[] = {
      {kWavePulse, {"pulse.v1", "pulse.v2", "pulse.td", "pulse.tr", "pulse.tf", "pulse.pw", "pulse.per"}},
      {kWaveSin, {"sin.vo", "sin.va", "sin.freq", "sin.td", "sin.df"}},
      {kWaveExp, {"exp.v1", "exp.v2", "exp.td1", "exp.tc1", "exp.td2", "exp.tc2"}},
      {kWaveSffm, {"sffm.vo", "sffm.va", "sffm.freq", "sffm.mi", "sffm.fm"}}};
  for (const Function& function : kFunctions) {
    // A waveform kind without a row in the table adds nothing, which leaves the source with its
    // three DC and AC names.
    if (function.kind != source.wave.waveKind) continue;
    for (const char* param : function.params) {
      std::string text = param;
      const size_t dot = text.find('.');
      // Only a v directly after the dot changes: for a current source "pulse.v1" becomes
      // "pulse.i1" and "sin.vo" becomes "sin.io", while "pulse.td" stays.
      if (!source.isVoltage && text[dot + 1] == 'v') text[dot + 1] = 'i';
      parameters.push_back(text);
    }
  }
}

// The parts a sensitivity analysis does not offer: inductors, capacitors, K couplings and every
// kind that is not purely analog (the digital and mixed kinds).
bool IsExcludedFromSensitivity(const DeviceInstance& instance) {
  const ComponentDefinition* row = FindComponentDefinition(instance.kind);
  // A kind without a definition row counts as excluded, and this test also keeps the null row from
  // being read.
  if (row == nullptr || row->domain != kDomainAnalog) return true;
  return instance.kind == kStepInductorCode || instance.kind == kStepCapacitorCode ||
         instance.kind == kStepCouplingCode;
}

}  // namespace

SteppableNames CollectSteppableNames(const RunContext& run, NetlistBuildState& build, Circuit& circuit, bool restricted) {
  SteppableNames names;
  for (const DeviceRecord* d = run.deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
    // The cast is unchecked, so this list must hold only DeviceInstance records.
    const auto& instance = static_cast<const DeviceInstance&>(*d);
    if (instance.device == nullptr && instance.valueReference == nullptr) continue;
    if (restricted && IsExcludedFromSensitivity(instance)) continue;
    SteppableName entry;
    entry.name = instance.qualifiedName;
    const int kind = instance.kind;
    // These kinds offer "Value" only through a value reference; one kept for its device alone is
    // listed without it.
    if (instance.valueReference != nullptr &&
        (kind == kStepResistorCode || kind == kStepInductorCode || kind == kStepCapacitorCode ||
         kind == kStepTransmissionLineCode || kind == kStepCouplingCode)) {
      entry.parameters.emplace_back("Value");
    }
    if (kind == kStepNmosCode || kind == kStepPmosCode) ListPartValueParameters(entry.parameters);
    // A part can get this far on its value reference alone, so the device is tested before it is
    // read as a TimeSource.
    if ((kind == kStepVoltageSourceCode || kind == kStepCurrentSourceCode) && instance.device != nullptr) {
      ListSourceParameters(entry.parameters, *static_cast<const TimeSource*>(instance.device));
    }
    // The type is checked before it is used to look up the table. In the restricted form a model
    // that is not analog only loses its parameters here; the part itself stays listed, even with
    // no parameters at all.
    if (instance.model != nullptr && IsModelType(instance.model->modelType) &&
        (!restricted || ModelTypeOf(instance.model->modelType).domain == kModelDomainAnalog)) {
      AddModelParameters(entry.parameters, instance.model->modelType);
    }
    names.components.push_back(std::move(entry));
  }
  for (int type = 0; type < kModelTypeCount; ++type) {
    if (restricted && (type == kModelCapacitor || type == kModelInductor || ModelTypeOf(type).domain != kModelDomainAnalog)) {
      continue;
    }
    for (const SimModel* model = ModelObjectList(build, type).head; model != nullptr; model = model->next) {
      // Models without a name and those copied from another model are passed over.
      if (model->qualifiedName.empty() || model->copiedFrom != nullptr) continue;
      SteppableName entry;
      entry.name = StrSprintf("%s %s", ModelTypeOf(type).spiceName, model->qualifiedName.c_str());
      AddModelParameters(entry.parameters, type);
      names.models.push_back(std::move(entry));
    }
  }
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  for (int row = 0; row < defs.defines.RowCount(); ++row) {
    for (const DefineEntry& define : defs.defines.Row(row)) {
      // A define with arguments has no single value to step, and an empty one has none.
      if (!define.IsFunction() && !define.value.empty()) names.defines.push_back({define.name, {"Value"}});
    }
  }
  return names;
}
