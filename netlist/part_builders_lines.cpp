// Builders of the transmission lines (T parts): an ideal line when its model or its value text
// gives ZO, TD, F or NL, else a lossy line; and the pass after the builders that chains the lossy
// lines of each model. Every line owns its model object (TRN objects are never shared), so the
// value text is scanned into the model's own values.
#include <algorithm>
#include <cctype>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "expr/constant_expression.h"
#include "models/ideal_line.h"
#include "models/lossy_line.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "netlist/defines.h"
#include "netlist/device_instance.h"
#include "netlist/device_links.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/part_builders.h"
#include "netlist/sim_model.h"
#include "netlist/statement_template.h"

namespace {

constexpr int kIllegalLineParametersId = 10859;
constexpr int kIllegalLineFrequencyId = 10867;

constexpr int kLineZo = 0, kLineTd = 1, kLineF = 2, kLineNl = 3;
constexpr int kTransmissionLineCode = 15;

// The lossy-line workspace a model object keeps for its lines.
struct LossyLineModelData : ModelDeviceData {
  LossyLineModel model;
};

bool LineValueGiven(const SimModel& model, int row) { return !IsNotGivenValue(model.values[static_cast<size_t>(row)]); }

// Whether a word of the text (at its start or after a blank) is `word` followed by "=" (blanks
// may stand before the "=").
bool LineTextHasKeyword(std::string_view upper, std::string_view word) {
  for (size_t at = upper.find(word); at != std::string_view::npos; at = upper.find(word, at + 1)) {
    if (at > 0 && upper[at - 1] != ' ' && upper[at - 1] != '\t') continue;
    size_t k = at + word.size();
    while (k < upper.size() && (upper[k] == ' ' || upper[k] == '\t')) ++k;
    if (k < upper.size() && upper[k] == '=') return true;
  }
  return false;
}

std::string LineUpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

// The model of the line: the one its MODEL attribute names, or a new TRN object of its own.
SimModel* TransmissionLineModel(NetlistBuildState& build, SchematicItem& part) {
  if (!GetAttributeValue(&part, kAttrModel).empty()) return BindPartModel(build, part);
  NetlistDefinitions* defs = build.definitions;
  if (defs == nullptr) return nullptr;
  SimModel* model = InstantiateModelForType(build, *defs, kModelTransmissionLine, -1);
  if (model == nullptr) SetBuildError(build);
  return model;
}

// The line's own parameters (the value text scanned in, TD worked out from F and NL) become the
// model's nominal values, which every run starts from. A TRN object is never shared, but a copy
// of a statement's object starts out sharing the statement's nominal values: it gets its own.
bool KeepLineValuesNominal(NetlistBuildState& build, SimModel& model) {
  const size_t rows = std::min(static_cast<size_t>(ModelTypeOf(kModelTransmissionLine).rowCount), model.values.size());
  try {
    model.nominalValues = std::make_shared<std::vector<double>>(model.values.begin(), model.values.begin() + rows);
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    return false;
  }
  return true;
}

int BuildIdealLine(const BuilderCall& call, SimModel& model, const std::string& text) {
  SchematicItem& part = *call.part;
  if (!text.empty()) {
    const std::string upper = LineUpperCased(text);
    const bool delay_form = upper.find("TD") != std::string::npos;
    const bool letter_o = upper.find("ZO") != std::string::npos;
    std::string form = delay_form ? "<[Z0=%f][TD=%f]>" : "<[Z0=%f][F=%f][NL=%f]>";
    if (letter_o) form.replace(2, 2, "ZO");
    double* v = model.values.data();
    const TemplateOutput delay_outputs[] = {&v[kLineZo], &v[kLineTd]};
    const TemplateOutput frequency_outputs[] = {&v[kLineZo], &v[kLineF], &v[kLineNl]};
    const std::span<const TemplateOutput> outputs =
        delay_form ? std::span<const TemplateOutput>(delay_outputs) : std::span<const TemplateOutput>(frequency_outputs);
    if (ScanStatementByTemplate(PartSubject(part), form, text, outputs) != kOk) {
      SetBuildError(*call.build);
      return kErrorReported;
    }
  }
  if (!LineValueGiven(model, kLineZo) || (!LineValueGiven(model, kLineTd) && !LineValueGiven(model, kLineF))) {
    return ReportPartError(call.build->definitions, part, kIllegalLineParametersId);
  }
  if (!LineValueGiven(model, kLineTd)) {
    const double f = model.values[kLineF];
    const double nl = model.values[kLineNl];
    if (f == 0.0 || !LineValueGiven(model, kLineNl) || nl == 0.0) return ReportPartError(call.build->definitions, part, kIllegalLineFrequencyId);
    model.values[kLineTd] = nl / f;
  }
  model.values[kLossyIdealFlag] = 1.0;
  if (!KeepLineValuesNominal(*call.build, model)) return kErrorReported;
  auto* line = static_cast<IdealLine*>(ListAddNew(call.run->deviceLists[kIdealTransmissionLineList], 0));
  if (line == nullptr) {
    AbortNetlistOnMemoryError(*call.build);
    return kErrorReported;
  }
  part.builtDevice = line;
  line->owner = PartSubject(part);
  line->model = model.values.data();
  line->pos1 = call.nodes[0];
  line->neg1 = call.nodes[1];
  line->pos2 = call.nodes[2];
  line->neg2 = call.nodes[3];
  line->int1 = MakeInternalNode(*call.build, part, 1.0, "_int1", 0);
  line->int2 = MakeInternalNode(*call.build, part, 1.0, "_int2", 0);
  if (line->int1 < 0 || line->int2 < 0) return kErrorReported;
  line->delay = model.values[kLineTd];
  if (AddModelDeviceInstance(*call.build, line, kTransmissionLineCode, &model, nullptr, part) == nullptr) return kErrorReported;
  return kOk;
}

}  // namespace

