#include "netlist/subcircuit_expansion.h"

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
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "core/token_array.h"
#include "netlist/definitions_context.h"
#include "netlist/defines.h"
#include "netlist/device_instance.h"
#include "netlist/element_line.h"
#include "netlist/model_libraries.h"
#include "netlist/netlist_build_dispatch.h"
#include "netlist/netlist_build_state.h"
#include "netlist/netlist_node_numbering.h"
#include "netlist/spice_line_source.h"
#include "netlist/spice_node_names.h"
#include "netlist/statement_tokens.h"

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
constexpr int kTooManyInstancesId = 30400;

// Where a call's parameter definitions come from (a subcircuit's declaration).
constexpr int kOriginDeclaration = 3;

struct DefinitionsSubcircuitExpansion {
  std::vector<SubcircuitDefinition> table;
  // The definitions still open, innermost last: a stack that grows with the nesting.
  std::vector<int> open;
  // Name to the definitions of that name, in table order.
  std::unordered_map<std::string, std::vector<int>> byName;
  // The calls the present build expanded.
  std::unordered_set<const SchematicItem*> expanded;
};

DefinitionsSubcircuitExpansion& StateSubcircuitExpansion() {
  static thread_local DefinitionsSubcircuitExpansion state;
  return state;
}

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

bool IsSectionKeyword(const std::string& token) {
  return token == "OPTIONAL:" || token == "PARAMS:" || token == "TEXT:";
}

class Expansion {
 public:
  Expansion(Circuit& circuit, SchematicItem& part)
      : circuit_(circuit), defs_(CircuitDefinitions(circuit)), part_(part) {}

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
  int BindNodes(const std::vector<std::string>& header);
  int BindNode(const std::string& name, int32_t net);
  int DeclareParameter(const std::vector<std::string>& tokens, size_t& pos, char section);
  int ParseBody(const SubcircuitDefinition& definition);
  int ParseIncludedStatements();
  int32_t PinNet(int pin) const {
    const std::vector<NodeNameEntry>& table = NodeNameTable(defs_);
    const int32_t entry = part_.pinNodes[static_cast<size_t>(pin)];
    return entry > 0 && static_cast<size_t>(entry) < table.size() ? table[static_cast<size_t>(entry)].net : 0;
  }

  Circuit& circuit_;
  NetlistDefinitions& defs_;
  SchematicItem& part_;
  int scope_ = 0;
  std::string name_;
};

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
  const int result = ParseSpiceNodeName(name, index, scope_, net, true);
  if (result != kOk) return result;
  if (SetAttribute(circuit_, part_, "$Param " + name, std::string()) == nullptr) throw std::bad_alloc();
  return kOk;
}

// One PARAMS: or TEXT: declaration "name=default": the call's value when it passes one, else
// the default, defined in the new scope.
int Expansion::DeclareParameter(const std::vector<std::string>& tokens, size_t& pos, char section) {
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
  if (SetAttribute(circuit_, part_, "$Param " + name, std::string()) == nullptr) throw std::bad_alloc();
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

int Expansion::BindNodes(const std::vector<std::string>& header) {
  const int pins = static_cast<int>(part_.pinNodes.size());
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
      Row().pinMap[static_cast<size_t>(next_pin)] = next_pin;
      if (const int result = BindNode(token, PinNet(next_pin)); result != kOk) return result;
      ++next_pin;
    } else if (section == 'O') {
      if (pos + 2 >= header.size() || header[pos + 1] != "=") return Fail(kErrorExpectingToFollow, "=", token);
      optionals.push_back({token, header[pos + 2]});
      if (SetAttribute(circuit_, part_, "$.O " + token, header[pos + 2]) == nullptr) throw std::bad_alloc();
      pos += 2;
    } else if (const int result = DeclareParameter(header, pos, section); result != kOk) {
      return result;
    }
  }
  // Optional nodes take the pins left over, in order; the others their default node.
  for (const Optional& optional : optionals) {
    if (next_pin < pins) {
      Row().pinMap[static_cast<size_t>(next_pin)] = next_pin;
      if (const int result = BindNode(optional.name, PinNet(next_pin)); result != kOk) return result;
      ++next_pin;
      continue;
    }
    int32_t index = -1;
    if (const int result = ParseSpiceNodeName(optional.node, index, scope_, -1, false); result != kOk) return result;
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
  int depth = 0;
  std::string text;
  while (SpiceLineSources().level > 0 && SpiceReaderHasLine() && SpiceLineSources().level > 0) {
    if (const int result = ReadStatement(CurrentLineSource(), text); result != kOk) return result;
    if (text.starts_with(".SUBCKT ")) ++depth;
    if ((text == ".ENDS" || text.starts_with(".ENDS ")) && depth > 0) {
      --depth;
      continue;
    }
    if (text == ".END") {
      PopLineSource();
      continue;
    }
    if (depth > 0 || text.empty()) continue;
    if (const int result = StatementTokens().Tokenize(text.c_str(), CTokenArray::kElementNames); result != kOk) {
      return result;
    }
    if (const int result = ParseSpiceLine(circuit_, text); result != kOk) return result;
  }
  return kOk;
}

