/*
 * Loads, edits and saves the parameters of a .MODEL statement for the schematic's attribute and
 * model editing. The functions read the circuit's collected definitions, so
 * CollectAttributeDialogDefinitions has to come first and ReleaseAttributeDialogDefinitions last.
 * LoadModelParameters fills a ModelParameterSet with parallel lists of names, texts, values and
 * given flags; edits pass through StoreTypedText and SetText, and SaveModelParameters writes the
 * set back into the circuit's text. Models are built in a separate one-off build and copied into
 * the set before that build goes.
 */
#include "editors/schematic/model_parameter_edit.h"

#include <algorithm>
#include <cctype>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/schematic_item.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "editors/schematic/attribute_editing.h"
#include "engine/simulation_options.h"
#include "expr/constant_expression.h"
#include "models/model_type_table.h"
#include "models/model_type_value_text.h"
#include "models/model_type_validation.h"
#include "netlist/definitions_context.h"
#include "netlist/model_libraries.h"
#include "netlist/model_statement.h"
#include "netlist/model_text_writer.h"
#include "netlist/model_text_writer_commands.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/one_off_build.h"
#include "netlist/part_names.h"
#include "netlist/sim_model.h"
#include "netlist/simulation_arrays.h"
#include "plots/open_analysis.h"

namespace {

constexpr int kMessageNoModelName = 3030;
constexpr int kMessageInvalidNumber = 13388;
constexpr int kReleaseAllBuildData = 255;
constexpr int kReleaseForDialog = 72;  // the appended parts and the marked attributes

// Gives at least one line, and a text ending in a line end gives a last empty one: "A\n" becomes
// "A" and "". JoinTextAreaLines turns that back into "A\n", so lines that are not edited keep
// their places.
std::vector<std::string> SplitTextAreaLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t end = text.find('\n', start);
    const bool last = end == std::string::npos;
    if (last) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (last) break;
    start = end + 1;
  }
  return lines;
}

std::string JoinTextAreaLines(const std::vector<std::string>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i != 0) text += '\n';
    text += lines[i];
  }
  return text;
}

// Whether a text begins with ".MODEL <name>" (case ignored), the name ending at a blank or "(".
bool StartsModelStatement(std::string_view line, std::string_view name) {
  size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  line.remove_prefix(at);
  if (!StartsWithNoCase(line, ".MODEL")) return false;
  // 6 is the length of ".MODEL". The blank tested next keeps a longer word with the same beginning
  // from matching.
  line.remove_prefix(6);
  if (line.empty() || (line.front() != ' ' && line.front() != '\t')) return false;
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  if (!StartsWithNoCase(line, name)) return false;
  line.remove_prefix(name.size());
  // The name must end here, so a search for "Q1" does not hit "Q10".
  return line.empty() || line.front() == ' ' || line.front() == '\t' || line.front() == '(';
}

// A statement from text counts only at circuit scope and when its source names no file, the
// window's title or the circuit's own file. Text that came from another file is not the circuit's
// own.
bool IsCircuitOwnStatement(const NetlistDefinitions& defs, const ModelStatement& row) {
  if (row.source.origin == kOriginCircuitObject) return true;
  if (row.source.origin != kOriginCircuitText || row.scope != kCircuitScope) return false;
  return row.source.fileName.empty() || EqualsNoCase(row.source.fileName, defs.windowTitle) ||
         (!defs.fileName.empty() && EqualsNoCase(row.source.fileName, defs.fileName));
}

}  // namespace

// Setting the same text again changes nothing, so it neither raises modified nor marks the row as
// given. The number in values is left to the caller.
bool ModelParameterSet::SetText(int row, const std::string& text) {
  if (row < 0 || row >= static_cast<int>(texts.size())) return false;
  const size_t r = static_cast<size_t>(row);
  if (texts[r] == text) return false;
  texts[r] = text;
  given[r] = 1;
  modified = true;
  return true;
}

