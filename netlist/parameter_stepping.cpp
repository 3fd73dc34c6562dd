/*
 * Turns the texts of stepping entries into places to write (a device field, a model parameter or a
 * define) and walks them through their values, one combination for each run. ResolveAllStepEntries
 * comes first and fills the SteppingRun that the later calls share. SetStepsToFirst then saves the
 * present values and writes the first ones, and AdvanceSteps prepares each run, its first call
 * leaving the first values in place. ReresolveStepEntries finds the targets again in a new build
 * without losing the position in the series, and RestoreSteppedValues puts the saved values back.
 * ApplyStepEntry does the work for these walking and restoring calls.
 */
#include "netlist/parameter_stepping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "engine/dc_sweep.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "engine/run_control.h"
#include "engine/value_list.h"
#include "expr/constant_expression.h"
#include "models/capacitor.h"
#include "models/independent_source.h"
#include "models/inductor.h"
#include "models/model_type_table.h"
#include "models/model_type_validation.h"
#include "models/mosfet.h"
#include "models/resistor.h"
#include "netlist/definitions_context.h"
#include "netlist/device_instance.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_state.h"
#include "netlist/sim_model.h"

namespace {

// The definition codes of the SPICE sources.
constexpr int kCurrentSourceCode = 11;
constexpr int kVoltageSourceCode = 30;

std::string EntryParam(const StepEntry& entry) { return entry.param; }

// A model's name as the circuit gives it, with or without the scope it is qualified with.
bool ModelNamedParameterStepping(const SimModel& model, std::string_view name) {
  const std::string& q = model.qualifiedName;
  if (EqualsNoCase(q, name)) return true;
  // The strict size comparison keeps the index of the dot from going below zero. For X1.QMOD and
  // the name QMOD, 7 - 4 - 1 = 2 is the dot, so the name matches; for X1QMOD the character there
  // is a letter or digit, and it does not.
  return q.size() > name.size() && q[q.size() - name.size() - 1] == '.' &&
         EqualsNoCase(std::string_view(q).substr(q.size() - name.size()), name);
}

SimModel* FindSteppedModel(NetlistBuildState& build, int type, std::string_view name) {
  for (SimModel* model = ModelObjectList(build, type).head; model != nullptr; model = model->next) {
    // Text mode models are passed over, and the first match in list order wins, so a name without
    // its scope may stand for one of several models.
    if (!model->TextMode() && ModelNamedParameterStepping(*model, name)) return model;
  }
  return nullptr;
}

const DeviceInstance* FindSteppedPart(const RunContext& run, std::string_view name) {
  for (const DeviceRecord* d = run.deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
    const auto& instance = static_cast<const DeviceInstance&>(*d);
    // A part must match by its whole qualified name; unlike a model it is not found by the last
    // piece of the name alone.
    if (EqualsNoCase(instance.qualifiedName, name)) return &instance;
  }
  return nullptr;
}

// The row of a model parameter, or the id of the message that refuses it.
int ResolveModelParameter(int type, const std::string& param, int& row) {
  // The order matters: the row must be known to lie inside the type's table before its kind is
  // read. Only real parameters can be stepped, and row is meaningful to the caller only when kOk
  // comes back.
  if (param.empty()) return kStepMissingModelParameter;
  row = FindModelParamIndex(type, param);
  if (row < 0 || row >= ModelTypeOf(type).rowCount) return kStepUnknownModelParameter;
  if (ModelTypeOf(type).params[row].kind != kParamReal) return kStepParameterNotNumeric;
  return kOk;
}

bool IsMosType(int type) { return type == kModelNmos || type == kModelPmos; }

// A MOSFET part's steppable device field.
double* ResolveMosfetValueParameter(MosfetDevice& d, std::string_view param, int*& given) {
  // Only L and W have a flag that says the part gave them. For the other fields this stays null,
  // and ApplyStepValue and the restore then leave the flags alone.
  given = nullptr;
  struct Field {
    const char* name;
    double MosfetDevice::*member;
  };
  static const Field kFields[] = {{"VALUE.M", &MosfetDevice::m},     {"VALUE.L", &MosfetDevice::l},
                                  {"VALUE.W", &MosfetDevice::w},     {"VALUE.AD", &MosfetDevice::ad},
                                  {"VALUE.AS", &MosfetDevice::as},   {"VALUE.PD", &MosfetDevice::pd},
                                  {"VALUE.PS", &MosfetDevice::ps},   {"VALUE.NRD", &MosfetDevice::nrd},
                                  {"VALUE.NRS", &MosfetDevice::nrs}, {"VALUE.NRB", &MosfetDevice::nrb},
                                  {"VALUE.NRG", &MosfetDevice::nrg}};
  for (const Field& field : kFields) {
    if (!EqualsNoCase(param, field.name)) continue;
    if (EqualsNoCase(param, "VALUE.L")) given = &d.lGiven;
    if (EqualsNoCase(param, "VALUE.W")) given = &d.wGiven;
    return &(d.*field.member);
  }
  return nullptr;
}

// A SPICE source's steppable field: any source's DC and AC values, and the parameters of its
// waveform's function. A current source names the level parameters with an i for the v.
double* ResolveSourceParameter(TimeSource& source, std::string_view param) {
  SourceWaveform& wave = source.wave;
  // These three exist whatever the waveform, so they are tried before the table, whose rows count
  // only for the waveform the source has now.
  if (EqualsNoCase(param, "DC.VALUE")) return &wave.dcValue;
  if (EqualsNoCase(param, "AC.MAGVAL")) return &wave.acMagnitude;
  if (EqualsNoCase(param, "AC.PHASEVAL")) return &wave.acPhase;
  struct Field {
    int kind;
    const char* name;
    int index;
  };
  static const Field kFields[] = {
      {kWavePulse, "PULSE.V1", 0}, {kWavePulse, "PULSE.V2", 1}, {kWavePulse, "PULSE.TD", 2},
      {kWavePulse, "PULSE.TR", 3}, {kWavePulse, "PULSE.TF", 4}, {kWavePulse, "PULSE.PW", 5},
      {kWavePulse, "PULSE.PER", 6}, {kWaveSin, "SIN.VO", 0},    {kWaveSin, "SIN.VA", 1},
      {kWaveSin, "SIN.FREQ", 2},   {kWaveSin, "SIN.TD", 3},     {kWaveSin, "SIN.DF", 4},
      {kWaveExp, "EXP.V1", 0},     {kWaveExp, "EXP.V2", 1},     {kWaveExp, "EXP.TD1", 2},
      {kWaveExp, "EXP.TC1", 3},    {kWaveExp, "EXP.TD2", 4},    {kWaveExp, "EXP.TC2", 5},
      {kWaveSffm, "SFFM.VO", 0},   {kWaveSffm, "SFFM.VA", 1},   {kWaveSffm, "SFFM.FREQ", 2},
      {kWaveSffm, "SFFM.MI", 3},   {kWaveSffm, "SFFM.FM", 4}};
  for (const Field& field : kFields) {
    std::string name = field.name;
    const size_t dot = name.find('.');
    // For a current source a V right after the dot becomes an I: PULSE.V1 is asked for as PULSE.I1
    // and SIN.VO as SIN.IO, while PULSE.TD stays as it is. The V spelling then no longer matches
    // on a current source.
    if (!source.isVoltage && dot + 1 < name.size() && name[dot + 1] == 'V') name[dot + 1] = 'I';
    // A parameter of another waveform is not found: PULSE.TD on a source with a SIN waveform gives
    // null, which ResolveStepEntry turns into its source error.
    if (field.kind == wave.waveKind && EqualsNoCase(param, name)) return &wave.params[static_cast<size_t>(field.index)];
  }
  return nullptr;
}

// Shows the message and sets the run's fatal error when there is a run to report to.
int Report(RunContext* report, int id) {
  if (report != nullptr) {
    ShowMessage("E", id);
    report->control.fatalError = 1;
  }
  return id;
}

int Report(RunContext* report, int id, const std::string& arg) {
  if (report != nullptr) {
    ShowMessage("E", id, arg);
    report->control.fatalError = 1;
  }
  return id;
}

// A List entry's values: the Value text split at its top-level commas, each item a number or a
// constant expression; blank items are skipped. From and To become the first and last values.
int ParseStepList(StepEntry& entry, std::string_view text, ExprContext& values, RunContext* report) {
  int error = 0;
  entry.list.clear();
  std::string_view rest = text;
  // The second half of the condition lets an empty text in once, so that it ends at the break
  // below and is refused as a missing list. The text "1, ,3" gives the list 1, 3 with From 1 and
  // To 3.
  while (!rest.empty() || entry.list.empty()) {
    const TopLevelSplit split = SplitTopLevelComma(rest);
    std::string item(split.item);
    const size_t first = item.find_first_not_of(" \t");
    if (first == std::string::npos) {
      if (split.rest.empty()) break;
      rest = split.rest;
      continue;
    }
    // One item that cannot be read refuses the whole list; the values read before it stay in the
    // entry, which ResolveStepEntry then marks unresolved.
    const double value = ParseValueEx(item, &error, values);
    if (error != 0) return Report(report, kStepMissingList);
    entry.list.push_back(value);
    rest = split.rest;
  }
  if (entry.list.empty()) return Report(report, kStepMissingList);
  entry.from = entry.list.front();
  entry.to = entry.list.back();
  return kOk;
}

}  // namespace

