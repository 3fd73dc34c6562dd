// .PRINT and .PLOT: each output variable becomes a waveform row of the running analysis, with
// its SPICE form (VDB(OUT), IM(R1), ONOISE(DB)) rewritten as a plot expression.
#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include "circuit/circuit.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "core/text_format.h"
#include "engine/analysis_limits.h"
#include "expr/expr_symbol_table.h"
#include "netlist/analysis_settings_target.h"
#include "netlist/dot_command_reader.h"
#include "netlist/dot_commands.h"
#include "netlist/dot_commands_internal.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_reader_state.h"

namespace {

constexpr int kIllegalAnalysisTypeId = 10917;  // "%EIllegal analysis type %s."
constexpr int kDistoInPrintId = 10911;         // "%WCan't use DISTO in print/plot statement."
constexpr size_t kRowsPerPlotStatement = 80;

const char* TokDotCommandsOutput(const CTokenArray& t, int index) { return t.Token(index); }
bool TokIsDotCommandsOutput(const CTokenArray& t, int index, std::string_view text) {
  return std::string_view(TokDotCommandsOutput(t, index)) == text;
}

// The analysis kind a .PRINT or .PLOT names; -1 for another word.
int AnalysisKindOfKeyword(std::string_view word) {
  if (word == "TRAN") return kKindTransient;
  if (word == "AC" || word == "NOISE") return kKindAc;
  if (word == "DC") return kKindDc;
  return -1;
}

// A plot limit: a token that begins like a number.
bool IsNumberText(const char* text) {
  const unsigned char c = static_cast<unsigned char>(text[0]);
  if (std::isdigit(c) != 0) return true;
  if (c != '-' && c != '+' && c != '.') return false;
  const unsigned char d = static_cast<unsigned char>(text[1]);
  return std::isdigit(d) != 0 || (d == '.' && std::isdigit(static_cast<unsigned char>(text[2])) != 0);
}

// The expression function a V or I output name stands for: VDB(1) is DB(V(1)), IR(R1) is
// RE(I(R1)). Empty when the name is a plain one.
struct OutputSuffix {
  size_t length;
  const char* function;
};
OutputSuffix SuffixFunction(std::string_view name) {
  if (name.size() < 2 || (name[0] != 'V' && name[0] != 'I') || name == "IG") return {0, nullptr};
  if (name.size() > 2 && name.ends_with("DB")) return {2, "DB"};
  switch (name.back()) {
    case 'R': return {1, "RE"};
    case 'I': return {1, "IM"};
    case 'M': return {1, "MAG"};
    case 'P': return {1, "PH"};
    case 'G': return {1, "GD"};
    default: return {0, nullptr};
  }
}

// Whether a name at depth 0 goes on into the group that follows it.
bool TakesGroup(std::string_view name) {
  return IsExprFunctionName(name) || SuffixFunction(name).function != nullptr || name == "V" || name == "I";
}

// Joins tokens [from, to) without separators, leaving out "[" and "]".
std::string JoinTokens(const CTokenArray& t, int from, int to) {
  std::string text;
  for (int k = from; k < to; ++k) {
    if (TokIsDotCommandsOutput(t, k, "[") || TokIsDotCommandsOutput(t, k, "]")) continue;
    text += TokDotCommandsOutput(t, k);
  }
  return text;
}

// Reads the plot limits after a .PLOT variable: [ "(" ] low [ "," ] high [ ")" ]. Each row of
// `rows` gets the Y range "high,low". Returns the index after the limits, or -1 after a
// reported error.
int ReadPlotLimits(const CTokenArray& t, Circuit& circuit, AnalysisSettingsTarget& target, int kind, int pos, std::vector<int>& rows) {
  const bool opened = TokIsDotCommandsOutput(t, pos, "(");
  if (opened) ++pos;
  const std::string low = TokDotCommandsOutput(t, pos);
  pos = AdvanceTokens(t, pos, 1);
  if (TokIsDotCommandsOutput(t, pos, ",")) ++pos;
  if (!IsNumberText(TokDotCommandsOutput(t, pos))) {
    ShowMessage("dE", circuit.window, kErrorExpectingToFollow, "<limit value>", TokDotCommandsOutput(t, pos - 1));
    return -1;
  }
  const std::string high = TokDotCommandsOutput(t, pos++);  // a number, so not the end
  if (opened) {
    if (!TokIsDotCommandsOutput(t, pos, ")")) {
      ShowMessage("dE", circuit.window, kErrorExpectingToFollow, ")", TokDotCommandsOutput(t, pos - 1));
      return -1;
    }
    ++pos;
  }
  for (const int row : rows) target.SetRowYRange(kind, row, high + "," + low);
  rows.clear();
  return pos;
}

}  // namespace

