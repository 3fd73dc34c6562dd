/*
 * Replaces a macro call by the contents of the macro's circuit file. MacroCall::Run reads the call
 * text, adds a scope, opens the file, reads its statements, ties its nodes to the caller's,
 * defines parameters and models, and last copies the parts into the circuit. What outlives one
 * call sits in the build's macroExpansion: the opened files, the highest node number, the node
 * aliases and the node names. BeginSchematicExpansion must come first, since new nodes are
 * numbered from the highest it finds. ResolveNodeAliases belongs after the calls, since it
 * rewrites the pins that exist at that moment.
 */
#include "netlist/macro_expansion.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <unordered_set>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_pins.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/last_error.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "engine/run_context.h"
#include "engine/run_status.h"
#include "expr/reserved_or_bad_name.h"
#include "netlist/definitions_context.h"
#include "netlist/defines.h"
#include "netlist/macro_circuit_files.h"
#include "netlist/macro_files.h"
#include "netlist/model_libraries.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_state.h"
#include "netlist/subcircuit_expansion.h"

namespace {

constexpr int kNoMacroReaderId = 17948;        // "%EMacro files cannot be read in this program."
constexpr int kMacroMissingValueId = 10871;         // "%EMissing value for '%s'."
constexpr int kBadStatementId = 10872;         // "%EBad '%s'."
constexpr int kCountMismatchId = 10873;        // "%EParameter count mismatch or .parameters ..."
constexpr int kBadParametersId = 10874;        // "%EBad parameters '%s'."
constexpr int kPinNotDefinedId = 10877;        // "%EPin '%s' not defined."
constexpr int kMacroRecursiveId = 10878;            // "%ERecursive macro found '%s'."
constexpr int kReservedNameId = 10889;         // "Illegal use of reserved variable or symbol, '%s'."
constexpr int kMacroTooManyInstancesId = 30400;

// One statement of a macro: the text (upper-cased, blank runs made one blank) and its line; a
// statement of an included file is already a text line of the scope.
struct MacroStatement {
  std::string text;
  int line = 0;
  // Null for a statement of the macro's own text. Otherwise it points into the definitions' list
  // of text lines, which keeps the line.
  NetlistTextLine* textLine = nullptr;
};

// The SPICE statements of a text: a line and its "+" continuation lines joined, "*" lines and
// ";" comments dropped, blank runs collapsed, upper-cased; empty statements left out.
void SplitMacroStatements(const std::string& text, std::vector<MacroStatement>& out) {
  // Joining comes first and collapsing second, because a "+" line is appended to the entry before
  // it. The entry keeps the number of its first physical line.
  std::vector<MacroStatement> lines;
  int number = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string physical = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    // Skipped without adding an entry, so a "+" line after the comment still continues the
    // statement above it.
    if (!physical.empty() && physical[0] == '*') continue;
    if (const size_t comment = physical.find(';'); comment != std::string::npos) physical.erase(comment);
    // A "+" line with no entry before it becomes a statement of its own; the readers in this file
    // pass over it because it does not begin with ".".
    if (!physical.empty() && physical[0] == '+' && !lines.empty()) {
      lines.back().text += " " + physical.substr(1);
    } else {
      lines.push_back({physical, number});
    }
    if (end == text.size()) break;
  }
  for (MacroStatement& line : lines) {
    std::string collapsed;
    for (const char c : line.text) {
      const bool blank = HasCharClass(static_cast<unsigned char>(c), kClassBlank) || c == '\r';
      if (blank) {
        if (!collapsed.empty() && collapsed.back() != ' ') collapsed += ' ';
      } else {
        collapsed += ToUpperChar(c);
      }
    }
    Trim(collapsed);
    if (!collapsed.empty()) out.push_back({collapsed, line.line});
  }
}

bool HasMacroKeyword(const std::string& text, std::string_view keyword) {
  if (!text.starts_with(keyword)) return false;
  // The character after the keyword decides: ".PARAMETERS (A)" does not count as ".PARAM", while
  // ".PARAMETERS(A)" and ".PARAMETERS (A)" both count as ".PARAMETERS".
  return text.size() == keyword.size() || text[keyword.size()] == ' ' || text[keyword.size()] == '(';
}

