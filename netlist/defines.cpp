// The definition table and the statements that fill it: .DEFINE and .FUNC (ParseDefineStatement),
// the name=value pairs of .PARAM (DefineParams), and single definitions (AddDefinition).
#include "netlist/defines.h"

#include <new>
#include <utility>

#include "circuit/schematic_item.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "core/token_array.h"
#include "expr/expr_symbol_table.h"
#include "netlist/definitions_context.h"
#include "netlist/defines_messages.h"
#include "netlist/model_statement_scan.h"
#include "netlist/monte_carlo.h"
#include "netlist/netlist_build_state.h"
#include "netlist/parameter_stepping.h"
#include "netlist/swept_define.h"

namespace {

// Row returns this for a row outside the table, so callers can loop over its result without
// checking the row first.
const std::vector<DefineEntry> kNoEntries;

// LoadDefinitionFromText cuts a longer value to this many characters without a message.
constexpr size_t kProgramValueLimit = 1000;

// The cast keeps a character above 127 from becoming a negative number where char is signed; the
// two checks below need it too.
bool IsIdentStart(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassIdentStart); }
bool IsIdentChar(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassIdent); }
bool IsBlankDefines(char c) { return HasCharClass(static_cast<unsigned char>(c), kClassBlank); }

// Blanks and line ends; in a text-output build the "+" that starts a continuation line too (for
// the origins whose texts keep their line structure).
size_t SkipDefineBlanks(const NetlistDefinitions& defs, std::string_view text, size_t pos, int origin) {
  const bool multi_line_origin =
      origin == kOriginCircuitText || origin == kOriginTextFile || origin == kOriginLibraryDefinition;
  const bool skip_plus = defs.textOutputBuild && multi_line_origin;
  // A "+" is skipped only directly after a line end. In "\n+ 5" the scan stops at the 5, while the
  // sign in " +5" stays and begins the value.
  while (pos < text.size()) {
    if (IsBlankDefines(text[pos])) {
      ++pos;
    } else if (skip_plus && text[pos] == '+' && pos > 0 && (text[pos - 1] == '\n' || text[pos - 1] == '\r')) {
      ++pos;
    } else {
      break;
    }
  }
  return pos;
}

// The continuation marks of a statement removed: every line feed followed by "+" goes, then the
// remaining line feeds and carriage returns become blanks.
std::string JoinDefinitionLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The pair becomes one blank, so the words on both sides stay apart: "A\n+B" gives "A B". A
    // carriage return before it adds a blank of its own, which AddDefinition collapses later.
    if (c == '\n' && i + 1 < text.size() && text[i + 1] == '+') {
      out += ' ';
      ++i;
    } else if (c == '\n' || c == '\r') {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

// The reserved-name and character checks of a definition's name or argument; 0 or the message
// shown (15055).
int CheckDefineIdentifier(NetlistDefinitions& defs, const DefineSite& site, const std::string& statement,
                          const std::string& name, bool hasArgs) {
  if (IsExprReservedName(name, hasArgs)) {
    return ReportDefineError(defs, site, statement, kMessageReservedDefineName, name);
  }
  // The first character has a stricter class than the rest, and the message names only the first
  // bad one. An empty name passes through the loop and is reported after it.
  for (size_t i = 0; i < name.size(); ++i) {
    if (i == 0 ? IsIdentStart(name[i]) : IsIdentChar(name[i])) continue;
    return ReportDefineError(defs, site, statement, kMessageIllegalDefineCharacter, std::string(1, name[i]));
  }
  if (name.empty()) return ReportDefineError(defs, site, statement, kMessageMissingIdentifier);
  return kOk;
}

// Puts a statement together again for error messages, as AddDefinition gets only its pieces: "F",
// "(X)" and "X*2" give "F(X) X*2".
std::string StatementTextOf(const std::string& name, const std::string& argText, const std::string& value) {
  return name + argText + " " + value;
}

}  // namespace

// --- CDefine -----------------------------------------------------------------------------------

void CDefine::Clear() {
  rows_.clear();
  // The count is kept apart from the rows, so it has to be reset with them.
  total_ = 0;
}

const std::vector<DefineEntry>& CDefine::Row(int row) const {
  if (row < 0 || row >= RowCount()) return kNoEntries;
  return rows_[static_cast<size_t>(row)];
}