// Checks come before any change, so a refused entry leaves the set as it was. False means either
// refused or unchanged; only a refusal for an invalid number shows its message here. Parameters
// that are not real numbers are stored as text without a check.
bool ModelParameterSet::StoreTypedText(int row, const std::string& text) {
  if (row < 0 || row >= static_cast<int>(texts.size()) || !IsModelType(type)) return false;
  const ModelParamInfo& param = ModelTypeOf(type).params[row];
  if (param.kind == kParamReal) {
    // "undefined" is accepted only where the default is itself the not-given value. The old number
    // then stays in values.
    const bool undefined = EqualsNoCase(text, "undefined");
    if (undefined && !IsNotGivenValue(param.defaultValue)) {
      ShowMessage("E", kMessageInvalidNumber);
      return false;
    }
    if (!undefined) {
      int error = 0;
      const double value = ParseValueEx(text, &error, FieldExpressionContext());
      if (error != 0) {
        ShowMessage("E", kMessageInvalidNumber);
        return false;
      }
      // A MOSFET's LEVEL is checked by the level rule of the panel instead.
      const ModelCheckReport report;
      const bool level = row == 0 && IsMosfetModelType(type);
      if (!level && ValidateModelParameter(&report, type, row, value, {}, true) != 0) return false;
      // Stored before the text is compared, so the value is refreshed even when the same
      // expression is typed again. This needs values to be as long as texts, as the loading
      // functions make it.
      values[static_cast<size_t>(row)] = value;
    }
  }
  return SetText(row, text);
}

// The range test relies on the BSIM model types being numbered without a gap from kModelBsim1N to
// kModelBsim3P.
bool IsMosfetModelType(int type) {
  return type == kModelNmos || type == kModelPmos || (type >= kModelBsim1N && type <= kModelBsim3P);
}

// Without a statement only levels 1 to 3 fit. With one, the level must belong to the statement's
// own type, so a BSIM1 model takes 4 and nothing else; types that are not MOSFETs take any level.
bool ModelLevelFits(int type, bool has_statement, int level) {
  if (!has_statement) return level >= 1 && level <= 3;
  switch (type) {
    case kModelNmos:
    case kModelPmos: return level >= 1 && level <= 3;
    case kModelBsim1N:
    case kModelBsim1P: return level == 4;
    case kModelBsim2N:
    case kModelBsim2P: return level == 5;
    case kModelBsim3N:
    case kModelBsim3P: return level == 8;
    default: return true;
  }
}

// Expects kModelNmos or kModelPmos, since only kModelPmos selects the P side. Level 8 for
// kModelPmos gives kModelBsim3P, and a level no type serves, such as 6, gives -1.
int ModelTypeForLevel(int component_type, int level) {
  const bool p_side = component_type == kModelPmos;
  if (level >= 1 && level <= 3) return component_type;
  if (level == 4) return p_side ? kModelBsim1P : kModelBsim1N;
  if (level == 5) return p_side ? kModelBsim2P : kModelBsim2N;
  if (level == 8) return p_side ? kModelBsim3P : kModelBsim3N;
  return -1;
}

// An undefined level counts as 1. Text that does not parse gives 0, which fits no MOSFET type, and
// a fraction is cut off, so "3.9" reads as 3.
int TypedModelLevel(const std::string& text) {
  if (EqualsNoCase(text, "undefined")) return 1;
  int error = 0;
  const double value = ParseValueEx(text, &error, FieldExpressionContext());
  return error != 0 ? 0 : static_cast<int>(value);
}

namespace {

// The build the model parameter editor makes the model it reads in, reading the circuit's
// definitions; bound to the thread for messages while it lives, so that the messages of the
// model fail it. The objects go with it, and a build running on the window thread (an open
// analysis) keeps every object of its own.
class ModelEditorBuild {
 public:
  explicit ModelEditorBuild(NetlistDefinitions& defs) { GiveBuildDefinitions(one_off_.build, defs); }
  NetlistBuildState& Build() { return one_off_.build; }

 private:
  OneOffNetlistBuild one_off_;
};

}  // namespace

// Puts the type's defaults into the set and leaves its name, source and fromCircuit alone. If no
// model can be made, the set is untouched.
bool ResetModelParameters(Circuit& circuit, int type, ModelParameterSet& set) {
  if (!IsModelType(type)) return false;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  ModelEditorBuild editing(defs);
  // Row -1 means that no statement is read, so the object holds the type's defaults.
  SimModel* model = InstantiateModel(editing.Build(), defs, type, -1, true, true);
  const bool made = model != nullptr && !model->texts.empty();
  if (made) {
    const ModelTypeInfo& info = ModelTypeOf(type);
    set.type = type;
    set.names.clear();
    set.texts.clear();
    set.values.clear();
    for (int r = 0; r < info.rowCount; ++r) {
      set.names.push_back(GetModelParamName(type, r));
      set.texts.push_back(model->texts[static_cast<size_t>(r)]);
      // The object may hold fewer values than the type has rows; the rest become 0.0 so that the
      // lists stay equally long.
      set.values.push_back(r < static_cast<int>(model->values.size()) ? model->values[static_cast<size_t>(r)] : 0.0);
    }
    // No row counts as given after a reset, but the set is still marked modified because its
    // former texts are gone.
    set.given.assign(set.names.size(), 0);
    set.modified = true;
  }
  return made;
}

