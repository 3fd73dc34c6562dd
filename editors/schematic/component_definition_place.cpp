/*
 * Works out where a schematic part or a line of circuit text is defined and returns that as a
 * DefinitionPlace, opening no window itself. FindComponentDefinition chooses by the part's
 * definition code, FindStatementDefinition by the line's first word. Both go through shared
 * helpers that look in the circuit, in a named file or in the model libraries, with
 * FindStatementLine doing the text matching. Between helpers a kind of kNone means "not here", so
 * the caller tries the next place, and the order of those tries decides which of several
 * definitions wins. The library search collects the circuit's definitions for its own duration and
 * releases them again.
 */
#include "editors/schematic/component_definition_place.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/grid_text.h"
#include "circuit/schematic_item.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/text_edit.h"
#include "editors/schematic/model_parameter_edit.h"
#include "models/model_library_file.h"
#include "netlist/macro_expansion.h"
#include "netlist/model_libraries.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_state.h"
#include "platform/system/file_lookup.h"

namespace {

// Both ends belong to the range. These parts take their data from a file or from a .DEFINE, so
// they are handled before the model lookup.
constexpr int kFirstPla = 101;
constexpr int kLastPla = 112;
constexpr int kUserSource = 16;

using PlaceKind = DefinitionPlaceKind;

// Trims before the quotes go, so blanks just inside a pair of quotes stay part of the result.
// Quotes in the middle are dropped too.
std::string Unquoted(std::string text) {
  Trim(text);
  std::erase(text, '"');
  return text;
}

// Binary mode keeps the line ends as stored, leaving FindStatementLine to count them. A file that
// cannot be opened gives an empty text, which callers see as a statement not found.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file the part names: as written when it exists, else beside the circuit's file, else in the
// data directory (where a missing file is reported).
// The name found is the one on disk, whatever the case of the name asked for.
std::string ResolvePartFile(const std::string& name, const std::string& circuit_path) {
  if (FileExists(name) == kOk) return ResolveCaseInsensitive(name);
  // A circuit without a file has no directory to look beside. For a circuit "work/amp.cir" the
  // name "add.stm" is tried as "work/add.stm".
  if (!circuit_path.empty()) {
    const std::string beside = (std::filesystem::path(circuit_path).parent_path() / name).string();
    if (FileExists(beside) == kOk) return ResolveCaseInsensitive(beside);
  }
  std::string path = name;
  ResolveDataPath(path);
  return path;
}

// The first grid text holding the statement.
GridTextItem* FindStatementGridText(Circuit& circuit, const std::string& keyword, const std::string& name) {
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    // Position 0 means the statement is on the grid text's first line. One further down gives a
    // larger position and does not count as a match.
    if (FindStatementLine(text->text, keyword, name) == 0) return text;
  }
  return nullptr;
}

// The statement in the text area, then in a grid text; kNone when in neither.
DefinitionPlace FindInCircuit(Circuit& circuit, const std::string& text, const std::string& keyword,
                              const std::string& name) {
  DefinitionPlace place;
  // An empty name would match a statement whose keyword is followed directly by "(", such as
  // ".MODEL (".
  if (name.empty()) return place;
  if (const size_t position = FindStatementLine(text, keyword, name); position != std::string::npos) {
    place.kind = PlaceKind::kTextLine;
    place.textPos = position;
  } else if (GridTextItem* grid_text = FindStatementGridText(circuit, keyword, name)) {
    place.kind = PlaceKind::kGridText;
    place.gridText = grid_text;
  }
  return place;
}

// The statement in a text file; kNone when the file does not hold it.
DefinitionPlace FindInFile(const std::string& path, const std::string& keyword, const std::string& name) {
  DefinitionPlace place;
  // Counts every line end as two characters, so the position is the same for LF and CR LF files.
  const size_t position = FindStatementLine(ReadFileText(path), keyword, name, true);
  if (position == std::string::npos) return place;
  place.kind = PlaceKind::kTextFile;
  place.path = path;
  place.textPos = position;
  return place;
}

