/*
 * Turns .MODEL texts into rows of the circuit's model-statement table and answers the lookups that
 * lead from a placed part or a model name back to a row index. ParseModelStatement appends a row,
 * fills it from the name, AKO clause and type word, and stores the parameter text with only its
 * LEVEL looked at; when a check fails the row is dropped again. Lookups walk from the given scope
 * outwards and then ask the model libraries. An error about a row first records its place in
 * defs.errorLocation, where the first place recorded stays. Warnings collect in the same
 * definitions object.
 */
#include "netlist/model_statement.h"

#include <charconv>
#include <cstring>
#include <new>

#include "circuit/attribute_names.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "expr/expr_symbol_table.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "models/model_type_table.h"
#include "netlist/defines.h"
#include "netlist/model_libraries.h"
#include "netlist/definitions_context.h"
#include "netlist/model_statement_scan.h"
#include "netlist/sim_model.h"

namespace {
constexpr int kMessageMissingModel = 10834;
constexpr int kMessageMissingIoModel = 10852;
constexpr int kMessageIllegalModelType = 11855;
constexpr int kMessageNameAndTypeRequired = 11859;


// False at or past the end, so the scans below need no length check of their own. The cast keeps
// characters above 127 from turning negative before the class lookup.
bool IsAt(std::string_view text, size_t pos, uint32_t mask) {
  return pos < text.size() && HasCharClass(static_cast<unsigned char>(text[pos]), mask);
}

size_t SkipBlanksModelStatement(std::string_view text, size_t pos) {
  while (IsAt(text, pos, kClassBlank)) ++pos;
  return pos;
}

size_t SkipNameCharacters(std::string_view text, size_t pos) {
  while (IsAt(text, pos, kClassName)) ++pos;
  return pos;
}

// The words of a statement after its .MODEL keyword.
struct StatementWords {
  std::string name;
  std::optional<std::string> akoName;
  std::string typeWord;
  size_t paramStart = 0;  // after the type word and its blanks
};

// The model name, an optional "AKO:base" clause and the type word. The blanks after the type
// word are skipped up to a line end, which is left for the parameter scan (it may start a
// continuation line).
StatementWords SplitModelNameAndType(std::string_view text, size_t pos) {
  StatementWords words;
  pos = SkipBlanksModelStatement(text, pos);
  size_t end = SkipNameCharacters(text, pos);
  words.name = text.substr(pos, end - pos);
  pos = SkipBlanksModelStatement(text, end);
  // Needs upper-case text. Without a colon after it, AKO is no clause: `pos` stays and AKO itself
  // is read as the type word. From " Q2 AKO:Q1 NPN BF=50" come the name Q2, the base Q1 and the
  // type word NPN, with paramStart at the B of BF.
  if (text.substr(pos, 3) == "AKO") {
    const size_t colon = SkipBlanksModelStatement(text, pos + 3);
    if (colon < text.size() && text[colon] == ':') {
      const size_t base = SkipBlanksModelStatement(text, colon + 1);
      end = SkipNameCharacters(text, base);
      words.akoName = std::string(text.substr(base, end - base));
      pos = SkipBlanksModelStatement(text, end);
    }
  }
  end = pos;
  while (end < text.size() && !IsAt(text, end, kClassBlank | kClassSeparator)) ++end;
  words.typeWord = text.substr(pos, end - pos);
  while (IsAt(text, end, kClassBlank) && text[end] != '\r' && text[end] != '\n') ++end;
  words.paramStart = end;
  return words;
}

bool IsMultiLineOrigin(int origin) {
  return origin == kOriginCircuitText || origin == kOriginTextFile || origin == kOriginLibraryDefinition;
}

// The parameter list after the type word: an opening "(" dropped, its closing ")" and the commas
// outside parentheses blanked. False when a list opened with "(" never closes.
bool ExtractParamText(std::string_view text, size_t pos, bool multiLine, std::string& params) {
  params = text.substr(SkipSpiceBlanks(text, pos, multiLine));
  const bool opened = !params.empty() && params[0] == '(';
  if (opened) params.erase(0, 1);
  bool closed = false;
  int depth = 0;
  size_t i = 0;
  // Characters are blanked, not erased, so `i` stays valid and items stay apart. "(BF=100,
  // IS=MAX(A,B))" loses its first "(", the comma after 100 is at depth 0 and becomes a blank, the
  // one between A and B is at depth 1 and stays, and the last ")" is blanked as the list's own.
  while (i < params.size()) {
    const size_t after_blanks = SkipSpiceBlanks(params, i, multiLine);
    if (after_blanks != i) {
      i = after_blanks;
      continue;
    }
    const char c = params[i];
    if (c == '(') {
      ++depth;
    } else if (c == ')') {
      // At depth 0 no inner parenthesis is open, so this one pairs with the dropped "(". `closed`
      // lets that happen once.
      if (depth == 0 && opened && !closed) {
        params[i] = ' ';
        closed = true;
      }
      --depth;
    } else if (c == ',' && depth == 0) {
      params[i] = ' ';
    }
    ++i;
  }
  return !opened || closed;
}

// The BSIM types are found through the statement types NMOS and PMOS.
int StatementTypeOf(int type) {
  // Rows are stored under NMOS or PMOS whatever their LEVEL, so a search for kModelBsim3N would
  // match no row without this mapping.
  switch (type) {
    case kModelBsim1N:
    case kModelBsim2N:
    case kModelBsim3N:
      return kModelNmos;
    case kModelBsim1P:
    case kModelBsim2P:
    case kModelBsim3P:
      return kModelPmos;
    default:
      return type;
  }
}

}  // namespace

