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
#include "netlist/spice_reader_state.h"

namespace {
constexpr int kMissingQuotesId = 15047;     // "%EMissing Quotes in %s."
// The cut is made before trimming and before the quotes are looked at, so the blank after the
// keyword and both quotes count towards the limit. A quoted name that is longer loses its closing
// quote and is reported as missing quotes.
constexpr size_t kFileNameLimit = 259;
constexpr size_t kTransferInputLimit = 49;
constexpr const char* kDefaultLibraryNameDotCommands = "NOM.LIB";

int HandleDotModel(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotDc(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotOp(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotTf(NetlistBuildState&, Circuit& circuit, const std::string& line);
int HandleDotNodeset(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotIc(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotSens(NetlistBuildState&, Circuit& circuit, const std::string& line);
int IgnoreDotCommand(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotEnd(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotInclude(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotLib(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotAc(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotNoise(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotTran(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotOptions(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotSkipLLoop(NetlistBuildState&, Circuit& circuit, const std::string& line);
int HandleDotTemp(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotParam(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotFunc(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotDefine(NetlistBuildState& build, Circuit& circuit, const std::string& line);
int HandleDotLoadop(NetlistBuildState&, Circuit& circuit, const std::string& line);

// Tokens reached by stepping through the statement; fixed positions go through TokenAt.
const char* Tok(const CTokenArray& t, int index) { return t.Token(index); }
// Compares the text, not the pointers, and is case-sensitive, unlike the EqualsNoCase tests used
// for words such as DEC, LIST or UIC.
bool TokIs(const CTokenArray& t, int index, std::string_view text) { return std::string_view(Tok(t, index)) == text; }

NetlistDefinitions& Definitions(Circuit& circuit) { return CircuitDefinitions(circuit); }

// Scopes below kCircuitScope are raised to it, so a statement outside a subcircuit body gets the
// circuit's scope whatever smaller value currentScope holds.
int CurrentScope(Circuit& circuit) {
  const int scope = Definitions(circuit).currentScope;
  return scope < kCircuitScope ? kCircuitScope : scope;
}

bool AtTopLevel(Circuit& circuit) { return CurrentScope(circuit) == kCircuitScope; }

// The analysis settings a statement may write: none when the circuit has no plot view, or while
// an analysis run keeps the settings as they are.
AnalysisSettingsTarget* WritableSettings(Circuit& circuit) {
  AnalysisSettingsTarget* target = CircuitBuild(circuit).analysisSettings;
  // Callers treat null as "nothing to write" and return kOk, so a limits statement is accepted
  // without effect and the build goes on.
  if (target == nullptr || target->KeepAnalysisSettings()) return nullptr;
  return target;
}

// The text after the statement's keyword (the first word), trimmed.
std::string TextAfterKeyword(const std::string& line) {
  size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  while (start < line.size() && line[start] != ' ') ++start;
  // For a bare keyword start equals the length of the line; substr then gives an empty string
  // instead of throwing.
  std::string rest = line.substr(start);
  Trim(rest);
  return rest;
}

// Whatever error the model parser returns becomes kErrorReported, because that is the one code for
// which DispatchDotCommand records the statement's position.
int HandleDotModel(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  NetlistDefinitions& defs = Definitions(circuit);
  const SpiceStatementPosition position = StatementPosition(build);
  StatementSource source;
  source.origin = circuit.IsSchematic() ? kOriginCircuitText : kOriginTextFile;
  source.line = position.line;
  source.fileName = position.fileName;
  return ParseModelStatement(defs, line, CurrentScope(circuit), source) != kOk ? kErrorReported : kOk;
}

int HandleDotDc(NetlistBuildState& build, Circuit& circuit, const std::string&) {
  const CTokenArray& t = build.reader.StatementTokens;
  AnalysisSettingsTarget* target = WritableSettings(circuit);
  if (target == nullptr) return kOk;
  LimitsFieldTexts& limits = target->Limits(kKindDc);
  // For ".DC V1 0 5 0.1" the name takes one token and the limits three, so next is 5, the first
  // token of a possible second sweep.
  const int next = ParseDcSweepStatement(t, 1, limits[kDcVariable1Name], limits[kDcVariable1Range],
                                         target->DcSweepMethod(0), &limits[kDcPoints]);
  // The second sweep passes no points field, since the points belong to the first variable.
  // Without a second sweep, the fields of variable 2 keep the text they had.
  if (*Tok(t, next) != '\0') {
    ParseDcSweepStatement(t, next, limits[kDcVariable2Name], limits[kDcVariable2Range], target->DcSweepMethod(1),
                          nullptr);
  }
  return kOk;
}

int HandleDotOp(NetlistBuildState& build, Circuit&, const std::string&) {
  // This leaves a request for after the text pass and needs no settings target, so .OP counts even
  // in a circuit without a plot view. ResetDotCommandState clears it.
  build.textPassRequests.operatingPoint = true;
  return kOk;
}

int HandleDotTf(NetlistBuildState&, Circuit& circuit, const std::string& line) {
  // The target is taken directly, not through WritableSettings, so KeepAnalysisSettings is not
  // asked here; .SENS and .TEMP do the same.
  AnalysisSettingsTarget* target = CircuitBuild(circuit).analysisSettings;
  if (target == nullptr) return kOk;
  std::string output = TextAfterKeyword(line);
  std::string input;
  // The first blank divides output from input: ".TF V(5) VIN" gives "V(5)" and "VIN". With one
  // word the input stays empty.
  if (const size_t blank = output.find(' '); blank != std::string::npos) {
    input = output.substr(blank + 1);
    Trim(input);
    output.erase(blank);
  }
  Trim(output);
  target->SetTransferFunction(output, input.substr(0, kTransferInputLimit));
  return kOk;
}

int HandleDotNodeset(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  return ParseNodeValueStatement(build, line, kNodeValuesAppend, CurrentScope(circuit));
}

// .IC lines are kept like .NODESET lines: the statement's own keyword tells them apart.
int HandleDotIc(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  return ParseNodeValueStatement(build, line, kNodeValuesAppend, CurrentScope(circuit));
}

// Puts each word into the first empty output slot. Slots already filled are kept, so a second
// .SENS adds to the first, and words that find no empty slot are dropped without a message.
int HandleDotSens(NetlistBuildState&, Circuit& circuit, const std::string& line) {
  AnalysisSettingsTarget* target = CircuitBuild(circuit).analysisSettings;
  if (target == nullptr) return kOk;
  std::array<std::string, kSensitivityOutputCount>& outputs = target->SensitivityOutputs();
  const std::string words = TextAfterKeyword(line);
  size_t start = 0;
  while (start < words.size()) {
    size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    // Several blanks in a row produce empty words, which must not be stored: an empty slot means a
    // free one.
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

// Accepts the statement without acting on it, so that a deck containing .PROBE, .DISTO, .FOUR or
// .WIDTH still builds instead of failing as an unknown command.
int IgnoreDotCommand(NetlistBuildState&, Circuit&, const std::string&) { return kOk; }

// .END: the text pass ends at the end of the text, so the statement has nothing to do.
int HandleDotEnd(NetlistBuildState&, Circuit&, const std::string&) { return kOk; }

int HandleDotInclude(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  std::string name;
  if (ParseFileNameArgument(name, line) != kOk) {
    ShowMessage("dE", circuit.window, kMissingQuotesId, line.c_str());
    return kErrorReported;
  }
  return PushIncludeSource(build, circuit, name);
}

int HandleDotLib(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  const CTokenArray& t = build.reader.StatementTokens;
  std::string name;
  // The name is parsed only when a first argument exists. A bare .LIB leaves it empty, as does an
  // empty pair of quotes, and both lead to the default library.
  if (*Tok(t, 1) != '\0' && ParseFileNameArgument(name, line) != kOk) {
    ShowMessage("dE", circuit.window, kMissingQuotesId, line.c_str());
    return kErrorReported;
  }
  // A .LIB without a name asks for the default model library.
  FindLibraryFileIndex(Definitions(circuit), name.empty() ? std::string(kDefaultLibraryNameDotCommands) : name);
  return kOk;
}

int HandleDotAc(NetlistBuildState& build, Circuit& circuit, const std::string&) {
  const CTokenArray& t = build.reader.StatementTokens;
  AnalysisSettingsTarget* target = WritableSettings(circuit);
  if (target == nullptr) return kOk;
  uint32_t& options = target->Options(kKindAc);
  // The old step choice is cleared first, because the new one is added with an OR below and two
  // step bits could otherwise be set together.
  options &= ~kLimitsAcStepMask;
  int first = 1;
  // Decade is the default, so ".AC 10 1 1000" reads like ".AC DEC 10 1 1000". The variable first
  // then tells where the numbers begin: token 1 without a sweep word, token 2 with one.
  enum { kLinear, kDecade, kOctave } sweep = kDecade;
  if (EqualsNoCase(Tok(t, 1), "DEC")) {
    first = 2;
  } else if (EqualsNoCase(Tok(t, 1), "OCT")) {
    sweep = kOctave;
    first = 2;
  } else if (EqualsNoCase(Tok(t, 1), "LIN")) {
    sweep = kLinear;
    first = 2;
  }
  // Decade and octave share the logarithmic option; they differ only in how the point count is
  // worked out below.
  options |= sweep == kLinear ? kAcLinearSweep : kAcLogarithmicSweep;
  const double n = ParseNumber(TokenAt(t, first, 0));
  const double fstart = ParseNumber(TokenAt(t, first, 1));
  const double fstop = ParseNumber(TokenAt(t, first, 2));
  LimitsFieldTexts& limits = target->Limits(kKindAc);
  // A start of zero would make the ratio a division by zero. The points field then keeps its old
  // text, while the frequency range is still written.
  if (fstart != 0.0) {
    const double ratio = fstop / fstart;
    if (sweep == kLinear) {
      limits[kAcPoints] = StrSprintf("%g", n + 1.0);
    } else if (ratio > 0.0) {
      // A sweep whose ends differ in sign has no logarithmic point count.
      const double span = sweep == kDecade ? std::log10(ratio) : std::log2(ratio);
      // ".AC DEC 10 1 1000" has a ratio of 1000, so a span of 3 decades and 10 * 3 + 1 = 31
      // points. ".AC OCT 5 1 8" spans 3 octaves and gives 16.
      limits[kAcPoints] = StrSprintf("%g", n * span + 1.0);
    }
  }
  // The range field takes the upper limit first: start 1 and stop 1000 become "1000,1".
  limits[kAcFrequencyRange] = std::string(TokenAt(t, first, 2)) + "," + TokenAt(t, first, 1);
  return kOk;
}

int HandleDotNoise(NetlistBuildState& build, Circuit& circuit, const std::string&) {
  const CTokenArray& t = build.reader.StatementTokens;
  AnalysisSettingsTarget* target = WritableSettings(circuit);
  if (target == nullptr) return kOk;
  // The output must have the form V(...). A statement of another form, or one without the closing
  // parenthesis, is passed over with kOk, and both noise fields stay as they were.
  if (!TokIs(t, 1, "V") || std::string_view(TokenAt(t, 1, 1)) != "(") return kOk;
  std::string output;
  // Tokens 0 to 2 are the keyword, "V" and "(", so the node text begins at 3. It is joined without
  // blanks and without square brackets: "V(5)" is stored as "5".
  int pos = 3;
  for (; *Tok(t, pos) != '\0' && !TokIs(t, pos, ")"); ++pos) {
    if (TokIs(t, pos, "[") || TokIs(t, pos, "]")) continue;
    output += Tok(t, pos);
  }
  if (!TokIs(t, pos, ")")) return kOk;
  ++pos;
  LimitsFieldTexts& limits = target->Limits(kKindAc);
  limits[kAcNoiseOutput] = output;
  // The input may be a plain name or a name in parentheses after a letter: "VIN" is taken as it
  // is, and "I(V1)" gives "V1", two tokens further on.
  limits[kAcNoiseInput] = std::string_view(TokenAt(t, pos, 1)) == "(" ? TokenAt(t, pos, 2) : Tok(t, pos);
  return kOk;
}

// TSTART and TMAX count as given when they are there and are not UIC.
bool TranValueGiven(const CTokenArray& t, int index) {
  const char* token = TokenAt(t, 0, index);
  return *token != '\0' && !EqualsNoCase(token, "UIC");
}

int HandleDotTran(NetlistBuildState& build, Circuit& circuit, const std::string&) {
  const CTokenArray& t = build.reader.StatementTokens;
  AnalysisSettingsTarget* target = WritableSettings(circuit);
  if (target == nullptr) return kOk;
  // The request is made after the settings check, so a .TRAN whose settings may not be written
  // does not ask for a transient run either.
  build.textPassRequests.transient = true;
  LimitsFieldTexts& limits = target->Limits(kKindTransient);
  const double step = ParseNumber(Tok(t, 1));
  const char* stop = TokenAt(t, 0, 2);
  // ".TRAN 0.1 10" gives 10 / 0.1 + 1 = 101 points. A zero or missing step leaves the points field
  // alone and avoids the division.
  if (step != 0.0) limits[kTransientPoints] = StrSprintf("%g", ParseNumber(stop) / step + 1.0);
  limits[kTransientTimeRange] = stop;
  // Follows the place where UIC may stand, as TSTART and TMAX are optional: token 3 in ".TRAN 1 10
  // UIC", token 5 in ".TRAN 1 10 0 2 UIC". TSTART is stepped over but not stored; TMAX goes to the
  // maximum step.
  int next = 3;
  if (TranValueGiven(t, 3)) {
    ++next;
    if (TranValueGiven(t, 4)) {
      limits[kTransientMaxStep] = TokenAt(t, 0, 4);
      ++next;
    }
  }
  if (EqualsNoCase(TokenAt(t, 0, next), "UIC")) {
    build.textPassRequests.useInitialConditions = true;
    // Clears both operating point options and leaves the other transient options untouched.
    target->Options(kKindTransient) &= ~(kLimitsOperatingPoint | kLimitsOperatingPointOnly);
  }
  return kOk;
}

int HandleDotOptions(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  // Inside a subcircuit the statement is accepted but not kept, so options come from the circuit
  // level only.
  if (!AtTopLevel(circuit)) return kOk;
  return AddStatementAsGridText(build, circuit, line) != nullptr ? kOk : kErrorReported;
}

int HandleDotSkipLLoop(NetlistBuildState&, Circuit& circuit, const std::string&) {
  // Notes only that the statement was given; anything after the keyword is not read. .LOADOP works
  // the same way.
  CircuitDefinitions(circuit).skipInductorLoopStatementGiven = true;
  return kOk;
}

int HandleDotLoadop(NetlistBuildState&, Circuit& circuit, const std::string&) {
  CircuitDefinitions(circuit).loadOpStatementGiven = true;
  return kOk;
}

int HandleDotTemp(NetlistBuildState& build, Circuit& circuit, const std::string&) {
  const CTokenArray& t = build.reader.StatementTokens;
  AnalysisSettingsTarget* target = CircuitBuild(circuit).analysisSettings;
  if (target == nullptr) return kOk;
  int next = 1;
  // ".TEMP 25 50 75" becomes "25,50,75", and the loop below writes this one list to each analysis
  // kind, in the field that LimitsTemperatureField names for it.
  const std::string list = JoinListValues(t, next);
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    target->SetTemperatureType(kind, 1);
    target->Limits(kind)[LimitsTemperatureField(kind)] = list;
  }
  return kOk;
}

// Where the statement lies, for the definitions it makes.
int OriginOfStatements(const NetlistBuildState& build, Circuit& circuit) {
  // A statement counts as coming from a text file only when it has a file name and the circuit is
  // not a schematic.
  return StatementPosition(build).fileName.empty() || circuit.IsSchematic() ? kOriginCircuitText
                                                                                   : kOriginTextFile;
}

// Reads any number of name and value pairs from one statement; commas between them and the "=" are
// optional. Each pair is defined as soon as it is read, so an error in a later pair does not take
// back the earlier ones.
int HandleDotParam(NetlistBuildState& build, Circuit& circuit, const std::string&) {
  const CTokenArray& t = build.reader.StatementTokens;
  NetlistDefinitions& defs = Definitions(circuit);
  const int scope = CurrentScope(circuit);
  const int source = StatementPosition(build).line;
  const int origin = OriginOfStatements(build, circuit);
  int pos = 1;
  while (*Tok(t, pos) != '\0') {
    if (TokIs(t, pos, ",")) {
      ++pos;
      continue;
    }
    const std::string name = Tok(t, pos++);
    if (TokIs(t, pos, "=")) ++pos;
    std::string value;
    if (TokIs(t, pos, "{")) {
      ++pos;
      // The braces are turned into parentheses and the tokens are joined without blanks: "{2*A +
      // 1}" is stored as "(2*A+1)".
      value = "(";
      while (*Tok(t, pos) != '\0' && !TokIs(t, pos, "}")) value += Tok(t, pos++);
      // The loop above also stops at the end of the statement, so a missing "}" must be told apart
      // here before stepping on.
      if (!TokIs(t, pos, "}")) {
        ShowMessage("dE", circuit.window, kErrorExpecting, "}");
        return kErrorReported;
      }
      ++pos;
      value += ")";
    } else if (TokIs(t, pos, "-") || TokIs(t, pos, "+")) {
      // A sign can be a token of its own, so it is put together with the token after it: "-" and
      // "5" give "-5". A sign at the end of the statement stays alone and is refused below.
      value = Tok(t, pos++);
      value += Tok(t, pos);
      if (*Tok(t, pos) != '\0') ++pos;
    } else if (*Tok(t, pos) != '\0' && !TokIs(t, pos, ",")) {
      value = Tok(t, pos++);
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

// Shared by .FUNC and .DEFINE, which differ in the keyword handed to the parser. Failures are
// turned into kErrorReported so that the dispatcher records the position.
int HandleDefineKeyword(const NetlistBuildState& build, Circuit& circuit, const std::string& line, const char* keyword) {
  const int result = ParseDefineStatement(Definitions(circuit), line, CurrentScope(circuit),
                                          StatementPosition(build).line, OriginOfStatements(build, circuit), keyword);
  return result != kOk ? kErrorReported : kOk;
}

int HandleDotFunc(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  return HandleDefineKeyword(build, circuit, line, ".FUNC");
}

int HandleDotDefine(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  return HandleDefineKeyword(build, circuit, line, ".DEFINE");
}

}  // namespace

// clang-format off
const DotCommandRow DotCommandTable[kDotCommandCount] = {
    {"MODEL",       7000, 7, &HandleDotModel},
    {"DC",          7001, 2, &HandleDotDc},
    {"OP",          7002, 2, &HandleDotOp},
    {"TF",          7023, 2, &HandleDotTf},
    {"NODESET",     7003, 7, &HandleDotNodeset},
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
    {"IC",          7007, 7, &HandleDotIc},
    {"FOUR",        0,    2, &IgnoreDotCommand},
    {"PRINT",       7008, 2, &HandleDotPrintPlot},
    {"WIDTH",       0,    2, &IgnoreDotCommand},
    {"PLOT",        7014, 2, &HandleDotPrintPlot},
    {"OPTIONS",     7009, 3, &HandleDotOptions},
    {"SKIP_L_LOOP", 0,    1, &HandleDotSkipLLoop},
    {"TEMP",        7013, 2, &HandleDotTemp},
    {"END",         7010, 2, &HandleDotEnd},
    // The text pass keeps the subcircuit depth: it skips the bodies and reports an unmatched
    // .ENDS (ReportStatementError) before a statement reaches the dispatcher.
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

int DispatchDotCommand(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  const char* first = build.reader.StatementTokens.Token(0);
  const std::string_view keyword = *first == '.' ? std::string_view(first + 1) : std::string_view(first);
  for (const DotCommandRow& row : DotCommandTable) {
    // The match is exact, including case. A row without kDotInTextCircuit is passed over, so its
    // keyword ends in the unknown command message below.
    if ((row.flags & kDotInTextCircuit) == 0 || keyword != row.keyword) continue;
    if (row.handler == nullptr) return kOk;
    // A command not meant for subcircuit bodies is ignored there, not treated as an error.
    if (!AtTopLevel(circuit) && (row.flags & kDotInSubcircuit) == 0) return kOk;
    const int result = row.handler(build, circuit, line);
    if (result == kErrorReported) SetSpiceErrorPosition(build);
    return result;
  }
  ShowMessage("dEt", circuit.window, kErrorUnknownCommand, first);
  SetSpiceErrorPosition(build);
  return kErrorReported;
}

// Steps over the tokens from pos on and gives an empty string at the first empty one, so a short
// statement is not read beyond its end.
const char* TokenAt(const CTokenArray& t, int pos, int offset) {
  for (int k = 0; k < offset; ++k) {
    if (*Tok(t, pos + k) == '\0') return "";
  }
  return Tok(t, pos + offset);
}

// Stops at the end of the statement even if count is larger. HandleDotDc relies on this: after a
// sweep with missing values the returned position holds an empty token, so no second sweep is
// read.
int AdvanceTokens(const CTokenArray& t, int pos, int count) {
  for (; count > 0 && *Tok(t, pos) != '\0'; --count) ++pos;
  return pos;
}

// Must run before a new text pass: the .OP and .TRAN handlers only switch requests on, so those of
// an earlier pass would otherwise remain.
void ResetDotCommandState(NetlistBuildState& build) {
  build.textPassRequests = TextPassRequests();
  ResetPrintPlotBookkeeping(build);
  ForgetNodeValueStatements(build);
}

int ParseFileNameArgument(std::string& name, const std::string& line) {
  size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  // Skips the keyword, which ends at the first character that is neither a dot nor a letter. The
  // name is the whole rest of the line, so it may contain blanks even without quotes.
  while (start < line.size() && (line[start] == '.' || std::isalpha(static_cast<unsigned char>(line[start])))) {
    ++start;
  }
  name = line.substr(start, kFileNameLimit);
  Trim(name);
  const bool quoted_first = !name.empty() && name.front() == '"';
  // The length test keeps a lone quote from counting as both the opening and the closing one; it
  // is reported as missing quotes.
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

// Stops at the first token that begins with a letter and leaves pos on it. In ".DC V1 LIST 1 2 5
// V2 0 1 0.5" the list ends before V2, where the second sweep starts. Commas are dropped and put
// back between values, so "1, 2 5" gives "1,2,5".
std::string JoinListValues(const CTokenArray& t, int& pos) {
  std::string list;
  for (; *Tok(t, pos) != '\0' && !std::isalpha(static_cast<unsigned char>(*Tok(t, pos))); ++pos) {
    if (TokIs(t, pos, ",")) continue;
    if (!list.empty()) list += ',';
    list += Tok(t, pos);
  }
  return list;
}

// Reads one sweep from pos on, in the order sweep word, variable, then LIST with values or start,
// stop and step. Returns the position after it, so the caller can read another sweep from there.
int ParseDcSweepStatement(const CTokenArray& t, int pos, std::string& name, std::string& range, int& method, std::string* pointsField) {
  method = kDcSweepLinear;
  enum { kLinear, kDecade, kOctave } sweep = kLinear;
  if (EqualsNoCase(Tok(t, pos), "DEC") || EqualsNoCase(Tok(t, pos), "OCT")) {
    sweep = EqualsNoCase(Tok(t, pos), "DEC") ? kDecade : kOctave;
    method = kDcSweepLogarithmic;
    ++pos;
  } else if (EqualsNoCase(Tok(t, pos), "LIN")) {
    ++pos;
  }
  // Counts the tokens that make up the variable: one for a source, two for PARAM and its name or
  // for a model type and model name, five when a parameter in parentheses follows. A model type
  // word with nothing after it is taken as a plain name.
  int count = 1;
  if (TokIs(t, pos, "PARAM")) {
    count = 2;
  } else if (*Tok(t, pos) != '\0' && FindModelTypeByName(Tok(t, pos)) >= 0 && *TokenAt(t, pos, 1) != '\0') {
    count = std::string_view(TokenAt(t, pos, 2)) == "(" ? 5 : 2;
  }
  name.clear();
  bool grouped = false;
  for (int k = 0; k < count && *Tok(t, pos) != '\0'; ++k, ++pos) {
    if (TokIs(t, pos, "(")) grouped = true;
    // Blanks separate the words only up to the parenthesis: with NPN as a model type, the tokens
    // NPN, Q1, "(", BF and ")" become "NPN Q1(BF)".
    if (k > 0 && !grouped) name += ' ';
    name += Tok(t, pos);
  }
  if (EqualsNoCase(Tok(t, pos), "LIST")) {
    // LIST replaces a method set by an earlier sweep word, and the points field is not touched.
    method = kDcSweepList;
    ++pos;
    range = JoinListValues(t, pos);
    return pos;
  }
  const std::string start = TokenAt(t, pos, 0);
  const std::string stop = TokenAt(t, pos, 1);
  const std::string step = TokenAt(t, pos, 2);
  const double step_value = ParseNumber(step);
  std::string increment = step;
  if (sweep != kLinear) {
    // The third number of a logarithmic sweep is points per decade or octave, but the range needs
    // the factor between neighbouring points: DEC 2 gives 10^(1/2), about 3.162, and OCT 1 gives
    // 2. Zero points would divide by zero, so the increment is left empty.
    increment = step_value != 0.0 ? StrSprintf("%.16g", std::pow(sweep == kDecade ? 10.0 : 2.0, 1.0 / step_value))
                                  : std::string();
  }
  // The order is stop, start, increment: "0 5 0.1" is stored as "5,0,0.1".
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
  return AdvanceTokens(t, pos, 3);
}

NetlistTextLine* AddStatementAsGridText(NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  NetlistDefinitions& defs = Definitions(circuit);
  const SpiceStatementPosition position = StatementPosition(build);
  try {
    NetlistTextLine* node = defs.textLines.NewItem(0);
    // A null item is turned into the same exception that copying the strings can throw, so both
    // memory failures end in the one handler below.
    if (node == nullptr) throw std::bad_alloc();
    node->text = line;
    node->fileName = position.fileName;
    node->lineNumber = position.line;
    node->scope = CurrentScope(circuit);
    return node;
  } catch (const std::bad_alloc&) {
    AbortNetlistOnMemoryError(build);
    return nullptr;
  }
}

// Reports an .ENDS without its subcircuit; the message is fixed, whatever statement is passed in.
// The stored line counts from 0 and is shown from 1, so 11 appears as 12.
int ReportStatementError(const NetlistBuildState& build, Circuit& circuit, const std::string& line) {
  const SpiceStatementPosition position = StatementPosition(build);
  ShowMessage("dEMMM", circuit.window, kEndsOutsideSubcircuitId, "File:", position.fileName.c_str(), "Text:",
              line.c_str(), "Line:", std::to_string(position.line + 1).c_str());
  return kErrorReported;
}
