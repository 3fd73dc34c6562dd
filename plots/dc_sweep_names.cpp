/*
 * Gathers the names a DC sweep variable may take from the built parts and the circuit's
 * definitions, and converts between a field's text and its name and parameter. A model is listed
 * as its type name, a space and its own name, and SweepNameModelType relies on that form to get
 * the type back from the first word. That type then selects the parameters SweepParameterNames
 * returns.
 */
#include "plots/dc_sweep_names.h"

#include <algorithm>
#include <cctype>

#include "circuit/component_definition.h"
#include "core/case_compare.h"
#include "core/text_edit.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "models/model_type_params.h"
#include "models/model_type_table.h"
#include "netlist/device_instance.h"
#include "netlist/netlist_build_state.h"

namespace {

// The definition codes of the parts a DC sweep may drive: ISpice, pulse, user and sine sources,
// VSpice; and the two function sources NFI and NFV.
constexpr int kSweptSourceCodes[] = {11, 13, 16, 17, 30};
constexpr int kFunctionSourceCodes[] = {35, 37};

// Compares with exact case and keeps the order of first appearance.
void AddOnce(std::vector<std::string>& names, std::string text) {
  if (std::find(names.begin(), names.end(), text) == names.end()) names.push_back(std::move(text));
}

std::string TrimmedSweepText(std::string_view text) {
  std::string s(text);
  Trim(s);
  return s;
}

}  // namespace

std::vector<std::string> SweepSourceNames(const RunContext& run, bool with_function_sources) {
  std::vector<std::string> names;
  for (const DeviceRecord* d = run.deviceLists[kPartNameList].items.head; d != nullptr; d = d->next) {
    const auto& instance = static_cast<const DeviceInstance&>(*d);
    const bool swept = std::find(std::begin(kSweptSourceCodes), std::end(kSweptSourceCodes), instance.kind) !=
                       std::end(kSweptSourceCodes);
    const bool function = std::find(std::begin(kFunctionSourceCodes), std::end(kFunctionSourceCodes),
                                    instance.kind) != std::end(kFunctionSourceCodes);
    // A built device counts as a link only for the swept sources; a function source needs a model
    // or a value reference, unless the caller asks for function sources regardless.
    const bool linked = instance.model != nullptr || instance.valueReference != nullptr || (swept && instance.device != nullptr);
    if ((swept && linked) || (function && (with_function_sources || linked))) {
      AddOnce(names, instance.qualifiedName);
    }
  }
  return names;
}

std::vector<std::string> SweepVariableNames(const RunContext& run, Circuit& circuit) {
  std::vector<std::string> names{"TEMP"};
  for (std::string& source : SweepSourceNames(run, false)) AddOnce(names, std::move(source));
  const NetlistDefinitions& defs = CircuitDefinitions(circuit);
  // Scanning all models once per type puts the list in type order, whatever order the statements
  // have. Models with a scope above 1 are left out.
  for (int type = 0; type < kModelTypeCount; ++type) {
    for (const ModelStatement& model : defs.modelStatements) {
      if (model.type != type || model.scope > 1) continue;
      AddOnce(names, std::string(ModelTypeOf(type).spiceName) + " " + model.name);
    }
  }
  for (const DefineEntry& entry : defs.defines.Row(0)) {
    // A parameter declared with empty parentheses has an argCount of 0 too, so emptyArgs is tested
    // separately.
    if (entry.isParam && entry.argCount == 0 && !entry.emptyArgs) AddOnce(names, "PARAM " + entry.name);
  }
  return names;
}

// The name is cut to kSweepNameLimit first, then leading spaces are skipped and the word up to the
// next space is upper-cased: "  npn Q1" looks up "NPN". A blank name gives -1.
int SweepNameModelType(std::string_view name) {
  std::string word(name.substr(0, std::min(name.size(), kSweepNameLimit)));
  const size_t start = word.find_first_not_of(' ');
  if (start == std::string::npos) return -1;
  word = word.substr(start, word.find(' ', start) == std::string::npos ? std::string::npos : word.find(' ', start) - start);
  // Going through unsigned char matters because toupper is undefined for negative char values.
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return FindModelTypeByName(word);
}

std::vector<std::string> SweepParameterNames(int model_type) {
  std::vector<std::string> names;
  // Lets the -1 from SweepNameModelType be passed straight in, giving an empty list.
  if (!IsModelType(model_type)) return names;
  const ModelTypeInfo& info = ModelTypeOf(model_type);
  for (int row = 0; row < info.rowCount; ++row) {
    if (info.params[row].kind == kParamReal) names.emplace_back(info.params[row].name);
  }
  return names;
}

// "NPN Q1 (BF)" gives the name "NPN Q1" and the parameter "BF". Without "(" the whole text is the
// name.
SweepField SplitSweepField(std::string_view text) {
  SweepField field;
  const size_t open = text.find('(');
  field.name = TrimmedSweepText(text.substr(0, open));
  if (open != std::string_view::npos) {
    const size_t close = text.find(')', open + 1);
    // A missing ")" takes everything to the end as the parameter; text after the first ")" is
    // dropped.
    field.parameter = TrimmedSweepText(text.substr(open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
  }
  return field;
}

std::string ComposeSweepField(std::string_view name, std::string_view parameter) {
  // The limit covers the name alone and is applied before trimming; the parameter is appended in
  // full.
  std::string text = TrimmedSweepText(name.substr(0, std::min(name.size(), kSweepNameLimit)));
  if (!parameter.empty()) text += "(" + std::string(parameter) + ")";
  return text;
}

bool SweepsTemperature(std::string_view name) { return EqualsNoCase(TrimmedSweepText(name), "TEMP"); }
