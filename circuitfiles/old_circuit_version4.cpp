// The conversion of a circuit read from a 4.00 file into a current one: part names given again
// where they are missing, wrong or repeated, attribute values with their defines expanded,
// unused .DEFINE texts commented out, .MUTUAL grid texts turned into K components, node names in
// waveform expressions turned into node voltages, temperature and tolerance parameters of
// resistors, inductors and capacitors moved into .MODEL statements; and the text converters the
// 4.00 reader applies while it reads.
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "circuit/attribute_layout.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit_clipboard.h"
#include "circuit/component_definition.h"
#include "circuit/grid_text_names.h"
#include "circuit/schematic_item.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/old_circuit_file.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/file_names.h"
#include "core/text_scan.h"
#include "core/token_array.h"
#include "expr/expr_symbol_table.h"
#include "models/model_type_table.h"
#include "netlist/definitions_context.h"
#include "netlist/defines.h"
#include "netlist/element_line.h"
#include "netlist/model_statement_scan.h"
#include "netlist/netlist_build.h"
#include "netlist/netlist_build_state.h"
#include "netlist/one_off_build.h"
#include "netlist/part_names.h"

namespace {

constexpr int kDefinitionResistor = 2;
constexpr int kDefinitionInductor = 3;
constexpr int kDefinitionCapacitor = 4;
constexpr int kDefinitionCouplingOldCircuitVersion4 = 123;
constexpr int kFirstInitialConditionDefinition = 50;
constexpr int kLastInitialConditionDefinition = 53;
constexpr int kVersion4CircuitScope = 1;
constexpr const char* kMovedTextNote = "** Some text moved to Text area Type Ctrl+G **";

// The highest part number used per prefix letter (A to Z), and for parts without a letter.
class Version4PartNumbers {
 public:
  // Only digits at the end of the name count, and the slot follows the name's first character:
  // "R12" raises R to 12, "Q2N3" raises Q to 3. A name without final digits changes nothing, and a
  // counter is never lowered here.
  void Note(const SchematicItem& item) {
    const std::string part = GetAttributeValue(&item, kAttrPart);
    if (part.empty()) return;
    size_t digits = part.size();
    while (digits > 0 && HasCharClass(static_cast<unsigned char>(part[digits - 1]), kClassDigit)) --digits;
    const int number = digits < part.size() ? std::atoi(part.c_str() + digits) : 0;
    int32_t& counter = counters_[Slot(part[0])];
    if (number > counter) counter = number;
  }
  // The next name of the definition: its prefix letter and the counter plus one.
  std::string Next(const ComponentDefinition& definition) {
    // With the R counter at 12 the next name is "R13"; a definition without a letter prefix gets
    // "Part1", "Part2" and so on. The result is not compared with existing names, so Note must
    // have seen the components before the first call.
    const char letter = definition.spiceLetter;
    int32_t& counter = counters_[Slot(letter)];
    ++counter;
    const bool named = HasCharClass(static_cast<unsigned char>(letter), kClassIdentStart) && letter != '_';
    return (named ? std::string(1, letter) : std::string("Part")) + std::to_string(counter);
  }
  int32_t& Counter(char letter) { return counters_[Slot(letter)]; }