// The folder of a file path with its separator; empty for a bare name.
std::string MacroFolderOf(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The work of one call; an object serves for one Run. It holds references to the build, the
// circuit, the calling part and the status, which must outlive it. Failures are reported where
// they are found and passed up as kErrorReported, while memory failures travel as std::bad_alloc
// to ExpandMacroCall.
class MacroCall {
 public:
  MacroCall(NetlistBuildState& build, Circuit& circuit, SchematicItem& part, RunStatus& status)
      : build_(build), circuit_(circuit), defs_(CircuitDefinitions(circuit)), part_(part), status_(status) {}

  int Run();

 private:
  template <class... Args>
  int Fail(int id, const Args&... args) {
    ShowMessage("dNE", defs_.window, static_cast<const MessageComponent*>(&part_), id, args...);
    SetBuildError(build_);
    return kErrorReported;
  }
  // "Parameters required" and "Parameters supplied" with the message.
  template <class... Args>
  int ReportParameterCountMismatch(int id, const Args&... args) {
    ShowMessage("dNMME", defs_.window, static_cast<const MessageComponent*>(&part_), "Parameters required",
                formalText_.empty() ? std::string("None") : formalText_, "Parameters supplied",
                actualText_.empty() ? std::string("None") : actualText_, id, args...);
    SetBuildError(build_);
    return kErrorReported;
  }
  // Fetched by index at each use instead of being held, so that it stays right if the table of
  // scopes grows in between.
  SubcircuitScope& Row() { return defs_.scopes[static_cast<size_t>(scope_)]; }
  std::string CallerFile() const;
  int BindSubcircuitParameters(const std::string& call);
  bool FindSubcircuitLine(std::string& rest) const;
  int FindLibraryMacroStatement(std::string& rest, std::string& library) const;
  int Open(Circuit*& macro);
  int CheckRecursiveMacro();
  int ReadStatements(const Circuit& macro);
  NetlistTextLine& NewTextLineNode(const std::string& text, int lineNumber);
  int MapPins(const Circuit& macro, std::vector<int>& slots);
  int DefineParameters();
  void CopyParts(const Circuit& macro, const std::vector<int>& slots);

  NetlistBuildState& build_;
  Circuit& circuit_;
  NetlistDefinitions& defs_;
  SchematicItem& part_;
  RunStatus& status_;
  int scope_ = 0;
  std::string name_;  // the macro's name as the call gives it
  std::string path_;
  // An empty entry stands for a value left out between commas; DefineParameters then takes the
  // default.
  std::vector<std::string> actuals_;
  // True as soon as the call has a "(", also for "()". Such a call is not looked up among the
  // .MACRO statements.
  bool hasValues_ = false;
  std::vector<std::string> formals_;
  // Once a parameter list was read, a later .PARAMETERS without a list is passed over instead of
  // being an error.
  bool formalsSeen_ = false;
  std::string formalText_;
  std::string actualText_;
  // Model statements wait here until the parameters are defined and the scope's definitions are
  // prepared, so that they are parsed with those in place.
  std::vector<std::pair<std::string, StatementSource>> models_;
};

// The file beside which the macro's name is looked for: the calling scope's own file for a call
// inside an expanded scope, the circuit's file for a call on the circuit's top level.
std::string MacroCall::CallerFile() const {
  const int caller = part_.scopeIndex;
  if (caller > kCircuitScope && caller < static_cast<int>(defs_.scopes.size())) {
    return defs_.scopes[static_cast<size_t>(caller)].fileText;
  }
  return circuit_.filePath;
}

// The call text: the macro's name and, in parentheses, the values, which are expanded for the
// definitions of the caller's scope.
int MacroCall::BindSubcircuitParameters(const std::string& call) {
  const size_t paren = call.find('(');
  // Without a "(" the whole text is the name. "AMP(10,2K)" gives the name AMP and passes "(10,2K)"
  // on to be expanded and split.
  name_ = call.substr(0, paren);
  Trim(name_);
  actuals_.clear();
  hasValues_ = paren != std::string::npos;
  actualText_.clear();
  if (!hasValues_) return kOk;
  std::string expanded;
  if (ExpandDefines(defs_, part_.scopeIndex, call.substr(paren), expanded) != kOk) {
    SetBuildError(build_);
    return kErrorReported;
  }
  if (SplitArgumentList(actuals_, expanded) < 0) return Fail(kBadParametersId, call);
  // Kept as text for the "Parameters supplied" part of a mismatch message.
  actualText_ = expanded;
  return kOk;
}

// A ".MACRO name file(values)" statement of the caller's scope that names the macro: the text
// after the name.
bool MacroCall::FindSubcircuitLine(std::string& rest) const {
  // SplitMacroStatements upper-cases the statements, so the wanted name must be upper-cased too.
  const std::string wanted = UpperCased(name_);
  for (const NetlistTextLine* line = defs_.textLines.head; line != nullptr; line = line->next) {
    // Only lines of the caller's scope count, so a .MACRO statement of another scope does not
    // answer here.
    if (line->skip || line->scope != part_.scopeIndex) continue;
    std::vector<MacroStatement> statements;
    SplitMacroStatements(line->text, statements);
    for (const MacroStatement& statement : statements) {
      if (!HasMacroKeyword(statement.text, ".MACRO")) continue;
      std::string tail = statement.text.substr(6);
      Trim(tail);
      const size_t blank = tail.find(' ');
      // A statement with a name but nothing after it is passed over. For the name AMP, ".MACRO AMP
      // AMP2.MAC(10)" gives the rest "AMP2.MAC(10)".
      if (tail.substr(0, blank) != wanted || blank == std::string::npos) continue;
      rest = tail.substr(blank + 1);
      Trim(rest);
      return true;
    }
  }
  return false;
}

// A .MACRO statement of the circuit's libraries that names the macro: the text after the name,
// and the library that holds it. 0, -1 when no library has one, or 15055 after a reported
// error of a library.
int MacroCall::FindLibraryMacroStatement(std::string& rest, std::string& library) const {
  LibrarySearch search;
  search.mode = kSearchMacroText;
  search.name = UpperCased(name_);
  // A negative result has two meanings: with an error set the search itself failed, without one no
  // library has the statement.
  if (SearchModelLibraries(defs_, search) < 0) return search.error != kOk ? kErrorReported : -1;
  rest = search.output;
  Trim(rest);
  LibrarySearch file;
  file.mode = kSearchMacroFile;
  file.name = search.name;
  // `library` is left as the caller set it when this second search finds nothing, so Open then
  // goes on with the calling file as its base.
  if (SearchModelLibraries(defs_, file) >= 0) library = file.output;
  if (file.error != kOk) return kErrorReported;
  return rest.empty() ? -1 : kOk;
}

// Finds the macro's circuit among those this build has opened, or has the installed reader open
// it. On success `macro` points at a circuit that the build's macroExpansion owns, and path_ holds
// its resolved file name.
int MacroCall::Open(Circuit*& macro) {
  MacroCircuitFiles* files = InstalledMacroCircuitFiles();
  if (files == nullptr) return Fail(kNoMacroReaderId);
  std::string base = CallerFile();
  // The first round takes the name as the call gives it, the second the file that a .MACRO
  // statement names. There is no third, so a .MACRO statement cannot lead on to another one.
  for (int attempt = 0; attempt < 2; ++attempt) {
    path_ = ResolveMacroFileName(name_, base);
    // Upper-cased, so that two calls that write the path in different case share one opened
    // circuit.
    const std::string key = UpperCased(path_);
    auto found = build_.macroExpansion.opened.find(key);
    if (found != build_.macroExpansion.opened.end()) {
      macro = &found->second->MacroCircuit();
      return kOk;
    }
    std::unique_ptr<OpenedMacroCircuit> opened;
    // The numbering's prompt shows on the status of the run the circuit is read for.
    const int result = files->Open(path_, opened, status_);
    if (result == kOk) {
      // Taken before the owning pointer is moved into the map; the move leaves the circuit where
      // it is, so the address stays good.
      macro = &opened->MacroCircuit();
      build_.macroExpansion.opened[key] = std::move(opened);
      build_.macroExpansion.openedInOrder.emplace_back(path_, macro);
      return kOk;
    }
    if (result == kErrorOutOfMemory) throw std::bad_alloc();
    // The file was found but needs components that are missing, so looking for another file
    // through a .MACRO statement is not tried.
    if (result == kErrorComponentsNotFound) return Fail(kErrorComponentsNotFound, LastErrorText());
    // A call without values may name a .MACRO statement of its scope or of the circuit's
    // libraries, which names the file (a library's beside the library).
    std::string rest;
    if (attempt == 0 && !hasValues_ && FindSubcircuitLine(rest)) {
      // Replaces name_ and the values by those of the statement. A call "AMP" with ".MACRO AMP
      // AMP2.MAC(10)" goes into the second round as AMP2.MAC with the value 10.
      if (BindSubcircuitParameters(rest) != kOk) return kErrorReported;
      continue;
    }
    if (attempt == 0 && !hasValues_) {
      // `base` receives the library's path, so the second round looks for the file in the
      // library's folder instead of the caller's.
      const int found = FindLibraryMacroStatement(rest, base);
      if (found == kErrorReported) return found;
      if (found == kOk) {
        if (BindSubcircuitParameters(rest) != kOk) return kErrorReported;
        continue;
      }
    }
    break;
  }
  // path_ is that of the last round, so after a .MACRO statement the message names the file it led
  // to.
  return Fail(kErrorFileNotFound, path_);
}

// A macro whose file is already being expanded further up the chain of calls (or is the
// circuit itself) would expand without end.
int MacroCall::CheckRecursiveMacro() {
  // Starts with the file about to be expanded; each macro further up is put in front, so the
  // message reads from the outside in. When A calls B and B calls A again, it shows "A -> B -> A".
  std::vector<std::string> chain{PathFileTitle(path_)};
  bool recursive = false;
  // Starts at the calling part's scope, not at the new one: the new row already carries path_ and
  // would match itself.
  for (int scope = part_.scopeIndex; scope >= kCircuitScope && scope < static_cast<int>(defs_.scopes.size());) {
    if (scope == kCircuitScope) {
      // A circuit without a file name cannot be the macro, so the test is skipped for it.
      recursive = !circuit_.filePath.empty() && EqualsNoCase(circuit_.filePath, path_);
      if (recursive) chain.insert(chain.begin(), PathFileTitle(circuit_.filePath));
      break;
    }
    const SubcircuitScope& row = defs_.scopes[static_cast<size_t>(scope)];
    if (row.kind == kScopeKindMacro) {
      chain.insert(chain.begin(), PathFileTitle(row.fileText));
      if (EqualsNoCase(row.fileText, path_)) {
        recursive = true;
        break;
      }
    }
    // Rows that are not macros are climbed through without being compared, so a loop that runs
    // through a subcircuit is found as well.
    scope = row.parentScope;
  }
  if (!recursive) return kOk;
  std::string text;
  for (const std::string& step : chain) text += (text.empty() ? "" : " -> ") + step;
  ShowMessage("dNME", defs_.window, static_cast<const MessageComponent*>(&part_), "Calls:", text, kMacroRecursiveId,
              UpperCased(PathFileTitle(path_)));
  SetBuildError(build_);
  return kErrorReported;
}

// The macro's statements: its grid texts and text-area lines that begin with ".", then the
// statements of the files they include.
int MacroCall::ReadStatements(const Circuit& macro) {
  std::vector<MacroStatement> statements;
  for (const GridTextItem* text = macro.gridTexts.head; text != nullptr; text = text->next) {
    // A grid text counts when it begins with "."; the text area is split as a whole, and its other
    // lines are dropped in the walk below.
    if (text->live != 1 || text->text.empty() || text->text[0] != '.') continue;
    SplitMacroStatements(text->text, statements);
  }
  SplitMacroStatements(macro.textArea, statements);
  // An include appends to the list while it is walked: each statement is taken by value. The
  // statements of .SUBCKT blocks in the macro's text belong to the subcircuits (an included
  // file's come without them).
  int depth = 0;
  for (size_t index = 0; index < statements.size(); ++index) {
    const MacroStatement statement = statements[index];
    const std::string& text = statement.text;
    const std::string& file = statement.textLine != nullptr ? statement.textLine->fileName : path_;
    if (text[0] != '.') continue;
    // The depth is counted for the macro's own text alone. The .SUBCKT line raises it and is then
    // skipped itself by the test on depth.
    if (statement.textLine == nullptr) {
      if (text.starts_with(".SUBCKT ")) ++depth;
      if ((text == ".ENDS" || text.starts_with(".ENDS ")) && depth > 0) {
        --depth;
        continue;
      }
      if (depth > 0) continue;
    }
    if (IsIncludeStatement(text)) {
      // The end of the list before the include, so that the lines it appends can be told apart
      // afterwards. With an empty list they begin at the head.
      NetlistTextLine* const last = defs_.textLines.tail;
      if (ReadScopeInclude(defs_, text, scope_) != kOk) {
        SetBuildError(build_);
        return kErrorReported;
      }
      for (NetlistTextLine* added = last != nullptr ? last->next : defs_.textLines.head; added != nullptr;
           added = added->next) {
        // Goes to the end of the list, so an included statement is handled after the macro's own,
        // whatever the place of the include.
        statements.push_back({added->text, added->lineNumber, added});
      }
    } else if (HasMacroKeyword(text, ".PARAMETERS")) {
      std::string list = text.substr(11);
      Trim(list);
      if (list.empty() || list[0] != '(') {
        if (!formalsSeen_) return Fail(kBadStatementId, text);
        continue;
      }
      // A later list replaces an earlier one; the two are not merged.
      formals_.clear();
      if (SplitArgumentList(formals_, list) < 0) return Fail(kBadStatementId, text);
      formalsSeen_ = true;
      formalText_ = list;
    } else if (HasMacroKeyword(text, ".LOADOP")) {
      defs_.loadOpStatementGiven = true;
    } else if (HasMacroKeyword(text, ".DEFINE")) {
      if (ParseDefine(defs_, text, scope_, statement.line, 1) != kOk) {
        SetBuildError(build_);
        return kErrorReported;
      }
    } else if (HasMacroKeyword(text, ".PARAM") || HasMacroKeyword(text, ".FUNC")) {
      NetlistTextLine* line = statement.textLine;
      // DefineFunction works on a text line. A statement of an included file already is one, while
      // a statement of the macro's own text gets its line here.
      if (line == nullptr) line = &NewTextLineNode(text, statement.line);
      if (DefineFunction(defs_, *line, -1) != kOk) {
        SetBuildError(build_);
        return kErrorReported;
      }
    } else if (HasMacroKeyword(text, ".MODEL")) {
      // The source records the file and line for the parsing that follows later in Run.
      StatementSource source;
      source.origin = kOriginTextFile;
      source.fileName = file;
      source.line = statement.line;
      models_.emplace_back(text, source);
    }
  }
  return kOk;
}

// A statement of the macro's file appended to the circuit's text lines, in the macro's scope.
NetlistTextLine& MacroCall::NewTextLineNode(const std::string& text, int lineNumber) {
  NetlistTextLine* line = defs_.textLines.NewItem(0);
  if (line == nullptr) throw std::bad_alloc();
  line->text = text;
  line->scope = scope_;
  line->fileName = path_;
  line->lineNumber = lineNumber;
  return *line;
}

// Each pin of the call is the macro's node that a node label of the pin's name marks: that node
// becomes the caller's node of the pin. Two pins on one macro node tie the caller's nodes; a pin
// on the macro's ground ties the caller's node to ground.
int MacroCall::MapPins(const Circuit& macro, std::vector<int>& slots) {
  // Unmatched names are gathered over all pins, so that one message lists them together, for
  // example "IN, OUT".
  std::string missing;
  for (int pin = 0; pin < static_cast<int>(part_.pinNodes.size()); ++pin) {
    const std::string name = GetComponentPinName(part_.component, pin);
    const GridTextItem* label = nullptr;
    for (const GridTextItem* text = macro.gridTexts.head; text != nullptr; text = text->next) {
      if (text->live != 1 || !text->IsNodeName() || text->node < 0) continue;
      if (EqualsNoCase(text->text, name)) {
        label = text;
        break;
      }
    }
    // A label whose node lies outside the table is treated like a missing one, since it could not
    // be used as an index.
    if (label == nullptr || static_cast<size_t>(label->node) >= slots.size()) {
      missing += (missing.empty() ? "" : ", ") + name;
      continue;
    }
    const int caller = part_.pinNodes[static_cast<size_t>(pin)];
    // The call's pin has no node. The slot stays as it is, and Run gives it a new node if no other
    // pin fills it.
    if (caller < 0) continue;
    // With two pins on macro node 3 and caller nodes 7 and 9, the first sets slot 3 to 7 and the
    // second records 7 and 9 as one node. Slot 0 is preset to 0, so a pin there is tied to ground
    // by the same path.
    int& slot = slots[static_cast<size_t>(label->node)];
    if (slot < 0) {
      slot = caller;
    } else if (slot != caller) {
      AddNodeAlias(build_, slot, caller);
    }
  }
  if (!missing.empty()) return Fail(kPinNotDefinedId, missing);
  return kOk;
}

// Each formal parameter is defined in the scope: the call's value at its place when given, else
// its default after "=".
int MacroCall::DefineParameters() {
  int defaults_used = 0;
  // Values are matched by place. "GAIN=10" splits into the name GAIN and the default 10; a formal
  // without "=" must be given a value.
  for (size_t i = 0; i < formals_.size(); ++i) {
    std::string formal = formals_[i];
    std::string fallback;
    bool has_default = false;
    if (const size_t equal = formal.find('='); equal != std::string::npos) {
      fallback = formal.substr(equal + 1);
      formal.erase(equal);
      Trim(formal);
      Trim(fallback);
      has_default = true;
    }
    std::string value;
    if (i < actuals_.size() && !actuals_[i].empty()) {
      value = actuals_[i];
    } else if (has_default) {
      value = fallback;
      // Counted for the check at the end, which needs to know how many formals were filled without
      // a value from the call.
      ++defaults_used;
    } else {
      return ReportParameterCountMismatch(kMacroMissingValueId, formal);
    }
    const std::string name = UpperCased(formal);
    Row().callParameterNames.push_back(name);
    if (AddDefinition(defs_, name, std::string(), UpperCased(value), scope_, 0, 0, false, std::string()) != kOk) {
      SetBuildError(build_);
      return kErrorReported;
    }
  }
  // Every value given and every default used stands for one formal parameter.
  int given = 0;
  // With formals "A, B=3", the call "(5)" gives 1 value plus 1 default, which matches 2. The call
  // "(5,6,7)" gives 3 plus 0 and is reported, which is how surplus values are noticed.
  for (const std::string& actual : actuals_) given += actual.empty() ? 0 : 1;
  if (given + defaults_used != static_cast<int>(formals_.size())) return ReportParameterCountMismatch(kCountMismatchId);
  return kOk;
}

// The macro's parts join the circuit in the new scope, their nodes translated.
void MacroCall::CopyParts(const Circuit& macro, const std::vector<int>& slots) {
  for (const SchematicItem* source = macro.items.head; source != nullptr; source = source->next) {
    // Wires and other items are not copied: the numbering has already put their connections into
    // the pins' node numbers.
    if (source->kind != kItemComponent || source->live != 1 || source->component == nullptr) continue;
    const int code = source->Definition();
    if (FindComponentDefinition(code) == nullptr) continue;
    // A ground part may have no pins and is still copied.
    if (source->pinNodes.empty() && code != kDefinitionGround) continue;  // joins wires only
    SchematicItem* copy = circuit_.NewComponentObject();
    if (copy == nullptr) throw std::bad_alloc();
    // This mark is what RemoveExpansionCopies goes by; a copy without it would stay in the user's
    // circuit.
    copy->buildFlags |= kItemExpansionCopy;
    copy->kind = kItemComponent;
    // The library component is shared with the macro's part, not duplicated; the attributes below
    // are copied.
    copy->component = source->component;
    copy->x1 = source->x1;
    copy->y1 = source->y1;
    copy->x2 = source->x2;
    copy->y2 = source->y2;
    copy->orientation = source->orientation;
    copy->style = source->style;
    copy->page = -1;  // on no page: the copies are never drawn
    copy->scopeIndex = static_cast<int16_t>(scope_);
    copy->pinNodes.reserve(source->pinNodes.size());
    for (const int32_t node : source->pinNodes) {
      // Translates the macro's node to the circuit's through the slot table; a negative number, a
      // pin without a node, passes unchanged.
      copy->pinNodes.push_back(node >= 0 && static_cast<size_t>(node) < slots.size() ? slots[static_cast<size_t>(node)]
                                                                                     : node);
    }
    if (source->attributes.head != nullptr && CopyAttributes(*copy, *source) != kOk) throw std::bad_alloc();
  }
}

// The order of the steps matters. The scope must exist before statements and parameters are put
// into it, the pins must be mapped before the remaining nodes get new numbers, and the parts are
// copied last, when the slots are final.
int MacroCall::Run() {
  // Tested before anything is added, so a call over the limit leaves the table of scopes as it
  // was.
  if (static_cast<int>(defs_.scopes.size()) >= kMaxSubcircuitScopes) {
    return Fail(kMacroTooManyInstancesId, kMaxSubcircuitScopes - 2);
  }
  std::string call = GetAttributeValue(&part_, kAttrValue);
  Trim(call);
  // A text that begins with "(" has values but no macro name.
  if (call.empty() || call[0] == '(') return Fail(kBadParametersId, call);
  if (BindSubcircuitParameters(call) != kOk) return kErrorReported;

  // The new scope: its names carry the prefix of the caller's scope and the part's name.
  const int caller = part_.scopeIndex;
  scope_ = AddSubcircuitScope(defs_);
  {
    SubcircuitScope& row = Row();
    row.kind = kScopeKindMacro;
    row.parentScope = caller;
    row.callingPart = &part_;
    row.owner = defs_.window;
  }
  SetScopeNames(defs_, scope_, part_);
  // Done before the file is opened, so a call that fails later also counts as expanded.
  MarkExpandedCall(build_, part_);

  Circuit* macro = nullptr;
  if (Open(macro) != kOk) return kErrorReported;
  Row().fileText = path_;
  Row().subcircuitName = UpperCased(PathFileTitle(path_));
  if (CheckRecursiveMacro() != kOk) return kErrorReported;

  // The macro's node labels must not take the names of the expression variables.
  for (const GridTextItem* text = macro->gridTexts.head; text != nullptr; text = text->next) {
    if (text->live != 1 || !text->IsNodeName()) continue;
    // Checked before the statements are read, so a bad label stops the call before it adds
    // definitions to the scope.
    if (IsReservedOrBadName(UpperCased(text->text))) return Fail(kReservedNameId, text->text);
  }

  if (ReadStatements(*macro) != kOk) return kErrorReported;

  int nodes = 0;
  for (const SchematicItem* item = macro->items.head; item != nullptr; item = item->next) {
    for (const int32_t node : item->pinNodes) nodes = std::max(nodes, static_cast<int>(node));
  }
  for (const GridTextItem* text = macro->gridTexts.head; text != nullptr; text = text->next) {
    nodes = std::max(nodes, static_cast<int>(text->node));
  }
  // One slot for each macro node up to the highest: with highest node 5 there are 6. The value -1
  // means not yet tied to a node of the circuit.
  std::vector<int> slots(static_cast<size_t>(nodes) + 1, -1);
  // Ground is shared by the macro and the circuit, so it gets no new node.
  slots[0] = 0;
  if (MapPins(*macro, slots) != kOk) return kErrorReported;
  if (DefineParameters() != kOk) return kErrorReported;
  // Comes after ReadStatements and DefineParameters, so that the macro's own definitions and the
  // call's values are both in the scope.
  if (PrepareDefinitions(defs_, scope_) != kOk) {
    SetBuildError(build_);
    return kErrorReported;
  }
  for (const auto& [text, source] : models_) {
    const int result = ParseModelStatement(defs_, text, scope_, source);
    if (result == kErrorOutOfMemory) throw std::bad_alloc();
    if (result != kOk) {
      SetBuildError(build_);
      return kErrorReported;
    }
  }
  for (int& slot : slots) {
    // Nodes that no pin reaches are internal to this call, so they get fresh numbers. Two calls of
    // one macro therefore do not share their inner nodes.
    if (slot < 0) slot = NewExpansionNode(build_);
  }
  CopyParts(*macro, slots);
  for (const GridTextItem* text = macro->gridTexts.head; text != nullptr; text = text->next) {
    if (text->live != 1 || !text->IsNodeName() || text->node < 0) continue;
    // The name is qualified by the scope: with the scope name X1, a label "out" becomes "X1.OUT".
    AddExpansionNodeName(build_, Row().scopeName + "." + UpperCased(text->text), slots[static_cast<size_t>(text->node)]);
  }
  return kOk;
}

}  // namespace