// The entry's method must be set beforehand, because it decides how the texts are read: a list
// takes everything from the Value text, the other methods take From and To and use the Value text
// as the step.
int ParseStepEntryValues(StepEntry& entry, const StepEntryTexts& texts, ExprContext& values, RunContext* report) {
  if (entry.method == kStepList) return ParseStepList(entry, texts.value, values, report);
  int error = 0;
  entry.from = ParseValueEx(texts.from, &error, values);
  if (error != 0) return Report(report, kStepIllegalFrom);
  entry.to = ParseValueEx(texts.to, &error, values);
  if (error != 0) return Report(report, kStepIllegalTo);
  const double step = ParseValueEx(texts.value, &error, values);
  if (error != 0) return Report(report, kStepIllegalStep);
  const bool log = entry.method == kStepLog;
  entry.step = NormalizeStepValue(entry.from, entry.to, step, log);
  if (!log) {
    // A step of zero could never get from From to To. With From equal to To it is accepted, and
    // CountEntrySteps makes a single step of it.
    if (entry.step == 0.0 && entry.from != entry.to) return Report(report, kStepIllegalStep);
    return kOk;
  }
  if (const int id = CheckLogStepRange(entry.from, entry.to, entry.step); id != kOk) return Report(report, id);
  return kOk;
}

