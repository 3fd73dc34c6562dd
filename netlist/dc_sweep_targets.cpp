#include "netlist/dc_sweep_targets.h"

#include <string_view>
#include <vector>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "engine/dc_sweep.h"
#include "engine/dc_sweep_text.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "models/model_sources.h"
#include "models/model_type_table.h"
#include "models/user_source.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_state.h"
#include "netlist/parameter_stepping.h"
#include "netlist/run_temperatures.h"
#include "netlist/sim_model.h"
#include "netlist/swept_define.h"

namespace {
constexpr int kUnknownModelParameter = 13584;   // "%EUnknown model parameter."

// The definition codes of the parts whose value a sweep sets: ISpice, pulse, user, sine and
// VSpice sources.
constexpr int kSweptSourceKinds[] = {11, 13, 16, 17, 30};

bool SweptSourceKind(int kind) {
  for (const int k : kSweptSourceKinds) {
    if (k == kind) return true;
  }
  return false;
}

// The value a sweep writes for a source part: the value field of an ISpice or VSpice source; a
// pulse, sine or user source holds the swept value in place of its waveform from now on. Null
// for a part that has no device.
double* SweptSourceValue(const DeviceInstance& instance) {
  if (instance.valueReference != nullptr) return instance.valueReference;
  if (instance.device == nullptr) return nullptr;
  if (instance.kind == 16) {
    auto* source = static_cast<UserSource*>(instance.device);
    source->swept = true;
    source->sweptValue = source->value;
    return &source->sweptValue;
  }
  auto* source = static_cast<ModelSourceRecord*>(instance.device);
  source->swept = true;
  source->sweptValue = source->value;
  return &source->sweptValue;
}

// A model's name as the circuit gives it, with or without the scope it is qualified with.
bool ModelNamed(const SimModel& model, std::string_view name) {
  const std::string& q = model.qualifiedName;
  if (EqualsNoCase(q, name)) return true;
  return q.size() > name.size() && q[q.size() - name.size() - 1] == '.' &&
         EqualsNoCase(std::string_view(q).substr(q.size() - name.size()), name);
}

void SetSweepModelParameter(NetlistBuildState& build, const DcSweepVariable& v) {
  if (v.kind != kSweepVariableModelParameter || !IsModelType(v.modelType) || v.modelParameter < 0) return;
  for (SimModel* model = build.modelObjects[static_cast<size_t>(v.modelType)].head; model != nullptr; model = model->next) {
    if (model->TextMode() || !ModelNamed(*model, v.modelName)) continue;
    if (static_cast<size_t>(v.modelParameter) < model->values.size()) {
      model->values[static_cast<size_t>(v.modelParameter)] = v.value;
    }
  }
}

}  // namespace

int NetlistDcSweepTargets::ResolveSweepVariable(const SweepVariableText& text, DcSweepVariable& v) {
  switch (text.kind) {
    case kSweepVariableSource: {
      for (const DeviceRecord* d = run_.deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
        const auto& instance = static_cast<const DeviceInstance&>(*d);
        if (!EqualsNoCase(instance.qualifiedName, text.name)) continue;
        if (!SweptSourceKind(instance.kind)) return kErrorSourceNotFound;
        v.target = SweptSourceValue(instance);
        return v.target != nullptr ? kOk : kErrorSourceNotFound;
      }
      return kErrorSourceNotFound;
    }
    case kSweepVariableModelParameter: {
      const int type = FindModelTypeByName(text.name);
      if (!IsModelType(type)) return kErrorFormat;
      bool found = false;
      for (const SimModel* model = build_.modelObjects[static_cast<size_t>(type)].head; model != nullptr && !found; model = model->next) {
        found = !model->TextMode() && ModelNamed(*model, text.modelName);
      }
      if (!found) return kErrorFormat;
      const int parameter = FindModelParamIndex(type, text.parameter);
      if (parameter < 0) return kUnknownModelParameter;
      v.modelType = type;
      v.modelName = text.modelName;
      v.modelParameter = parameter;
      return kOk;
    }
    case kSweepVariableParam: {
      NetlistDefinitions& defs = CircuitDefinitions(circuit_);
      for (int row = 0; row < defs.defines.RowCount(); ++row) {
        for (const DefineEntry& entry : defs.defines.Row(row)) {
          if (entry.isParam && !entry.IsFunction() && EqualsNoCase(entry.name, text.name)) {
            v.paramName = entry.name;
            return rebuild_ ? kOk : kErrorFormat;
          }
        }
      }
      return kErrorFormat;
    }
    default:
      return kErrorFormat;
  }
}

NetlistDcSweepTargets::~NetlistDcSweepTargets() {
  if (swept_) ClearSweptDefine(build_);
}

int NetlistDcSweepTargets::RebuildWithParam(EngineState& state, const DcSweepVariable* param, DcSweepVariable& first,
                                            DcSweepVariable& second) {
  SetSweptDefine(build_, param->paramName, param->value);
  swept_ = true;
  // The new circuit starts from the solution of the last point when its unknowns are the same.
  const std::vector<double> solution = state.solution;
  if (const int error = rebuild_(state); error != kOk) return kErrorReported;
  if (state.solution.size() == solution.size()) {
    state.solution = solution;
    state.previousIteration = solution;
  }
  for (DcSweepVariable* v : {&first, &second}) {
    if (v->kind != kSweepVariableSource) continue;
    v->target = nullptr;
    for (const DeviceRecord* d = state.run.deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
      const auto& instance = static_cast<const DeviceInstance&>(*d);
      if (!EqualsNoCase(instance.qualifiedName, v->name) || !SweptSourceKind(instance.kind)) continue;
      v->target = SweptSourceValue(instance);
      if (v->target != nullptr) {
        *v->target = v->value;
        break;
      }
    }
  }
  return kOk;
}

int NetlistDcSweepTargets::ApplySweepValues(EngineState& state, DcSweepVariable& first, DcSweepVariable& second,
                                 double celsius) {
  const DcSweepVariable* param = first.kind == kSweepVariableParam    ? &first
                                 : second.kind == kSweepVariableParam ? &second
                                                                      : nullptr;
  if (param != nullptr && rebuild_) {
    if (const int error = RebuildWithParam(state, param, first, second); error != kOk) return error;
  } else if (swept_) {
    // The end of the sweep: the series of runs builds the circuit with its own values again.
    ClearSweptDefine(build_);
    swept_ = false;
  }
  RestoreNominalModelValues(build_);
  // The values of a stepped analysis's run stay under the sweep's.
  if (SteppingRun* run = build_.activeStepping; run != nullptr) RewriteSteppedModelValues(*run);
  SetSweepModelParameter(build_, first);
  SetSweepModelParameter(build_, second);
  return UpdateRunTemperatures(build_, state, celsius);
}
