#include "netlist/run_temperatures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <unordered_map>
#include <utility>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_math_fault.h"
#include "models/bipolar_transistor.h"
#include "models/bsim12.h"
#include "models/bsim3.h"
#include "models/bsim3_messages.h"
#include "models/capacitor.h"
#include "models/diode.h"
#include "models/fet_temperature.h"
#include "models/inductor.h"
#include "models/jfet.h"
#include "models/magnetic_core.h"
#include "models/model_temperature.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "models/opamp.h"
#include "models/opamp_model_check.h"
#include "models/resistor.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_state.h"
#include "netlist/sim_model.h"

namespace {

// The model objects of a build, one list per model type.
using ModelObjects = std::array<ItemList<SimModel>, kModelTypeCount>;

constexpr std::array<int, 3> kBipolarTypesRunTemperatures = {kModelNpn, kModelPnp, kModelLateralPnp};
constexpr std::array<int, 1> kDiodeTypes = {kModelDiode};
constexpr std::array<int, 2> kJfetTypes = {kModelNjf, kModelPjf};
constexpr std::array<int, 1> kGasfetTypes = {kModelGasfet};
constexpr std::array<int, 2> kMosTypes = {kModelNmos, kModelPmos};
// The resistor, capacitor and inductor model tables put T_MEASURED in the same row.
constexpr int kPassiveTMeasuredRow = 5;

std::span<double> ValuesOf(SimModel& model) { return model.values; }

int TempRowOf(const SimModel& model) { return ModelTypeOf(model.modelType).tempRow; }

// The run temperature the model routines start from: they take T_ABS and T_REL_GLOBAL themselves,
// so only a T_REL_LOCAL relative to an AKO base is settled here.
double RunTemperatureOf(const NetlistDefinitions* defs, const SimModel& model, double t) {
  const int temp_row = TempRowOf(model);
  if (temp_row == 0 || model.values.size() < static_cast<size_t>(temp_row + 4)) return t;
  if (!IsNotGivenValue(model.values[temp_row + 1]) || !IsNotGivenValue(model.values[temp_row + 2])) {
    return t;
  }
  double tdev = t;
  ResolveLocalRelativeTemperature(defs, model, temp_row + 1, tdev, temp_row + 3);
  return tdev;
}

// The model object of a type whose values a device points at; null when the values are not a
// model object's.
SimModel* ModelOfValues(ModelObjects& models, int type, const double* values) {
  for (SimModel* model = models[static_cast<size_t>(type)].head; model != nullptr; model = model->next) {
    if (model->values.data() == values) return model;
  }
  return nullptr;
}

// Every model object of the types, in type order and list order.
template <class Visit>
void ForEachModel(ModelObjects& models, std::span<const int> types, Visit visit) {
  for (const int type : types) {
    for (SimModel* model = models[static_cast<size_t>(type)].head; model != nullptr; model = model->next) {
      if (!model->TextMode() && !model->values.empty()) visit(*model);
    }
  }
}

template <class Record, class Visit>
void ForEachDevice(RunContext& run, DeviceListRow row, Visit visit) {
  for (DeviceRecord* node = run.deviceLists[row].items.head; node != nullptr; node = node->next) {
    visit(*static_cast<Record*>(node));
  }
}

ModelPrepOptions ModelPrepOptionsOfRun(const RunContext& run) {
  ModelPrepOptions options;
  options.tnom = run.options.TNOM;
  options.gmin = run.expr.values.gmin;
  options.reltol = run.options.RELTOL;
  options.abstol = run.options.ABSTOL;
  options.rmin = run.options.RMIN;
  return options;
}

// The JFET input pair of a level-3 macro: the gains the model check derived, saturation
// currents that give the input bias and offset currents, the offset voltage on the second
// device's threshold (added to its parsed value, so that a second update does not add it twice)
// and the opamp model's temperature rows.
void WriteMacroJfetModels(ModelObjects& models, const OpampDevice& op, const std::array<double, 25>& macro) {
  using namespace opamp_slot;
  const double ibias = std::fabs(op.model[kIbias]);
  const double ioff = std::fabs(op.model[kIoff]);
  const std::array<std::pair<int, double>, 2> devices = {{{kOpampJ1, macro[23]}, {kOpampJ2, macro[24]}}};
  for (const auto& [slot, beta] : devices) {
    const auto* j = static_cast<const JfetDevice*>(op.elements[static_cast<size_t>(slot)]);
    SimModel* model = j != nullptr ? ModelOfValues(models, kModelPjf, j->model) : nullptr;
    if (model == nullptr) continue;
    double* values = model->values.data();
    values[jfet_slot::kBeta] = beta;
    if (slot == kOpampJ1) {
      values[jfet_slot::kIs] = (ibias + ioff / 2.0) / 2.0;
    } else {
      values[jfet_slot::kIs] = (ibias - ioff / 2.0) / 2.0;
      const bool parsed = model->nominalValues && model->nominalValues->size() > static_cast<size_t>(jfet_slot::kVto);
      const double vto = parsed ? (*model->nominalValues)[jfet_slot::kVto] : values[jfet_slot::kVto];
      values[jfet_slot::kVto] = vto + op.model[kVoff];
    }
    for (int i = 0; i < 4; ++i) values[jfet_slot::kTMeasured + i] = op.model[kTMeasured + i];
  }
}

// The level-3 macro's diode and transistor models take the opamp model's temperature rows and
// the gains and saturation current the model check derived.
void WriteMacroModels(ModelObjects& models, const OpampDevice& op, const std::array<double, 25>& macro) {
  using namespace opamp_slot;
  const int type = static_cast<int>(op.model[kType]);
  auto copy_temperatures = [&](double* target, int temp_row) {
    for (int i = 0; i < 4; ++i) target[temp_row + i] = op.model[kTMeasured + i];
  };
  if (const auto* d5 = static_cast<const DiodeDevice*>(op.elements[kOpampD5]); d5 != nullptr) {
    if (SimModel* model = ModelOfValues(models, kModelDiode, d5->model)) {
      copy_temperatures(model->values.data(), diode_slot::kTMeasured);
    }
  }
  if (type == 3) {
    WriteMacroJfetModels(models, op, macro);
    return;
  }
  if (type != 1 && type != 2) return;
  const int bjt_type = type == 1 ? kModelNpn : kModelPnp;
  if (const auto* q1 = static_cast<const BjtDevice*>(op.elements[kOpampQ1]); q1 != nullptr) {
    if (SimModel* model = ModelOfValues(models, bjt_type, q1->model)) model->values[bjt_slot::kBf] = macro[23];
  }
  if (const auto* q2 = static_cast<const BjtDevice*>(op.elements[kOpampQ2]); q2 != nullptr) {
    if (SimModel* model = ModelOfValues(models, bjt_type, q2->model)) {
      model->values[bjt_slot::kBf] = macro[24];
      model->values[bjt_slot::kIs] = macro[1];
      copy_temperatures(model->values.data(), bjt_slot::kTMeasured);
    }
  }
}

int SetupOpampsForRun(ModelObjects& models, RunContext& run, double t, const ModelPrepOptions& options) {
  for (DeviceRecord* node = run.deviceLists[kOpampList].items.head; node != nullptr; node = node->next) {
    auto& op = *static_cast<OpampDevice*>(node);
    std::array<double, 25> macro{};
    if (const int error = SetupOpampForRun(op, t, options.tnom, options.gmin, macro); error != kOk) {
      return error;
    }
    if (op.model != nullptr && static_cast<int>(op.model[opamp_slot::kLevel]) == 3) {
      WriteMacroModels(models, op, macro);
    }
  }
  return kOk;
}

int CheckCoreModels(ModelObjects& models) {
  for (SimModel* model = models[static_cast<size_t>(kModelCore)].head; model != nullptr; model = model->next) {
    if (model->values.size() < static_cast<size_t>(core_slot::kCount)) continue;
    if (CheckCoreModel(model->values.data()) != kOk) {
      return SetLastErrorFromId(kCoreModelValuesMessage, model->qualifiedName);
    }
  }
  return kOk;
}

// The model temperature update: clamps, working forms and derived values of every model object.
int UpdateModelTemperatures(ModelObjects& models, RunContext& run, double t, bool preparing, const ModelPrepOptions& options) {
  run.expr.values.vt = ThermalVoltage(t);
  if (const int error = SetupOpampsForRun(models, run, t, options); error != kOk) return error;
  // A refused TOX or NSUB is reported once the whole MOSFET model list is prepared.
  int mos_error = kOk;
  ForEachModel(models, kMosTypes, [&](SimModel& m) {
    const double channel = m.modelType == kModelPmos ? -1.0 : 1.0;
    const int error = PrepareMosModel(ValuesOf(m), t, channel, options, preparing);
    if (mos_error == kOk) mos_error = error;
  });
  if (mos_error != kOk) return SetLastErrorFromId(mos_error);
  ForEachModel(models, kDiodeTypes, [&](SimModel& m) { PrepareDiodeModel(ValuesOf(m), options); });
  ForEachModel(models, kBipolarTypesRunTemperatures, [&](SimModel& m) { PrepareBipolarModel(ValuesOf(m), options, preparing); });
  ForEachModel(models, kJfetTypes, [&](SimModel& m) { PrepareJfetModel(ValuesOf(m), options, preparing); });
  ForEachModel(models, kGasfetTypes, [&](SimModel& m) { PrepareGasfetModel(ValuesOf(m), options, preparing); });
  return CheckCoreModels(models);
}

// The device temperature of every resistor, capacitor and inductor model, by its values.
std::unordered_map<const double*, double> PassiveModelTemperatures(ModelObjects& models, const NetlistDefinitions* defs, double t, double tnom) {
  std::unordered_map<const double*, double> tdev;
  constexpr std::array<int, 3> kTypes = {kModelCapacitor, kModelInductor, kModelResistor};
  ForEachModel(models, kTypes, [&](SimModel& m) {
    tdev[m.values.data()] = ModelDeviceTemperature(ValuesOf(m), kPassiveTMeasuredRow, RunTemperatureOf(defs, m, t), tnom);
  });
  return tdev;
}

// The roots of the temperature update that went negative become warnings of the run's model
// warning list, one per model statement, with the device temperature in the entry's two words.
int ListNegativeRootWarnings(ModelObjects& models, NetlistDefinitions& defs) {
  for (const NegativeRootNote& note : NegativeRootNotes()) {
    const SimModel* model = nullptr;
    for (const int type : kMosTypes) {
      if (model == nullptr) model = ModelOfValues(models, type, note.model);
    }
    const int32_t row = model != nullptr ? model->statementIndex : -1;
    bool listed = false;
    for (const ModelWarning& w : defs.modelWarnings) {
      listed = listed || (w.kind == kModelWarningTemperature && w.statementIndex == row);
    }
    if (listed) continue;
    if (const int error = AddModelWarning(defs, row, {}, kModelWarningTemperature); error != kOk) return error;
    SetModelWarningTemperature(defs.modelWarnings.back(), note.celsius);
  }
  NegativeRootNotes().clear();
  return kOk;
}

// The instance temperature update: the parts' temperature factors, the junction models at their
// device temperatures, then each kind's own per-device values.
int UpdateInstanceTemperatures(ModelObjects& models, NetlistDefinitions* defs, EngineState& state, double t, const ModelPrepOptions& options) {
  NegativeRootNotes().clear();
  const std::unordered_map<const double*, double> known = PassiveModelTemperatures(models, defs, t, options.tnom);
  auto tdev_of = [&](double* values) {
    if (values == nullptr) return t;
    const auto found = known.find(values);
    if (found != known.end()) return found->second;
    return ModelDeviceTemperature(std::span<double>(values, kPassiveTMeasuredRow + 4), kPassiveTMeasuredRow, t,
                                  options.tnom);
  };
  ForEachDevice<CapacitorDevice>(state.run, kCapacitorList, [&](CapacitorDevice& c) { UpdateCapacitorTemperature(c, tdev_of(c.modelValues)); });
  ForEachDevice<InductorInstance>(state.run, kInductorList,
                                  [&](InductorInstance& l) { UpdateInductorTemperature(l, tdev_of(l.modelValues)); });
  ForEachDevice<ResistorDevice>(state.run, kResistorList, [&](ResistorDevice& r) {
    UpdateResistorTemperature(r, t, options.tnom, tdev_of(r.modelValues));
  });
  ForEachModel(models, kDiodeTypes, [&](SimModel& m) {
    UpdateDiodeModelTemperature(ValuesOf(m), RunTemperatureOf(defs, m, t), options);
  });
  ForEachModel(models, kBipolarTypesRunTemperatures, [&](SimModel& m) {
    UpdateBipolarModelTemps(ValuesOf(m), RunTemperatureOf(defs, m, t), options);
  });
  ForEachModel(models, kJfetTypes, [&](SimModel& m) {
    UpdateJfetModelTemps(ValuesOf(m), RunTemperatureOf(defs, m, t), options);
  });
  ForEachModel(models, kGasfetTypes, [&](SimModel& m) {
    UpdateGasfetModelTemperature(ValuesOf(m), RunTemperatureOf(defs, m, t), options);
  });
  ForEachModel(models, kMosTypes, [&](SimModel& m) {
    UpdateMosModelTemperature(ValuesOf(m), RunTemperatureOf(defs, m, t), options);
  });
  constexpr std::array<int, 2> kBsim1Types = {kModelBsim1N, kModelBsim1P};
  ForEachModel(models, kBsim1Types, [&](SimModel& m) {
    UpdateBsim1ModelTemperature(m.values.data(), RunTemperatureOf(defs, m, t), options.tnom);
  });
  constexpr std::array<int, 2> kBsim2Types = {kModelBsim2N, kModelBsim2P};
  ForEachModel(models, kBsim2Types, [&](SimModel& m) {
    UpdateBsim2ModelTemperature(m.values.data(), RunTemperatureOf(defs, m, t), options.tnom);
  });
  constexpr std::array<int, 2> kBsim3Types = {kModelBsim3N, kModelBsim3P};
  ForEachModel(models, kBsim3Types, [&](SimModel& m) { UpdateBsim3ModelTemperature(m.values.data(), RunTemperatureOf(defs, m, t)); });
  // The kinds' own routines (the transistors' per-device values).
  for (int row = 0; row < kDeviceListCount; ++row) {
    const DeviceKindRow* kind = DeviceKindOf(row);
    if (kind == nullptr || kind->temperature == nullptr) continue;
    if (const int result = RunDeviceKindPass(state, row, &DeviceKindRow::temperature)) return result;
  }
  // The warnings of the BSIM3 size-dependent update go to the run's model warning list, in place
  // of those of an earlier update of the same run: each device's warnings are listed once.
  if (defs != nullptr) {
    std::vector<ModelWarning>& listed = ModelWarnings(*defs);
    listed.erase(std::remove_if(listed.begin(), listed.end(),
                                [](const ModelWarning& w) { return w.kind == kModelWarningDeviceText; }),
                 listed.end());
    for (const std::string& text : state.run.bsim3Warnings) {
      if (const int error = AddModelWarning(*defs, -1, text, kModelWarningDeviceText); error != kOk) return error;
    }
    if (const int error = ListNegativeRootWarnings(models, *defs); error != kOk) return error;
  }
  // A new run starts its cores unmagnetised.
  SetCoreStates(state.run.deviceLists[kMutualInductanceList], kCoreClear);
  return CheckMathError(state.run.expr);
}

}  // namespace

