// The dot-command table and its dispatcher, and the statements that write a text circuit's
// analysis limits (.DC, .AC, .NOISE, .TRAN, .TEMP, .TF, .SENS, .OP) or read its files, options
// and definitions (.INC, .LIB, .OPTIONS, .PARAM, .FUNC, .DEFINE, .MODEL).
#include "netlist/dot_commands.h"

#include <cctype>
#include <cmath>
#include <new>
#include <string_view>

#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/number_parse.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "core/text_format.h"
#include "models/model_type_table.h"
#include "netlist/analysis_settings_target.h"
#include "netlist/defines.h"
#include "netlist/definitions_context.h"
#include "netlist/dot_command_reader.h"
#include "netlist/dot_commands_internal.h"
#include "netlist/model_statement.h"
#include "netlist/netlist_build_state.h"
#include "netlist/node_value_statements.h"
#include "netlist/statement_tokens.h"

namespace {
constexpr int kMissingQuotesId = 15047;     // "%EMissing Quotes in %s."
constexpr size_t kFileNameLimit = 259;
constexpr size_t kTransferInputLimit = 49;
constexpr const char* kDefaultLibraryNameDotCommands = "NOM.LIB";

int HandleDotModel(Circuit& circuit, const std::string& line);
int HandleDotDc(Circuit& circuit, const std::string& line);
int HandleDotOp(Circuit& circuit, const std::string& line);
int HandleDotTf(Circuit& circuit, const std::string& line);
int HandleDotNodeValues(Circuit& circuit, const std::string& line);
int HandleDotSens(Circuit& circuit, const std::string& line);
int IgnoreDotCommand(Circuit& circuit, const std::string& line);
int HandleDotInclude(Circuit& circuit, const std::string& line);
int HandleDotLib(Circuit& circuit, const std::string& line);
int HandleDotAc(Circuit& circuit, const std::string& line);
int HandleDotNoise(Circuit& circuit, const std::string& line);
int HandleDotTran(Circuit& circuit, const std::string& line);
int HandleDotOptions(Circuit& circuit, const std::string& line);
int HandleDotSkipLLoop(Circuit& circuit, const std::string& line);
int HandleDotTemp(Circuit& circuit, const std::string& line);
int HandleDotParam(Circuit& circuit, const std::string& line);
int HandleDotFunc(Circuit& circuit, const std::string& line);
int HandleDotDefine(Circuit& circuit, const std::string& line);
int HandleDotLoadop(Circuit& circuit, const std::string& line);

// Tokens reached by stepping through the statement; fixed positions go through TokenAt.
const char* Tok(int index) { return StatementTokens().Token(index); }
bool TokIs(int index, std::string_view text) { return std::string_view(Tok(index)) == text; }

NetlistDefinitions& Definitions(Circuit& circuit) { return CircuitDefinitions(circuit); }

int CurrentScope(Circuit& circuit) {
  const int scope = Definitions(circuit).currentScope;
  return scope < kCircuitScope ? kCircuitScope : scope;
}

bool AtTopLevel(Circuit& circuit) { return CurrentScope(circuit) == kCircuitScope; }

// The analysis settings a statement may write: none when the circuit has no plot view, or while
// an analysis run keeps the settings as they are.
AnalysisSettingsTarget* WritableSettings(Circuit& circuit) {
  AnalysisSettingsTarget* target = CircuitBuild(circuit).analysisSettings;
  if (target == nullptr || target->KeepAnalysisSettings()) return nullptr;
  return target;
}

// The text after the statement's keyword (the first word), trimmed.
std::string TextAfterKeyword(const std::string& line) {
  size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  while (start < line.size() && line[start] != ' ') ++start;
  std::string rest = line.substr(start);
  Trim(rest);
  return rest;
}

int HandleDotModel(Circuit& circuit, const std::string& line) {
  NetlistDefinitions& defs = Definitions(circuit);
  const SpiceStatementPosition position = CurrentSpiceStatementPosition();
  StatementSource source;
  source.origin = circuit.IsSchematic() ? kOriginCircuitText : kOriginTextFile;
  source.line = position.line;
  source.fileName = position.fileName;
  return ParseModelStatement(defs, line, CurrentScope(circuit), source) != kOk ? kErrorReported : kOk;
}

int HandleDotDc(Circuit& circuit, const std::string&) {
  AnalysisSettingsTarget* target = WritableSettings(circuit);
  if (target == nullptr) return kOk;
  LimitsFieldTexts& limits = target->Limits(kKindDc);
  const int next = ParseDcSweepStatement(1, limits[kDcVariable1Name], limits[kDcVariable1Range],
                                         target->DcSweepMethod(0), &limits[kDcPoints]);
  if (*Tok(next) != '\0') {
    ParseDcSweepStatement(next, limits[kDcVariable2Name], limits[kDcVariable2Range], target->DcSweepMethod(1),
                          nullptr);
  }
  return kOk;
}

int HandleDotOp(Circuit&, const std::string&) {
  CurrentTextPassRequests().operatingPoint = true;
  return kOk;
}

int HandleDotTf(Circuit& circuit, const std::string& line) {
  AnalysisSettingsTarget* target = CircuitBuild(circuit).analysisSettings;
  if (target == nullptr) return kOk;
  std::string output = TextAfterKeyword(line);
  std::string input;
  if (const size_t blank = output.find(' '); blank != std::string::npos) {
    input = output.substr(blank + 1);
    Trim(input);
    output.erase(blank);
  }
  Trim(output);
  target->SetTransferFunction(output, input.substr(0, kTransferInputLimit));
  return kOk;
}

int HandleDotNodeValues(Circuit& circuit, const std::string& line) {
  return ParseNodeValueStatement(CurrentNetlistBuild(), line, kNodeValuesAppend, CurrentScope(circuit));
}

int HandleDotSens(Circuit& circuit, const std::string& line) {
  AnalysisSettingsTarget* target = CircuitBuild(circuit).analysisSettings;
  if (target == nullptr) return kOk;
  std::array<std::string, kSensitivityOutputCount>& outputs = target->SensitivityOutputs();
  const std::string words = TextAfterKeyword(line);
  size_t start = 0;
  while (start < words.size()) {
    size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    if (end > start) {
      for (std::string& slot : outputs) {
        if (!slot.empty()) continue;
        slot = words.substr(start, end - start);
        break;
      }
    }
    start = end + 1;
  }
  return kOk;
}

int IgnoreDotCommand(Circuit&, const std::string&) { return kOk; }

int HandleDotInclude(Circuit& circuit, const std::string& line) {
  std::string name;
  if (ParseFileNameArgument(name, line) != kOk) {
    ShowMessage("dE", circuit.window, kMissingQuotesId, line.c_str());
    return kErrorReported;
  }
  return PushIncludeSource(circuit, name);
}

int HandleDotLib(Circuit& circuit, const std::string& line) {
  std::string name;
  if (*Tok(1) != '\0' && ParseFileNameArgument(name, line) != kOk) {
    ShowMessage("dE", circuit.window, kMissingQuotesId, line.c_str());
    return kErrorReported;
  }
  // A .LIB without a name asks for the default model library.
  RegisterLibraryFile(Definitions(circuit), name.empty() ? std::string(kDefaultLibraryNameDotCommands) : name);
  return kOk;
}

int HandleDotAc(Circuit& circuit, const std::string&) {
  AnalysisSettingsTarget* target = WritableSettings(circuit);
  if (target == nullptr) return kOk;
  uint32_t& options = target->Options(kKindAc);
  options &= ~kLimitsAcStepMask;
  int first = 1;
  enum { kLinear, kDecade, kOctave } sweep = kDecade;
  if (EqualsNoCase(Tok(1), "DEC")) {
    first = 2;
  } else if (EqualsNoCase(Tok(1), "OCT")) {
    sweep = kOctave;
    first = 2;
  } else if (EqualsNoCase(Tok(1), "LIN")) {
    sweep = kLinear;
    first = 2;
  }
  options |= sweep == kLinear ? kAcLinearSweep : kAcLogarithmicSweep;
  const double n = ParseNumber(TokenAt(first, 0));
  const double fstart = ParseNumber(TokenAt(first, 1));
  const double fstop = ParseNumber(TokenAt(first, 2));
  LimitsFieldTexts& limits = target->Limits(kKindAc);
  if (fstart != 0.0) {
    const double ratio = fstop / fstart;
    if (sweep == kLinear) {
      limits[kAcPoints] = StrSprintf("%g", n + 1.0);
    } else if (ratio > 0.0) {
      // A sweep whose ends differ in sign has no logarithmic point count.
      const double span = sweep == kDecade ? std::log10(ratio) : std::log2(ratio);
      limits[kAcPoints] = StrSprintf("%g", n * span + 1.0);
    }
  }
  limits[kAcFrequencyRange] = std::string(TokenAt(first, 2)) + "," + TokenAt(first, 1);
  return kOk;
}

int HandleDotNoise(Circuit& circuit, const std::string&) {
  AnalysisSettingsTarget* target = WritableSettings(circuit);
  if (target == nullptr) return kOk;
  if (!TokIs(1, "V") || std::string_view(TokenAt(1, 1)) != "(") return kOk;
  std::string output;
  int pos = 3;
  for (; *Tok(pos) != '\0' && !TokIs(pos, ")"); ++pos) {
    if (TokIs(pos, "[") || TokIs(pos, "]")) continue;
    output += Tok(pos);
  }
  if (!TokIs(pos, ")")) return kOk;
  ++pos;
  LimitsFieldTexts& limits = target->Limits(kKindAc);
  limits[kAcNoiseOutput] = output;
  limits[kAcNoiseInput] = std::string_view(TokenAt(pos, 1)) == "(" ? TokenAt(pos, 2) : Tok(pos);
  return kOk;
}

// TSTART and TMAX count as given when they are there and are not UIC.
bool TranValueGiven(int index) {
  const char* token = TokenAt(0, index);
  return *token != '\0' && !EqualsNoCase(token, "UIC");
}

int HandleDotTran(Circuit& circuit, const std::string&) {
  AnalysisSettingsTarget* target = WritableSettings(circuit);
  if (target == nullptr) return kOk;
  CurrentTextPassRequests().transient = true;
  LimitsFieldTexts& limits = target->Limits(kKindTransient);
  const double step = ParseNumber(Tok(1));
  const char* stop = TokenAt(0, 2);
  if (step != 0.0) limits[kTransientPoints] = StrSprintf("%g", ParseNumber(stop) / step + 1.0);
  limits[kTransientTimeRange] = stop;
  int next = 3;
  if (TranValueGiven(3)) {
    ++next;
    if (TranValueGiven(4)) {
      limits[kTransientMaxStep] = TokenAt(0, 4);
      ++next;
    }
  }
  if (EqualsNoCase(TokenAt(0, next), "UIC")) {
    CurrentTextPassRequests().useInitialConditions = true;
    target->Options(kKindTransient) &= ~(kLimitsOperatingPoint | kLimitsOperatingPointOnly);
  }
  return kOk;
}

int HandleDotOptions(Circuit& circuit, const std::string& line) {
  if (!AtTopLevel(circuit)) return kOk;
  return AddStatementAsTextLine(circuit, line) != nullptr ? kOk : kErrorReported;
}

int HandleDotSkipLLoop(Circuit& circuit, const std::string&) {
  CircuitDefinitions(circuit).skipInductorLoopStatementGiven = true;
  return kOk;
}

int HandleDotLoadop(Circuit& circuit, const std::string&) {
  CircuitDefinitions(circuit).loadOpStatementGiven = true;
  return kOk;
}

int HandleDotTemp(Circuit& circuit, const std::string&) {
  AnalysisSettingsTarget* target = CircuitBuild(circuit).analysisSettings;
  if (target == nullptr) return kOk;
  int next = 1;
  const std::string list = JoinListValues(next);
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    target->SetTemperatureType(kind, 1);
    target->Limits(kind)[LimitsTemperatureField(kind)] = list;
  }
  return kOk;
}