namespace {

// The parameter value of the models an entry writes (its target model, or the first model of
// its type and name).
SimModel* FirstSteppedModel(const SteppingRun& run, const StepEntry& entry) {
  // An entry that names a part holds that part's model directly; an entry that names a model has
  // no pointer and is looked up in the build on each call.
  if (entry.targetModel != nullptr) return entry.targetModel;
  if (!IsModelType(entry.modelType) || run.build == nullptr) return nullptr;
  return FindSteppedModel(*run.build, entry.modelType, entry.modelName);
}

double ReadEntryValue(const SteppingRun& run, const StepEntry& entry) {
  // Without a target the value reads as 0, the same as for a model that is not found or a row
  // outside its values.
  if (entry.partValue) return entry.target != nullptr ? *entry.target : 0.0;
  const SimModel* model = FirstSteppedModel(run, entry);
  if (model == nullptr || entry.parameterIndex < 0 ||
      static_cast<size_t>(entry.parameterIndex) >= model->values.size()) {
    return 0.0;
  }
  return model->values[static_cast<size_t>(entry.parameterIndex)];
}

void WriteModelValue(SimModel& model, int row, double value) {
  if (row >= 0 && static_cast<size_t>(row) < model.values.size()) model.values[static_cast<size_t>(row)] = value;
}

// Writes a value into every model of the entry's type and name and, recursively, every AKO child
// of those that does not give the parameter itself (an AKO child is known from the definitions).
void ApplyStepToNamedModels(NetlistBuildState& build, const NetlistDefinitions* defs, const StepEntry& entry,
                            double value) {
  if (!IsModelType(entry.modelType)) return;
  // The models written so far. It serves as the set of known parents for the search of AKO
  // children, and as each model enters it only once it also makes that search end.
  std::set<const SimModel*> written;
  ItemList<SimModel>& list = ModelObjectList(build, entry.modelType);
  for (SimModel* model = list.head; model != nullptr; model = model->next) {
    if (model->TextMode() || !ModelNamedParameterStepping(*model, entry.modelName)) continue;
    WriteModelValue(*model, entry.parameterIndex, value);
    written.insert(model);
  }
  if (defs == nullptr) return;
  // Passes repeat until one writes nothing, because a child may stand before its parent in the
  // list. With the order C (AKO of B), B (AKO of A), A and a step of A, the first pass reaches B,
  // the second C, and the third finds nothing and ends the loop.
  for (bool more = !written.empty(); more;) {
    more = false;
    for (SimModel* model = list.head; model != nullptr; model = model->next) {
      // The statement index is checked here because it picks the entry of modelStatements just
      // below; a model without a statement there has no known parent.
      if (model->TextMode() || written.count(model) != 0 || model->statementIndex < 0 ||
          model->statementIndex >= static_cast<int>(defs->modelStatements.size())) {
        continue;
      }
      const SimModel* base = defs->modelStatements[static_cast<size_t>(model->statementIndex)].akoModel;
      if (base == nullptr || written.count(base) == 0) continue;
      // A child that gives the parameter itself keeps its own value and does not enter the set, so
      // its own children are not reached through it either.
      if (GetModelFlagChar(*defs, model, entry.parameterIndex) != 0) continue;
      WriteModelValue(*model, entry.parameterIndex, value);
      written.insert(model);
      more = true;
    }
  }
}

// Writes a model entry's value: into its target model, or into every model of its type and
// name and, recursively, every AKO child of those that does not give the parameter itself. A
// value the model type does not allow (a LEVEL it has no model for) is shown, sets the run's
// stepping error and is written nowhere.
void SetSteppedModelParameter(SteppingRun& run, const StepEntry& entry, double value) {
  // The message names the stepped parameter as the Stepping dialog does.
  const NetlistDefinitions* defs = run.definitions;
  const std::string stepped = FormatStepEntryName(entry, true);
  const ModelCheckReport report{defs != nullptr ? defs->window : nullptr, -1, stepped};
  // The check stands before both ways of writing, so a refused value leaves the target model and
  // the named models alike untouched.
  if (ValidateModelLevel(&report, entry.modelType, entry.parameterIndex, value) != kOk) {
    // The error stays in the run: ApplyStepEntry returns it from each later call, even for an
    // unresolved entry, until ResolveAllStepEntries starts the run afresh.
    run.error = kErrorReported;
    return;
  }
  if (entry.targetModel != nullptr) {
    WriteModelValue(*entry.targetModel, entry.parameterIndex, value);
    return;
  }
  if (run.build != nullptr) ApplyStepToNamedModels(*run.build, defs, entry, value);
}

// Writes an entry's value: a part-value entry into its field (marking the field given), a model
// entry through SetSteppedModelParameter.
void ApplyStepValue(SteppingRun& run, const StepEntry& entry, double value) {
  if (entry.partValue) {
    if (entry.target != nullptr) *entry.target = value;
    if (entry.givenFlag != nullptr) *entry.givenFlag = 1;
    return;
  }
  SetSteppedModelParameter(run, entry, value);
}

// The level flag is passed as false, so a LEVEL step of a diode or a GASFET does not ask for a
// rebuild here, while one of a MOSFET or an opamp does.
bool NeedsRebuild(const StepEntry& entry, double old_value, double new_value) {
  return entry.parameterIndex >= 0 && IsModelType(entry.modelType) &&
         ParameterChangeNeedsRebuild(entry.modelType, entry.parameterIndex, false, old_value, new_value);
}

// The entry's value at its list index (List), else after one more step.
double NextValue(const StepEntry& entry) {
  switch (entry.method) {
    case kStepList:
      // The index is the number of values already used, since AdvanceSteps raises it only after
      // the value is taken: at index 1 this gives the second value. The clamp keeps it inside the
      // list, which ParseStepList never accepts empty.
      return entry.list[static_cast<size_t>(std::clamp(entry.index, 0, static_cast<int>(entry.list.size()) - 1))];
    case kStepLog:
      return entry.current * entry.step;
    default:
      return entry.current + entry.step;
  }
}

}  // namespace