// Looks for no statement, so textPos stays 0, the top of the file. The path is set for a missing
// file too, so that the caller can name it.
DefinitionPlace FileToOpen(const std::string& path) {
  DefinitionPlace place;
  place.path = path;
  place.kind = FileExists(path) == kOk ? PlaceKind::kTextFile : PlaceKind::kFileMissing;
  return place;
}

// An empty name stays kNone, because the part then refers to nothing; only a name that was given
// and not found is reported as missing.
DefinitionPlace DefineOf(Circuit& circuit, const std::string& text, const std::string& name) {
  DefinitionPlace place = FindInCircuit(circuit, text, ".DEFINE", name);
  if (place.kind == PlaceKind::kNone && !name.empty()) {
    place.kind = PlaceKind::kDefinitionMissing;
    place.name = ".DEFINE " + name;
  }
  return place;
}

// A statement of the model libraries the circuit registers: the library search of the circuit's
// definitions names the file, where the statement's line is found.
DefinitionPlace FindInLibraries(Circuit& circuit, const std::string& keyword, const std::string& name, int model_type) {
  // The definitions are released on each way out, a failed collection included. A kNone result
  // covers a failed collection, a name no library holds, and a file in which the line is not
  // found.
  DefinitionPlace place;
  if (!CollectAttributeDialogDefinitions(circuit)) {
    ReleaseAttributeDialogDefinitions(circuit);
    return place;
  }
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  std::string file;
  if (keyword == ".SUBCKT") {
    LibrarySearch search;
    search.mode = kSearchSubcircuit;
    search.name = UpperCased(name);
    if (SearchModelLibraries(defs, search) >= 0) file = search.output;
  } else {
    const int row = FindLibraryModel(defs, model_type, UpperCased(name));
    if (row >= 0) {
      // This refers into the collected definitions, so the file name is copied out before they are
      // released. A row that does not come from a text file leaves the name empty, as there is no
      // text line to show.
      const StatementSource& source = defs.modelStatements[static_cast<size_t>(row)].source;
      if (source.origin == kOriginTextFile) file = source.fileName;
    }
  }
  ReleaseAttributeDialogDefinitions(circuit);
  if (!file.empty()) place = FindInFile(file, keyword, name);
  return place;
}

// The macro's circuit file goes before a .MACRO statement in the circuit. When neither exists, the
// resolved path is returned as the missing file.
DefinitionPlace MacroDefinition(Circuit& circuit, const std::string& text, const std::string& circuit_path,
                                SchematicItem& part) {
  std::string name = GetAttributeValue(&part, kAttrValue);
  // Cuts off the parameters: "AMP(10,2)" gives "AMP". Without a "(" find returns npos and the
  // whole value is kept.
  name = name.substr(0, name.find('('));
  Trim(name);
  const std::string path = ResolveMacroFileName(name, circuit_path);
  DefinitionPlace place;
  if (FileExists(path) == kOk) {
    place.kind = PlaceKind::kCircuitFile;
    place.path = path;
    return place;
  }
  place = FindInCircuit(circuit, text, ".MACRO", name);
  if (place.kind != PlaceKind::kNone) return place;
  place.kind = PlaceKind::kFileMissing;
  place.path = path;
  return place;
}

// Tries the circuit, then the file of the FILE attribute, then the libraries. A FILE that lacks
// the subcircuit does not end the search, and a part without a name yields kNone.
DefinitionPlace SubcircuitSymbolDefinition(Circuit& circuit, const std::string& text, const std::string& circuit_path,
                                     SchematicItem& part) {
  const std::string name = Unquoted(GetAttributeValue(&part, kAttrName));
  DefinitionPlace place = FindInCircuit(circuit, text, ".SUBCKT", name);
  if (place.kind != PlaceKind::kNone || name.empty()) return place;
  if (const std::string file = Unquoted(GetAttributeValue(&part, kAttrFile)); !file.empty()) {
    place = FindInFile(ResolvePartFile(file, circuit_path), ".SUBCKT", name);
    if (place.kind != PlaceKind::kNone) return place;
  }
  // The model type is not used in a .SUBCKT search, hence the 0.
  place = FindInLibraries(circuit, ".SUBCKT", name, 0);
  if (place.kind != PlaceKind::kNone) return place;
  place.kind = PlaceKind::kDefinitionMissing;
  place.name = ".SUBCKT " + name;
  return place;
}

}  // namespace