namespace {

// The target and kind the rows of the build's running analysis go to; null when none.
AnalysisSettingsTarget* RunningRowsTarget(const NetlistBuildState& build, Circuit& circuit, int& kind) {
  AnalysisSettingsTarget* target = CircuitBuild(circuit).analysisSettings;
  kind = build.runningAnalysisKind;
  if (target == nullptr || target->KeepAnalysisSettings() || kind < 0 || kind >= kAnalysisKindCount) return nullptr;
  return target;
}

}  // namespace

void MergeCircuitWaveformRows(const NetlistBuildState& build, Circuit& circuit) {
  int kind = 0;
  if (AnalysisSettingsTarget* target = RunningRowsTarget(build, circuit, kind)) target->MergeRows(kind);
}

void EnsureCircuitDefaultWaveformRows(const NetlistBuildState& build, Circuit& circuit) {
  int kind = 0;
  if (AnalysisSettingsTarget* target = RunningRowsTarget(build, circuit, kind)) target->EnsureDefaultRows(kind);
}

void ResetPrintPlotBookkeeping(NetlistBuildState& build) {
  build.nextOutputRow.fill(0);
  build.outputStatementCount = 0;
}

int ParseOutputVariable(const CTokenArray& t, std::string& text, int pos) {
  text.clear();
  if ((TokIsDotCommandsOutput(t, pos, "INOISE") || TokIsDotCommandsOutput(t, pos, "ONOISE")) && std::string_view(TokenAt(t, pos, 1)) == "(") {
    text = StrSprintf("%s(%s)", TokenAt(t, pos, 2), TokDotCommandsOutput(t, pos));
    return AdvanceTokens(t, pos, 4);
  }
  const int start = pos;
  // The variable: one token, a name that takes the group after it, or a group.
  int depth = 0;
  bool import_group = false;
  while (*TokDotCommandsOutput(t, pos) != '\0') {
    const std::string_view token = TokDotCommandsOutput(t, pos++);
    if (token == "(") {
      ++depth;
      continue;
    }
    if (token == ")") {
      if (--depth <= 0) break;
      continue;
    }
    if (depth > 0) continue;
    if (token == "IMPORT") import_group = true;
    if (TokIsDotCommandsOutput(t, pos, "(") && (import_group || TakesGroup(token))) continue;
    break;
  }
  // A V or I name with a suffix wraps its plain form in the suffix's function.
  const OutputSuffix suffix = import_group ? OutputSuffix{0, nullptr} : SuffixFunction(TokDotCommandsOutput(t, start));
  if (suffix.function != nullptr && std::string_view(TokenAt(t, start, 1)) == "(") {
    const std::string_view name = TokDotCommandsOutput(t, start);
    text = std::string(suffix.function) + "(" + std::string(name.substr(0, name.size() - suffix.length)) +
           JoinTokens(t, start + 1, pos) + ")";
  } else {
    text = JoinTokens(t, start, pos);
  }
  return pos;
}

int HandleDotPrintPlot(NetlistBuildState& build, Circuit& circuit, const std::string&) {
  const CTokenArray& t = build.reader.StatementTokens;
  AnalysisSettingsTarget* target = CircuitBuild(circuit).analysisSettings;
  if (target == nullptr || target->KeepAnalysisSettings()) return kOk;
  const bool plot = TokIsDotCommandsOutput(t, 0, ".PLOT");
  if (TokIsDotCommandsOutput(t, 1, "DISTO")) {
    ShowMessage("dE", circuit.window, kDistoInPrintId);
    SetSpiceErrorPosition(build);
    return kOk;
  }
  const int kind = AnalysisKindOfKeyword(TokDotCommandsOutput(t, 1));
  if (kind < 0) {
    ShowMessage("dE", circuit.window, kIllegalAnalysisTypeId, TokDotCommandsOutput(t, 1));
    return kErrorReported;
  }
  if (kind != build.runningAnalysisKind) return kOk;

  const char group = plot ? static_cast<char>('1' + std::min(build.outputStatementCount, 8))
                          : static_cast<char>('A' + std::min(build.outputStatementCount, 25));
  std::vector<int> rows;  // the rows of this .PLOT that plot limits apply to
  int pos = 2;
  while (*TokDotCommandsOutput(t, pos) != '\0') {
    if (plot && (IsNumberText(TokDotCommandsOutput(t, pos)) || TokIsDotCommandsOutput(t, pos, "("))) {
      pos = ReadPlotLimits(t, circuit, *target, kind, pos, rows);
      if (pos < 0) return kErrorReported;
      continue;
    }
    std::string expression;
    const int next = ParseOutputVariable(t, expression, pos);
    pos = next > pos ? next : pos + 1;
    const int row = build.nextOutputRow[kind]++;
    if (target->SetOutputRow(kind, row, expression, group, plot ? 0 : kStatementRowPrint) != kOk) {
      ShowMessage("dE", circuit.window, kErrorOutOfMemory);
      return kErrorReported;
    }
    if (plot && rows.size() < kRowsPerPlotStatement) rows.push_back(row);
  }
  ++build.outputStatementCount;
  return kOk;
}