// Counts the values an entry goes through, both ends included and at least 1. The result does not
// depend on the position in the series, so it can be taken before any value is written.
int CountEntrySteps(const StepEntry& entry) {
  double count = 1.0;
  switch (entry.method) {
    case kStepList:
      return static_cast<int>(entry.list.size());
    case kStepLog: {
      // The ratio is turned so that it is above 1 when the step leads from From towards To. From
      // 1000 to 1 with step 0.1 it becomes 10, as it is from 1 to 1000 with step 10.
      const double r = std::fabs(entry.from) <= std::fabs(entry.to) ? entry.step : 1.0 / entry.step;
      const double span = std::fabs(std::log(std::fabs(entry.to)) - std::log(std::fabs(entry.from)));
      // From 1 to 1000 by 10 the logarithms give 3, so the count is 3.00003 + 1, cut to 4 values:
      // 1, 10, 100, 1000. A ratio of 1 or less would never arrive, and counts as one value.
      count = r > 1.0 ? span * 1.00001 / std::log(r) + 1.0 : 1.0;
      break;
    }
    default:
      if (entry.step == 0.0) return 1;
      // The factor just above 1 keeps rounding from losing the last value: from 0 to 1 by 0.1 the
      // quotient may come out a hair under 10, but 10.0001 + 1 is still cut to 11.
      count = std::fabs((entry.to - entry.from) / entry.step) * 1.00001 + 1.0;
      break;
  }
  // The cap comes before the conversion, because a tiny step can give a count too large for an
  // int. Lists return earlier and are not capped here.
  return std::max(1, static_cast<int>(std::floor(std::min(count, 1001.0))));
}

// Tells whether a new parameter value changes the circuit's structure, so that writing it into the
// model is not enough. An unknown type or row needs no rebuild.
bool ParameterChangeNeedsRebuild(int model_type, int parameter, bool level_flag, double old_value,
                                 double new_value) {
  if (!IsModelType(model_type) || parameter < 0 || parameter >= ModelTypeOf(model_type).rowCount) return false;
  if (ModelTypeOf(model_type).params[parameter].kind != kParamReal) return true;
  const std::string name = GetModelParamName(model_type, parameter);
  // A series resistance has an internal node only while it is not zero. A change from 0 to 10 or
  // back therefore alters the node structure, while one from 10 to 20 alters only a value.
  const bool zero_change = (old_value == 0.0) != (new_value == 0.0);
  auto is = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) {
      if (name == n) return true;
    }
    return false;
  };
  switch (model_type) {
    case kModelOpamp:
      // These names count whatever the two values are, so a step that leaves the value unchanged
      // still answers true.
      return is({"LEVEL", "TYPE"});
    case kModelDiode:
      return (level_flag && is({"LEVEL"})) || (zero_change && is({"RS"}));
    case kModelNpn:
    case kModelPnp:
    case kModelLateralPnp:  // its series resistances make internal nodes as the other two's do
      return zero_change && is({"RE", "RB", "RC"});
    case kModelNmos:
    case kModelPmos:
      return is({"LEVEL"}) || (zero_change && is({"RD", "RS", "RG", "RB"}));
    case kModelNjf:
    case kModelPjf:
      return zero_change && is({"RD", "RS"});
    case kModelTransmissionLine:
      return is({"F", "NL"});
    case kModelGasfet:
      return (level_flag && is({"LEVEL"})) || (zero_change && is({"RD", "RS"}));
    default:
      return false;
  }
}

