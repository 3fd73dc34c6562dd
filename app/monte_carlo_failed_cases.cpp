/*
 * Turns the failure reports in a numeric output file into edits on a circuit copy.
 * ReadMonteCarloFailures joins continuation lines and groups the model statements under their
 * failing case. For such a case ApplyFailedCase splits the statements, comments out the
 * definitions they replace, looks for a free name and hands the listed parts to SetModelOfParts,
 * which also appends the new statement. The searches and the commenting out walk the circuit's
 * texts through ForEachStatementLine, so a statement appended for one model is seen when the next
 * one looks for a free name. CircuitLibraryModels can answer the library half of that name check.
 */
#include "app/monte_carlo_failed_cases.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/grid_text.h"
#include "circuit/library_component.h"
#include "circuit/schematic_item.h"
#include "circuitfiles/circuit_document.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "editors/schematic/model_parameter_edit.h"
#include "netlist/model_statement.h"

namespace {

// The longest part of a model statement kept.
constexpr size_t kModelPartLength = 90;
// Case circuit names fit eight characters.
constexpr size_t kCaseNameLength = 8;
// The model type of digital I/O models, whose parts name theirs in I/O MODEL as well.
constexpr int kModelTypeDigitalIo = 31;

bool IsReportBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimmedView(std::string_view text) {
  while (!text.empty() && IsReportBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsReportBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Takes the next word off the front of `text` and leaves the rest, starting at the character that
// ended the word. An empty result means that nothing is left or, with `stop_at_parenthesis`, that
// "(" comes first. "NPN(BF=100)" gives "NPN" and leaves "(BF=100)". The word is a view into the
// caller's characters, so those must outlive it.
std::string_view NextWord(std::string_view& text, bool stop_at_parenthesis) {
  text = TrimmedView(text);
  size_t end = 0;
  while (end < text.size() && !IsReportBlank(text[end]) && !(stop_at_parenthesis && text[end] == '(')) ++end;
  const std::string_view word = text.substr(0, end);
  text.remove_prefix(end);
  return word;
}

// The model type of a type word, or -1.
int ModelTypeOfWord(std::string_view word) { return FindModelTypeInStatement(UpperCased(word) + " "); }

// Each text of the circuit that may hold model statements, one line at a time: the text area's
// lines and the grid texts' lines. `visit` gets the line and whether it stands in the text area;
// it may change the line.
template <typename Visit>
void ForEachStatementLine(Circuit& circuit, Visit&& visit) {
  const auto walk = [&](std::string& text, bool text_area) {
    size_t start = 0;
    // With <= an empty text is visited once as an empty line, and so is the empty line after a
    // closing newline.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      // The next start comes from an `end` measured before this replacement, so a visitor that
      // returns true must keep the line's length.
      if (visit(line, text_area)) text.replace(start, end - start, line);
      start = end + 1;
    }
  };
  walk(circuit.textArea, true);
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) walk(text->text, false);
}

// Whether a line is a .MODEL statement of the name and model type.
bool DefinesModel(std::string_view line, std::string_view name, int model_type) {
  ModelStatementParts parts;
  return SplitFailedModelStatement(line, parts) && EqualsNoCase(parts.name, name) &&
         ModelTypeOfWord(parts.type) == model_type;
}

bool CircuitDefinesModel(Circuit& circuit, std::string_view name, int model_type) {
  bool found = false;
  // The visitor returns false, so this walk changes nothing. It goes on to the end after a match,
  // but `found` then spares the remaining lines from being split.
  ForEachStatementLine(circuit, [&](std::string& line, bool) {
    found = found || DefinesModel(line, name, model_type);
    return false;
  });
  return found;
}

// The statement of the name and type is commented out where it stands: ";" in the text area,
// "*" in a grid text.
void CommentOutModel(Circuit& circuit, std::string_view name, int model_type) {
  ForEachStatementLine(circuit, [&](std::string& line, bool text_area) {
    if (!DefinesModel(line, name, model_type)) return false;
    const size_t first = line.find_first_not_of(" \t");
    // DefinesModel has matched, so the first character after the blanks is the dot of .MODEL.
    // Overwriting it keeps the length that ForEachStatementLine relies on, and the line no longer
    // splits as a statement: ".MODEL Q1 NPN" becomes ";MODEL Q1 NPN" in the text area.
    line[first] = text_area ? ';' : '*';
    return true;
  });
}

// Puts the line on a line of its own and leaves it without a newline; the next call adds that one.
// The heading ApplyFailedCase appends has no closing newline either and relies on this.
void AppendTextLine(Circuit& circuit, std::string_view line) {
  if (!circuit.textArea.empty() && circuit.textArea.back() != '\n') circuit.textArea += '\n';
  circuit.textArea += line;
}

}  // namespace