 private:
  // Letters take slots 0 to 25 whatever their case. Everything else, "_" and digits included,
  // shares slot 26.
  static size_t Slot(char c) {
    const char upper = ToUpperChar(c);
    return upper >= 'A' && upper <= 'Z' ? static_cast<size_t>(upper - 'A') : 26;
  }
  std::array<int32_t, 27> counters_{};
};

// A text that cannot be split gives an empty list, so callers have to test the size before they
// use the first token. The first empty token ends the list.
std::vector<std::string> Tokens(const std::string& text) {
  CTokenArray array;
  std::vector<std::string> tokens;
  if (array.Split(text.c_str(), CTokenArray::kExpressionNames) != 0) return tokens;
  for (int32_t i = 0; *array.Token(i) != '\0'; ++i) tokens.emplace_back(array.Token(i));
  return tokens;
}

std::string TrimmedOldCircuitVersion4(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void RemoveAll(std::string& text, char c) { std::erase(text, c); }

bool BeginsWithNoCase(const std::string& text, const char* prefix) { return StartsWithNoCase(text, prefix); }

// The names in the argument list of the circuit's first .PARAMETERS text written with "(".
std::vector<std::string> ParameterNames(const Circuit& circuit) {
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (!StartsWithDotKeyword(text->text, ".PARAMETERS")) continue;
    const std::string rest = TrimmedOldCircuitVersion4(text->text.substr(11));
    if (rest.empty() || rest[0] != '(') continue;
    std::vector<std::string> names;
    std::string current;
    // Commas inside nested parentheses do not separate names: "(a,b(1,2),c)" gives "a", "b(1,2)"
    // and "c". The list ends at the parenthesis that closes the first one.
    int depth = 0;
    for (size_t i = 1; i < rest.size(); ++i) {
      const char c = rest[i];
      if (depth == 0 && (c == ',' || c == ')')) {
        names.push_back(TrimmedOldCircuitVersion4(current));
        current.clear();
        if (c == ')') break;
        continue;
      }
      if (c == '(') ++depth;
      if (c == ')') --depth;
      current += c;
    }
    return names;
  }
  return {};
}

// A name is replaced when the check rejects its characters, when it does not start with the
// definition's letter, when an earlier component has it or when a parameter has it. A definition
// without a letter prefix gets a new name in any case.
bool NeedsNewName(Circuit& circuit, const SchematicItem& item, const ComponentDefinition& definition,
                  const std::string& name, const std::vector<std::string>& parameters) {
  const PartNameSubject subject{&item, item.page};
  if (CheckPartName(CircuitDefinitions(circuit), name, kVersion4CircuitScope, kCheckCharacters, &subject)) return true;
  const char letter = definition.spiceLetter;
  if (!HasCharClass(static_cast<unsigned char>(letter), kClassIdentStart) || letter == '_') return true;
  if (name.empty() || ToUpperChar(name[0]) != letter) return true;
  // Only components before this one are compared, so the first of several equal names keeps it.
  // The conversion goes through the list in the same order, so the earlier ones already have their
  // final names.
  for (const SchematicItem* earlier = circuit.items.head; earlier != &item && earlier != nullptr;
       earlier = earlier->next) {
    if (earlier->kind == kItemComponent && EqualsNoCase(GetAttributeValue(earlier, kAttrPart), name)) return true;
  }
  for (const std::string& parameter : parameters) {
    if (EqualsNoCase(parameter, name)) return true;
  }
  return false;
}

// PART given a new name where the old one does not do, and the references to it renamed.
void RenamePart(CircuitDocument& document, SchematicItem& item, const ComponentDefinition& definition,
                Version4PartNumbers& numbers, const std::vector<std::string>& parameters, bool& stepping_renamed) {
  Circuit& circuit = document.circuit;
  ComponentAttribute* part = FindAttribute(&item, kAttrPart);
  if (part == nullptr) return;
  // The old name is copied because the references below are searched by it after a new one has
  // been chosen.
  const std::string old_name = part->value;
  if (!NeedsNewName(circuit, item, definition, old_name, parameters)) return;
  const std::string new_name = numbers.Next(definition);
  if (!old_name.empty() && HasCharClass(static_cast<unsigned char>(old_name[0]), kClassIdentStart)) {
    // The stepping entry follows one rename only. After that it holds a new name, which a later
    // component could still have as its old one, and the flag keeps that component from taking the
    // entry over.
    StepEntryTexts& entry = document.analyses.kinds[kKindTransient].stepping.entries[0];
    if (!stepping_renamed && (entry.flags & kStepComponent) != 0 && EqualsNoCase(entry.name, old_name)) {
      entry.name = new_name;
      stepping_renamed = true;
    }
    // The coupling texts must be corrected here, before MakeCouplingComponents turns them into
    // components. The first match in each text is replaced and a blank added: with L1 renamed to
    // L5, ".MUTUAL L1 L2 0.9" becomes ".MUTUAL L5  L2 0.9".
    for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
      if (!BeginsWithNoCase(text->text, ".MUTUAL")) continue;
      const char* found = StrFind(text->text.c_str(), old_name.c_str());
      if (found == nullptr) continue;
      const size_t at = static_cast<size_t>(found - text->text.c_str());
      text->text = text->text.substr(0, at) + new_name + " " + text->text.substr(at + old_name.size());
      UpdateNodeNameFlag(*text);
    }
  }
  SetAttributeText(part, new_name);
}

