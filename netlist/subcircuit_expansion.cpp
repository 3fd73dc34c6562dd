#include "netlist/subcircuit_expansion.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_pins.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/last_error.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "core/token_array.h"
#include "engine/run_context.h"
#include "netlist/atod_interfaces.h"
#include "netlist/definitions_context.h"
#include "netlist/defines.h"
#include "netlist/device_instance.h"
#include "netlist/element_line.h"
#include "netlist/dot_command_reader.h"
#include "netlist/macro_expansion.h"
#include "netlist/macro_files.h"
#include "netlist/model_libraries.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/netlist_node_numbering.h"
#include "netlist/spice_line_source.h"
#include "netlist/spice_node_names.h"
#include "netlist/spice_reader_state.h"

namespace {

constexpr int kNotSimulatedYetId = 17941;        // "%E%s parts cannot be simulated yet."
constexpr int kRecursiveId = 10878;              // "%ERecursive macro found '%s'."
constexpr int kSubcktNotFoundId = 10903;         // "%ECan't find subckt %s."
constexpr int kTooManyNodesId = 10909;           // "%EToo many nodes passed to subckt '%s'."
constexpr int kMissingEndsId = 10918;            // "%EMissing .ENDS for .SUBCKT %s."
constexpr int kTooFewNodesId = 10919;            // "%EToo few nodes passed to subckt '%s'."
constexpr int kDuplicateParameterId = 10929;     // "%EDuplicate definition for %s %s."
constexpr int kNotSubcktParameterId = 10930;     // "%ENot a SUBCKT param %s."
constexpr int kGroundedPinId = 10953;            // "%ECan't ground pin %s."
constexpr int kPinNameMismatchId = 10904;  // "%ENode %s from subckt %s does not match any ..."
constexpr int kTooManyInstancesId = 30400;

// Where a call's parameter definitions come from (a subcircuit's declaration).
constexpr int kOriginDeclaration = 3;

// The tokens of a statement, a brace group joined into one token ("{R*2}").
std::vector<std::string> TokensOf(const std::string& text) {
  CTokenArray array;
  if (array.Split(text.c_str(), CTokenArray::kElementNames) != kOk) throw std::bad_alloc();
  std::vector<std::string> tokens;
  int depth = 0;
  for (int32_t i = 0; *array.Token(i) != '\0'; ++i) {
    const std::string token = array.Token(i);
    if (depth > 0) {
      tokens.back() += token;
    } else {
      tokens.push_back(token);
    }
    if (token == "{") ++depth;
    if (token == "}" && depth > 0) --depth;
  }
  return tokens;
}

// A parameter value as the definitions keep it: a braced expression becomes a parenthesised one.
std::string ParameterValue(const std::string& value) {
  if (value.size() >= 2 && value.front() == '{' && value.back() == '}') {
    return "(" + value.substr(1, value.size() - 2) + ")";
  }
  return value;
}

// A subcircuit file named without a folder is looked for beside the circuit first.
std::string LibraryFileBesideCircuit(const Circuit& circuit, const std::string& name) {
  if (name.find_first_of("/\\") != std::string::npos || circuit.filePath.empty()) return name;
  const size_t slash = circuit.filePath.find_last_of("/\\");
  if (slash == std::string::npos) return name;
  std::string beside = circuit.filePath.substr(0, slash + 1) + name;
  if (NormalisePath(beside, kBaseDataDirectory) == 0 && FileExists(beside) == kOk) return beside;
  return name;
}

bool IsSectionKeyword(const std::string& token) {
  return token == "OPTIONAL:" || token == "PARAMS:" || token == "TEXT:";
}

class Expansion {
 public:
  Expansion(NetlistBuildState& build, Circuit& circuit, SchematicItem& part)
      : build_(build), circuit_(circuit), defs_(CircuitDefinitions(circuit)), part_(part) {}

  int Run();

 private:
  template <class... Args>
  int Fail(int id, const Args&... args) {
    ShowMessage("dNE", defs_.window, static_cast<const MessageComponent*>(PartSubject(part_)), id, args...);
    return kErrorReported;
  }
  SubcircuitScope& Row() { return defs_.scopes[static_cast<size_t>(scope_)]; }
  int CheckRecursion();
  int BindCallParameters(int attribute, char section);
  int BindSubcircuitNodes(const std::vector<std::string>& header);
  int BindNode(const std::string& name, int32_t net);
  void MarkSubcircuitNodeName(const std::string& name);
  int BindCallParameter(const std::vector<std::string>& tokens, size_t& pos, char section);
  int ParseBody(const SubcircuitDefinition& definition);
  int ParseIncludedStatements();
  int32_t PinNet(int pin) const {
    const std::vector<NodeNameEntry>& table = NodeNameTable(defs_);
    const int32_t entry = part_.pinNodes[static_cast<size_t>(pin)];
    if (HoldsNodeNumbers()) return entry;
    return entry > 0 && static_cast<size_t>(entry) < table.size() ? table[static_cast<size_t>(entry)].net : 0;
  }