// Where the statement lies, for the definitions it makes.
int OriginOfStatements(Circuit& circuit) {
  return CurrentSpiceStatementPosition().fileName.empty() || circuit.IsSchematic() ? kOriginCircuitText
                                                                                   : kOriginTextFile;
}

int HandleDotParam(Circuit& circuit, const std::string&) {
  NetlistDefinitions& defs = Definitions(circuit);
  const int scope = CurrentScope(circuit);
  const int source = CurrentSpiceStatementPosition().line;
  const int origin = OriginOfStatements(circuit);
  int pos = 1;
  while (*Tok(pos) != '\0') {
    if (TokIs(pos, ",")) {
      ++pos;
      continue;
    }
    const std::string name = Tok(pos++);
    if (TokIs(pos, "=")) ++pos;
    std::string value;
    if (TokIs(pos, "{")) {
      ++pos;
      value = "(";
      while (*Tok(pos) != '\0' && !TokIs(pos, "}")) value += Tok(pos++);
      if (!TokIs(pos, "}")) {
        ShowMessage("dE", circuit.window, kErrorExpecting, "}");
        return kErrorReported;
      }
      ++pos;
      value += ")";
    } else if (TokIs(pos, "-") || TokIs(pos, "+")) {
      value = Tok(pos++);
      value += Tok(pos);
      if (*Tok(pos) != '\0') ++pos;
    } else if (*Tok(pos) != '\0' && !TokIs(pos, ",")) {
      value = Tok(pos++);
    }
    if (value.empty() || value == "-" || value == "+") {
      ShowMessage("dE", circuit.window, kErrorExpecting, "<value>");
      return kErrorReported;
    }
    if (AddDefinition(defs, name, std::string(), value, scope, source, origin, true, std::string()) != kOk) {
      return kErrorReported;
    }
  }
  return kOk;
}