// Prepares the state for a new build. Circuits opened by the last build are released here, and
// pointers obtained from OpenedMacroCircuits become invalid.
void BeginSchematicExpansion(NetlistBuildState& build, Circuit& circuit) {
  MacroExpansionState& state = build.macroExpansion;
  state.highest = 0;
  state.alias.clear();
  state.names.clear();
  state.expanded.clear();
  state.openedInOrder.clear();
  state.opened.clear();
  // Parts and labels are both searched, so that the first new node is above any number already
  // used by either.
  for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    for (const int32_t node : part->pinNodes) state.highest = std::max(state.highest, static_cast<int>(node));
  }
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    state.highest = std::max(state.highest, static_cast<int>(text->node));
  }
}

int ExpandMacroCall(NetlistBuildState& build, Circuit& circuit, SchematicItem& part, RunStatus& status) {
  try {
    MacroCall call(build, circuit, part, status);
    return call.Run();
  } catch (const std::bad_alloc&) {
    // Memory failures of the steps arrive here as exceptions and leave as an ordinary error code,
    // so callers need no handler of their own for them.
    AbortNetlistOnMemoryError(build);
    return kErrorReported;
  }
}

const std::vector<std::pair<std::string, const Circuit*>>& OpenedMacroCircuits(const NetlistBuildState& build) {
  return build.macroExpansion.openedInOrder;
}