// Finds the target first, then reads the values, then counts the steps. An entry that is switched
// off or has no name gives kOk with resolved false, so callers must look at resolved and not only
// at the result.
int ResolveStepEntry(RunContext& context, NetlistBuildState& build, StepEntry& entry, const StepEntryTexts& texts,
                     NetlistDefinitions& defs, bool reported) {
  RunContext* const report = reported ? &context : nullptr;
  // Everything from an earlier resolving goes, including the position and the saved value;
  // ReresolveStepEntries therefore resolves into a separate entry.
  entry = StepEntry();
  entry.flags = texts.flags;
  if ((texts.flags & kStepOn) == 0) return kOk;
  entry.name = UpperCased(texts.name);
  entry.param = UpperCased(texts.param);
  Trim(entry.name);
  Trim(entry.param);
  if (entry.name.empty()) return kOk;
  int error = kOk;
  if ((texts.flags & kStepComponent) != 0) {
    const DeviceInstance* part = FindSteppedPart(context, entry.name);
    if (part != nullptr && (part->device != nullptr || part->valueReference != nullptr)) {
      // An empty parameter, VALUE and names beginning with VALUE. mean the part itself. Other
      // names go to the part's model when it has one.
      const bool value_param = entry.param.empty() || entry.param == "VALUE" || entry.param.starts_with("VALUE.");
      if (part->model != nullptr && !value_param) {
        entry.modelType = part->model->modelType;
        // The part's own model is the target, so the step writes this one object and does not
        // spread to other models of the name or to AKO children.
        entry.targetModel = part->model;
        entry.modelName = part->model->qualifiedName;
        int row = -1;
        error = ResolveModelParameter(entry.modelType, entry.param, row);
        if (error != kOk) {
          return error == kStepUnknownModelParameter ? Report(report, error, entry.param) : Report(report, error);
        }
        entry.parameterIndex = row;
        entry.resolved = true;
      } else if (part->model != nullptr && IsMosType(part->model->modelType) && entry.param.starts_with("VALUE.")) {
        entry.modelType = part->model->modelType;
        entry.target =
            ResolveMosfetValueParameter(*static_cast<MosfetDevice*>(part->device), entry.param, entry.givenFlag);
        // An unknown field ends the run without a message of its own.
        if (entry.target == nullptr) return kErrorReported;
        entry.partValue = entry.resolved = true;
      } else if (part->kind == kVoltageSourceCode || part->kind == kCurrentSourceCode) {
        auto* source = static_cast<TimeSource*>(part->device);
        // A source named without a parameter steps its DC value, whatever its waveform; other
        // names are looked up among the AC values and the waveform's parameters.
        entry.target = entry.param.empty() || entry.param == "VALUE" ? &source->wave.dcValue
                                                                     : ResolveSourceParameter(*source, entry.param);
        if (entry.target == nullptr) return Report(report, kStepSpiceSourceError);
        entry.partValue = entry.resolved = true;
      } else if (part->valueReference != nullptr && !entry.param.starts_with("VALUE.")) {
        // Parts that no case above took, and that offer a reference to their value, are stepped
        // through it. A parameter such as VALUE.X does not come here; the entry stays unresolved
        // and ends as a component not found.
        entry.target = part->valueReference;
        entry.partValue = entry.resolved = true;
      }
      // The flag must be kept now, before the first value is written, because ApplyStepValue sets
      // it to 1 and the restore needs the state it had.
      if (entry.givenFlag != nullptr) entry.savedGiven = *entry.givenFlag;
    }
  } else if ((texts.flags & kStepModel) != 0) {
    // A model entry's name is the type, a blank and the model's name: "NPN QMOD" gives the type
    // word NPN and the name QMOD. Without a blank the model name stays empty and the entry ends as
    // a model not found.
    const size_t blank = entry.name.find(' ');
    const std::string type_word = entry.name.substr(0, blank);
    std::string model_name = blank == std::string::npos ? std::string() : entry.name.substr(blank + 1);
    Trim(model_name);
    const int type = FindModelTypeByName(type_word);
    if (IsModelType(type) && !model_name.empty()) {
      // The type as it was asked for. It stays NMOS or PMOS when the model turns out to be a BSIM
      // one, whose type goes into modelType, and it is part of the comparison that finds entries
      // given twice.
      entry.device = type;
      int found_type = FindSteppedModel(build, type, model_name) != nullptr ? type : -1;
      if (found_type < 0 && IsMosType(type)) {
        // An NMOS or PMOS name may belong to a BSIM model, which is kept in a list of its own
        // type. The lists are tried in this order only when the plain type has no such model, and
        // the first hit stays.
        const int bsim[3] = {type == kModelNmos ? kModelBsim1N : kModelBsim1P, type == kModelNmos ? kModelBsim2N : kModelBsim2P,
                             type == kModelNmos ? kModelBsim3N : kModelBsim3P};
        for (const int t : bsim) {
          if (found_type < 0 && FindSteppedModel(build, t, model_name) != nullptr) found_type = t;
        }
      }
      if (found_type >= 0) {
        int row = -1;
        error = ResolveModelParameter(found_type, entry.param, row);
        if (error != kOk) {
          return error == kStepUnknownModelParameter ? Report(report, error, entry.param) : Report(report, error);
        }
        entry.modelType = found_type;
        entry.modelName = model_name;
        entry.parameterIndex = row;
        entry.resolved = true;
      }
    }
  } else if ((texts.flags & kStepSymbolic) != 0) {
    for (int row = 0; row < defs.defines.RowCount() && !entry.resolved; ++row) {
      for (const DefineEntry& define : defs.defines.Row(row)) {
        // A define with arguments has no single value to step, so functions are passed over. A
        // match has no address to write to; SteppedDefineValue hands the current value to the
        // build as text.
        if (!define.IsFunction() && EqualsNoCase(define.name, entry.name)) {
          entry.resolved = entry.defineStepped = true;
          break;
        }
      }
    }
  }
  entry.method = texts.flags & kStepMethodMask;
  if (entry.method != kStepLog && entry.method != kStepList) entry.method = kStepLinear;
  // The values are read even when no target was found, so a bad value is reported ahead of a
  // missing component, model or define.
  if (const int parse = ParseStepEntryValues(entry, texts, context.expr, report); parse != kOk) {
    entry.resolved = false;
    return parse;
  }
  if (!entry.resolved) {
    const int id = (texts.flags & kStepModel) != 0      ? kStepModelNotFound
                   : (texts.flags & kStepSymbolic) != 0 ? kStepDefineNotFound
                                                        : kStepComponentNotFound;
    return Report(report, id, texts.name);
  }
  entry.steps = CountEntrySteps(entry);
  // The count is checked only after the entry was found, and a refusal takes resolved back so that
  // no later call steps it.
  if (entry.steps > kMaxStepsPerEntry) {
    entry.resolved = false;
    return Report(report, kStepTooManyCases);
  }
  return kOk;
}

