// The expansion of defined names in texts: every token of a text that names a definition of the
// scope is replaced by the definition's value (a function-like definition by its body with the
// actual arguments put in), and the replacement is scanned again.
#include <new>

#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "circuit/attribute_list.h"
#include "circuit/schematic_item.h"
#include "expr/expr_symbol_table.h"
#include "netlist/definitions_context.h"
#include "netlist/defines.h"
#include "netlist/defines_internal.h"
#include "netlist/defines_messages.h"
#include "netlist/library_definitions.h"
#include "netlist/model_statement_scan.h"
#include "netlist/netlist_build_state.h"

namespace {

// Replacements one expansion may make, and the length its text may grow to: definitions that
// name each other, or grow on every round, stop here.
constexpr int kMaxReplacements = 10000;
constexpr size_t kMaxExpandedLength = 1u << 20;
// Node functions are only passed over for tokens shorter than this.
constexpr size_t kNodeFunctionNameLimit = 15;

bool slash_is_separator = true;

bool IsIdentStartDefinesExpand(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassIdentStart); }
bool IsIdentCharDefinesExpand(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassIdent); }

bool HasSeparator(std::string_view text) {
  for (const char c : text) {
    if (IsDefineSeparator(c)) return true;
  }
  return false;
}

size_t SkipBlanksDefinesExpand(std::string_view text, size_t pos) {
  while (pos < text.size() && HasCharClass(static_cast<unsigned char>(text[pos]), kClassBlank)) ++pos;
  return pos;
}

// The part whose call made the scope has an attribute "$Param NAME": the name is one of the
// parameters the call passes, resolved by the call, not by the circuit's definitions.
bool IsCallParameterName(const NetlistDefinitions& defs, int scope, std::string_view token) {
  if (scope <= kCircuitScope || scope >= static_cast<int>(defs.scopes.size())) return false;
  const SubcircuitScope& row = defs.scopes[static_cast<size_t>(scope)];
  for (const std::string& name : row.callParameterNames) {
    if (name == token) return true;
  }
  const SchematicItem* part = row.callingPart;
  if (part == nullptr) return false;
  return FindAttribute(part, "$Param " + std::string(token)) != nullptr;
}

DefineEntry* FindInRow(CDefine& table, int row, std::string_view token, bool insideBraces,
                       const ExpandOptions& options) {
  std::vector<DefineEntry>* entries = table.MutableRow(row);
  if (entries == nullptr) return nullptr;
  for (size_t i = 0; i < entries->size(); ++i) {
    DefineEntry& entry = (*entries)[i];
    if (row == options.hiddenRow && static_cast<int>(i) == options.hiddenIndex) continue;
    if (entry.name != token) continue;
    // The circuit's parameters and functions apply only inside braces.
    if ((entry.movedToGlobal || entry.onlyInBraces) && !insideBraces) continue;
    return &entry;
  }
  return nullptr;
}

// The definition a token names in the scope: the scope's own row, then row 0 (unless the token
// is a parameter of the scope's call), then, for a subcircuit called from a macro of the same
// file, the macro's row.
DefineEntry* FindDefinitionByToken(NetlistDefinitions& defs, int scope, std::string_view token, bool insideBraces,
                                   const ExpandOptions& hidden) {
  CDefine& table = defs.defines;
  if (DefineEntry* entry = FindInRow(table, scope, token, insideBraces, hidden)) return entry;
  if (IsCallParameterName(defs, scope, token)) return nullptr;
  if (DefineEntry* entry = FindInRow(table, kGlobalIncludeScope, token, insideBraces, hidden)) return entry;
  if (scope <= kCircuitScope || scope >= static_cast<int>(defs.scopes.size())) return nullptr;
  const SubcircuitScope& row = defs.scopes[static_cast<size_t>(scope)];
  if (row.kind != kScopeKindSubcircuit || row.callingPart == nullptr) return nullptr;
  const int caller_scope = row.callingPart->scopeIndex;
  if (caller_scope < 0 || caller_scope >= static_cast<int>(defs.scopes.size()) || caller_scope == scope) {
    return nullptr;
  }
  const SubcircuitScope& caller = defs.scopes[static_cast<size_t>(caller_scope)];
  if (caller.kind != kScopeKindMacro || !EqualsNoCase(caller.fileText, row.fileText)) return nullptr;
  return FindInRow(table, caller_scope, token, insideBraces, hidden);
}

