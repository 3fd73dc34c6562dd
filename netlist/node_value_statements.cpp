// .IC and .NODESET: V(node[,node])=value, I(inductor)=value and D(node)=state items. The
// statements are kept as texts with their scope until the build has numbered the nodes and made
// the inductors; then each item becomes one node value of the engine. An initial condition wins
// over a node set of the same nodes.
#include "engine/run_context.h"
#include "netlist/node_value_statements.h"

#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/text_format.h"
#include "core/token_array.h"
#include "engine/engine_state.h"
#include "expr/constant_expression.h"
#include "expr/digital_expr_levels.h"
#include "expr/expr_engine_values.h"
#include "models/inductor.h"
#include "netlist/analysis_settings_target.h"
#include "netlist/definitions_context.h"
#include "netlist/netlist_build_state.h"
#include "netlist/options_statement.h"
#include "netlist/part_names.h"
#include "netlist/spice_node_names.h"

namespace {
constexpr int kNodeNotDefinedId = 10924;      // "%ENode not defined."
constexpr int kBadDigitalStateId = 10925;     // "%EExpecting a digital state but found '%s'."
constexpr int kInductorNotDefinedId = 10926;  // "%EInductor not defined."
constexpr int kExpectingValueId = 10927;      // "%EExpecting a value but found '%s'."

// Where a node value comes from.
constexpr int kFromInitialCondition = 1;
constexpr int kFromNodeSet = 2;


// A node value while the statements are read: the engine's entry and where it came from.
struct NodeValueEntry {
  NodeCondition condition;
  const InductorInstance* device = nullptr;
  int source = kFromInitialCondition;
};

// The tokens of one statement; reads past the end give the empty text.
class StatementReader {
 public:
  explicit StatementReader(const std::string& text) { error_ = tokens_.Split(text.c_str(), CTokenArray::kElementNames); }
  int TokenizeError() const { return error_; }
  const char* At(int index) const {
    for (int k = 0; k < index; ++k) {
      if (*tokens_.Token(k) == '\0') return "";
    }
    return tokens_.Token(index);
  }
  bool Is(int index, std::string_view text) const { return std::string_view(At(index)) == text; }

 private:
  CTokenArray tokens_;
  int error_ = kOk;
};

// A text circuit's entry of a node name in a scope (a global name is looked up plain too):
// after the numbering its net is the node's number, analog and digital numbered apart. Null for
// a schematic, or when the build has no such name.
const NodeNameEntry* FindTextNodeEntry(Circuit& circuit, std::string_view name, int scope) {
  if (circuit.IsSchematic()) return nullptr;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  SimulatorNodeNameTable& names = defs.nodeNames;
  for (const std::string& key : {QualifyScopedName(defs, name, scope), UpperCased(name)}) {
    const int32_t found = NodeNameEntryOf(names, key);
    if (found >= 0 && static_cast<size_t>(found) < names.entries.size()) {
      return &names.entries[static_cast<size_t>(found)];
    }
  }
  return nullptr;
}

// The analog node of a name: a text circuit's from its name table (the trie of a text circuit
// holds table entries, whose order is not the nodes' once digital nodes are numbered apart or
// subcircuit nodes are bound to their callers'), else as the other stages find it.
int FindAnalogNodeOfName(Circuit& circuit, std::string_view name, int scope) {
  if (const NodeNameEntry* entry = FindTextNodeEntry(circuit, name, scope)) return entry->digital ? -1 : entry->net;
  return FindNodeIndexByName(circuit, name, scope);
}

// The digital node of a name: a text circuit's digital entry, or a schematic's digital node of
// that label or expansion name; -1 when there is none.
int FindDigitalNodeIndexByName(Circuit& circuit, std::string_view name, int scope) {
  if (const NodeNameEntry* entry = FindTextNodeEntry(circuit, name, scope)) {
    return entry->digital && entry->net > 0 ? entry->net : -1;
  }
  if (!circuit.IsSchematic()) return -1;
  const std::string qualified = QualifyScopedName(CircuitDefinitions(circuit), name, scope);
  const std::vector<std::string>& labels = CircuitBuild(circuit).digitalNodeNames;
  for (size_t node = 1; node < labels.size(); ++node) {
    if (EqualsNoCase(labels[node], qualified) || (scope <= kCircuitScope && EqualsNoCase(labels[node], name))) {
      return static_cast<int>(node);
    }
  }
  return -1;
}

class NodeValueReader {
 public:
  NodeValueReader(NetlistBuildState& build, const RunContext& run, Circuit& circuit, std::vector<NodeValueEntry>& entries)
      : build_(build), run_(run), circuit_(circuit), entries_(entries) {}