// The body's statements, read as statements of the new scope; each keeps its own file and line
// for the parts it makes and the messages it gives.
int Expansion::ParseBody(const SubcircuitDefinition& definition) {
  const int saved_scope = defs_.currentScope;
  defs_.currentScope = scope_;
  SchematicItem* const last_before = circuit_.items.tail;
  OpenCircuitLineSource(std::string(), definition.fileName);
  int result = kOk;
  for (const SubcircuitStatement& statement : definition.body) {
    SpiceLineSources().names[0] = statement.fileName;
    CurrentLineSource().line_source.reader_state = statement.line;
    result = StatementTokens().Tokenize(statement.text.c_str(), CTokenArray::kElementNames);
    if (result == kOk) result = ParseSpiceLine(circuit_, statement.text);
    // An include statement of the body opened its file: its statements belong to the body too.
    if (result == kOk) result = ParseIncludedStatements();
    if (result != kOk) break;
  }
  PopAllLineSources();
  SchematicItem* const first_new = last_before != nullptr ? last_before->next : circuit_.items.head;
  if (result == kOk && ModelBoundPartsPending() && first_new != nullptr) {
    result = BindModelTypedParts(circuit_, scope_, first_new);
  }
  if (result == kOk) result = PrepareDefinitions(defs_, scope_);
  defs_.currentScope = saved_scope;
  CurrentNetlistBuild().currentPart = nullptr;
  if (result == kErrorOutOfMemory) throw std::bad_alloc();
  return result == kOk ? kOk : kErrorReported;
}

int Expansion::Run() {
  if (defs_.scopes.size() < 2) return Fail(kSubcktNotFoundId, GetAttributeValue(&part_, kAttrName));
  if (static_cast<int>(defs_.scopes.size()) >= kMaxSubcircuitScopes) {
    return Fail(kTooManyInstancesId, kMaxSubcircuitScopes - 2);
  }
  const std::optional<std::string> name = ExpandAttribute(defs_, part_, kAttrName);
  if (!name) return kErrorReported;
  name_ = UpperCased(*name);

  // The new scope: its names carry the prefix of the caller's scope and the part's name.
  const int caller = part_.scopeIndex;
  scope_ = static_cast<int>(defs_.scopes.size());
  defs_.scopes.emplace_back();
  defs_.defines.EnsureRows(scope_ + 1);
  SubcircuitScope& row = Row();
  row.kind = kScopeKindSubcircuit;
  row.parentScope = caller;
  row.callingPart = &part_;
  row.subcircuitName = name_;
  const std::string part_name = UpperCased(part_.PartName().value_or(std::string()));
  const std::string& prefix =
      caller > kCircuitScope && caller < scope_ ? defs_.scopes[static_cast<size_t>(caller)].scopeName : std::string();
  row.scopeName = prefix.empty() ? part_name : prefix + "." + part_name;
  row.owner = defs_.window;

  int index = FindSubcircuitDefinition(name_, caller);
  if (index < 0) {
    if (FindSubcktInLibraries(circuit_, name_, caller, index) != kOk) return kErrorReported;
    if (index < 0) return Fail(kSubcktNotFoundId, name_);
  }
  const SubcircuitDefinition& definition = StateSubcircuitExpansion().table[static_cast<size_t>(index)];
  Row().definition = index;
  Row().fileText = definition.fileName;

  if (const int result = CheckRecursion(); result != kOk) return result;
  if (const int result = BindCallParameters(kAttrParams, 'P'); result != kOk) return result;
  if (const int result = BindCallParameters(kAttrTextParams, 'T'); result != kOk) return result;

  StateSubcircuitExpansion().expanded.insert(&part_);
  if (const int result = BindNodes(TokensOf(definition.header)); result != kOk) return result;
  RemoveMarkedAttributes(part_);
  return ParseBody(definition);
}