// An NMOS statement with LEVEL=5 keeps kModelNmos as its type, which the lookups compare, while
// its objects are made as kModelBsim2N. Code that indexes parameter rows must use this type, not
// row.type.
int ObjectModelType(const ModelStatement& row) {
  return row.type == kModelNmos || row.type == kModelPmos ? row.levelType : row.type;
}

std::string FormatModelStatementHead(const ModelStatement& row) {
  // A row still being parsed has type -1, so IsModelType is asked before the type table is read;
  // its head then reads ".model Q1 (...)". A BSIM row is named by its NMOS or PMOS type.
  const char* type_name = IsModelType(row.type) ? ModelTypeOf(row.type).spiceName : "";
  return ".model " + row.name + " " + type_name + "(...)";
}

void SetMessageContext(NetlistDefinitions& defs, int rowIndex) {
  NetlistErrorLocation& location = defs.errorLocation;
  // The first place recorded wins, so an error reported later as a consequence does not move it. A
  // bad index records nothing and leaves the place open for a later call.
  if (location.recorded || rowIndex < 0 || rowIndex >= static_cast<int>(defs.modelStatements.size())) return;
  const ModelStatement& row = defs.modelStatements[rowIndex];
  location.recorded = true;
  location.origin = row.source.origin;
  switch (row.source.origin) {
    case kOriginCircuitObject:
    case kOriginLibraryDefinition:
      location.item = row.source.item;
      break;
    case kOriginCircuitText:
    case kOriginTextFile:
      location.fileName = row.source.fileName;
      location.line = row.source.line;
      location.fileKind = row.source.origin == kOriginCircuitText ? 1 : 2;
      break;
    case kOriginBinaryLibrary:
      location.fileName = row.source.fileName;
      location.modelName = row.name;
      break;
    default:
      break;
  }
}

int ReportModelStatementErrorArgs(NetlistDefinitions& defs, int rowIndex, int messageId,
                                  std::span<const MessageArg> args) {
  // `rowIndex` must name an existing row: the call here tolerates a bad index, but the row is read
  // directly after it.
  SetMessageContext(defs, rowIndex);
  const ModelStatement& row = defs.modelStatements[rowIndex];
  const std::string head = FormatModelStatementHead(row);
  // "s" 'E' makes every one an error, also the reserved-name text that the expression compiler
  // shares and shows as a plain note.
  std::vector<MessageArg> list{MessageArg(defs.window), MessageArg(static_cast<int>(row.scope)),
                               MessageArg(head), MessageArg(messageId), MessageArg(static_cast<int>('E'))};
  // The caller's arguments must come after the five fixed ones, which match the letters of "dLtEs"
  // in order.
  list.insert(list.end(), args.begin(), args.end());
  ShowMessageArgs("dLtEs", list);
  return kErrorReported;
}