  // One statement; 0 or 15055 after the failure was reported.
  int Read(const PendingNodeValueStatement& statement) {
    const StatementReader tokens(statement.text);
    if (tokens.TokenizeError() != kOk) return Fail(kErrorOutOfMemory);
    const bool node_set = StartsWithNoCase(statement.text, ".NODESET");
    source_ = node_set ? kFromNodeSet : kFromInitialCondition;
    (node_set ? build_.nodesetGiven : build_.initialConditionsGiven) = true;
    int pos = 1;
    while (tokens.Is(pos, "V") || tokens.Is(pos, "D") || tokens.Is(pos, "I")) {
      pos = ReadItem(tokens, pos, statement.scope);
      if (pos < 0) break;
    }
    if (pos >= 0 && *tokens.At(pos) == '\0') return kOk;
    if (!shown_) ShowMessage("dE", circuit_.window, kErrorExtraText, statement.text.c_str());
    return kErrorReported;
  }

 private:
  int Fail(int id, const char* argument = "") {
    ShowMessage("dE", circuit_.window, id, argument);
    shown_ = true;
    return -1;
  }

  // The entry of the kind for the nodes or the device; a new one unless one exists. Null when
  // an initial condition holds the nodes and this is a node set (the item is skipped).
  NodeValueEntry* EntryFor(char kind, int node, int second, const InductorInstance* device, bool& skip) {
    skip = false;
    for (NodeValueEntry& entry : entries_) {
      const bool same = entry.condition.kind == kind &&
                        (kind == 'I' ? entry.device == device
                                     : entry.condition.node == node && entry.condition.secondNode == second);
      if (!same) continue;
      if (entry.source == kFromInitialCondition && source_ == kFromNodeSet) {
        skip = true;
        return nullptr;
      }
      return &entry;
    }
    entries_.emplace_back();
    return &entries_.back();
  }

  // One item from its letter at `pos`; the index after it, or -1 after a reported error.
  int ReadItem(const StatementReader& tokens, int pos, int scope) {
    const char kind = tokens.At(pos)[0];
    ++pos;
    if (!tokens.Is(pos, "(")) return Fail(kErrorExpecting, "(");
    ++pos;
    int node = 0;
    int second = 0;
    const InductorInstance* device = nullptr;
    if (kind == 'I') {
      int status = 0;
      device = FindInductorDevice(run_, circuit_, tokens.At(pos), scope, status);
      if (device == nullptr) return Fail(kInductorNotDefinedId);
      node = device->plusNode;
      second = device->minusNode;
      ++pos;
    } else {
      if ((node = LookUpNode(tokens.At(pos), scope, kind == 'D')) < 0) return -1;
      ++pos;
      if (kind == 'V' && tokens.Is(pos, ",")) {
        ++pos;
        if ((second = LookUpNode(tokens.At(pos), scope)) < 0) return -1;
        ++pos;
      }
    }
    if (!tokens.Is(pos, ")")) return Fail(kErrorExpecting, ")");
    ++pos;
    if (tokens.Is(pos, "=")) ++pos;

    const char* value_text = tokens.At(pos);
    double value = 0.0;
    int state = 0;
    if (kind == 'D') {
      const char* letter = value_text[0] == '\'' ? value_text + 1 : value_text;
      state = *letter != '\0' ? DigitalStateIndex(*letter) : -1;
      if (state < 0) return Fail(kBadDigitalStateId, *value_text != '\0' ? value_text : "nothing");
    } else {
      int error = *value_text == '\0' ? 1 : 0;
      if (error == 0) value = ParseValueEx(value_text, &error);
      if (error != 0) return Fail(kExpectingValueId, *value_text != '\0' ? value_text : "nothing");
    }
    ++pos;

    bool skip = false;
    NodeValueEntry* entry = EntryFor(kind, node, second, device, skip);
    if (skip) return pos;
    entry->condition.kind = kind;
    entry->condition.node = node;
    entry->condition.secondNode = second;
    entry->condition.value = value;
    entry->condition.digitalState = state;
    entry->device = device;
    entry->source = source_;
    return pos;
  }