// Parts are known by address, so an entry is meaningful as long as the part itself exists.
bool IsExpandedCall(const NetlistBuildState& build, const SchematicItem& part) {
  return build.macroExpansion.expanded.contains(&part);
}

void MarkExpandedCall(NetlistBuildState& build, const SchematicItem& part) { build.macroExpansion.expanded.insert(&part); }

// Raises first and then returns: with highest node 12 the next one is 13.
int NewExpansionNode(NetlistBuildState& build) { return ++build.macroExpansion.highest; }

int HighestExpansionNode(const NetlistBuildState& build) { return build.macroExpansion.highest; }

// Lets nodes numbered elsewhere be taken into account, so that NewExpansionNode does not give them
// out again. A lower number changes nothing.
void RaiseHighestExpansionNode(NetlistBuildState& build, int node) {
  build.macroExpansion.highest = std::max(build.macroExpansion.highest, node);
}

// Follows the aliases to the node that stands for the whole group. A node beyond the table was not
// tied to another and is returned as it is, as is a negative number.
int AliasedNode(NetlistBuildState& build, int node) {
  std::vector<int>& alias = build.macroExpansion.alias;
  if (node < 0 || static_cast<size_t>(node) >= alias.size()) return node;
  int root = node;
  while (alias[static_cast<size_t>(root)] != root) root = alias[static_cast<size_t>(root)];
  // Shorten the chain for the next look-up.
  while (alias[static_cast<size_t>(node)] != root) {
    // With 9 pointing to 7 and 7 to 3, a look-up of 9 returns 3 and leaves 9 pointing straight to
    // 3.
    const int next = alias[static_cast<size_t>(node)];
    alias[static_cast<size_t>(node)] = root;
    node = next;
  }
  return root;
}