int HandleDefineKeyword(Circuit& circuit, const std::string& line, const char* keyword) {
  const int result = ParseDefineStatement(Definitions(circuit), line, CurrentScope(circuit),
                                          CurrentSpiceStatementPosition().line, OriginOfStatements(circuit), keyword);
  return result != kOk ? kErrorReported : kOk;
}

int HandleDotFunc(Circuit& circuit, const std::string& line) { return HandleDefineKeyword(circuit, line, ".FUNC"); }

int HandleDotDefine(Circuit& circuit, const std::string& line) {
  return HandleDefineKeyword(circuit, line, ".DEFINE");
}

}  // namespace

// clang-format off
const DotCommandRow DotCommandTable[kDotCommandCount] = {
    {"MODEL",       7000, 7, &HandleDotModel},
    {"DC",          7001, 2, &HandleDotDc},
    {"OP",          7002, 2, &HandleDotOp},
    {"TF",          7023, 2, &HandleDotTf},
    {"NODESET",     7003, 7, &HandleDotNodeValues},
    {"SENS",        7027, 2, &HandleDotSens},
    {"PROBE",       0,    2, &IgnoreDotCommand},
    {"INC",         7016, 7, &HandleDotInclude},
    {"INCLUDE",     7016, 7, &HandleDotInclude},
    {"LIB",         7015, 3, &HandleDotLib},
    {"LIBRARY",     7015, 3, &HandleDotLib},
    {"AC",          7004, 2, &HandleDotAc},
    {"NOISE",       7005, 2, &HandleDotNoise},
    {"DISTO",       0,    2, &IgnoreDotCommand},
    {"TRAN",        7006, 2, &HandleDotTran},
    {"IC",          7007, 7, &HandleDotNodeValues},
    {"FOUR",        0,    2, &IgnoreDotCommand},
    {"PRINT",       7008, 2, &HandleDotPrintPlot},
    {"WIDTH",       0,    2, &IgnoreDotCommand},
    {"PLOT",        7014, 2, &HandleDotPrintPlot},
    {"OPTIONS",     7009, 3, &HandleDotOptions},
    {"SKIP_L_LOOP", 0,    1, &HandleDotSkipLLoop},
    {"TEMP",        7013, 2, &HandleDotTemp},
    {"END",         7010, 2, &IgnoreDotCommand},
    // The text pass keeps the subcircuit depth: it skips the bodies and reports an unmatched
    // .ENDS (ReportUnmatchedEnds) before a statement reaches the dispatcher.
    {"SUBCKT",      7011, 3, nullptr},
    {"ENDS",        7012, 3, nullptr},
    {"MACRO",       7017, 1, nullptr},
    {"DEFINE",      7020, 3, &HandleDotDefine},
    {"OPT",         7009, 3, &HandleDotOptions},
    {"PARAMETERS",  7021, 1, nullptr},
    {"PARAM",       7018, 7, &HandleDotParam},
    {"FUNC",        7029, 7, &HandleDotFunc},
    {"LOADOP",      7022, 3, &HandleDotLoadop},
    {"TIE",         7024, 1, nullptr},
    // The singular spelling that SPICE decks use as often as the plural.
    {"OPTION",      7009, 3, &HandleDotOptions},
};
// clang-format on