// Compares upper-cased lines with the keyword as passed, so callers must give the keyword in
// capitals. The result is the start of the line, before any leading blanks.
size_t FindStatementLine(const std::string& text, const std::string& keyword, const std::string& name,
                         bool crlf_positions) {
  const std::string wanted = UpperCased(name);
  size_t start = 0;
  size_t position = 0;  // of the line's start, counted as asked
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string raw = text.substr(start, end - start);
    // Without its CR a line has the same length in either line-end style, which the count of
    // position relies on.
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string line = UpperCased(raw);
    Trim(line);
    // The blank must follow at once, so ".LIB" does not match a ".LIBRARY" line.
    if (line.starts_with(keyword + " ") || line.starts_with(keyword + "\t")) {
      std::string rest = line.substr(keyword.size());
      Trim(rest);
      // The name has to end here: "Q1" matches "Q1 NPN" and "Q1(BF=100)" but not "Q10 NPN".
      if (rest.starts_with(wanted) && (rest.size() == wanted.size() || rest[wanted.size()] == ' ' ||
                                       rest[wanted.size()] == '\t' || rest[wanted.size()] == '(')) {
        return crlf_positions ? position : start;
      }
    }
    // Two for the line end, whatever the text holds. In "AB\n.MODEL X" with a bare LF the second
    // line starts at offset 3 but is counted as 4.
    position += raw.size() + 2;
    // After a last line without a line end this passes text.size(), which ends the loop.
    start = end + 1;
  }
  return std::string::npos;
}

DefinitionPlace FindComponentDefinition(Circuit& circuit, const std::string& text, const std::string& circuit_path,
                                        SchematicItem& part) {
  DefinitionPlace place;
  if (part.kind != kItemComponent) return place;
  const int code = part.Definition();
  // Also guards the index into ComponentDefinitions further down.
  if (code < 0 || code >= kComponentDefinitionCount) return place;
  switch (code) {
    case kDefinitionMacro:
      return MacroDefinition(circuit, text, circuit_path, part);
    case kDefinitionSubcircuit:
      return SubcircuitSymbolDefinition(circuit, text, circuit_path, part);
    case kUserSource:
    case kDefinitionFileStimulus: {
      // The file is not searched for anything, so a part with an empty FILE gives kNone instead of
      // a missing file.
      std::string file = Unquoted(GetAttributeValue(&part, kAttrFile));
      if (file.empty()) return place;
      if (code == kUserSource) ReplaceExtension(file, "USR");
      return FileToOpen(ResolvePartFile(file, circuit_path));
    }
    case kDefinitionStimulus:
      return DefineOf(circuit, text, Unquoted(GetAttributeValue(&part, kAttrCommand)));
    case kDefinitionLogicExpression:
      return DefineOf(circuit, text, Unquoted(GetAttributeValue(&part, kAttrLogic)));
    case kDefinitionPinDelay:
      return DefineOf(circuit, text, Unquoted(GetAttributeValue(&part, kAttrPinDelay)));
    case kDefinitionConstraint:
      return DefineOf(circuit, text, Unquoted(GetAttributeValue(&part, kAttrConstraint)));
    default:
      break;
  }
  if (code >= kFirstPla && code <= kLastPla) {
    // A FILE attribute wins over DATA, which is read only when FILE is empty.
    if (const std::string file = Unquoted(GetAttributeValue(&part, kAttrFile)); !file.empty()) {
      return FileToOpen(ResolvePartFile(file, circuit_path));
    }
    return DefineOf(circuit, text, Unquoted(GetAttributeValue(&part, kAttrData)));
  }
  const std::string model = Unquoted(GetAttributeValue(&part, kAttrModel));
  if (!model.empty()) {
    // A model in the circuit hides one of the same name in a library. If neither has it, the part
    // falls through to its attribute dialog and is not reported as missing.
    place = FindInCircuit(circuit, text, ".MODEL", model);
    if (place.kind != PlaceKind::kNone) return place;
    const int type = ComponentDefinitions[static_cast<size_t>(code)].modelType;
    // A negative type marks a part with no model type to search the libraries for.
    if (type >= 0) {
      place = FindInLibraries(circuit, ".MODEL", model, type);
      if (place.kind != PlaceKind::kNone) return place;
    }
  }
  if (code == kDefinitionGround || code == kDefinitionJumper) return place;
  place.kind = PlaceKind::kAttributeDialog;
  return place;
}