int ResolveAllStepEntries(RunContext& context, NetlistBuildState& build, SteppingRun& run,
                          const AnalysisStepping& stepping, NetlistDefinitions& defs) {
  run = SteppingRun();
  run.definitions = &defs;
  run.build = &build;
  run.simultaneous = stepping.simultaneous;
  run.runCount = 0;
  int error = kOk;
  for (size_t i = 0; i < run.entries.size() && error == kOk; ++i) {
    error = ResolveStepEntry(context, build, run.entries[i], stepping.entries[i], defs, true);
    // A stepped define takes effect only through a new build, so the request stands for the whole
    // run and AdvanceSteps rebuilds on each call.
    if (run.entries[i].defineStepped) run.rebuildRequest = true;
  }
  for (size_t i = 0; i < run.entries.size() && error == kOk; ++i) {
    const StepEntry& a = run.entries[i];
    if (!a.resolved) continue;
    for (size_t j = i + 1; j < run.entries.size() && error == kOk; ++j) {
      const StepEntry& b = run.entries[j];
      // Two entries clash when kind, device type and full name agree, case aside. Both would write
      // the same place, and the later restore would bring back a value the other entry had
      // stepped.
      if (!b.resolved || (a.flags & kStepParameterTypeMask) != (b.flags & kStepParameterTypeMask) ||
          a.device != b.device || !EqualsNoCase(FormatStepEntryName(a, true), FormatStepEntryName(b, true))) {
        continue;
      }
      error = Report(&context, kStepTwice, FormatStepEntryName(a, true));
    }
  }
  int common = -1;
  long long product = 1;
  for (const StepEntry& entry : run.entries) {
    if (error != kOk || !entry.resolved) continue;
    run.active = true;
    if (run.simultaneous) {
      // Entries stepped together must have the same count, as they share one position: 5 values
      // beside 5 make 5 runs, 5 beside 4 are refused. Stepped separately, counts of 3 and 4 make
      // 12 runs.
      if (common >= 0 && common != entry.steps) error = Report(&context, kStepSimultaneousCounts);
      common = entry.steps;
    } else {
      // The cap after each multiplication keeps the product small enough for the next one and for
      // the int it is finally stored in.
      product = std::min<long long>(product * entry.steps, 1LL << 30);
    }
  }
  if (error != kOk) {
    run.active = false;
    // After an error no entry stays resolved, so the stepping functions write nothing, and the run
    // count of 1 leaves a single plain run.
    for (StepEntry& entry : run.entries) entry.resolved = false;
    run.runCount = 1;
    return kErrorReported;
  }
  run.runCount = !run.active ? 1 : run.simultaneous ? common : static_cast<int>(product);
  if (run.runCount <= 0) run.runCount = 1;
  return kOk;
}