  // A part of a schematic (its own, or a macro's copy): its pins hold node numbers.
  bool HoldsNodeNumbers() const {
    return circuit_.IsSchematic() && !build_.subcircuitExpansion.textNodeParts.contains(&part_);
  }
  // A call placed on a schematic or in a macro binds the .SUBCKT's nodes to its pins by name.
  bool BindsPinsByName() const {
    if ((part_.buildFlags & kItemInterfaceCall) != 0) return false;
    const int caller = part_.scopeIndex;
    return caller >= 0 && caller < static_cast<int>(defs_.scopes.size()) &&
           defs_.scopes[static_cast<size_t>(caller)].kind == kScopeKindMacro && HoldsNodeNumbers();
  }
  int MatchSubcircuitPin(const std::string& node) const;
  void RemoveCallAttributes();
  int Steps();

  NetlistBuildState& build_;
  Circuit& circuit_;
  NetlistDefinitions& defs_;
  SchematicItem& part_;
  int scope_ = 0;
  std::string name_;
};

// The pin of the calling part whose name is the node name (without case); -1 when none.
int Expansion::MatchSubcircuitPin(const std::string& node) const {
  for (int pin = 0; pin < static_cast<int>(part_.pinNodes.size()); ++pin) {
    if (EqualsNoCase(GetComponentPinName(part_.component, pin), node)) return pin;
  }
  return -1;
}

// The attributes the expansion gave a schematic's part go again: the part belongs to the
// user's circuit, which keeps only its own attributes.
void Expansion::RemoveCallAttributes() {
  if (!circuit_.IsSchematic()) return;
  for (ComponentAttribute* attribute = part_.attributes.head; attribute != nullptr; attribute = attribute->next) {
    const std::string_view name = attribute->ownName;
    for (const std::string_view prefix : {"$XP ", "$XT ", "$.P ", "$.T ", "$.O ", "$Param "}) {
      if (name.starts_with(prefix)) attribute->displayFlags |= kAttributeMarkedForRemoval;
    }
  }
  RemoveMarkedAttributes(part_);
}

// A scope of the definition being called, among those that enclose the call, would expand
// without end: refused, naming the chain of calls.
int Expansion::CheckRecursion() {
  std::vector<std::string> chain{name_};
  bool recursive = false;
  for (int scope = part_.scopeIndex; scope > kCircuitScope && scope < static_cast<int>(defs_.scopes.size());
       scope = defs_.scopes[static_cast<size_t>(scope)].parentScope) {
    const SubcircuitScope& row = defs_.scopes[static_cast<size_t>(scope)];
    if (row.kind != kScopeKindSubcircuit) continue;
    chain.insert(chain.begin(), row.subcircuitName);
    if (row.definition == Row().definition) {
      recursive = true;
      break;
    }
  }
  if (!recursive) return kOk;
  std::string text;
  for (const std::string& step : chain) text += (text.empty() ? "" : " -> ") + step;
  ShowMessage("dNME", defs_.window, static_cast<const MessageComponent*>(PartSubject(part_)), "Calls:", text,
              kRecursiveId, name_);
  return kErrorReported;
}

// The call's PARAMS: (section P) or TEXT: (section T) pairs become "$XP name" and "$XT name"
// attributes of the part, their values expanded in the caller's scope.
int Expansion::BindCallParameters(int attribute, char section) {
  if (GetAttributeValue(&part_, attribute).empty()) return kOk;
  defs_.defines.bracesOnly = true;
  const std::optional<std::string> text = ExpandAttribute(defs_, part_, attribute);
  defs_.defines.bracesOnly = false;
  if (!text) return kErrorReported;
  const std::vector<std::string> tokens = TokensOf(*text);
  for (size_t pos = 0; pos < tokens.size(); ++pos) {
    if (tokens[pos] == ",") continue;
    const std::string& name = tokens[pos];
    if (pos + 1 >= tokens.size() || tokens[pos + 1] != "=") return Fail(kErrorExpectingToFollow, "=", name);
    if (pos + 2 >= tokens.size()) return Fail(kErrorExpectingToFollow, "<value>", name);
    const std::string& value = tokens[pos + 2];
    pos += 2;
    const std::string key = std::string("$X") + section + " " + name;
    if (FindAttribute(&part_, key) != nullptr) return Fail(kDuplicateParameterId, name, value);
    if (SetAttribute(circuit_, part_, key, section == 'P' ? ParameterValue(value) : value) == nullptr) {
      throw std::bad_alloc();
    }
  }
  return kOk;
}

// A node name of the subcircuit bound to a net of the caller; the calling part carries
// "$Param name" so that no definition replaces the name inside the scope.
int Expansion::BindNode(const std::string& name, int32_t net) {
  int32_t index = -1;
  const int result = ParseSpiceNodeName(build_, name, index, scope_, net, true);
  if (result != kOk) return result;
  MarkSubcircuitNodeName(name);
  return kOk;
}

// The calling part carries "$Param name", so that define expansion in the scope leaves the
// name alone, and the scope lists the name among its call's names.
void Expansion::MarkSubcircuitNodeName(const std::string& name) {
  if (SetAttribute(circuit_, part_, "$Param " + name, std::string()) == nullptr) throw std::bad_alloc();
  Row().callParameterNames.push_back(UpperCased(name));
}

// One PARAMS: or TEXT: declaration "name=default": the call's value when it passes one, else
// the default, defined in the new scope.
int Expansion::BindCallParameter(const std::vector<std::string>& tokens, size_t& pos, char section) {
  const std::string& name = tokens[pos];
  if (pos + 1 >= tokens.size() || tokens[pos + 1] != "=") return Fail(kErrorExpectingToFollow, "=", name);
  if (pos + 2 >= tokens.size() || IsSectionKeyword(tokens[pos + 2])) return Fail(kErrorExpectingToFollow, "<value>", name);
  std::string value = tokens[pos + 2];
  pos += 2;
  if (section == 'P') value = ParameterValue(value);
  const std::string key = std::string("$X") + section + " " + name;
  if (ComponentAttribute* given = FindAttribute(&part_, key)) {
    value = given->value;
    given->displayFlags |= kAttributeMarkedForRemoval;  // used: its value is taken over
  }
  const std::string declared = std::string("$.") + section + " " + name;
  if (SetAttribute(circuit_, part_, declared, value) == nullptr) throw std::bad_alloc();
  MarkSubcircuitNodeName(name);
  if (AddDefinition(defs_, name, std::string(), value, scope_, 0, kOriginDeclaration, section == 'P', std::string()) !=
      kOk) {
    return kErrorReported;
  }
  if (section == 'P') {
    std::vector<DefineEntry>* row = defs_.defines.MutableRow(scope_);
    if (row != nullptr && !row->empty()) row->back().onlyInBraces = true;
  }
  return kOk;
}

int Expansion::BindSubcircuitNodes(const std::vector<std::string>& header) {
  const int pins = static_cast<int>(part_.pinNodes.size());
  const bool by_name = BindsPinsByName();
  Row().pinMap.assign(static_cast<size_t>(pins), -1);
  int next_pin = 0;
  char section = 'N';
  struct Optional {
    std::string name;
    std::string node;
  };
  std::vector<Optional> optionals;
  for (size_t pos = 2; pos < header.size(); ++pos) {
    const std::string& token = header[pos];
    if (token == ",") continue;
    if (IsSectionKeyword(token)) {
      section = token[0] == 'O' ? 'O' : token[0];
      continue;
    }
    if (section == 'N') {
      if (next_pin >= pins) return Fail(kTooFewNodesId, name_);
      if (token == "0") return Fail(kGroundedPinId, token);
      int pin = next_pin;
      if (by_name) {
        pin = MatchSubcircuitPin(token);
        if (pin < 0) return Fail(kPinNameMismatchId, token, name_);
        if (Row().pinMap[static_cast<size_t>(pin)] >= 0) return Fail(kTooFewNodesId, name_);
      }
      Row().pinMap[static_cast<size_t>(pin)] = next_pin;
      if (const int result = BindNode(token, PinNet(pin)); result != kOk) return result;
      ++next_pin;
    } else if (section == 'O') {
      if (pos + 2 >= header.size() || header[pos + 1] != "=") return Fail(kErrorExpectingToFollow, "=", token);
      optionals.push_back({token, header[pos + 2]});
      if (SetAttribute(circuit_, part_, "$.O " + token, header[pos + 2]) == nullptr) throw std::bad_alloc();
      pos += 2;
    } else if (const int result = BindCallParameter(header, pos, section); result != kOk) {
      return result;
    }
  }
  // Optional nodes take the pins left over, in order; the others their default node.
  for (const Optional& optional : optionals) {
    const int pin = by_name ? MatchSubcircuitPin(optional.name) : next_pin;
    if (pin >= 0 && pin < pins && Row().pinMap[static_cast<size_t>(pin)] < 0) {
      Row().pinMap[static_cast<size_t>(pin)] = next_pin;
      if (const int result = BindNode(optional.name, PinNet(pin)); result != kOk) return result;
      ++next_pin;
      continue;
    }
    int32_t index = -1;
    if (const int result = ParseSpiceNodeName(build_, optional.node, index, scope_, -1, false); result != kOk) return result;
    const int32_t net = index >= 0 ? NodeNameTable(defs_)[static_cast<size_t>(index)].net : 0;
    if (const int result = BindNode(optional.name, net); result != kOk) return result;
  }
  if (next_pin < pins) return Fail(kTooManyNodesId, name_);
  // A parameter the call passes that the subcircuit does not declare.
  for (const ComponentAttribute* attribute = part_.attributes.head; attribute != nullptr; attribute = attribute->next) {
    const std::string_view name = attribute->ownName;
    if (!name.starts_with("$XP ") && !name.starts_with("$XT ")) continue;
    if ((attribute->displayFlags & kAttributeMarkedForRemoval) != 0) continue;
    return Fail(kNotSubcktParameterId, std::string(name.substr(4)));
  }
  return kOk;
}

// The statements of the include files a body statement opened, up to the end of the outermost
// (subcircuit blocks in them are passed over). 0 or the first error code.
int Expansion::ParseIncludedStatements() {
  LineSourceStack& lines = build_.reader.lines;
  int depth = 0;
  std::string text;
  while (lines.level > 0 && SpiceReaderHasLine(lines) && lines.level > 0) {
    if (const int result = ReadStatement(build_, CurrentLineSource(lines), text); result != kOk) return result;
    if (text.starts_with(".SUBCKT ")) ++depth;
    if ((text == ".ENDS" || text.starts_with(".ENDS ")) && depth > 0) {
      --depth;
      continue;
    }
    if (text == ".END") {
      PopLineSource(lines);
      continue;
    }
    if (depth > 0 || text.empty()) continue;
    if (const int result = build_.reader.StatementTokens.Tokenize(text.c_str(), CTokenArray::kElementNames); result != kOk) {
      return result;
    }
    if (const int result = ParseSpiceLine(build_, circuit_, text); result != kOk) return result;
  }
  return kOk;
}

// The body's statements, read as statements of the new scope; each keeps its own file and line
// for the parts it makes and the messages it gives.
int Expansion::ParseBody(const SubcircuitDefinition& definition) {
  const int saved_scope = defs_.currentScope;
  defs_.currentScope = scope_;
  SchematicItem* const last_before = circuit_.items.tail;
  LineSourceStack& lines = build_.reader.lines;
  OpenCircuitLineSource(lines, std::string(), definition.fileName);
  int result = kOk;
  for (const SubcircuitStatement& statement : definition.body) {
    lines.names[0] = statement.fileName;
    CurrentLineSource(lines).line_source.reader_state = statement.line;
    result = build_.reader.StatementTokens.Tokenize(statement.text.c_str(), CTokenArray::kElementNames);
    if (result == kOk) result = ParseSpiceLine(build_, circuit_, statement.text);
    // An include statement of the body opened its file: its statements belong to the body too.
    if (result == kOk) result = ParseIncludedStatements();
    if (result != kOk) break;
  }
  PopAllLineSources(lines);
  SchematicItem* const first_new = last_before != nullptr ? last_before->next : circuit_.items.head;
  if (circuit_.IsSchematic()) {
    for (SchematicItem* part = first_new; part != nullptr; part = part->next) {
      build_.subcircuitExpansion.textNodeParts.insert(part);
    }
  }
  if (result == kOk && build_.reader.ModelBoundPartsPending && first_new != nullptr) {
    result = BindModelTypedParts(circuit_, scope_, first_new);
  }
  if (result == kOk) result = PrepareDefinitions(defs_, scope_);
  defs_.currentScope = saved_scope;
  build_.currentPart = nullptr;
  if (result == kErrorOutOfMemory) throw std::bad_alloc();
  return result == kOk ? kOk : kErrorReported;
}

int Expansion::Run() {
  const int result = Steps();
  RemoveCallAttributes();
  return result;
}

int Expansion::Steps() {
  if (defs_.scopes.size() < 2) return Fail(kSubcktNotFoundId, GetAttributeValue(&part_, kAttrName));
  if (static_cast<int>(defs_.scopes.size()) >= kMaxSubcircuitScopes) {
    return Fail(kTooManyInstancesId, kMaxSubcircuitScopes - 2);
  }
  const std::optional<std::string> name = ExpandAttribute(defs_, part_, kAttrName);
  if (!name) return kErrorReported;
  name_ = UpperCased(*name);
  // The file that holds the definition joins the circuit's libraries; an empty NAME takes the
  // file's title.
  const std::optional<std::string> file = ExpandAttribute(defs_, part_, kAttrFile);
  if (!file) return kErrorReported;
  std::string file_name = *file;
  std::erase(file_name, '"');
  Trim(file_name);
  if (!file_name.empty()) {
    if (name_.empty()) name_ = UpperCased(PathFileTitle(file_name));
    FindLibraryFileIndex(defs_, LibraryFileBesideCircuit(circuit_, file_name));
  }

  // The new scope: its names carry the prefix of the caller's scope and the part's name.
  const int caller = part_.scopeIndex;
  scope_ = AddSubcircuitScope(defs_);
  SubcircuitScope& row = Row();
  row.kind = kScopeKindSubcircuit;
  row.parentScope = caller;
  row.callingPart = &part_;
  row.subcircuitName = name_;
  SetScopeNames(defs_, scope_, part_);
  row.owner = defs_.window;

  int index = FindSubcircuitDefinition(build_, name_, caller);
  if (index < 0) {
    if (FindSubcktInLibraries(build_, circuit_, name_, caller, index) != kOk) return kErrorReported;
    if (index < 0) return Fail(kSubcktNotFoundId, name_);
  }
  const SubcircuitDefinition& definition = build_.subcircuitExpansion.table[static_cast<size_t>(index)];
  Row().definition = index;
  Row().fileText = definition.fileName;

  if (const int result = CheckRecursion(); result != kOk) return result;
  if (const int result = BindCallParameters(kAttrParams, 'P'); result != kOk) return result;
  if (const int result = BindCallParameters(kAttrTextParams, 'T'); result != kOk) return result;

  build_.subcircuitExpansion.expanded.insert(&part_);
  const int result = BindSubcircuitNodes(TokensOf(definition.header));
  RemoveMarkedAttributes(part_);
  return result == kOk ? ParseBody(definition) : result;
}

bool IsEndsSubcircuitExpansion(const std::string& statement) { return statement == ".ENDS" || statement.starts_with(".ENDS "); }

// Reads the .SUBCKT blocks of a text into the definitions (nested blocks with them); with
// `first_only` the reading ends with the first block, else the files that include statements
// outside the blocks name are read too. `first_line` is the 0-based line of the text's start. 0,
// or 15055 after the report (a read error, a file that cannot be opened, a block without its
// .ENDS).
int CollectSubcircuitBlocks(NetlistBuildState& build, Circuit& circuit, const std::string& text,
                            const std::string& file, int first_line, bool first_only) {
  LineSourceStack& lines = build.reader.lines;
  OpenCircuitLineSource(lines, text, file);
  int depth = 0;
  int result = kOk;
  std::string statement;
  while (SpiceReaderHasLine(lines)) {
    CIO& source = CurrentLineSource(lines);
    result = ReadStatement(build, source, statement);
    if (result != kOk) break;
    const bool included = lines.level > 0;
    const std::string from = included ? CurrentLineSourceName(lines) : file;
    const int line = (included ? 0 : first_line) + StatementStartLine(source);
    if (statement.starts_with(".SUBCKT ")) {
      ++depth;
      BeginSubcircuitDefinition(build, statement, from, line);
    } else if (IsEndsSubcircuitExpansion(statement)) {
      if (depth == 0) continue;
      EndSubcircuitDefinition(build);
      if (--depth == 0 && first_only) break;
    } else if (depth > 0 && !statement.empty()) {
      AddSubcircuitStatement(build, statement, from, line);
    } else if (!first_only && IsIncludeStatement(statement)) {
      result = PushIncludeSource(build, circuit, IncludedFilePath(statement, from));
      if (result != kOk) break;
    }
  }
  PopAllLineSources(lines);
  if (result == kErrorOutOfMemory) throw std::bad_alloc();
  if (result != kOk) return kErrorReported;
  // A block that the text ends inside: "Missing .ENDS", and none of it stays open.
  result = CheckSubcircuitDefinitionsClosed(build, circuit);
  build.subcircuitExpansion.open.clear();
  return result;
}

// Reads the .SUBCKT block that begins at `position` of a library file into the definitions, the
// blocks nested in it with it; `first_line` is the 0-based line of that position. 0, or 15055
// after the report (a file that cannot be read, a block without its .ENDS).
int ReadLibrarySubcircuit(NetlistBuildState& build, Circuit& circuit, const std::string& file, uint32_t position,
                          int first_line) {
  std::string text;
  {
    std::ifstream in(file, std::ios::binary);
    try {
      if (in) text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
      in.setstate(std::ios::badbit);  // a folder, or a read error: no file to read
    }
    if (!in.good() && !in.eof()) text.clear();
  }
  if (text.size() <= position) {
    SetLastErrorText(file);  // the message shows the pending text
    ShowMessage("dE", circuit.window, kErrorFileNotFound);
    return kErrorReported;
  }
  return CollectSubcircuitBlocks(build, circuit, text.substr(position), file, first_line, true);
}

bool IsCallPart(const SchematicItem& part) {
  const int code = part.Definition();
  return part.kind == kItemComponent && part.live == 1 &&
         (code == kDefinitionSubcircuit || code == kDefinitionMacro);
}

// The node name table of a schematic's build, started once: anew, its nodes numbered above the
// schematic's (the subcircuits' bodies and the interfaces' supply names go there).
void BeginSchematicNodeNames(NetlistBuildState& build, Circuit& circuit) {
  DefinitionsSubcircuitExpansion& state = build.subcircuitExpansion;
  if (state.schematicNames) return;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  ClearNodeNameTable(defs);
  state.schematicNames = true;
  state.namedEntries = 0;
  defs.nodeNames.highestNet = HighestExpansionNode(build);
}

// The subcircuit definitions of a schematic's build, collected once: the schematic's text area
// and its macros' text areas; the circuit's libraries are searched as calls need them.
int CollectSchematicDefinitions(NetlistBuildState& build, Circuit& circuit) {
  DefinitionsSubcircuitExpansion& state = build.subcircuitExpansion;
  if (state.schematicDefinitions) return kOk;
  ClearSubcircuitDefinitions(build);
  state.schematicDefinitions = true;
  try {
    if (!circuit.textArea.empty() &&
        CollectSubcircuitBlocks(build, circuit, circuit.textArea, circuit.filePath, 0, false) != kOk) {
      return kErrorReported;
    }
    // The macros' text areas, for the subcircuit symbols of each macro.
    for (const auto& [path, macro] : OpenedMacroCircuits(build)) {
      if (macro->textArea.empty()) continue;
      state.macroFiles.push_back(path);
      if (CollectSubcircuitBlocks(build, circuit, macro->textArea, path, 0, false) != kOk) return kErrorReported;
    }
    BeginSchematicNodeNames(build, circuit);
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    return kErrorReported;
  }
  return kOk;
}

// The parts made from subcircuit bodies since the last call take the numbers of their node
// names, and the bodies' names join the expansion's node names ("X1.OUT").
void NumberSchematicBodies(NetlistBuildState& build, Circuit& circuit) {
  DefinitionsSubcircuitExpansion& state = build.subcircuitExpansion;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  const std::vector<NodeNameEntry>& table = NodeNameTable(defs);
  for (SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    if (!state.textNodeParts.contains(part)) continue;
    for (int32_t& pin : part->pinNodes) {
      pin = pin > 0 && static_cast<size_t>(pin) < table.size() ? table[static_cast<size_t>(pin)].net : 0;
    }
  }
  state.textNodeParts.clear();
  for (size_t i = state.namedEntries; i < table.size(); ++i) {
    if (table[i].scope > kCircuitScope) AddExpansionNodeName(build, table[i].name, table[i].net);
  }
  state.namedEntries = table.size();
  RaiseHighestExpansionNode(build, defs.nodeNames.highestNet);
}

// The subcircuit symbols of a schematic (and of its macros) from `first` on, with the calls
// their bodies hold. The schematic's node numbers come first; the bodies' nodes are numbered
// after them.
int ExpandSchematicSubcircuits(NetlistBuildState& build, Circuit& circuit, SchematicItem* first,
                               SchematicItem* only_item) {
  if (CollectSchematicDefinitions(build, circuit) != kOk) return kErrorReported;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  defs.nodeNames.highestNet = std::max(defs.nodeNames.highestNet, HighestExpansionNode(build));
  for (SchematicItem* part = first; part != nullptr; part = part->next) {
    if (!IsCallPart(*part) || part->Definition() != kDefinitionSubcircuit) continue;
    if (only_item != nullptr && part != only_item && part->scopeIndex <= kCircuitScope) continue;
    if (ExpandSubcircuit(build, circuit, *part) != kOk) return kErrorReported;
  }
  NumberSchematicBodies(build, circuit);
  return kOk;
}

// The nodes where analog and digital pins meet get their interfaces: each scan's calls are
// expanded, and the nodes of their bodies scanned in turn, until a scan appends nothing.
int InsertSchematicInterfaces(NetlistBuildState& build, const RunContext& run, Circuit& circuit) {
  ClearInterfaceSupplies(build);
  while (true) {
    SchematicItem* const last = circuit.items.tail;
    // The power and ground names of the parts join the name table the bodies use.
    BeginSchematicNodeNames(build, circuit);
    if (ScanSchematicAtoDInterface(build, run, circuit) != kOk) return kErrorReported;
    SchematicItem* const first = last != nullptr ? last->next : circuit.items.head;
    if (first == nullptr) return kOk;
    if (ExpandSchematicSubcircuits(build, circuit, first, nullptr) != kOk) return kErrorReported;
    ResolveNodeAliases(build, circuit);
  }
}

int ExpandSchematicCalls(NetlistBuildState& build, const RunContext& run, Circuit& circuit, int expand,
                         SchematicItem* only_item, bool scan_atod) {
  build.subcircuitExpansion.textNodeParts.clear();
  build.subcircuitExpansion.schematicDefinitions = false;
  build.subcircuitExpansion.schematicNames = false;
  BeginSchematicExpansion(build, circuit);
  SchematicItem* const last_own = circuit.items.tail;
  bool failed = false;
  if (expand != 0) {
    // Macros first, in list order: the parts a macro brings are met later, so macros in
    // macros expand too.
    for (SchematicItem* part = circuit.items.head; part != nullptr && !failed; part = part->next) {
      if (!IsCallPart(*part) || part->Definition() != kDefinitionMacro) continue;
      if (only_item != nullptr && part != only_item && part->scopeIndex <= kCircuitScope) continue;
      failed = ExpandMacroCall(build, circuit, *part, run.Status()) != kOk;
    }
    bool has_subcircuits = false;
    for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
      has_subcircuits = has_subcircuits || (IsCallPart(*part) && part->Definition() == kDefinitionSubcircuit);
    }
    if (!failed && has_subcircuits) {
      failed = ExpandSchematicSubcircuits(build, circuit, circuit.items.head, only_item) != kOk;
    }
    if (!failed) ResolveNodeAliases(build, circuit);
    // A single part's build has no interfaces: a pin it cannot split stays an error.
    if (!failed && scan_atod && only_item == nullptr) failed = InsertSchematicInterfaces(build, run, circuit) != kOk;
  }
  // What the expansion appended leaves the circuit again after the build.
  for (SchematicItem* part = last_own != nullptr ? last_own->next : circuit.items.head; part != nullptr;
       part = part->next) {
    part->buildFlags |= kItemExpansionCopy;
  }
  if (failed) {
    SetBuildError(build);
    return 1;
  }
  ResolveNodeAliases(build, circuit);
  if (NumberNetlistNodes(build, circuit, !scan_atod) != kOk) return kErrorReported;
  return CheckPinDomains(circuit);
}

}  // namespace