void ResolveLocalRelativeTemperature(const NetlistDefinitions* defs, const SimModel& model, int t_abs_row, double& tdev,
                                     int t_rel_local_row) {
  if (defs == nullptr || GetModelFlagChar(*defs, &model, t_rel_local_row) == 0) return;
  const auto ako_of = [&](const SimModel* m) -> const SimModel* {
    if (m->statementIndex < 0 || m->statementIndex >= static_cast<int>(defs->modelStatements.size())) {
      return nullptr;
    }
    return defs->modelStatements[static_cast<size_t>(m->statementIndex)].akoModel;
  };
  // An AKO chain never returns to a row (the statements refuse a recursive chain); the bound
  // keeps a damaged one from looping.
  const SimModel* base = ako_of(&model);
  for (size_t steps = 0; base != nullptr && steps <= defs->modelStatements.size(); ++steps) {
    if (GetModelFlagChar(*defs, base, t_abs_row) != 0 &&
        base->values.size() > static_cast<size_t>(t_abs_row)) {
      tdev = base->values[static_cast<size_t>(t_abs_row)] + model.values[static_cast<size_t>(t_rel_local_row)];
      return;
    }
    base = ako_of(base);
  }
}

void RestoreNominalModelValues(NetlistBuildState& build) {
  for (int type = 0; type < kModelTypeCount; ++type) {
    for (SimModel* model = build.modelObjects[static_cast<size_t>(type)].head; model != nullptr; model = model->next) {
      if (!model->nominalValues || model->TextMode()) continue;
      const size_t rows = std::min(model->nominalValues->size(), model->values.size());
      std::copy_n(model->nominalValues->begin(), rows, model->values.begin());
    }
  }
}

int UpdateRunTemperatures(NetlistBuildState& build, EngineState& state, double celsius, bool preparing) {
  const ModelPrepOptions options = ModelPrepOptionsOfRun(state.run);
  ModelObjects& models = build.modelObjects;
  if (const int error = UpdateModelTemperatures(models, state.run, celsius, preparing, options); error != kOk) return error;
  return UpdateInstanceTemperatures(models, build.definitions, state, celsius, options);
}