int ParseModelStatement(NetlistDefinitions& defs, std::string_view text, int scope,
                        const StatementSource& source) {
  constexpr std::string_view kKeyword = ".MODEL";
  if (!StartsWithDotKeyword(text, kKeyword)) return kOk;
  const size_t rows_at_entry = defs.modelStatements.size();
  try {
    // Lookups compare names exactly, and the searches for "AKO" and "LEVEL" are for capitals, so
    // all later steps work on this upper-case copy.
    std::string work = UpperCased(text);
    const bool collapse_for_dialog = defs.AttributeDialogActive && !defs.textOutputBuild;
    const bool collapse_for_output = defs.textOutputBuild && source.origin == kOriginCircuitObject;
    // Has to come before the split, because paramStart is a position in the collapsed text.
    if (collapse_for_dialog || collapse_for_output) CollapseWhitespace(work);

    defs.modelStatements.emplace_back();
    const int row_index = static_cast<int>(rows_at_entry);
    // Good only while no further row is added, since an append may move the whole table.
    ModelStatement& row = defs.modelStatements.back();
    // The -1 also keeps the duplicate search below from finding this very row, which already has
    // the same scope and name.
    row.type = -1;  // no type until the type word is known: the head names none
    row.scope = static_cast<int16_t>(scope);
    row.source = source;

    const StatementWords words = SplitModelNameAndType(work, kKeyword.size());
    row.name = words.name;
    int error = kOk;
    const int type = FindModelTypeByName(words.typeWord);
    // The order of these checks counts. An unknown type must be turned away before the duplicate
    // search: with type -1 that search would match the row being built and report it as its own
    // duplicate.
    if (words.name.empty() || words.typeWord.empty()) {
      error = ReportModelStatementError(defs, row_index, kMessageNameAndTypeRequired);
    } else if (IsExprReservedName(words.name, false)) {
      error = ReportModelStatementError(defs, row_index, kErrorReservedName, words.name);
    } else if (type < 0) {
      error = ReportModelStatementError(defs, row_index, kMessageIllegalModelType, words.typeWord);
    } else if (FindModelStatementInScope(defs, type, scope, words.name) >= 0) {
      // Named by its scope and model name alone.
      SetMessageContext(defs, row_index);
      ShowMessage("LtE", scope, words.name, kErrorDuplicateDefinition);
      error = kErrorReported;
    }
    if (error == kOk) {
      row.type = static_cast<int16_t>(type);
      std::string params;
      if (!ExtractParamText(work, words.paramStart, IsMultiLineOrigin(source.origin), params)) {
        error = ReportModelStatementError(defs, row_index, kErrorExpecting, ")");
      } else {
        // The base is kept by name only; its row is not looked up here, so the base need not be in
        // the table yet.
        row.akoIndex = -1;
        row.akoName = words.akoName;
        // With LEVEL=8 an NMOS row gets kModelBsim3N here while row.type stays kModelNmos.
        row.levelType = static_cast<int16_t>(ModelTypeFromLevelParam(params, type));
        row.paramText = std::move(params);
      }
    }
    // The failed row is the last one, so cutting the table back leaves the indices of earlier rows
    // unchanged.
    if (error != kOk) defs.modelStatements.resize(rows_at_entry);
    return error;
  } catch (const std::bad_alloc&) {
    // Memory may have run out before the row was added, so the size is tested first.
    if (defs.modelStatements.size() > rows_at_entry) defs.modelStatements.resize(rows_at_entry);
    AbortNetlistOnMemoryError(defs);
    return kErrorReported;
  }
}

int FindModelTypeInStatement(std::string_view text) {
  constexpr size_t kTypeWordLimit = 49;
  const size_t end = text.find_first_of(' ');
  // Only a space ends the word, so a text holding nothing but the type word gives -1, as does a
  // first word longer than the limit.
  if (end == std::string_view::npos || end > kTypeWordLimit) return -1;
  return FindModelTypeByName(text.substr(0, end));
}

int ModelTypeFromLevelParam(std::string_view paramText, int type) {
  if (type != kModelNmos && type != kModelPmos) return type;
  const size_t found = paramText.find("LEVEL");
  if (found == std::string_view::npos) return type;
  size_t pos = found + 5;
  while (pos < paramText.size() && (IsAt(paramText, pos, kClassBlank) || paramText[pos] == '=')) ++pos;
  int level = 0;
  // When no number follows, from_chars leaves `level` at 0 and the default case keeps the plain
  // type. "LEVEL = 4" on an NMOS text gives kModelBsim1N; LEVEL=2 stays kModelNmos.
  std::from_chars(paramText.data() + pos, paramText.data() + paramText.size(), level);
  const bool n_channel = type == kModelNmos;
  switch (level) {
    case 4:
      return n_channel ? kModelBsim1N : kModelBsim1P;
    case 5:
      return n_channel ? kModelBsim2N : kModelBsim2P;
    case 8:
    case 49:  // the number other simulators give BSIM3 version 3 cards
      return n_channel ? kModelBsim3N : kModelBsim3P;
    default:
      return type;
  }
}