bool CollectAttributeDialogDefinitions(Circuit& circuit) {
  // The dialog reads the circuit's own definitions afterwards; the build is the collection's own.
  OneOffNetlistBuild collection;
  const int error = collection.CollectDefinitions(&circuit);
  // Runs after a failed collection as well. The caller still has to call
  // ReleaseAttributeDialogDefinitions, whatever the result.
  ClearSimulationArrays(CircuitDefinitions(circuit), kReleaseForDialog);
  return error == 0;
}

void ReleaseAttributeDialogDefinitions(Circuit& circuit) {
  ClearSimulationArrays(CircuitDefinitions(circuit), kReleaseAllBuildData);
}

std::vector<std::string> CircuitModelNames(Circuit& circuit, int type) {
  std::vector<std::string> names;
  if (!IsModelType(type)) return names;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  for (const ModelStatement& row : defs.modelStatements) {
    // A lateral PNP part may also use an ordinary PNP model, so those names are offered as well.
    if (ModelTypeMatches(type, row.type) || (type == kModelLateralPnp && row.type == kModelPnp)) {
      names.push_back(row.name);
    }
  }
  LibrarySearch search;
  search.mode = kSearchModelNames;
  search.type = type;
  SearchModelLibraries(defs, search);
  names.insert(names.end(), search.names.begin(), search.names.end());
  // unique removes only neighbours, so the sort must come first. A name held by both the circuit
  // and a library is then listed once.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool LoadModelParameters(Circuit& circuit, int type, const std::string& name, ModelParameterSet& set) {
  // Cleared before any check, so a failed load leaves an empty set and not the previous model.
  set = ModelParameterSet();
  const std::string upper = UpperCased(name);
  if (!IsModelType(type) || upper.empty()) return false;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  if (CheckPartName(defs, upper, kCircuitScope, kCheckCharacters, nullptr)) return false;
  const int row = FindModelStatement(defs, type, kCircuitScope, upper);
  int object_type = type;
  // The statement decides the type of the object, which can differ from the one asked for. Names,
  // texts and set.type below follow this type.
  if (row >= 0) object_type = ObjectModelType(defs.modelStatements[static_cast<size_t>(row)]);
  // A fresh object, not one a run shares: its texts are the statement's as written.
  ModelEditorBuild editing(defs);
  // With a statement the object is made from its row; without one it is made from the type alone
  // and holds defaults. A name not found is therefore no failure: it loads as a new model "In
  // Memory".
  SimModel* model = row >= 0 ? InstantiateModel(editing.Build(), defs, kModelRequestPart, row, true, false)
                             : InstantiateModel(editing.Build(), defs, object_type, -1, true, true);
  if (model == nullptr || model->texts.empty()) return false;
  const ModelTypeInfo& info = ModelTypeOf(object_type);
  set.type = object_type;
  set.name = upper;
  for (int r = 0; r < info.rowCount; ++r) {
    set.names.push_back(GetModelParamName(object_type, r));
    set.texts.push_back(model->texts[static_cast<size_t>(r)]);
    set.values.push_back(r < static_cast<int>(model->values.size()) ? model->values[static_cast<size_t>(r)] : 0.0);
  }
  set.given.assign(set.names.size(), 0);
  if (row >= 0) {
    const ModelStatement& statement = defs.modelStatements[static_cast<size_t>(row)];
    // Bounded by both lists, since the statement may carry fewer flags than the type has rows; the
    // others stay 0.
    for (size_t r = 0; r < set.given.size() && r < statement.givenFlags.size(); ++r) set.given[r] = statement.givenFlags[r];
    set.source = "Source:" + (statement.source.fileName.empty() ? defs.windowTitle : statement.source.fileName);
    set.fromCircuit = IsCircuitOwnStatement(defs, statement);
  } else {
    set.source = "In Memory";
  }
  return true;
}