int DispatchDotCommand(Circuit& circuit, const std::string& line) {
  const char* first = Tok(0);
  const std::string_view keyword = *first == '.' ? std::string_view(first + 1) : std::string_view(first);
  for (const DotCommandRow& row : DotCommandTable) {
    if ((row.flags & kDotInTextCircuit) == 0 || keyword != row.keyword) continue;
    if (row.handler == nullptr) return kOk;
    if (!AtTopLevel(circuit) && (row.flags & kDotInSubcircuit) == 0) return kOk;
    const int result = row.handler(circuit, line);
    if (result == kErrorReported) SetSpiceErrorPosition();
    return result;
  }
  ShowMessage("dEt", circuit.window, kErrorUnknownCommand, first);
  SetSpiceErrorPosition();
  return kErrorReported;
}

const char* TokenAt(int pos, int offset) {
  for (int k = 0; k < offset; ++k) {
    if (*Tok(pos + k) == '\0') return "";
  }
  return Tok(pos + offset);
}

int AdvanceTokens(int pos, int count) {
  for (; count > 0 && *Tok(pos) != '\0'; --count) ++pos;
  return pos;
}

TextPassRequests& CurrentTextPassRequests() { return CurrentNetlistBuild().textPassRequests; }

void ResetDotCommandState() {
  CurrentTextPassRequests() = TextPassRequests();
  ResetPrintPlotBookkeeping();
  ForgetNodeValueStatements(CurrentNetlistBuild());
}