// An empty result means that the component lacks the attribute, which differs from having it with
// an empty value. Callers then leave the attribute alone instead of adding it.
std::optional<std::string> Expanded(Circuit& circuit, SchematicItem& item, int id) {
  if (FindAttribute(&item, id) == nullptr) return std::nullopt;
  return GetPartAttributeExpanded(circuit, item, id);
}

void ConvertComponentAttributes(CircuitDocument& document, SchematicItem& item, Version4PartNumbers& numbers,
                                const std::vector<std::string>& parameters, bool& stepping_renamed) {
  Circuit& circuit = document.circuit;
  const int code = item.Definition();
  const ComponentDefinition* definition = FindComponentDefinition(code);
  if (definition == nullptr || code == kDefinitionGround) return;
  const int first = definition->attributes[0];
  if (first != 0) {
    if (std::optional<std::string> value = Expanded(circuit, item, first)) {
      // For a subcircuit the value may hold file and name together. "lib.cir,FILTER" leaves
      // "FILTER" here, while the FILE attribute below keeps the part before the comma, "lib.cir".
      // Without a comma the title of the file serves as the name.
      if (code == kDefinitionSubcircuit) {
        const size_t comma = value->find(',');
        *value = comma == std::string::npos ? PathFileTitle(*value) : value->substr(comma + 1);
      }
      SetAttribute(circuit, item, first, *value);
    }
  }
  if (code != kDefinitionTie) RenamePart(document, item, *definition, numbers, parameters, stepping_renamed);
  if (std::optional<std::string> file = Expanded(circuit, item, kAttrFile)) {
    if (code == kDefinitionSubcircuit) *file = file->substr(0, file->find(','));
    SetAttribute(circuit, item, kAttrFile, *file);
  }
  if (std::optional<std::string> model = Expanded(circuit, item, kAttrModel)) {
    // A model text with a blank holds two things: "NPN1 2" leaves "NPN1" as the model and moves
    // "2" to the first attribute. The second part is taken out before the text is cut.
    const size_t blank = model->find(' ');
    if (blank != std::string::npos) {
      if (first != 0 && FindAttribute(&item, first) != nullptr) SetAttribute(circuit, item, first, model->substr(blank + 1));
      model->resize(blank);
    }
    SetAttribute(circuit, item, kAttrModel, *model);
  }
  // For these definitions the value is cut at the word IC, so "5V IC=0" leaves "5V ". IC has to
  // stand at the start or after a blank and be followed by the end, a blank or "="; otherwise the
  // value stays.
  if (code >= kFirstInitialConditionDefinition && code <= kLastInitialConditionDefinition && first != 0) {
    ComponentAttribute* attribute = FindAttribute(&item, first);
    if (attribute == nullptr) return;
    const char* found = StrFind(attribute->value.c_str(), "IC");
    if (found == nullptr) return;
    const size_t at = static_cast<size_t>(found - attribute->value.c_str());
    const std::string& value = attribute->value;
    const bool start_ok = at == 0 || value[at - 1] == ' ';
    const bool end_ok = at + 2 == value.size() || value[at + 2] == ' ' || value[at + 2] == '=';
    if (start_ok && end_ok) SetAttributeText(attribute, value.substr(0, at));
  }
}

// Whether a dot statement other than .MUTUAL uses the name (at its start or after anything but
// "@").
bool DefineUsed(const Circuit& circuit, const GridTextItem& define, const std::string& name) {
  // The search is for a substring, so a name inside a longer word also counts as used. .MUTUAL
  // texts are left out because MakeCouplingComponents expands them itself, and a define already
  // commented out no longer starts with a dot.
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text == &define || text->text.empty() || text->text[0] != '.' || BeginsWithNoCase(text->text, ".mutual")) {
      continue;
    }
    const char* start = text->text.c_str();
    for (const char* found = StrFind(start, name.c_str()); found != nullptr; found = StrFind(found + 1, name.c_str())) {
      if (found == start || found[-1] != '@') return true;
    }
  }
  return false;
}