int ReresolveStepEntries(RunContext& context, NetlistBuildState& build, SteppingRun& run,
                         const AnalysisStepping& stepping, NetlistDefinitions& defs) {
  run.definitions = &defs;
  run.build = &build;
  for (size_t i = 0; i < run.entries.size(); ++i) {
    StepEntry& entry = run.entries[i];
    if (!entry.resolved) continue;
    StepEntry fresh;
    // Resolving into a fresh entry leaves the index, the current value and the saved one of the
    // old entry alone; only what points into the build is taken over.
    if (ResolveStepEntry(context, build, fresh, stepping.entries[i], defs, true) != kOk) return kErrorReported;
    // The new targets; the position in the series and the values before stepping stay.
    entry.target = fresh.target;
    entry.targetModel = fresh.targetModel;
    entry.givenFlag = fresh.givenFlag;
    entry.modelType = fresh.modelType;
    entry.parameterIndex = fresh.parameterIndex;
    // The new build holds the values from the circuit's definitions, so the current step value has
    // to be written again. For a define this writes nothing, since the build has already read it.
    if (const int error = ApplyStepEntry(run, entry, kStepOpRewrite, false); error != kOk) return error;
  }
  return kOk;
}

// Does one operation on one entry. First must come before Next and Restore, because it fills the
// saved and current values they use; advance matters only for Next.
int ApplyStepEntry(SteppingRun& run, StepEntry& entry, int operation, bool advance) {
  if (!entry.resolved) return run.error;
  if (entry.defineStepped) {
    // A define only keeps its values; the build takes the current one.
    switch (operation) {
      case kStepOpFirst:
        entry.current = entry.last = entry.from;
        break;
      case kStepOpNext:
        if (entry.firstCall) {
          entry.firstCall = false;
        } else if (advance) {
          entry.current = NextValue(entry);
        }
        entry.last = entry.current;
        break;
      default:
        break;
    }
    return run.error;
  }
  switch (operation) {
    case kStepOpFirst:
      // The saved value must be read before the first one is written over it.
      entry.saved = ReadEntryValue(run, entry);
      ApplyStepValue(run, entry, entry.from);
      entry.current = entry.last = entry.from;
      if (NeedsRebuild(entry, entry.saved, entry.from)) entry.structureChanged = true;
      break;
    case kStepOpNext:
      // The first Next call keeps the From value that First has written, so the first run uses it;
      // only later calls move on.
      if (entry.firstCall) {
        entry.firstCall = false;
      } else if (advance) {
        entry.current = NextValue(entry);
      }
      ApplyStepValue(run, entry, entry.current);
      // The comparison needs the value of the previous run, so last may be updated only after it.
      if (NeedsRebuild(entry, entry.last, entry.current)) entry.structureChanged = true;
      entry.last = entry.current;
      break;
    case kStepOpRestore:
      if (entry.partValue) {
        if (entry.target != nullptr) *entry.target = entry.saved;
        if (entry.givenFlag != nullptr) *entry.givenFlag = entry.savedGiven;
      } else {
        SetSteppedModelParameter(run, entry, entry.saved);
      }
      break;
    case kStepOpRewrite:
      ApplyStepValue(run, entry, entry.current);
      break;
    default:
      break;
  }
  return run.error;
}

// Entries are met from the last to the first. When they are stepped separately, the first one met
// starts at index 0, as AdvanceSteps will count its first value; the others start at 1, their
// first value already counted.
int SetStepsToFirst(SteppingRun& run) {
  bool first_met = false;
  for (int i = kStepEntryCount - 1; i >= 0; --i) {
    StepEntry& entry = run.entries[static_cast<size_t>(i)];
    entry.index = 0;
    if (!entry.resolved) continue;
    if (const int error = ApplyStepEntry(run, entry, kStepOpFirst, false); error != kOk) return error;
    if (!run.simultaneous && first_met) entry.index = 1;
    first_met = true;
  }
  return kOk;
}

// Works like an odometer whose last entry turns fastest. With entry 0 at 10, 20 and entry 1 at 1,
// 2, 3 successive calls give 10/1, 10/2, 10/3, 20/1, 20/2, 20/3. Entries stepped together all
// advance on each call.
int AdvanceSteps(SteppingRun& run, const std::function<int()>& rebuild, bool& rebuilt) {
  rebuilt = false;
  bool needs_rebuild = run.rebuildRequest;
  bool advanced = false;
  int error = kOk;
  for (int i = kStepEntryCount - 1; i >= 0 && error == kOk; --i) {
    StepEntry& entry = run.entries[static_cast<size_t>(i)];
    if (!entry.resolved) continue;
    // When entries are stepped separately only one may move on in a call; once that has happened
    // the entries after it in this loop keep their values.
    if (entry.index < entry.steps && !(advanced && !run.simultaneous)) {
      error = ApplyStepEntry(run, entry, kStepOpNext, true);
      ++entry.index;
      if (!run.simultaneous) advanced = true;
    } else if (!run.simultaneous) {
      if (advanced) {
        // Writes the same value again without moving on. In the first call this also clears
        // firstCall, without which the entry's first real advance would be swallowed.
        error = ApplyStepEntry(run, entry, kStepOpNext, false);
      } else {
        // Exhausted: back to its first value, and the next entry down advances.
        error = ApplyStepEntry(run, entry, kStepOpRestore, false);
        // The restore just above must precede First, which saves the value it finds: otherwise the
        // last stepped value would be taken for the original. Index 1 counts the first value as
        // used, so the next advance takes the second.
        entry.index = 1;
        if (error == kOk) error = ApplyStepEntry(run, entry, kStepOpFirst, false);
      }
    }
    if (entry.defineStepped || entry.structureChanged) needs_rebuild = true;
    // The mark is cleared once it has been noted, so that one change of structure leads to one
    // rebuild and not to one in each later run.
    entry.structureChanged = false;
  }
  if (error != kOk) {
    // Once a step has failed the entries are dropped, so that no later call writes through them.
    for (StepEntry& entry : run.entries) entry.resolved = false;
    return error;
  }
  // A caller that passes an empty function gets no rebuild, and rebuilt stays false. Otherwise
  // rebuilt is true even when the rebuild itself fails.
  if (!needs_rebuild || !rebuild) return kOk;
  rebuilt = true;
  return rebuild();
}