const std::vector<SubcircuitDefinition>& SubcircuitDefinitions(const NetlistBuildState& build) {
  return build.subcircuitExpansion.table;
}

void ClearSubcircuitDefinitions(NetlistBuildState& build) {
  DefinitionsSubcircuitExpansion& state = build.subcircuitExpansion;
  state.schematicDefinitions = false;
  state.table.clear();
  state.open.clear();
  state.byName.clear();
  state.expanded.clear();
  state.macroFiles.clear();
}

void BeginSubcircuitDefinition(NetlistBuildState& build, const std::string& statement, const std::string& fileName,
                               int line) {
  DefinitionsSubcircuitExpansion& state = build.subcircuitExpansion;
  SubcircuitDefinition definition;
  const std::vector<std::string> tokens = TokensOf(statement);
  definition.name = tokens.size() > 1 ? tokens[1] : std::string();
  definition.header = statement;
  definition.fileName = fileName;
  definition.line = line;
  definition.parent = state.open.empty() ? -1 : state.open.back();
  const int index = static_cast<int>(state.table.size());
  state.byName[definition.name].push_back(index);
  state.table.push_back(std::move(definition));
  state.open.push_back(index);
}

void AddSubcircuitStatement(NetlistBuildState& build, const std::string& statement, const std::string& fileName,
                            int line) {
  DefinitionsSubcircuitExpansion& state = build.subcircuitExpansion;
  if (state.open.empty()) return;
  state.table[static_cast<size_t>(state.open.back())].body.push_back({statement, fileName, line});
}