void CommentOutUnusedDefines(Circuit& circuit) {
  // Commenting out one define can take away the last use of another: when A is defined by B and
  // nothing uses A, A goes first and B after it. The loop ends because each further pass needs a
  // change, and a changed text starts with "*" and is not looked at again.
  for (bool changed = true; changed;) {
    changed = false;
    for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
      if (!StartsWithDotKeyword(text->text, ".DEFINE")) continue;
      size_t start = text->text.find_first_not_of(' ', 7);
      if (start == std::string::npos) continue;
      const size_t end = text->text.find_first_of(" \t", start);
      const std::string name = text->text.substr(start, end == std::string::npos ? std::string::npos : end - start);
      if (DefineUsed(circuit, *text, name)) continue;
      text->text[0] = '*';
      // The selected bit marks the text for MoveSelectedTextsToTextArea, which takes it off the
      // drawing at the end of the conversion.
      text->selection |= kSelectedBit;
      changed = true;
    }
  }
}

void MakeCouplingComponents(Circuit& circuit, Version4PartNumbers& numbers) {
  LibraryComponent* coupling = FindLibraryComponent(kDefinitionCouplingOldCircuitVersion4);
  if (coupling == nullptr) return;
  int made = 0;
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    // .MODEL texts are marked in the same walk, so they move to the text area with the
    // commented-out ones but stay active.
    if (BeginsWithNoCase(text->text, ".MODEL")) text->selection |= kSelectedBit;
    if (!BeginsWithNoCase(text->text, ".MUTUAL")) continue;
    SchematicItem* item = circuit.NewComponentObject();
    if (item == nullptr) return;
    item->component = coupling;
    item->kind = kItemComponent;
    std::string expanded;
    if (ExpandDefines(CircuitDefinitions(circuit), kVersion4CircuitScope, text->text.substr(7), expanded) != 0 ||
        expanded.empty()) {
      circuit.items.Delete(item);  // a K component without couplings would only fail the netlist
      continue;
    }
    RemoveAll(expanded, '@');
    // The new components stand in a row at x = 5, 15, 25 and so on. Only texts that really gave a
    // component take a place.
    item->x1 = 5 + 10 * made;
    item->y1 = 5;
    ++made;
    int32_t& counter = numbers.Counter('K');
    ++counter;
    if (ComponentAttribute* part = SetAttribute(circuit, *item, kAttrPart, "K" + std::to_string(counter))) {
      part->displayFlags |= kAttributeShowValue;
    }
    ParseCouplingElement(circuit, *item, Tokens(expanded), 0);
    text->text[0] = '*';
    text->selection |= kSelectedBit;
  }
}

// A waveform expression that names a node alone becomes the node's voltage.
void ConvertNodeExpression(std::string& expression) {
  std::string compact = expression;
  RemoveAll(compact, ' ');
  const std::vector<std::string> tokens = Tokens(compact);
  bool converted = false;
  if (tokens.size() == 4 && EqualsNoCase(tokens[0], "db") && tokens[1] == "(" && tokens[3] == ")") {
    // "db(A-B)", when the tokenizer gives A-B as one token, becomes "db(v(A,B))". The comma keeps
    // the later split at "-" from cutting the pair apart.
    std::string node = tokens[2];
    const size_t minus = node.find('-');
    if (minus != std::string::npos) node[minus] = ',';
    expression = tokens[0] + "(v(" + node + "))";
    converted = true;
  } else if (tokens.size() == 1 && HasCharClass(static_cast<unsigned char>(tokens[0][0]), kClassIdentStart)) {
    bool plain = true;
    for (char c : tokens[0]) {
      plain = plain && (HasCharClass(static_cast<unsigned char>(c), kClassIdent) || c == '+' || c == '-');
    }
    // A name the expression language reserves keeps its own meaning and is not taken for a node.
    if (plain && !IsExprReservedName(UpperCased(tokens[0]), false)) {
      expression = "v(" + tokens[0] + ")";
      converted = true;
    }
  }
  if (!converted) return;
  // "A+B-C" is first wrapped as "v(A+B-C)", then becomes "v(A)+v(B-C)" and at last
  // "v(A)+v(B)-v(C)".
  SplitNodeDifference(expression, '+');
  SplitNodeDifference(expression, '-');
}