// Joins the groups of two nodes; the pins keep their numbers until ResolveNodeAliases. A negative
// number stands for no node and ties nothing.
void AddNodeAlias(NetlistBuildState& build, int a, int b) {
  if (a < 0 || b < 0) return;
  std::vector<int>& alias = build.macroExpansion.alias;
  const size_t needed = static_cast<size_t>(std::max(a, b)) + 1;
  if (alias.size() < needed) {
    const size_t old = alias.size();
    alias.resize(needed);
    // A node that points to itself stands for its own group; AliasedNode stops there, so new
    // entries must begin that way.
    for (size_t i = old; i < needed; ++i) alias[i] = static_cast<int>(i);
  }
  const int root_a = AliasedNode(build, a);
  const int root_b = AliasedNode(build, b);
  if (root_a == root_b) return;
  // The smaller number stands for the joined group, so a group tied to ground ends at node 0.
  // Joining 7 and 9 makes 9 point to 7; joining 7 and 0 then makes 7 point to 0.
  alias[static_cast<size_t>(std::max(root_a, root_b))] = std::min(root_a, root_b);
}

// Works on the parts and names present now. Parts added or nodes tied later need another call.
void ResolveNodeAliases(NetlistBuildState& build, Circuit& circuit) {
  if (build.macroExpansion.alias.empty()) return;
  for (SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    for (int32_t& node : part->pinNodes) node = AliasedNode(build, node);
  }
  for (auto& [name, node] : build.macroExpansion.names) node = AliasedNode(build, node);
}