void EndSubcircuitDefinition(NetlistBuildState& build) {
  DefinitionsSubcircuitExpansion& state = build.subcircuitExpansion;
  if (state.open.empty()) return;
  state.table[static_cast<size_t>(state.open.back())].closed = true;
  state.open.pop_back();
}

int CheckSubcircuitDefinitionsClosed(NetlistBuildState& build, Circuit& circuit) {
  for (const SubcircuitDefinition& definition : build.subcircuitExpansion.table) {
    if (definition.closed) continue;
    SetSpiceErrorPosition(build.definitions, definition.fileName, definition.line);
    ShowMessage("dE", circuit.window, kMissingEndsId, definition.name);
    return kErrorReported;
  }
  return kOk;
}

int FindSubcircuitDefinition(const NetlistBuildState& build, const std::string& name, int scope) {
  const DefinitionsSubcircuitExpansion& state = build.subcircuitExpansion;
  const auto found = state.byName.find(name);
  if (found == state.byName.end()) return -1;
  const NetlistDefinitions* defs = build.definitions;
  int enclosing = -1;
  std::string caller_file;
  if (defs != nullptr && scope > kCircuitScope && scope < static_cast<int>(defs->scopes.size())) {
    enclosing = defs->scopes[static_cast<size_t>(scope)].definition;
    caller_file = defs->scopes[static_cast<size_t>(scope)].fileText;
  }
  const auto from_caller_file = [&](const SubcircuitDefinition& definition) {
    return !caller_file.empty() && EqualsNoCase(definition.fileName, caller_file);
  };
  // A macro's own subcircuits serve the calls of that macro only.
  const auto from_other_macro = [&](const SubcircuitDefinition& definition) {
    if (from_caller_file(definition)) return false;
    for (const std::string& file : state.macroFiles) {
      if (EqualsNoCase(definition.fileName, file)) return true;
    }
    return false;
  };
  // The innermost body that declares the name, out to the top level; at one level the
  // definition of the caller's own file first.
  while (true) {
    int other_file = -1;
    for (const int index : found->second) {
      const SubcircuitDefinition& definition = state.table[static_cast<size_t>(index)];
      if (definition.parent != enclosing || from_other_macro(definition)) continue;
      if (caller_file.empty() || from_caller_file(definition)) return index;
      if (other_file < 0) other_file = index;
    }
    if (other_file >= 0) return other_file;
    if (enclosing < 0) return -1;
    enclosing = state.table[static_cast<size_t>(enclosing)].parent;
  }
}