bool IsEndsSubcircuitExpansion(const std::string& statement) { return statement == ".ENDS" || statement.starts_with(".ENDS "); }

// Reads the .SUBCKT block that begins at `position` of a library file into the definitions, the
// blocks nested in it with it; `first_line` is the 0-based line of that position. 0, or 15055
// after the report (a file that cannot be read, a block without its .ENDS).
int ReadLibrarySubcircuit(Circuit& circuit, const std::string& file, uint32_t position, int first_line) {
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
  OpenCircuitLineSource(text.substr(position), file);
  int depth = 0;
  int result = kOk;
  std::string statement;
  while (SpiceReaderHasLine()) {
    CIO& source = CurrentLineSource();
    result = ReadStatement(source, statement);
    if (result != kOk) break;
    const int line = first_line + StatementStartLine(source);
    if (statement.starts_with(".SUBCKT ")) {
      ++depth;
      BeginSubcircuitDefinition(statement, file, line);
    } else if (IsEndsSubcircuitExpansion(statement)) {
      EndSubcircuitDefinition();
      if (--depth == 0) break;
    } else if (depth > 0 && !statement.empty()) {
      AddSubcircuitStatement(statement, file, line);
    }
  }
  PopAllLineSources();
  if (result == kErrorOutOfMemory) throw std::bad_alloc();
  if (result != kOk) return kErrorReported;
  // A block that the file ends inside: "Missing .ENDS", and none of it stays open.
  result = CheckSubcircuitDefinitionsClosed(circuit);
  StateSubcircuitExpansion().open.clear();
  return result;
}

bool IsCallPart(const SchematicItem& part) {
  const int code = part.Definition();
  return part.kind == kItemComponent && part.live == 1 &&
         (code == kDefinitionSubcircuit || code == kDefinitionMacro);
}

bool HasSubcircuitCalls(const Circuit& circuit) {
  for (const SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
    if (IsCallPart(*part) && part->Definition() == kDefinitionSubcircuit) return true;
  }
  return false;
}

}  // namespace

const std::vector<SubcircuitDefinition>& SubcircuitDefinitions() { return StateSubcircuitExpansion().table; }

void ClearSubcircuitDefinitions() {
  DefinitionsSubcircuitExpansion& state = StateSubcircuitExpansion();
  state.table.clear();
  state.open.clear();
  state.byName.clear();
  state.expanded.clear();
}

