// What a definition's value becomes before and after the build uses it: its LOT tolerance, its
// value expanded once when the scope is prepared, its number at the end of a build; and the
// messages and argument lists the definition code shares.
#include <limits>
#include <new>

#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "expr/constant_expression.h"
#include "netlist/definitions_context.h"
#include "netlist/defines.h"
#include "netlist/defines_internal.h"
#include "netlist/defines_messages.h"
#include "netlist/library_definitions.h"
#include "netlist/model_statement_scan.h"
#include "netlist/netlist_build_state.h"

namespace {

// Records the definition's statement as the build's error location when none is recorded yet:
// a statement of a text by its scope's file and line, any other by its circuit object.
void BeginMessageContextForDefine(NetlistDefinitions& defs, const DefineSite& site) {
  NetlistErrorLocation& location = defs.errorLocation;
  // The first error of a build keeps its location. Later errors still show their message but leave
  // the recorded place alone.
  if (location.recorded) return;
  location.recorded = true;
  location.origin = site.origin;
  if (site.origin == kOriginCircuitText || site.origin == kOriginTextFile) {
    if (site.scope == kGlobalIncludeScope) {
      location.fileName = GetGlobalIncludePath();
    } else if (site.scope >= 0 && site.scope < static_cast<int>(defs.scopes.size())) {
      // A scope outside the table leaves the file name as it was, while the line and file kind are
      // still filled in.
      location.fileName = defs.scopes[static_cast<size_t>(site.scope)].fileText;
    }
    location.line = site.line;
    location.fileKind = site.origin == kOriginCircuitText ? 1 : 2;
  } else {
    location.item = site.item;
  }
}

}  // namespace

int ReportDefineErrorArgs(NetlistDefinitions& defs, const DefineSite& site, const std::string& statement, int id,
                          std::span<const MessageArg> args) {
  BeginMessageContextForDefine(defs, site);
  // "s" 'E' makes every one an error, also the reserved-name text that the expression compiler
  // shares and shows as a plain note.
  std::vector<MessageArg> list{MessageArg(defs.window), MessageArg(site.scope), MessageArg(statement),
                               MessageArg(id), MessageArg(static_cast<int>('E'))};
  // The arguments of the message text come last, after window, scope, statement, id and severity,
  // the order in which the format string takes them.
  list.insert(list.end(), args.begin(), args.end());
  ShowMessageArgs("dLtEs", list);
  return kErrorReported;
}

// `open` must stand on a "(", which brings the depth to 1; the ")" that brings it back to 0 is the
// match. In "F((A),B)" with `open` 1, the ")" at 4 lowers the depth to 1 and the one at 7 ends the
// search.
size_t MatchingParenthesis(std::string_view text, size_t open) {
  int depth = 0;
  for (size_t pos = open; pos < text.size(); ++pos) {
    if (text[pos] == '(') ++depth;
    if (text[pos] == ')' && --depth == 0) return pos;
  }
  return std::string_view::npos;
}

// Commas count as separators at depth 0 of the inner text, so "(A,(B,C), D)" gives the three items
// "A", "(B,C)" and "D".
int SplitDefineArguments(std::string_view text, size_t open, std::vector<std::string>& items) {
  items.clear();
  if (open >= text.size() || text[open] != '(') return -1;
  const size_t close = MatchingParenthesis(text, open);
  if (close == std::string_view::npos) return -1;
  // Blanks may follow the list but nothing else, which is why the expansion of a function call
  // passes its text cut off right after the closing parenthesis.
  for (size_t pos = close + 1; pos < text.size(); ++pos) {
    if (!HasCharClass(static_cast<unsigned char>(text[pos]), kClassBlank)) return -1;
  }
  std::string inner(text.substr(open + 1, close - open - 1));
  std::string item;
  int depth = 0;
  bool any = false;
  for (const char c : inner) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      Trim(item);
      items.push_back(std::move(item));
      // A moved-from string has no guaranteed content, so it is emptied before the next item is
      // gathered.
      item.clear();
      any = true;
      continue;
    }
    item += c;
  }
  Trim(item);
  // After a comma the last item counts even when empty: "(A,)" gives two items and "( )" none. The
  // count is compared with the definition's argument count, so this decides whether a call
  // matches.
  if (any || !item.empty()) items.push_back(std::move(item));
  return static_cast<int>(items.size());
}

// Cuts the clause at its first "=": the left side must be a LOT keyword, the right side begins
// with the value. For "LOT=10%" these are "LOT" and "10%".
int ParseDefineWithLot(NetlistDefinitions& defs, DefineEntry& entry, const std::string& lotText,
                       const std::string& statementText) {
  const DefineSite site{entry.scope, entry.sourceLine, entry.sourceItem, entry.origin};
  const auto fail = [&](int id, const auto&... args) {
    BeginMessageContextForDefine(defs, site);
    ShowMessage("dLMEs", defs.window, entry.scope, "Define:", statementText, id, static_cast<int>('E'), args...);
    return kErrorReported;
  };
  const size_t equals = lotText.find('=');
  if (equals == std::string::npos) return fail(kMessageExpecting, "=");
  std::string word = lotText.substr(0, equals);
  Trim(word);
  ToleranceSpec spec;
  const size_t used = ParseToleranceSpec(word, spec);
  if (used == 0 || !spec.isLot) return fail(kMessageMissingLotKeyword);
  // Characters left over after the keyword was read are an error and are quoted in the message.
  if (used < word.size()) return fail(kMessageExtraText, word.substr(used));

  const std::string rest = lotText.substr(equals + 1);
  const TextSpan token = ScanValueToken(rest, 0, true);
  if (token.empty()) return fail(kMessageExpecting, "<value>");
  size_t value_end = token.end;
  // A percent sign directly behind the scanned token belongs to the value; it decides below
  // whether a numeric nominal is required.
  if (value_end < rest.size() && rest[value_end] == '%') ++value_end;
  const std::string value_text = rest.substr(token.begin, value_end - token.begin);
  const bool percent = value_text.back() == '%';

  std::string expanded;
  ExpandOptions options;
  // A name in braces that no scope defines is not reported here; it stays in the text, and reading
  // the number decides whether the value is usable.
  options.reportUnknown = false;
  if (ExpandDefinesWith(defs, entry.scope, entry.writtenValue, expanded, options) != kOk) return kErrorReported;
  int error = 0;
  const double nominal = ParseValueEx(expanded, &error);
  // A percentage needs a number to be taken from, so a value that does not come out as one is an
  // error. An absolute tolerance goes on, with NaN marking the unknown nominal.
  if (error != 0 && percent) return fail(kMessageLotNotStatic);
  entry.lotNominal = error == 0 ? nominal : std::numeric_limits<double>::quiet_NaN();
  if (SetToleranceRecord(entry.tolerance, nominal, value_text, spec) != kOk) {
    return fail(kMessageToleranceTrackRange, "Lot");
  }
  return kOk;
}