int FindModelStatementInScope(const NetlistDefinitions& defs, int type, int scope, std::string_view name) {
  for (size_t i = 0; i < defs.modelStatements.size(); ++i) {
    const ModelStatement& row = defs.modelStatements[i];
    if (row.type == type && row.scope == scope && row.name == name) return static_cast<int>(i);
  }
  return -1;
}

int FindModelStatementUpScopes(const NetlistDefinitions& defs, int type, int scope, std::string_view name) {
  type = StatementTypeOf(type);
  // Each step moves to an enclosing scope; the bound only guards against a scope table whose
  // parents form a loop.
  for (size_t steps = 0; steps <= defs.scopes.size() + 2; ++steps) {
    // The innermost definition hides outer ones of the same name. For a call in scope 3 whose
    // parent is 2, itself placed in the circuit, the search visits 3, 2, 1 and 0.
    const int found = FindModelStatementInScope(defs, type, scope, name);
    if (found >= 0) return found;
    if (scope <= kGlobalIncludeScope) return -1;
    if (scope == kCircuitScope) {
      scope = kGlobalIncludeScope;
    } else if (scope < static_cast<int>(defs.scopes.size())) {
      scope = defs.scopes[scope].parentScope;
    } else {
      return -1;
    }
  }
  return -1;
}

int FindModelStatement(NetlistDefinitions& defs, int type, int scope, std::string_view name) {
  if (name.empty()) return -1;
  // The second pass runs for LPNP alone. An LPNP model from a library is therefore preferred to a
  // PNP model of that name in the part's own scope.
  for (const int search_type : {type, static_cast<int>(kModelPnp)}) {
    int found = FindModelStatementUpScopes(defs, search_type, scope, name);
    if (found < 0) found = FindLibraryModel(defs, search_type, std::string(name));
    if (found >= 0) return found;
    // An LPNP model may be written as a PNP model.
    if (type != kModelLateralPnp) break;
  }
  return -1;
}

int FindPartModel(NetlistDefinitions& defs, const ModelNamingPart& part, int attributeId) {
  const std::string text = part.AttributeValue(attributeId);
  std::string expanded = text;
  // This failure returns -1 without the missing-model message, which would name a model that was
  // never worked out.
  if (const int error = ExpandDefines(defs, part.ScopeIndex(), text, expanded); error != kOk) return -1;
  Trim(expanded);
  const int type = attributeId == kAttrIoModel ? static_cast<int>(kModelDigitalIo) : part.DefinitionModelType();
  return FindModelStatementOrReport(defs, part, type, part.ScopeIndex(), UpperCased(expanded));
}

int FindModelStatementOrReport(NetlistDefinitions& defs, const ModelNamingPart& part, int type, int scope,
                               std::string_view name) {
  const int found = FindModelStatement(defs, type, scope, name);
  if (found >= 0) return found;
  const int message = type == kModelDigitalIo ? kMessageMissingIoModel : kMessageMissingModel;
  ShowMessage("dNE", defs.window, part.Component(), message, name);
  return -1;
}

uint8_t GetModelFlagChar(const NetlistDefinitions& defs, const SimModel* model, int position) {
  if (model == nullptr || model->statementIndex < 0 ||
      model->statementIndex >= static_cast<int>(defs.modelStatements.size()) || position < 0) {
    return 0;
  }
  const std::vector<uint8_t>& flags = defs.modelStatements[model->statementIndex].givenFlags;
  // The flags are empty until ParseModelParams sizes them; until then each parameter reads as not
  // given.
  return position < static_cast<int>(flags.size()) ? flags[position] : 0;
}

std::vector<ModelWarning>& ModelWarnings(NetlistDefinitions& defs) { return defs.modelWarnings; }

int AddModelWarning(NetlistDefinitions& defs, int statementIndex, std::string_view text, int kind) {
  try {
    ModelWarning warning;
    warning.text = text;
    warning.statementIndex = statementIndex;
    warning.kind = kind;
    defs.modelWarnings.push_back(std::move(warning));
    return kOk;
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(defs);
    return kErrorReported;
  }
}

void ClearModelWarnings(NetlistDefinitions& defs) { defs.modelWarnings.clear(); }

void SetModelWarningTemperature(ModelWarning& warning, double celsius) {
  static_assert(sizeof warning.extra == sizeof celsius);
  // The eight bytes are copied unchanged over both 32-bit words, so ModelWarningTemperature gets
  // back exactly the same value. The words mean nothing as separate integers.
  std::memcpy(warning.extra, &celsius, sizeof celsius);
}

double ModelWarningTemperature(const ModelWarning& warning) {
  double celsius = 0.0;
  std::memcpy(&celsius, warning.extra, sizeof celsius);
  return celsius;
}