void BeginSubcircuitDefinition(const std::string& statement, const std::string& fileName, int line) {
  DefinitionsSubcircuitExpansion& state = StateSubcircuitExpansion();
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

void AddSubcircuitStatement(const std::string& statement, const std::string& fileName, int line) {
  DefinitionsSubcircuitExpansion& state = StateSubcircuitExpansion();
  if (state.open.empty()) return;
  state.table[static_cast<size_t>(state.open.back())].body.push_back({statement, fileName, line});
}

void EndSubcircuitDefinition() {
  DefinitionsSubcircuitExpansion& state = StateSubcircuitExpansion();
  if (state.open.empty()) return;
  state.table[static_cast<size_t>(state.open.back())].closed = true;
  state.open.pop_back();
}

int CheckSubcircuitDefinitionsClosed(Circuit& circuit) {
  for (const SubcircuitDefinition& definition : StateSubcircuitExpansion().table) {
    if (definition.closed) continue;
    SetSpiceErrorPosition(definition.fileName, definition.line);
    ShowMessage("dE", circuit.window, kMissingEndsId, definition.name);
    return kErrorReported;
  }
  return kOk;
}

int FindSubcircuitDefinition(const std::string& name, int scope) {
  const DefinitionsSubcircuitExpansion& state = StateSubcircuitExpansion();
  const auto found = state.byName.find(name);
  if (found == state.byName.end()) return -1;
  const NetlistDefinitions* defs = CurrentNetlistDefinitions();
  int enclosing = -1;
  if (defs != nullptr && scope > kCircuitScope && scope < static_cast<int>(defs->scopes.size())) {
    enclosing = defs->scopes[static_cast<size_t>(scope)].definition;
  }
  // The innermost body that declares the name, out to the top level.
  while (true) {
    for (const int index : found->second) {
      if (state.table[static_cast<size_t>(index)].parent == enclosing) return index;
    }
    if (enclosing < 0) return -1;
    enclosing = state.table[static_cast<size_t>(enclosing)].parent;
  }
}

int FindSubcktInLibraries(Circuit& circuit, const std::string& name, int scope, int& definition) {
  definition = -1;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  const int libraries = static_cast<int>(defs.libraryFiles.size());
  int preferred = -1;
  if (scope > kCircuitScope && scope < static_cast<int>(defs.scopes.size())) {
    const int enclosing = defs.scopes[static_cast<size_t>(scope)].definition;
    if (enclosing >= 0 && static_cast<size_t>(enclosing) < StateSubcircuitExpansion().table.size()) {
      preferred = StateSubcircuitExpansion().table[static_cast<size_t>(enclosing)].library;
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
    const size_t first = StateSubcircuitExpansion().table.size();
    const int result = ReadLibrarySubcircuit(circuit, search.output, static_cast<uint32_t>(position),
                                             static_cast<int>(search.lastLine) - 1);
    if (result != kOk) return result;
    for (size_t i = first; i < StateSubcircuitExpansion().table.size(); ++i) StateSubcircuitExpansion().table[i].library = library;
    definition = FindSubcircuitDefinition(name, scope);
    return kOk;
  }
  return kOk;
}

int ExpandSubcircuit(Circuit& circuit, SchematicItem& part) {
  try {
    Expansion expansion(circuit, part);
    return expansion.Run();
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError();
    return kErrorReported;
  }
}

int ExpandSubcircuits(Circuit& circuit, int expand, SchematicItem* only_item, bool scan_atod) {
  StateSubcircuitExpansion().expanded.clear();
  if (circuit.IsSchematic()) {
    // Macros and subcircuit symbols of a schematic are not expanded yet: such a part fails in
    // its builder, and the nodes take their final numbers.
    if (NumberNetlistNodes(circuit, !scan_atod) != kOk) return kErrorReported;
    return CheckPinDomains(circuit);
  }
  if (!CircuitDefinitions(circuit).nodeNames.numberingPending) return 0;
  if (expand != 0 && HasSubcircuitCalls(circuit)) {
    // Calls met in a body are appended to the list and expanded when the walk reaches them.
    for (SchematicItem* part = circuit.items.head; part != nullptr; part = part->next) {
      if (!IsCallPart(*part) || part->Definition() != kDefinitionSubcircuit) continue;
      if (only_item != nullptr && part != only_item) continue;
      if (ExpandSubcircuit(circuit, *part) != kOk) {
        SetBuildError();
        return 1;
      }
    }
  }
  return NumberTextCircuitNodes(circuit) == kOk ? 0 : 1;
}

int BuildCallInstance(const BuilderCall& call) {
  SchematicItem& part = *call.part;
  if (!StateSubcircuitExpansion().expanded.contains(&part)) return ReportPartError(part, kNotSimulatedYetId, std::string(ComponentDisplayName(call.code)));
  return AddModelDeviceInstance(nullptr, call.code, nullptr, nullptr, part) != nullptr ? kOk : kErrorReported;
}

namespace {

// Back to the state at program start with every ResetProgramState().
const ProgramStateJoin kSubcircuitExpansionReset([] { ClearSubcircuitDefinitions(); });

}  // namespace