std::string ModelStatementText(const ModelParameterSet& set) {
  // A text that reads as its value is written from the value; other texts (expressions, the
  // statement's own spelling of a number) are written as they are.
  std::vector<std::string> texts = set.texts;
  for (size_t row = 0; row < texts.size() && row < set.values.size(); ++row) {
    // A cleared text makes the writer use the number. If the value 100 is formatted as "100", a
    // text "100" is cleared while "2*50" is kept as typed. Only the copy changes, not the set.
    if (EqualsNoCase(texts[row], FormatParamValue(set.type, static_cast<int>(row), set.values[row], ""))) {
      texts[row].clear();
    }
  }
  return WriteModelStatement(set.type, kWritePlusContinuation | kWriteGivenOnly, OptionSettingsWidth(), set.values,
                             set.name, set.given, texts);
}

// Looks for the statement in the text area, then in the grid texts, and appends it when neither
// has it. The set's modified flag is cleared only once the text has been written.
int SaveModelParameters(Circuit& circuit, ModelParameterSet& set) {
  if (set.Empty()) return kErrorReported;
  const std::string statement = ModelStatementText(set);
  if (statement.empty()) return kErrorReported;
  std::vector<std::string> statement_lines = SplitTextAreaLines(statement);
  while (!statement_lines.empty() && statement_lines.back().empty()) statement_lines.pop_back();

  // The statement in the text area: its line and its "+" continuation lines are replaced.
  std::vector<std::string> lines = SplitTextAreaLines(circuit.textArea);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!StartsModelStatement(lines[i], set.name)) continue;
    size_t end = i + 1;
    while (end < lines.size() && !lines[end].empty() && lines[end].front() == '+') ++end;
    // For ".MODEL Q1 NPN(BF=100", "+IS=1F)" and "R1 1 0 1K" with i = 0, end is 2: both model lines
    // go and the resistor stays. The new lines take their place, so the statement keeps its
    // position.
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.begin() + static_cast<std::ptrdiff_t>(end));
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i), statement_lines.begin(), statement_lines.end());
    circuit.textArea = JoinTextAreaLines(lines);
    set.modified = false;
    return kOk;
  }
  // A statement held by a grid text of the schematic.
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (!StartsModelStatement(text->text, set.name)) continue;
    // The grid text is taken to hold this statement alone, so its whole text is replaced.
    text->text = JoinTextAreaLines(statement_lines);
    set.modified = false;
    return kOk;
  }
  // A model from a library, or one only in memory: added at the end after an empty line.
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // Trailing empty lines were dropped just before, so exactly one separates the model from the
  // text above. An empty text area gets none.
  if (!lines.empty()) lines.emplace_back();
  lines.insert(lines.end(), statement_lines.begin(), statement_lines.end());
  circuit.textArea = JoinTextAreaLines(lines);
  set.modified = false;
  // The circuit's text now holds the statement, wherever the model was loaded from.
  set.fromCircuit = true;
  return kOk;
}

bool CheckComponentModel(Circuit& circuit, const AttributeModelSettings& settings, const SchematicItem& copy,
                         bool name_changed) {
  if (!settings.hasModel) return true;
  // Digital parts keep their I/O model's name in an attribute of its own, not in the one the
  // settings give.
  const int attribute = settings.modelType == kModelDigitalIo ? static_cast<int>(kAttrIoModel) : settings.modelAttribute;
  const std::string name = UpperCased(GetAttributeValue(&copy, attribute));
  if (name.empty()) {
    if (settings.modelOptional) return true;
    ShowMessage("E", kMessageNoModelName);
    return false;
  }
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  if (CheckPartName(defs, name, kCircuitScope, kReportFound | kCheckCharacters, nullptr)) return false;
  // The circuit is searched first, so a model it already has is not copied from a library again.
  if (name_changed && FindModelStatementUpScopes(defs, settings.modelType, kCircuitScope, name) < 0) {
    // A model only a library holds becomes part of the circuit.
    int row = FindLibraryModel(defs, settings.modelType, name);
    int type = settings.modelType;
    // As in CircuitModelNames, a lateral PNP falls back to an ordinary PNP. The type changes with
    // it, because the model has to be written under the type it was found as.
    if (row < 0 && type == kModelLateralPnp) {
      row = FindLibraryModel(defs, kModelPnp, name);
      type = kModelPnp;
    }
    if (row >= 0) WriteCircuitModelsText(circuit, name, type, OptionSettingsWidth());
  }
  // A name found neither in the circuit nor in a library is accepted too.
  return true;
}