std::string ScopeFile(const NetlistDefinitions& defs, int scope) {
  if (scope < 0 || scope >= static_cast<int>(defs.scopes.size())) return std::string();
  return defs.scopes[static_cast<size_t>(scope)].fileText;
}

// Shows an expansion error with the definition, where it was taken from and the text expanded.
template <class... Args>
int ReportExpansionContext(const NetlistDefinitions& defs, const ExpandOptions& options, int scope,
                           const DefineEntry& entry, const std::string& text, int id, const Args&... args) {
  if (options.quiet) return kErrorReported;
  const std::string scope_file = ScopeFile(defs, scope);
  if (entry.scope == scope) {
    ShowMessage("dMMMEs", defs.window, "Define:", entry.signature, "File:", scope_file, "Expanding:", text, id,
                static_cast<int>('E'), args...);
  } else {
    ShowMessage("dMMMMEs", defs.window, "Define:", entry.signature, "Taken From:", ScopeFile(defs, entry.scope),
                "Expanding:", text, "Used in File:", scope_file, id, static_cast<int>('E'), args...);
  }
  return kErrorReported;
}

// The body of a function-like definition with the actual arguments of the call that follows the
// name at `nameEnd`; `callEnd` is left after the call's ")". 0 or the message id.
int ExpandFunctionDefine(const DefineEntry& entry, const std::string& text, size_t nameEnd, size_t& callEnd,
                         std::string& result) {
  const size_t open = SkipBlanksDefinesExpand(text, nameEnd);
  if (open >= text.size() || text[open] != '(') return kMessageExpectingParenAfter;
  const size_t close = MatchingParenthesis(text, open);
  if (close == std::string::npos) return kMessageExpecting;
  std::vector<std::string> actual;
  const int count = SplitDefineArguments(std::string_view(text).substr(0, close + 1), open, actual);
  if (count != entry.argCount) return kMessageParameterCountMismatch;
  result.clear();
  const std::string& body = entry.value;
  size_t pos = 0;
  while (pos < body.size()) {
    if (!IsIdentCharDefinesExpand(body[pos])) {
      result += body[pos++];
      continue;
    }
    const size_t start = pos;
    while (pos < body.size() && IsIdentCharDefinesExpand(body[pos])) ++pos;
    const std::string_view word = std::string_view(body).substr(start, pos - start);
    bool replaced = false;
    if (IsIdentStartDefinesExpand(word[0])) {
      for (size_t i = 0; i < entry.args.size(); ++i) {
        if (entry.args[i] != word) continue;
        result += actual[i];
        replaced = true;
        break;
      }
    }
    if (!replaced) result += word;
  }
  callEnd = close + 1;
  return kOk;
}

}  // namespace

void SetDefineSeparators(bool withSlash) { slash_is_separator = withSlash; }

bool IsDefineSeparator(char c) {
  switch (c) {
    case ',': case '=': case '(': case ')': case '[': case ']': case '<': case '>': case '{': case '}':
    case '^': case '~': case '*': case '+': case '-': case '\'': case '!': case '|': case '&':
      return true;
    case '/':
      return slash_is_separator;
    default:
      return HasCharClass(static_cast<unsigned char>(c), kClassBlank);
  }
}

std::optional<std::string_view> NextDefineToken(std::string_view text, size_t& pos) {
  while (pos < text.size() && IsDefineSeparator(text[pos]) && text[pos] != '{' && text[pos] != '}') ++pos;
  if (pos >= text.size()) return std::nullopt;
  const size_t start = pos;
  if (text[pos] == '{' || text[pos] == '}') {
    ++pos;
  } else {
    while (pos < text.size() && !IsDefineSeparator(text[pos])) ++pos;
  }
  return text.substr(start, pos - start);
}