const std::vector<std::pair<std::string, int>>& ExpansionNodeNames(const NetlistBuildState& build) {
  return build.macroExpansion.names;
}

void AddExpansionNodeName(NetlistBuildState& build, const std::string& name, int node) {
  build.macroExpansion.names.emplace_back(name, node);
}

void RemoveExpansionCopies(Circuit& circuit) {
  SchematicItem* part = circuit.items.head;
  while (part != nullptr) {
    // Read before the part may be deleted, since its link goes with it.
    SchematicItem* next = part->next;
    if ((part->buildFlags & kItemExpansionCopy) != 0) circuit.items.Delete(part);
    part = next;
  }
}

// Splits at commas outside inner parentheses and trims the items. "(A, F(1,2), )" gives the three
// items "A", "F(1,2)" and an empty one, and "()" gives none. The result is the count, or -1 when
// the text is not one closed list.
int SplitArgumentList(std::vector<std::string>& items, std::string_view text) {
  items.clear();
  size_t pos = 0;
  while (pos < text.size() && HasCharClass(static_cast<unsigned char>(text[pos]), kClassBlank)) ++pos;
  if (pos >= text.size() || text[pos] != '(') return -1;
  ++pos;
  int depth = 0;
  std::string item;
  bool closed = false;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c == '(') ++depth;
    if (c == ')') {
      // At depth 0 this is the parenthesis that closes the list; a deeper one belongs to the item
      // and is kept in it.
      if (depth == 0) {
        closed = true;
        ++pos;
        break;
      }
      --depth;
    }
    if (c == ',' && depth == 0) {
      Trim(item);
      items.push_back(item);
      item.clear();
      continue;
    }
    item += c;
  }
  if (!closed) return -1;
  Trim(item);
  // An empty last item counts only after a comma, which tells "(A,)" with two items from "()" with
  // none.
  if (!item.empty() || !items.empty()) items.push_back(item);
  for (; pos < text.size(); ++pos) {
    // Text after the closing parenthesis makes the list bad, as in "(A) B"; blanks may follow.
    if (!HasCharClass(static_cast<unsigned char>(text[pos]), kClassBlank)) return -1;
  }
  return static_cast<int>(items.size());
}