int FindSubcktInLibraries(NetlistBuildState& build, Circuit& circuit, const std::string& name, int scope,
                          int& definition) {
  definition = -1;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  const int libraries = static_cast<int>(defs.libraryFiles.size());
  int preferred = -1;
  if (scope > kCircuitScope && scope < static_cast<int>(defs.scopes.size())) {
    const int enclosing = defs.scopes[static_cast<size_t>(scope)].definition;
    if (enclosing >= 0 && static_cast<size_t>(enclosing) < build.subcircuitExpansion.table.size()) {
      preferred = build.subcircuitExpansion.table[static_cast<size_t>(enclosing)].library;
    }
  }
  std::vector<int> order;
  if (preferred >= 0 && preferred < libraries) order.push_back(preferred);
  for (int i = 0; i < libraries; ++i) {
    if (i != preferred) order.push_back(i);
  }
  for (const int library : order) {
    LibrarySearch search;
    search.mode = kSearchSubcircuitInLibrary;
    search.name = name;
    search.libraryIndex = library;
    const int position = SearchModelLibraries(defs, search);
    if (search.error != kOk) return kErrorReported;
    if (position < 0) continue;
    const size_t first = build.subcircuitExpansion.table.size();
    const int result = ReadLibrarySubcircuit(build, circuit, search.output, static_cast<uint32_t>(position),
                                             static_cast<int>(search.lastLine) - 1);
    if (result != kOk) return result;
    for (size_t i = first; i < build.subcircuitExpansion.table.size(); ++i) build.subcircuitExpansion.table[i].library = library;
    definition = FindSubcircuitDefinition(build, name, scope);
    return kOk;
  }
  return kOk;
}