std::vector<DefineEntry>* CDefine::MutableRow(int row) {
  if (row < 0 || row >= RowCount()) return nullptr;
  // The pointer goes stale once the table gains rows or is cleared. Entries added through it are
  // not counted in total_; Append does that.
  return &rows_[static_cast<size_t>(row)];
}

void CDefine::EnsureRows(int count) {
  if (count > RowCount()) rows_.resize(static_cast<size_t>(count));
}

DefineEntry& CDefine::Append(DefineEntry entry) {
  // Row n exists only when there are n + 1 rows: an entry of scope 3 in a table of two rows makes
  // four, with row 2 left empty. The scope must not be negative here; AddDefinition sees to that.
  EnsureRows(entry.scope + 1);
  std::vector<DefineEntry>& row = rows_[static_cast<size_t>(entry.scope)];
  row.push_back(std::move(entry));
  ++total_;
  // The reference holds only until the next append to this row, which may move its entries.
  return row.back();
}

int CDefine::FindIndex(int row, std::string_view name) const {
  const std::vector<DefineEntry>& entries = Row(row);
  // The first match wins, so a later entry of the same name in the row is not found by name.
  for (size_t i = 0; i < entries.size(); ++i) {
    if (EqualsNoCase(entries[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

DefineEntry* CDefine::FindDefinition(std::string_view name, int row) {
  const int index = FindIndex(row, name);
  // An index that is not negative proves that the row exists, so rows_ can be indexed without
  // another check.
  return index < 0 ? nullptr : &rows_[static_cast<size_t>(row)][static_cast<size_t>(index)];
}

// --- Definitions -------------------------------------------------------------------------------

int AddDefinition(NetlistDefinitions& defs, const std::string& name, const std::string& argText,
                  const std::string& value, int scope, int source, int origin, bool isParam,
                  const std::string& lotText, const MessageTextLine* sourceItem) {
  if (scope < 0) scope = kCircuitScope;
  // The site keeps the scope the statement was given, even when the entry moves to row 0 below.
  const DefineSite site{scope, source, sourceItem, origin};
  try {
    DefineEntry entry;
    entry.name = UpperCased(name);
    const std::string statement = StatementTextOf(entry.name, argText, value);
    // A parameter or function of the circuit is circuit-wide: it lives in row 0 and is named
    // as the circuit's.
    entry.movedToGlobal = isParam && scope == kCircuitScope;
    // A .PARAM of scope 1 goes to row 0 but keeps the circuit's qualified name; a .DEFINE of scope
    // 1 stays in row 1, and a .PARAM of scope 4 in row 4.
    entry.scope = entry.movedToGlobal ? kGlobalIncludeScope : scope;
    entry.qualifiedName = QualifyScopedName(defs, entry.name, entry.movedToGlobal ? kCircuitScope : scope);

    const bool from_file = origin == kOriginTextFile || origin == kOriginLibraryDefinition;
    const bool has_args = !argText.empty();
    // The name of a .DEFINE from a text file or the library is not checked. Its arguments still
    // are, further down.
    if (!(from_file && !isParam) &&
        CheckDefineIdentifier(defs, site, statement, entry.name, has_args) != kOk) {
      return kErrorReported;
    }
    // The search covers the row the entry will live in, so a circuit .PARAM also clashes with a
    // name of the global include file. A .PARAM or .FUNC from a file skips this: a second one is
    // appended, and FindIndex goes on finding the first.
    if (!(from_file && isParam) && defs.defines.FindIndex(entry.scope, entry.name) >= 0) {
      return ReportDefineError(defs, site, statement, kMessageDuplicateDefine, entry.name);
    }

    if (has_args) {
      std::vector<std::string> args;
      if (SplitDefineArguments(argText, 0, args) < 0) {
        return ReportDefineError(defs, site, statement, kMessageExpecting, ")");
      }
      // Without this flag "F()" would have an argCount of 0 and pass for a plain definition in
      // IsFunction.
      entry.emptyArgs = args.empty();
      for (std::string& arg : args) {
        arg = UpperCased(arg);
        if (CheckDefineIdentifier(defs, site, statement, arg, false) != kOk) return kErrorReported;
      }
      entry.argCount = static_cast<int16_t>(args.size());
      entry.args = std::move(args);
    }
    entry.signature = entry.name + UpperCased(argText);
    // Line ends become blanks first, so that the collapsing and trimming after it catch them too.
    entry.value = UpperCased(JoinDefinitionLines(value));
    CollapseWhitespace(entry.value);
    Trim(entry.value);
    // This copy has to come before the overrides below, which change only value.
    entry.writtenValue = entry.value;
    // The values the runs give are those of the build the definitions serve. A stepped define
    // takes the run's value in place of its own.
    if (const NetlistBuildState* build = DefinitionsRunBuild(defs); build != nullptr) {
      // Each later override replaces the earlier one: a random value wins over a swept one, and
      // that over a stepped one. The first two leave definitions with an argument list alone.
      if (std::string stepped; !has_args && SteppedDefineValue(*build, entry.name, stepped)) entry.value = stepped;
      // So does the PARAM a DC sweep of the build sweeps.
      if (std::string swept; !has_args && isParam && SweptDefineValue(*build, entry.name, swept)) entry.value = swept;
      // Inside Monte Carlo runs a toleranced define takes the run's random value.
      if (std::string random_value; FormatMonteCarloDefineValue(*build, entry.scope, entry.name, random_value)) {
        entry.value = std::move(random_value);
      }
    }
    entry.sourceLine = source;
    entry.sourceItem = sourceItem;
    entry.origin = origin;
    entry.isParam = isParam;
    entry.lotText = lotText;
    // The entry joins the table only here, so the error returns above add nothing.
    defs.defines.Append(std::move(entry));
  } catch (const std::bad_alloc&) {
    // Running out of memory ends in the same code as a reported error, so callers have one failure
    // to handle.
    AbortNetlistOnMemoryError(defs);
    return kErrorReported;
  }
  return kOk;
}

// Cuts the statement from left to right into an optional LOT clause, the name, an optional
// argument list and the value, then hands them to AddDefinition. ".FUNC SQ(X) X*X" gives "SQ",
// "(X)" and "X*X"; ".DEFINE {LOT=5%} RX 1K" gives the clause "LOT=5%", "RX" and "1K".
int ParseDefineStatement(NetlistDefinitions& defs, const std::string& text, int scope, int source, int origin,
                         const std::string& keyword, const MessageTextLine* sourceItem) {
  // Another kind of statement is no error: it defines nothing and returns kOk.
  if (!StartsWithDotKeyword(text, keyword)) return kOk;
  const DefineSite site{scope, source, sourceItem, origin};
  size_t pos = SkipDefineBlanks(defs, text, keyword.size(), origin);

  std::string lot_text;
  if (pos < text.size() && text[pos] == '{') {
    const size_t close = text.find('}', pos + 1);
    if (close == std::string::npos) return ReportDefineError(defs, site, text, kMessageMissingBrace);
    lot_text = text.substr(pos + 1, close - pos - 1);
    pos = SkipDefineBlanks(defs, text, close + 1, origin);
  }

  if (pos >= text.size() || !IsIdentStart(text[pos])) {
    return ReportDefineError(defs, site, text,
                             pos < text.size() ? kMessageIllegalIdentifier : kMessageMissingIdentifier);
  }
  const size_t name_start = pos;
  while (pos < text.size() && IsIdentChar(text[pos])) ++pos;
  const std::string name = text.substr(name_start, pos - name_start);

  std::string arg_text;
  // The parenthesis must follow the name directly. In "F (X)" the blank ends the name, so F
  // becomes a plain definition with the value "(X)".
  if (pos < text.size() && text[pos] == '(') {
    const size_t close = MatchingParenthesis(text, pos);
    if (close == std::string::npos) return ReportDefineError(defs, site, text, kMessageExpecting, ")");
    // Both parentheses are kept, so even "()" is not empty and AddDefinition takes it for an
    // argument list.
    arg_text = text.substr(pos, close + 1 - pos);
    pos = close + 1;
  }

  pos = SkipDefineBlanks(defs, text, pos, origin);
  // A statement that ends after its name gives an empty value, which is accepted.
  std::string value = text.substr(pos);
  if (defs.textOutputBuild) {
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  }
  // This becomes isParam: a .FUNC of the circuit moves to row 0, while a .DEFINE stays in the row
  // of its scope.
  const bool is_function = EqualsNoCase(keyword, ".FUNC");
  return AddDefinition(defs, UpperCased(name), UpperCased(arg_text), UpperCased(value), scope, source, origin,
                       is_function, lot_text, sourceItem);
}

// Mode 1 together with the global row gives the text file origin, for which AddDefinition skips
// the check of the name.
int ParseDefine(NetlistDefinitions& defs, const std::string& line, int scope, int lineNumber, int mode) {
  // From a scanned file or text area the line is known by its number in the scope's file; from
  // the circuit's lines by the circuit's own text.
  const int origin = mode == 1 && scope == kGlobalIncludeScope ? kOriginTextFile : kOriginCircuitText;
  return ParseDefineStatement(defs, line, scope, lineNumber, origin, ".DEFINE");
}

// Splits the statement into tokens and passes each pair to AddDefinition as a definition without
// arguments. ".PARAM A=1, B={A*2}" defines A as "1" and B as "(A*2)".
int DefineParams(NetlistDefinitions& defs, const std::string& statement, int scope, int source, int origin,
                 const MessageTextLine* sourceItem) {
  const DefineSite site{scope, source, sourceItem, origin};
  CTokenArray tokens;
  const std::string text = UpperCased(JoinDefinitionLines(statement));
  if (tokens.Split(text.c_str(), CTokenArray::kElementNames) != kOk) {
    AbortNetlistOnMemoryError(defs);
    return kErrorReported;
  }
  try {
    // Token 0 is taken to be the keyword, so the statement must begin with it. An empty token
    // marks the end.
    int i = 1;
    while (*tokens.Token(i) != '\0') {
      const std::string name = tokens.Token(i++);
      if (name == ",") continue;
      // The equals sign is optional: "A 1" reads like "A=1".
      if (std::string_view(tokens.Token(i)) == "=") ++i;
      std::string value = tokens.Token(i);
      if (value.empty()) return ReportDefineError(defs, site, statement, kMessageExpecting, "<value>");
      ++i;
      if (value == "{") {
        // Parentheses replace the braces so that the expression stays one operand where its text
        // is put in: with B={A+1}, 2*B becomes 2*(A+1).
        value = "(";
        while (*tokens.Token(i) != '\0' && std::string_view(tokens.Token(i)) != "}") value += tokens.Token(i++);
        if (*tokens.Token(i) == '\0') return ReportDefineError(defs, site, statement, kMessageExpecting, "}");
        ++i;
        value += ")";
      } else if (value == "-" || value == "+") {
        if (*tokens.Token(i) == '\0') return ReportDefineError(defs, site, statement, kMessageExpecting, "<value>");
        // A sign that comes as a token of its own is joined to the number after it: "-" and "5"
        // give "-5".
        value += tokens.Token(i++);
      }
      // The pairs before a failing one stay defined.
      if (AddDefinition(defs, name, "", value, scope, source, origin, true, "", sourceItem) != kOk) {
        return kErrorReported;
      }
    }
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(defs);
    return kErrorReported;
  }
  return kOk;
}

int DefineFunction(NetlistDefinitions& defs, const NetlistTextLine& line, int kind) {
  const int scope = line.scope;
  // An element line (a circuit object) names itself; a line of a file its file and line number.
  int origin = kOriginCircuitText;
  if (kind == 0) {
    origin = kOriginCircuitObject;
  } else if (!line.fileName.empty() || scope == kGlobalIncludeScope) {
    origin = kOriginTextFile;
  }
  // The entry keeps this pointer and no copy of the line, so the line must live as long as the
  // entry's source is used.
  const MessageTextLine* item = kind == 0 ? &line : nullptr;
  const std::string text = UpperCased(JoinDefinitionLines(line.text));
  if (StartsWithDotKeyword(text, ".FUNC")) {
    return ParseDefineStatement(defs, text, scope, line.lineNumber, origin, ".FUNC", item);
  }
  if (StartsWithDotKeyword(text, ".PARAM")) return DefineParams(defs, text, scope, line.lineNumber, origin, item);
  // A line with another keyword is passed over without an error.
  return kOk;
}

int LoadDefinitionFromText(NetlistDefinitions& defs, std::string_view name, std::string_view value) {
  std::string text(value.substr(0, kProgramValueLimit));
  // The definition acts like a .DEFINE of the circuit, without a source line. As its origin is no
  // file, the name and duplicate checks apply, and loading the same name twice into one table
  // fails.
  return AddDefinition(defs, UpperCased(name), "", UpperCased(text), kCircuitScope, 0, kOriginProgram, false, "");
}

std::string GetPartQualifiedName(const NetlistDefinitions& defs, const SchematicItem& part) {
  const std::optional<std::string> name = part.PartName();
  // A part without a name gives an empty string, not a bare scope.
  if (!name || name->empty()) return std::string();
  return QualifyScopedName(defs, *name, part.scopeIndex);
}