DefinitionPlace FindStatementDefinition(Circuit& circuit, const std::string& statement,
                                        const std::string& circuit_path) {
  DefinitionPlace place;
  std::string line = statement.substr(0, statement.find(';'));
  // With tabs turned into blanks, the tests below need to look for ' ' only.
  std::replace(line.begin(), line.end(), '\t', ' ');
  Trim(line);
  if (line.empty()) return place;
  // Has the same length as line, so a keyword matched here can be cut off line by its size, which
  // keeps the case of file names.
  const std::string upper = UpperCased(line);
  if (upper[0] == 'X') {
    // A subcircuit call: the subcircuit's name is the last word before TEXT: and PARAMS:.
    std::string call = upper;
    // Cutting at both words works in whichever order they come: "X1 IN OUT AMP PARAMS: G=2" leaves
    // "X1 IN OUT AMP", whose last word is "AMP".
    for (const char* cut : {" TEXT:", " PARAMS:"}) call = call.substr(0, call.find(cut));
    Trim(call);
    const size_t blank = call.find_last_of(' ');
    // A call of one word names no subcircuit.
    if (blank == std::string::npos) return place;
    return FindInLibraries(circuit, ".SUBCKT", call.substr(blank + 1), 0);
  }
  // The text after a statement's keyword (and a blank), trimmed; none when it is another one.
  const auto argument = [&](std::initializer_list<const char*> keywords, std::string& rest) {
    for (const char* keyword : keywords) {
      const std::string word = keyword;
      // Asking for the end or a blank after the word keeps ".INC" from taking a line such as
      // ".INCX".
      if (upper == word || upper.starts_with(word + " ")) {
        rest = line.substr(word.size());
        Trim(rest);
        return true;
      }
    }
    return false;
  };
  std::string rest;
  if (argument({".LIBRARY", ".LIB"}, rest)) {
    std::string name = Unquoted(rest);
    if (name.empty()) name = "NOM.LIB";
    const std::string path = ResolvePartFile(name, circuit_path);
    // A file that is missing or not in the library format goes on to FileToOpen, which tells the
    // two apart.
    if (FileExists(path) == kOk && IsModelLibraryFile(path)) {
      place.kind = PlaceKind::kModelLibrary;
      place.path = path;
      return place;
    }
    return FileToOpen(path);
  }
  if (argument({".INCLUDE", ".INC"}, rest)) {
    std::string name = Unquoted(rest);
    std::erase(name, ' ');
    if (name.empty()) return place;
    return FileToOpen(ResolvePartFile(name, circuit_path));
  }
  if (argument({".MACRO"}, rest)) {
    // The macro's name, then its file up to the parameters' "(".
    const size_t blank = rest.find(' ');
    if (blank == std::string::npos) return place;
    // From "AMP amp.cir(GAIN=2)" this leaves "amp.cir". A .MACRO with only a name gives kNone
    // above.
    std::string file = rest.substr(blank + 1);
    file = file.substr(0, file.find('('));
    file = Unquoted(file);
    if (file.empty()) return place;
    const std::string path = ResolveMacroFileName(file, circuit_path);
    place.path = path;
    place.kind = FileExists(path) == kOk ? PlaceKind::kCircuitFile : PlaceKind::kFileMissing;
    return place;
  }
  return place;
}