int ParseFileNameArgument(std::string& name, const std::string& line) {
  size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  while (start < line.size() && (line[start] == '.' || std::isalpha(static_cast<unsigned char>(line[start])))) {
    ++start;
  }
  name = line.substr(start, kFileNameLimit);
  Trim(name);
  const bool quoted_first = !name.empty() && name.front() == '"';
  const bool quoted_last = name.size() > 1 && name.back() == '"';
  if (quoted_first != quoted_last) {
    SetLastErrorText(line);
    return kMissingQuotesId;
  }
  if (quoted_first) {
    name = name.substr(1, name.size() - 2);
    Trim(name);
  }
  return kOk;
}

std::string JoinListValues(int& pos) {
  std::string list;
  for (; *Tok(pos) != '\0' && !std::isalpha(static_cast<unsigned char>(*Tok(pos))); ++pos) {
    if (TokIs(pos, ",")) continue;
    if (!list.empty()) list += ',';
    list += Tok(pos);
  }
  return list;
}

int ParseDcSweepStatement(int pos, std::string& name, std::string& range, int& method, std::string* pointsField) {
  method = kDcSweepLinear;
  enum { kLinear, kDecade, kOctave } sweep = kLinear;
  if (EqualsNoCase(Tok(pos), "DEC") || EqualsNoCase(Tok(pos), "OCT")) {
    sweep = EqualsNoCase(Tok(pos), "DEC") ? kDecade : kOctave;
    method = kDcSweepLogarithmic;
    ++pos;
  } else if (EqualsNoCase(Tok(pos), "LIN")) {
    ++pos;
  }
  int count = 1;
  if (TokIs(pos, "PARAM")) {
    count = 2;
  } else if (*Tok(pos) != '\0' && FindModelTypeByName(Tok(pos)) >= 0 && *TokenAt(pos, 1) != '\0') {
    count = std::string_view(TokenAt(pos, 2)) == "(" ? 5 : 2;
  }
  name.clear();
  bool grouped = false;
  for (int k = 0; k < count && *Tok(pos) != '\0'; ++k, ++pos) {
    if (TokIs(pos, "(")) grouped = true;
    if (k > 0 && !grouped) name += ' ';
    name += Tok(pos);
  }
  if (EqualsNoCase(Tok(pos), "LIST")) {
    method = kDcSweepList;
    ++pos;
    range = JoinListValues(pos);
    return pos;
  }
  const std::string start = TokenAt(pos, 0);
  const std::string stop = TokenAt(pos, 1);
  const std::string step = TokenAt(pos, 2);
  const double step_value = ParseNumber(step);
  std::string increment = step;
  if (sweep != kLinear) {
    increment = step_value != 0.0 ? StrSprintf("%.16g", std::pow(sweep == kDecade ? 10.0 : 2.0, 1.0 / step_value))
                                  : std::string();
  }
  range = stop + "," + start + "," + increment;
  if (pointsField != nullptr && step_value != 0.0) {
    const double from = ParseNumber(start);
    const double to = ParseNumber(stop);
    if (sweep == kLinear) {
      *pointsField = StrSprintf("%g", (to - from) / step_value);
    } else if (from > 0.0 && to > 0.0) {
      // A decade or octave sweep gives its points per decade or octave: the count is that many
      // per factor of ten or two between the limits, and the first point.
      const double factors = sweep == kDecade ? std::log10(to / from) : std::log2(to / from);
      *pointsField = StrSprintf("%g", std::round(std::fabs(factors) * step_value) + 1.0);
    }
  }
  return AdvanceTokens(pos, 3);
}

NetlistTextLine* AddStatementAsTextLine(Circuit& circuit, const std::string& line) {
  NetlistDefinitions& defs = Definitions(circuit);
  const SpiceStatementPosition position = CurrentSpiceStatementPosition();
  try {
    NetlistTextLine* node = defs.textLines.NewItem(0);
    if (node == nullptr) throw std::bad_alloc();
    node->text = line;
    node->fileName = position.fileName;
    node->lineNumber = position.line;
    node->scope = CurrentScope(circuit);
    return node;
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError();
    return nullptr;
  }
}

int ReportUnmatchedEnds(Circuit& circuit, const std::string& line) {
  const SpiceStatementPosition position = CurrentSpiceStatementPosition();
  ShowMessage("dEMMM", circuit.window, kEndsOutsideSubcircuitId, "File:", position.fileName.c_str(), "Text:",
              line.c_str(), "Line:", std::to_string(position.line + 1).c_str());
  return kErrorReported;
}

namespace {

const ProgramStateJoin kDotCommandsReset([] { ResetDotCommandState(); });

}  // namespace