int BuildLossyLine(const BuilderCall& call, SimModel& model) {
  SchematicItem& part = *call.part;
  std::string_view text = call.text != nullptr ? std::string_view(*call.text) : std::string_view();
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  double* v = model.values.data();
  if (!text.empty()) {
    // A leading number is the length.
    const size_t end = text.find_first_of(" \t=");
    const std::string first = LineUpperCased(text.substr(0, end));
    if (first != "LEN" && first != "R" && first != "L" && first != "G" && first != "C") {
      v[kLossyLen] = ParseValue(text.substr(0, end));
      text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
  }
  const TemplateOutput outputs[] = {&v[kLossyLen], &v[kLossyR], &v[kLossyL], &v[kLossyG], &v[kLossyC]};
  if (!text.empty() && ScanStatementByTemplate(PartSubject(part), "<[LEN=%f][R=%f][L=%f][G=%f][C=%f]>", text,
                                               outputs) != kOk) {
    SetBuildError(*call.build);
    return kErrorReported;
  }
  v[kLossyIdealFlag] = 0.0;
  if (!KeepLineValuesNominal(*call.build, model)) return kErrorReported;
  auto* line = static_cast<LossyLine*>(ListAddNew(call.run->deviceLists[kLossyTransmissionLineList], 0));
  if (line == nullptr) {
    AbortNetlistOnMemoryError(*call.build);
    return kErrorReported;
  }
  part.builtDevice = line;
  line->owner = PartSubject(part);
  line->index = call.run->deviceLists[kLossyTransmissionLineList].items.count;
  line->pos1 = call.nodes[0];
  line->neg1 = call.nodes[1];
  line->pos2 = call.nodes[2];
  line->neg2 = call.nodes[3];
  try {
    if (model.deviceData[0] == nullptr) model.deviceData[0] = std::make_unique<LossyLineModelData>();
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(*call.build);
    return kErrorReported;
  }
  auto& data = static_cast<LossyLineModelData&>(*model.deviceData[0]);
  data.model.values = model.values.data();
  if (data.model.statementOwner == nullptr) data.model.statementOwner = line->owner;
  line->model = &data.model;
  if (AddModelDeviceInstance(*call.build, line, kTransmissionLineCode, &model, nullptr, part) == nullptr) return kErrorReported;
  return kOk;
}

int BuildTransmissionLine(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  SimModel* model = TransmissionLineModel(*call.build, part);
  if (model == nullptr) return kErrorReported;
  const std::string text = call.text != nullptr ? *call.text : std::string();
  bool ideal = false;
  if (const NetlistDefinitions* defs = call.build->definitions; defs != nullptr) {
    for (const int row : {kLineZo, kLineTd, kLineF, kLineNl}) ideal = ideal || GetModelFlagChar(*defs, model, row) != 0;
  }
  const std::string upper = LineUpperCased(text);
  for (const std::string_view word : {"F", "TD", "NL"}) ideal = ideal || LineTextHasKeyword(upper, word);
  return ideal ? BuildIdealLine(call, *model, text) : BuildLossyLine(call, *model);
}

int LinkLossyLines(RunContext& run, Circuit&) {
  // The lines of each model, in list order; the model keeps the first.
  DeviceList& lines = run.deviceLists[kLossyTransmissionLineList];
  for (DeviceRecord* node = lines.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<LossyLine*>(node);
    line->model->firstLine = nullptr;
  }
  for (DeviceRecord* node = lines.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<LossyLine*>(node);
    line->nextOfModel = nullptr;
    if (line->model->firstLine == nullptr) {
      line->model->firstLine = line;
      continue;
    }
    LossyLine* last = line->model->firstLine;
    while (last->nextOfModel != nullptr) last = last->nextOfModel;
    last->nextOfModel = line;
  }
  return kOk;
}