int ExpandSubcircuit(NetlistBuildState& build, Circuit& circuit, SchematicItem& part) {
  try {
    Expansion expansion(build, circuit, part);
    return expansion.Run();
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    return kErrorReported;
  }
}

int ExpandSubcircuits(NetlistBuildState& build, const RunContext& run, Circuit& circuit, int expand,
                      SchematicItem* only_item, bool scan_atod) {
  build.subcircuitExpansion.expanded.clear();
  if (circuit.IsSchematic()) return ExpandSchematicCalls(build, run, circuit, expand, only_item, scan_atod);
  if (!CircuitDefinitions(circuit).nodeNames.numberingPending) return 0;
  ClearInterfaceSupplies(build);
  if (expand != 0) {
    // Calls met in a body are appended to the list and expanded when the walk reaches them. At
    // the end of the list the mixed nodes get their interface calls, which the walk goes on to
    // expand; it ends when a scan appends nothing more.
    SchematicItem* first = circuit.items.head;
    while (first != nullptr) {
      for (SchematicItem* part = first; part != nullptr; part = part->next) {
        if (!IsCallPart(*part) || part->Definition() != kDefinitionSubcircuit) continue;
        if (only_item != nullptr && part != only_item) continue;
        if (ExpandSubcircuit(build, circuit, *part) != kOk) {
          SetBuildError(build);
          return 1;
        }
      }
      if (!scan_atod || only_item != nullptr) break;
      SchematicItem* const last = circuit.items.tail;
      if (ScanAtoDInterface(build, run, circuit) != kOk) {
        SetBuildError(build);
        return 1;
      }
      first = last != nullptr ? last->next : circuit.items.head;
    }
  }
  return NumberTextCircuitNodes(build, circuit) == kOk ? 0 : 1;
}

int BuildCallInstance(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  const NetlistBuildState& build = *call.build;
  if (!build.subcircuitExpansion.expanded.contains(&part) && !IsExpandedCall(build, part)) return ReportPartError(call.build->definitions, part, kNotSimulatedYetId, std::string(ComponentDisplayName(call.code)));
  return AddModelDeviceInstance(*call.build, nullptr, call.code, nullptr, nullptr, part) != nullptr ? kOk : kErrorReported;
}