// Works in two passes over the scope's row, tolerances first and then values. An entry whose value
// is "{A}" becomes "{2}" when A is 2; later entries see the already expanded values of earlier
// ones.
int PrepareDefinitions(NetlistDefinitions& defs, int scope) {
  CDefine& table = defs.defines;
  try {
    for (size_t i = 0; i < table.Row(scope).size(); ++i) {
      DefineEntry& entry = (*table.MutableRow(scope))[i];
      if (entry.lotText.empty()) continue;
      const std::string statement = ".define {" + entry.lotText + "} " + entry.signature + " " + entry.writtenValue;
      const std::string lot_text = entry.lotText;
      if (ParseDefineWithLot(defs, entry, lot_text, statement) != kOk) return kErrorReported;
    }
    for (size_t i = 0; i < table.Row(scope).size(); ++i) {
      // A function's body still holds its formal argument names, so it is expanded at each call,
      // once the actual arguments are known.
      if (table.Row(scope)[i].IsFunction()) continue;
      ExpandOptions options;
      // The entry is hidden from its own expansion. Otherwise X with the value "{X+1}" would be
      // put into itself again and again until the replacement limit stopped it with an error.
      options.hiddenRow = scope;
      options.hiddenIndex = static_cast<int>(i);
      // A copy is expanded, because the entry's own string may move when the row grows.
      const std::string value = table.Row(scope)[i].value;
      std::string expanded;
      if (ExpandDefinesWith(defs, scope, value, expanded, options) != kOk) return kErrorReported;
      // The row may have grown while libraries were loaded: the entry is found again.
      (*table.MutableRow(scope))[i].value = std::move(expanded);
    }
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(defs);
    return kErrorReported;
  }
  return kOk;
}

// Fills in the numeric value of each definition without arguments. Nothing is reported: a value
// that fails to expand or is not a number becomes 0, which looks the same as a real zero.
void EvaluateDefinitionValues(Circuit& circuit) {
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  CDefine& table = defs.defines;
  ExpandOptions options;
  options.reportUnknown = false;
  options.quiet = true;
  for (int row = 0; row < table.RowCount(); ++row) {
    for (size_t i = 0; i < table.Row(row).size(); ++i) {
      // This reference is used up before the expansion starts; the result is stored through a
      // fresh lookup, since the row may have grown meanwhile.
      const DefineEntry& entry = table.Row(row)[i];
      if (entry.IsFunction()) continue;
      // A parameter's value may use the circuit's other parameters, which apply inside braces.
      const std::string text = entry.isParam ? "{" + entry.value + "}" : entry.value;
      // An entry moved to the global row is expanded in the circuit's scope, so names in its value
      // are looked up in the circuit's row first and in row 0 after that.
      const int scope = entry.movedToGlobal ? kCircuitScope : entry.scope;
      std::string expanded;
      double value = 0.0;
      if (ExpandDefinesWith(defs, scope, text, expanded, options) == kOk) {
        int error = 0;
        value = ParseValueEx(expanded, &error);
        if (error != 0) value = 0.0;
      }
      (*table.MutableRow(row))[i].numericValue = value;
    }
  }
}

// Expansion calls this for names inside braces, so it must be cheap to repeat: the flags in the
// scope rows let each load run once.
int LoadScopeLibraryDefinitions(NetlistDefinitions& defs, int scope) {
  // Both the global and the circuit row must exist before they are indexed below.
  if (defs.scopes.size() <= static_cast<size_t>(kCircuitScope)) return kOk;
  // The first time in a build every library's definitions become the circuit's.
  if (!defs.scopes[kGlobalIncludeScope].librariesLoaded) {
    // The flags are set before loading, so a call made during the load, or after it failed, does
    // not start it again.
    defs.scopes[kGlobalIncludeScope].librariesLoaded = true;
    defs.scopes[kCircuitScope].librariesLoaded = true;
    if (const int error = LoadLibraryDefinitions(defs, std::string(), kCircuitScope); error != kOk) return error;
  }
  // Then, once per scope, those of the file the scope came from.
  if (scope <= kCircuitScope || scope >= static_cast<int>(defs.scopes.size())) return kOk;
  SubcircuitScope& row = defs.scopes[static_cast<size_t>(scope)];
  if (row.librariesLoaded) return kOk;
  row.librariesLoaded = true;
  // The load gets its own copy of the name, which stays valid even if the scope table changes
  // meanwhile.
  const std::string file = row.fileText;
  return LoadLibraryDefinitions(defs, file, scope);
}