int ReadMonteCarloFailures(const std::string& path, std::vector<FailedCase>& cases) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return kErrorFileNotFound;
  // Logical lines: a line that begins with "+" continues the statement before it.
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    while (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string_view trimmed = TrimmedView(line);
    // A "+" line with nothing before it has no statement to continue and is stored as a line of
    // its own.
    if (!trimmed.empty() && trimmed.front() == '+' && !lines.empty()) {
      // ".MODEL Q1 NPN" followed by "+ BF=100" becomes ".MODEL Q1 NPN BF=100".
      lines.back() += " " + std::string(TrimmedView(trimmed.substr(1)));
    } else {
      lines.push_back(line);
    }
  }
  std::string temperature;
  std::string parts;
  // The first two tests look anywhere in the line and heed case; the other two need the words at
  // its start and ignore case. `temperature` stays in force for later cases until another heading
  // replaces it.
  for (const std::string& line : lines) {
    const std::string_view trimmed = TrimmedView(line);
    if (line.find("Temperature") != std::string::npos) {
      temperature = line;
    } else if (line.find("occurred for the following parameters") != std::string::npos) {
      cases.push_back(FailedCase{temperature, line, {}});
      // Part names of the previous case must not reach a model of this one that has no "model
      // for:" line before it.
      parts.clear();
    } else if (StartsWithNoCase(trimmed, "model for:")) {
      // "model for:" is ten characters long. The names stay valid for further statements until the
      // next such line or the next case.
      parts = std::string(TrimmedView(trimmed.substr(10)));
    } else if (StartsWithNoCase(trimmed, ".MODEL") && !cases.empty()) {
      cases.back().models.push_back(FailedModel{parts, std::string(trimmed)});
    }
  }
  return 0;
}

std::string FailedCaseName(std::string_view title, int counter) {
  const std::string number = std::to_string(counter);
  // With the title "AMPLIFIER" and counter 12, 9 + 2 is not below 8, so 8 - 2 = 6 characters are
  // kept and the name is "AMPLIF12". With "AMP" and 12 the whole title fits: "AMP12".
  if (title.size() + number.size() < kCaseNameLength) return std::string(title) + number;
  // A number of eight digits or more leaves no room for the title; the test keeps the unsigned
  // subtraction from wrapping round.
  const size_t keep = number.size() < kCaseNameLength ? kCaseNameLength - number.size() : 0;
  return std::string(title.substr(0, keep)) + number;
}

std::string NextFailedCasePath(const std::string& folder, std::string_view title, int& counter,
                               const std::function<bool(const std::string&)>& taken) {
  // `counter` stays at the value used, so a second call gives the same path unless `taken` now
  // reports it or the caller has moved the counter on. The loop ends only when `taken` returns
  // false.
  for (;; ++counter) {
    const std::string path = (std::filesystem::path(folder) / (FailedCaseName(title, counter) + ".CIR")).string();
    if (!taken(path)) return path;
  }
}

bool SplitFailedModelStatement(std::string_view statement, ModelStatementParts& parts) {
  std::string_view text = TrimmedView(statement);
  // Here `parts` is still untouched; when the name or type is missing, it has been partly filled
  // although the result is false.
  if (!EqualsNoCase(NextWord(text, false), ".MODEL")) return false;
  parts.name = std::string(NextWord(text, false).substr(0, kModelPartLength));
  parts.akoBase.clear();
  // The type may touch its parameter list, as in "NPN(BF=100)", so the word also ends at "(". The
  // name is read without that stop, so a parenthesis inside it is kept.
  std::string_view type = NextWord(text, true);
  if (StartsWithNoCase(type, "AKO:")) {
    parts.akoBase = std::string(type.substr(4).substr(0, kModelPartLength));
    type = NextWord(text, true);
  }
  parts.type = std::string(type.substr(0, kModelPartLength));
  parts.rest = std::string(TrimmedView(text).substr(0, kModelPartLength));
  return !parts.name.empty() && !parts.type.empty();
}