void MoveSelectedTextsToTextArea(Circuit& circuit) {
  const int32_t before = circuit.gridTexts.count;
  // With the schematic items unselected, the clipboard text built next holds the marked grid texts
  // and no components.
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) item->selection &= ~kSelectedBit;
  std::string moved = BuildClipboardText(circuit);
  std::erase(moved, '\r');
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr;) {
    text = (text->selection & kSelectedBit) != 0 ? circuit.gridTexts.Delete(text) : text->next;
  }
  if (!moved.empty() && moved.front() == '\n') moved.erase(0, 1);
  if (!moved.empty()) moved += '\n';
  // The moved texts go in front of what the area already holds, such as the .MODEL lines that
  // ConvertVersion4PassiveModel has added.
  circuit.textArea.insert(0, moved);
  // When no text was taken off the drawing, the note about moved texts is not placed either.
  if (circuit.gridTexts.count == before) return;
  if (GridTextItem* note = circuit.NewGridTextObject()) {
    note->x = 2;
    note->y = 2;
    note->font = circuit.gridTextFont;
    note->text = kMovedTextNote;
    UpdateNodeNameFlag(*note);
  }
}

}  // namespace

bool ConvertCaretToPower(std::string& text) {
  bool changed = false;
  // "x^2" becomes "x**2". A caret at the very start has no base and ends the loop, so such a text
  // keeps its later carets too. The result tells whether anything was replaced.
  for (size_t at = text.find('^'); at != std::string::npos && at != 0; at = text.find('^')) {
    text.replace(at, 1, "**");
    changed = true;
  }
  return changed;
}

void ConvertDerivative(std::string& text) {
  // "d(v(1))" becomes "del(v(1))" and "D (x)" becomes "Del (x)". A d that ends a longer name, as
  // in "add(x)", is left alone, and so is one not followed by a parenthesis.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != 'D' && text[i] != 'd') continue;
    if (i > 0 && HasCharClass(static_cast<unsigned char>(text[i - 1]), kClassIdent)) continue;
    const size_t next = text.find_first_not_of(' ', i + 1);
    if (next == std::string::npos || text[next] != '(') continue;
    text.insert(i + 1, "el");
    i += 2;
  }
}

void SplitNodeDifference(std::string& text, char c) {
  // The blank stands for the operator until all are replaced; putting the operator back at once
  // would make the search find it again without end. Blanks already in the text would turn into
  // operators, so it must come in without them.
  for (size_t at = text.find(c); at != std::string::npos; at = text.find(c)) text.replace(at, 1, ") v(");
  std::replace(text.begin(), text.end(), ' ', c);
}

// Takes TC and LOT out of the value of a resistor, inductor or capacitor and puts them into a new
// .MODEL line in the text area. The resistor tokens 1K TC = 0.01 , 0.002 LOT = 5 leave the value
// "1K" and the parameters "TC1=0.01 TC2=0.002 R=1.0 LOT=5". Other components, and values without
// tokens, are left as they are.
void ConvertVersion4PassiveModel(CircuitDocument& document, SchematicItem& item, int32_t& counter) {
  Circuit& circuit = document.circuit;
  const int code = item.Definition();
  if (code != kDefinitionResistor && code != kDefinitionInductor && code != kDefinitionCapacitor) return;
  ComponentAttribute* value = FindAttribute(&item, kAttrValue);
  if (value == nullptr) return;
  std::vector<std::string> tokens = Tokens(value->value);
  if (tokens.empty()) return;
  std::string parameters;
  bool lot = false;
  std::vector<std::string> kept = {tokens[0]};
  const char letter = code == kDefinitionResistor ? 'R' : code == kDefinitionInductor ? 'L' : 'C';
  for (size_t i = 1; i < tokens.size(); ++i) {
    const bool tc = EqualsNoCase(tokens[i], "TC");
    if (!tc && !EqualsNoCase(tokens[i], "LOT")) {
      kept.push_back(tokens[i]);
      continue;
    }
    size_t j = i + 1;
    if (j < tokens.size() && tokens[j] == "=") ++j;
    // A keyword at the end with no value after it stays in the component's value.
    if (j >= tokens.size()) {
      kept.push_back(tokens[i]);
      continue;
    }
    if (tc) {
      parameters += "TC1=" + tokens[j] + " ";
      if (j + 2 < tokens.size() && tokens[j + 1] == ",") {
        parameters += "TC2=" + tokens[j + 2] + " ";
        j += 2;
      }
    } else {
      parameters += std::string(1, letter) + "=1.0 LOT=" + tokens[j];
      lot = true;
    }
    i = j;
  }
  std::string new_value;
  // Of a capacitor's POLY list only the first coefficient survives: "POLY 1u 2u" becomes "1u".
  if (code == kDefinitionCapacitor && kept[0] == "POLY") {
    new_value = kept.size() > 1 ? kept[1] : std::string();
  } else {
    for (const std::string& token : kept) new_value += (new_value.empty() ? "" : " ") + token;
  }
  SetAttribute(circuit, item, kAttrModel, "");
  // A resistor with TC but no LOT needs no model, so its value text stays untouched with TC still
  // in it. Its MODEL attribute has been emptied by then.
  if (code == kDefinitionResistor && !lot) return;
  SetAttributeText(FindAttribute(&item, kAttrValue), TrimmedOldCircuitVersion4(new_value));
  if (parameters.empty()) return;
  // One counter serves resistors, inductors and capacitors, so a number is not used twice within a
  // conversion. With type RES and counter 3 the model is called "RES3".
  ++counter;
  const ComponentDefinition* definition = FindComponentDefinition(code);
  const std::string type = IsModelType(definition->modelType) ? ModelTypeOf(definition->modelType).spiceName : "";
  const std::string model = type + std::to_string(counter);
  SetAttribute(circuit, item, kAttrModel, model);
  std::string& area = circuit.textArea;
  if (!area.empty() && area.back() != '\n') area += '\n';
  area += ".MODEL " + model + " " + type + " (" + parameters + ")\n";
  document.modified = true;
}