std::string ResolveMacroFileName(const std::string& name, const std::string& circuit_file) {
  std::string bare = name;
  Trim(bare);
  std::vector<std::string> candidates;
  // A name with an extension is tried as written. One without is tried as .MAC first and then as
  // .CIR, so the .MAC file wins when both lie in the same place.
  if (FindExtension(bare) != std::string::npos && !PathExtension(bare).empty()) {
    candidates.push_back(bare);
  } else {
    candidates.push_back(bare + ".MAC");
    candidates.push_back(bare + ".CIR");
  }
  const std::string folder = MacroFolderOf(circuit_file);
  const bool bare_name = bare.find_first_of("/\\") == std::string::npos;
  for (const std::string& candidate : candidates) {
    // A name without a folder is looked for beside the calling file before the data path. A name
    // that gives a folder skips this step.
    if (bare_name && !folder.empty()) {
      std::string beside = folder + candidate;
      if (NormalisePath(beside, kBaseDataDirectory) == 0 && FileExists(beside) == kOk) return beside;
    }
    std::string in_data = candidate;
    if (ResolveDataPath(in_data) == kOk) return in_data;
  }
  // No candidate was found. The first one is still returned, so that opening it fails with a file
  // name to report: "AMP" is reported as its .MAC file.
  std::string fallback = candidates.front();
  ResolveDataPath(fallback);
  return fallback;
}