  int LookUpNode(const char* name, int scope, bool digital = false) {
    int node = -1;
    if (*name != '\0') {
      node = digital ? FindDigitalNodeIndexByName(circuit_, name, scope) : FindAnalogNodeOfName(circuit_, name, scope);
    }
    if (node < 0) {
      ShowMessage("dEM", circuit_.window, kNodeNotDefinedId, "Node:", name);
      shown_ = true;
    }
    return node;
  }

  NetlistBuildState& build_;
  const RunContext& run_;
  Circuit& circuit_;
  std::vector<NodeValueEntry>& entries_;
  int source_ = kFromInitialCondition;
  bool shown_ = false;
};

int ResolvePendingStatements(NetlistBuildState& build, const RunContext& run, Circuit& circuit) {
  std::vector<NodeValueEntry> entries;
  build.nodeConditions.clear();
  for (const PendingNodeValueStatement& statement : build.pendingNodeValueStatements) {
    NodeValueReader reader(build, run, circuit, entries);
    if (reader.Read(statement) != kOk) return kErrorReported;
  }
  build.nodeConditions.reserve(entries.size());
  for (const NodeValueEntry& entry : entries) build.nodeConditions.push_back(entry.condition);
  return kOk;
}

bool IsNodeValueStatement(std::string_view text) {
  for (const std::string_view keyword : {".IC", ".NODESET"}) {
    if (StartsWithNoCase(text, keyword) && (text.size() == keyword.size() || text[keyword.size()] == ' ' ||
                                            text[keyword.size()] == '\t')) {
      return true;
    }
  }
  return false;
}

}  // namespace

int FindNodeIndexByName(Circuit& circuit, std::string_view name, int scope) {
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  if (name == "0") return 0;
  if (const int32_t index = FindNodeNameIndex(defs, QualifyScopedName(defs, name, scope)); index >= 0) return index;
  if (scope <= kCircuitScope) {
    const std::vector<std::string>& names = CircuitBuild(circuit).analogNodeNames;
    for (size_t node = 0; node < names.size(); ++node) {
      if (EqualsNoCase(names[node], name)) return static_cast<int>(node);
    }
  }
  return -1;
}

int FindNodeNumberByName(Circuit& circuit, std::string_view name, int scope, bool digital) {
  return digital ? FindDigitalNodeIndexByName(circuit, name, scope) : FindAnalogNodeOfName(circuit, name, scope);
}

int ParseNodeValueStatement(NetlistBuildState& build, const std::string& text, int operation, int scope) {
  switch (operation) {
    case kNodeValuesForget:
      ForgetNodeValueStatements(build);
      return kOk;
    case kNodeValuesAppend:
      try {
        build.pendingNodeValueStatements.push_back({scope, text});
      } catch (const std::bad_alloc&) {
        AbortNetlistOnMemoryError(build);
        return kErrorReported;
      }
      return kOk;
    case kNodeValuesFree:
      std::vector<PendingNodeValueStatement>().swap(build.pendingNodeValueStatements);
      return kOk;
    default:
      return kOk;
  }
}

void ForgetNodeValueStatements(NetlistBuildState& build) { build.pendingNodeValueStatements.clear(); }

void CollectNodeValueStatements(NetlistBuildState& build, Circuit& circuit) {
  if (!circuit.IsSchematic()) return;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  for (const NetlistTextLine* line = defs.textLines.head; line != nullptr; line = line->next) {
    if (line->skip || !IsNodeValueStatement(line->text)) continue;
    if (ParseNodeValueStatement(build, UpperCased(line->text), kNodeValuesAppend, line->scope) != kOk) return;
  }
}

void ApplyNumdgtFormats(const NetlistBuildState& build, const RunContext& run, Circuit& circuit) {
  if (circuit.IsSchematic() || build.numdgtOption <= 0) return;
  AnalysisSettingsTarget* target = CircuitBuild(circuit).analysisSettings;
  const int kind = run.expr.values.runningAnalysisKind;
  if (target == nullptr || target->KeepAnalysisSettings() || kind < 0 || kind >= kAnalysisKindCount) return;
  target->SetRowValueFormats(kind, StrSprintf("%de", build.numdgtOption));
}

int ParseNodeValueStatements(NetlistBuildState& build, const RunContext& run, Circuit& circuit) {
  int result = kOk;
  try {
    result = ResolvePendingStatements(build, run, circuit);
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    result = kErrorReported;
  }
  ForgetNodeValueStatements(build);
  return result;
}