// Runs in two stages. The first needs the collected definitions: it completes and renames the
// parts, expands attributes and converts defines, couplings and waveform expressions. If
// collecting fails it is skipped, and the second stage still removes "@" marks, makes the passive
// models, lays out the attribute texts and moves the marked texts.
void ConvertVersion4Circuit(CircuitDocument& document, RunStatus* status) {
  Circuit& circuit = document.circuit;
  Version4PartNumbers numbers;
  {
    // The definitions are collected for this conversion only: nothing keeps pointing at them.
    OneOffNetlistBuild conversion(status);
    if (conversion.CollectDefinitions(&circuit) == 0) {
      for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
        if (item->kind != kItemComponent) continue;
        if (const ComponentDefinition* definition = FindComponentDefinition(item->Definition())) {
          for (int16_t id : definition->attributes) {
            if (id == 0) continue;
            // Setting each listed attribute to its own current value leaves existing ones as they
            // are and adds those the component lacks.
            ComponentAttribute* attribute = SetAttribute(circuit, *item, id, GetAttributeValue(item, id));
            if (attribute != nullptr && item->Definition() == kDefinitionBlank) {
              attribute->displayFlags |= kAttributeShowValue;
            }
          }
        }
        // All part numbers are noted in this first walk, before the second one renames anything,
        // so that a new name lies above the numbers in use.
        numbers.Note(*item);
      }
      const std::vector<std::string> parameters = ParameterNames(circuit);
      bool stepping_renamed = false;
      for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
        if (item->kind == kItemComponent) ConvertComponentAttributes(document, *item, numbers, parameters, stepping_renamed);
      }
      // This has to follow the attribute conversion. By then the attributes hold expanded values
      // and no longer need the defines, so looking through the dot statements is enough.
      CommentOutUnusedDefines(circuit);
      MakeCouplingComponents(circuit, numbers);
      for (AnalysisKindSetup& kind : document.analyses.kinds) {
        for (WaveformRow& row : kind.rows) {
          ConvertNodeExpression(row.xExpression);
          ConvertNodeExpression(row.yExpression);
        }
      }
    }
  }
  int32_t counter = 0;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind != kItemComponent) continue;
    const ComponentDefinition* definition = FindComponentDefinition(item->Definition());
    if (definition != nullptr && definition->attributes[0] != 0) {
      if (ComponentAttribute* first = FindAttribute(item, definition->attributes[0])) {
        std::string value = first->value;
        RemoveAll(value, '@');
        SetAttributeText(first, value);
      }
    }
    ConvertVersion4PassiveModel(document, *item, counter);
    // The layout comes after the last change to this component's attribute values.
    LayoutAttributeTexts(*item);
  }
  // The texts are moved last, once every step that marks them or adds .MODEL lines has run.
  MoveSelectedTextsToTextArea(circuit);
}