int ExpandDefinesWith(NetlistDefinitions& defs, int scope, const std::string& text, std::string& out,
                      const ExpandOptions& options) {
  try {
    std::string work = UpperCased(text);
    if (!defs.textOutputBuild) CollapseWhitespace(work);
    CDefine& table = defs.defines;
    const bool nothing_to_do = (table.RowCount() == 0 && work.find('{') == std::string::npos) ||
                               (!(work.size() > 0 && IsIdentStartDefinesExpand(work[0])) && !HasSeparator(work));
    if (nothing_to_do) {
      out = std::move(work);
      return kOk;
    }

    int replacements = 0;
    int depth = 0;
    size_t pos = 0;
    while (const std::optional<std::string_view> found = NextDefineToken(work, pos)) {
      const std::string token(*found);
      const size_t start = pos - token.size();
      if (token == "{") {
        ++depth;
        continue;
      }
      if (token == "}") {
        if (depth > 0) --depth;
        continue;
      }
      if (!IsIdentStartDefinesExpand(token[0])) continue;
      // The node and part names that V(), I() and the like take are never definitions.
      if (token.size() < kNodeFunctionNameLimit) {
        const size_t after = SkipBlanksDefinesExpand(work, pos);
        if (after < work.size() && work[after] == '(' && IsExprNodeFunction(token)) {
          const size_t close = MatchingParenthesis(work, after);
          pos = close == std::string::npos ? work.size() : close + 1;
          continue;
        }
      }
      const bool inside_braces = depth > 0;
      if (table.bracesOnly && !inside_braces) continue;
      if (inside_braces && !table.noLibrary) {
        if (const int error = LoadScopeLibraryDefinitions(defs, scope); error != kOk) return error;
      }

      DefineEntry* entry = FindDefinitionByToken(defs, scope, token, inside_braces, options);
      if (entry == nullptr) {
        // A name in braces that no scope defines might come from a model library.
        if (inside_braces && options.reportUnknown && !table.noLibrary && !IsExprReservedName(token, true) &&
            !IsCallParameterName(defs, scope, token)) {
          if (const int error = LibraryDefinitionNotFound(defs, scope, token); error != kOk) return error;
        }
        continue;
      }
      if (entry->value.empty() && !entry->IsFunction()) continue;
      entry->used = true;
      if (++replacements > kMaxReplacements) {
        return ReportExpansionContext(defs, options, scope, *entry, text, kMessageDefineTooComplex);
      }
      std::string replacement;
      size_t end = pos;
      if (entry->IsFunction()) {
        if (const int id = ExpandFunctionDefine(*entry, work, pos, end, replacement); id != kOk) {
          return id == kMessageExpecting ? ReportExpansionContext(defs, options, scope, *entry, text, id, ")")
                                         : ReportExpansionContext(defs, options, scope, *entry, text, id, entry->name);
        }
      } else {
        if (entry->value == token) {
          return ReportExpansionContext(defs, options, scope, *entry, text, kMessageDefineRecursive);
        }
        replacement = entry->value;
      }
      work.replace(start, end - start, replacement);
      if (work.size() > kMaxExpandedLength) {
        return ReportExpansionContext(defs, options, scope, *entry, text, kMessageDefineTooComplex);
      }
      pos = start;  // the replacement is expanded in turn
    }
    out = std::move(work);
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(defs);
    return kErrorReported;
  }
  return kOk;
}

int ExpandDefines(NetlistDefinitions& defs, int scope, const std::string& text, std::string& out) {
  return ExpandDefinesWith(defs, scope, text, out, ExpandOptions());
}

std::optional<std::string> ExpandAttribute(NetlistDefinitions& defs, const SchematicItem& part, int attributeId) {
  const ComponentAttribute* attribute = FindAttribute(&part, attributeId);
  if (attribute == nullptr || attribute->value.empty()) return std::string();
  std::string expanded;
  if (ExpandDefines(defs, part.scopeIndex, attribute->value, expanded) != kOk) return std::nullopt;
  return expanded;
}

std::optional<std::string> GetPartAttributeExpanded(Circuit& circuit, const SchematicItem& part, int attributeId) {
  NetlistDefinitions* defs = nullptr;
  try {
    defs = &CircuitDefinitions(circuit);
    return ExpandAttribute(*defs, part, attributeId);
  } catch (const std::bad_alloc&) {
    if (defs != nullptr) AbortNetlistOnMemoryError(*defs);
    return std::nullopt;
  }
}