bool SetModelOfParts(Circuit& circuit, std::string_view old_name, std::string_view new_name,
                     const std::string* model_text, std::string_view part, int model_type) {
  bool changed = false;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind != kItemComponent || item->component == nullptr) continue;
    if (!EqualsNoCase(TrimmedView(GetAttributeValue(item, kAttrPart)), part)) continue;
    // Only the first part of the name.
    const ComponentDefinition* definition = FindComponentDefinition(item->component->definition);
    if (definition != nullptr && definition->modelType == model_type) {
      // The attribute to change follows from the component's domain, not from the statement.
      std::vector<AttributeKey> keys = {definition->domain == kDomainDigital ? kAttrTimingModel : kAttrModel};
      if (model_type == kModelTypeDigitalIo) keys.push_back(kAttrIoModel);
      for (const AttributeKey key : keys) {
        // An attribute that names some other model is left alone, so a part that does not use the
        // old model is not moved to the failing values.
        if (!EqualsNoCase(TrimmedView(GetAttributeValue(item, key)), old_name)) continue;
        SetAttribute(circuit, *item, key, new_name);
        changed = true;
      }
    }
    break;
  }
  // The statement is appended even when no component matched or no attribute changed; the result
  // speaks of the attributes alone.
  if (model_text != nullptr) AppendTextLine(circuit, ".MODEL " + std::string(new_name) + " " + *model_text);
  return changed;
}

void ApplyFailedCase(CircuitDocument& copy, const FailedCase& failed, const LibraryModelKnown& library_knows) {
  Circuit& circuit = copy.circuit;
  circuit.textArea += "\n;****\n" + failed.temperatureLine + "\n" + failed.failureLine;
  for (AnalysisKindSetup& kind : copy.analyses.kinds) kind.monteCarlo.options &= ~kMonteCarloOn;
  // A new name is none of the case's own model names either, so that no later model of the case
  // finds (and comments out) a definition the case has just added for other parts.
  std::vector<std::string> case_names;
  for (const FailedModel& model : failed.models) {
    ModelStatementParts parts;
    if (SplitFailedModelStatement(model.statement, parts)) case_names.push_back(parts.name);
  }
  auto names_a_model_of_the_case = [&case_names](const std::string& name) {
    return std::any_of(case_names.begin(), case_names.end(),
                       [&name](const std::string& known) { return EqualsNoCase(known, name); });
  };
  for (const FailedModel& model : failed.models) {
    ModelStatementParts parts;
    if (!SplitFailedModelStatement(model.statement, parts)) continue;
    const int model_type = ModelTypeOfWord(parts.type);
    // A statement with an unknown type word is dropped here, before the circuit has been touched
    // for it.
    if (model_type < 0) continue;
    if (CircuitDefinesModel(circuit, parts.name, model_type)) CommentOutModel(circuit, parts.name, model_type);
    std::string new_name;
    // If Q1_1 is already defined for this type, the loop goes on to Q1_2. Definitions appended for
    // earlier models of the case stand in the text area and count as used too.
    for (int n = 1;; ++n) {
      new_name = parts.name + "_" + std::to_string(n);
      if (!CircuitDefinesModel(circuit, new_name, model_type) && !(library_knows && library_knows(new_name, model_type)) &&
          !names_a_model_of_the_case(new_name)) {
        break;
      }
    }
    // Rebuilds what follows the name, since SetModelOfParts writes ".MODEL" and the new name
    // itself: base "Q0", type "NPN" and rest "(BF=100)" give "AKO:Q0 NPN (BF=100)".
    const std::string model_text =
        (parts.akoBase.empty() ? std::string() : "AKO:" + parts.akoBase + " ") + parts.type + " " + parts.rest;
    std::string_view names = model.parts;
    bool first = true;
    for (std::string_view part = NextWord(names, false); !part.empty(); part = NextWord(names, false)) {
      // Only the first part brings the statement along, so it stands once in the text however many
      // parts share it.
      SetModelOfParts(circuit, parts.name, new_name, first ? &model_text : nullptr, part, model_type);
      first = false;
    }
  }
  copy.modified = true;
}

// The definitions are released only if Knows collected them. The circuit is held by reference and
// must outlive this object.
CircuitLibraryModels::~CircuitLibraryModels() {
  if (collected_) ReleaseAttributeDialogDefinitions(circuit_);
}

bool CircuitLibraryModels::Knows(std::string_view name, int model_type) {
  if (!collected_) {
    // Set before the collection, so that it is tried once even when it reports an error.
    collected_ = true;
    // A definition error was shown by the collection; the libraries found so far still answer.
    CollectAttributeDialogDefinitions(circuit_);
  }
  auto found = names_.find(model_type);
  // The list is kept per model type, so names that appear after the first question about a type
  // are not noticed.
  if (found == names_.end()) found = names_.emplace(model_type, CircuitModelNames(circuit_, model_type)).first;
  return std::any_of(found->second.begin(), found->second.end(),
                     [&](const std::string& known) { return EqualsNoCase(known, name); });
}