// SetStepsToFirst must have run, as the saved values come from it. Unresolved entries and defines
// are left as they are.
void RestoreSteppedValues(SteppingRun& run) {
  for (StepEntry& entry : run.entries) ApplyStepEntry(run, entry, kStepOpRestore, false);
}

void RewriteSteppedModelValues(SteppingRun& run) {
  for (StepEntry& entry : run.entries) {
    // Writes straight to the models, without ApplyStepEntry, so the last value and the mark of a
    // changed structure stay as they were. Part values and defines are left out.
    if (entry.resolved && !entry.partValue && !entry.defineStepped) ApplyStepValue(run, entry, entry.current);
  }
}

bool IsStepEntryTarget(const SteppingRun& run, const double* address) {
  for (const StepEntry& entry : run.entries) {
    // The comparison is by address and not by value, so it holds only while the entries point into
    // the present build's devices.
    if (entry.resolved && entry.partValue && entry.target == address) return true;
  }
  return false;
}

void MarkStepTargets(RunContext& run_context, const SteppingRun* run) {
  // With no stepping run this answers false for each device, so a call with null clears marks left
  // from before.
  auto marked = [&](const double* value) { return run != nullptr && IsStepEntryTarget(*run, value); };
  for (DeviceRecord* d = run_context.deviceLists[kResistorList].items.head; d != nullptr; d = d->next) {
    auto& r = static_cast<ResistorDevice&>(*d);
    r.valueIsStepTarget = marked(&r.nominalValue);
  }
  for (DeviceRecord* d = run_context.deviceLists[kCapacitorList].items.head; d != nullptr; d = d->next) {
    auto& c = static_cast<CapacitorDevice&>(*d);
    c.valueIsStepTarget = marked(&c.nominalValue);
  }
  for (DeviceRecord* d = run_context.deviceLists[kInductorList].items.head; d != nullptr; d = d->next) {
    auto& l = static_cast<InductorInstance&>(*d);
    l.valueIsStepTarget = marked(&l.baseInductance);
  }
}

void SetModelParameterFromStep(const StepEntry& entry, SimModel& model, int model_type) {
  // Only entries that name a model by type and name apply here; an entry with a target model
  // writes that one object and must not spread to others of the same name.
  if (!entry.resolved || entry.partValue || entry.defineStepped || entry.targetModel != nullptr) return;
  if (entry.modelType != model_type || !ModelNamedParameterStepping(model, entry.modelName)) return;
  // The value written last is used, so a model set up between two steps gets what the other models
  // of the name already hold.
  WriteModelValue(model, entry.parameterIndex, entry.last);
}

std::string FormatStepEntryName(const StepEntry& entry, bool full) {
  // For R1 with the parameter VALUE the short form is R1 and the full form R1.VALUE; without a
  // parameter both are R1.
  if (entry.param.empty() || (!full && entry.param == "VALUE")) return entry.name;
  return entry.name + "." + EntryParam(entry);
}

bool SteppedDefineValue(const NetlistBuildState& build, std::string_view name, std::string& out) {
  const SteppingRun* run = build.activeStepping;
  if (run == nullptr) return false;
  for (const StepEntry& entry : run->entries) {
    if (!entry.resolved || !entry.defineStepped || !EqualsNoCase(entry.name, name)) continue;
    char text[64];
    // The text carries six significant digits, so 1234567 becomes 1.23457e+06. When no entry steps
    // the define, out is left untouched and the result is false.
    std::snprintf(text, sizeof text, "%g", entry.current);
    out = text;
    return true;
  }
  return false;
}

std::array<double, kStepEntryCount> CurrentStepValues(const SteppingRun& run) {
  std::array<double, kStepEntryCount> values{};
  for (size_t i = 0; i < values.size(); ++i) {
    // An entry that is not resolved reads as 0, so a 0 here does not by itself tell that something
    // is stepped.
    if (run.entries[i].resolved) values[i] = run.entries[i].current;
  }
  return values;
}
