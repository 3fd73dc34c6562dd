// The text pass of a text circuit: the circuit's text is read a statement at a time through the
// line reader (include files followed, subcircuit bodies skipped, reading ended by .END), and
// every statement is handed to ParseSpiceLine, which makes the parts and runs the dot commands.
#include "netlist/dot_commands_internal.h"
#include "netlist/spice_reader.h"

#include "netlist/dot_commands.h"

#include <array>
#include <new>
#include <string>
#include <string_view>

#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "core/error_codes.h"
#include "core/message_format.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "engine/run_context.h"
#include "engine/run_status.h"
#include "expr/expr_engine_values.h"
#include "netlist/analysis_settings_target.h"
#include "netlist/definitions_context.h"
#include "netlist/dot_commands.h"
#include "netlist/element_line.h"
#include "netlist/netlist_build_state.h"
#include "netlist/spice_line_source.h"
#include "netlist/spice_node_names.h"
#include "netlist/spice_reader_state.h"
#include "netlist/subcircuit_expansion.h"

namespace {
constexpr int kProgressTextIdSpiceReader = 17970;           // "Processing SPICE Line %d of %d (%d%%)"
// Texts with more lines than this show the pass's progress.
constexpr int kProgressLineCount = 1000;
constexpr size_t kSavedStatusLengthSpiceReader = 100;
// The default model library, registered when a run reads a text circuit.
constexpr const char* kDefaultLibraryNameSpiceReader = "NOM.LIB";

int CountLines(const std::string& text) {
  if (text.empty()) return 0;
  int count = 1;
  for (const char c : text) count += c == '\n' ? 1 : 0;
  return count;
}

// The status-bar progress of a long text: shown at every hundredth of its lines, when its text
// changed; the status text before it comes back at the end.
class PassProgress {
 public:
  PassProgress(RunStatus& status, int lineCount) : status_(status), count_(lineCount) {
    shown_ = count_ > kProgressLineCount && status_.StatusBarShown();
    if (shown_) saved_ = status_.StatusText().substr(0, kSavedStatusLengthSpiceReader);
  }
  ~PassProgress() {
    if (shown_) status_.SetStatusText(saved_);
  }
  PassProgress(const PassProgress&) = delete;
  PassProgress& operator=(const PassProgress&) = delete;

  void At(int line) {
    const int step = count_ / 100;
    if (!shown_ || step == 0 || line % step != 0) return;
    const int percent = static_cast<int>((static_cast<double>(line) + 1.0) / count_ * 100.0);
    const std::string text =
        FormatMessageText(StringText(kProgressTextIdSpiceReader), std::array<MessageArg, 3>{line, count_, percent});
    if (text == last_) return;
    last_ = text;
    status_.SetStatusText(text);
  }

 private:
  RunStatus& status_;  // the status of the run the text is read for
  int count_;
  bool shown_ = false;
  std::string saved_;
  std::string last_;
};

bool IsEnds(std::string_view statement) { return statement == ".ENDS" || statement.starts_with(".ENDS "); }

// The loop of the pass over the statements; 0 or the first error code.
int ReadStatements(NetlistBuildState& build, Circuit& circuit, PassProgress& progress) {
  LineSourceStack& stack = build.reader.lines;
  std::string statement;
  int depth = 0;
  while (SpiceReaderHasLine(stack)) {
    CIO& source = CurrentLineSource(stack);
    if (stack.level == 0) progress.At(source.line_source.line_number);
    if (const int result = ReadStatement(build, source, statement); result != kOk) return result;
    // Subcircuit bodies are kept for the expansion of their calls, each definition with the
    // statements of its own depth.
    if (statement.starts_with(".SUBCKT ")) {
      ++depth;
      BeginSubcircuitDefinition(build, statement, CurrentLineSourceName(stack), StatementStartLine(source));
      continue;
    }
    if (IsEnds(statement)) {
      if (--depth < 0) {
        const std::string text = statement.substr(0, statement.find('\n'));
        ShowMessage("dMMME", circuit.window, "File:", CurrentLineSourceName(stack), "Text:", text, "Line:",
                    std::to_string(StatementStartLine(source) + 1), kEndsOutsideSubcircuitId);
        SetSpiceErrorPositionOfCurrentStatement(build.definitions, stack);
        return kErrorReported;
      }
      EndSubcircuitDefinition(build);
      continue;
    }
    if (std::string_view(statement) == ".END") {
      if (stack.level == 0) return kOk;
      // An include file's .END ends that file only.
      PopLineSource(stack);
    }
    if (depth > 0 && !statement.empty()) {
      AddSubcircuitStatement(build, statement, CurrentLineSourceName(stack), StatementStartLine(source));
      continue;
    }
    if (depth > 0 || statement.empty()) continue;
    if (build.reader.StatementTokens.Tokenize(statement.c_str(), CTokenArray::kElementNames) != kOk) return kErrorOutOfMemory;
    if (const int result = ParseSpiceLine(build, circuit, statement); result != kOk) return result;
  }
  return kOk;
}

}  // namespace

int ResetSpiceReader(NetlistBuildState& build) {
  ResetDotCommandState(build);
  ResetElementLineState();
  build.reader.ModelBoundPartsPending = false;
  PopAllLineSources(build.reader.lines);
  return build.reader.StatementTokens.Reset();
}

void ReleaseSpiceReader(NetlistBuildState& build) {
  build.reader.StatementTokens.Compact();
  PopAllLineSources(build.reader.lines);
  ClearComponentCache();
}

void ResetSpiceReaderState(SpiceReaderState& reader) {
  PopAllLineSources(reader.lines);
  (void)reader.StatementTokens.Reset();
  reader.ModelBoundPartsPending = false;
}

namespace {

// The analysis settings a text circuit's statements write start afresh with every pass (unless
// a run keeps them as the user set them): no rows, empty limits, the operating point on.
void ResetAnalysisSettings(NetlistBuildState& build, Circuit& circuit) {
  build.textPassRequests = {};
  AnalysisSettingsTarget* settings = CircuitBuild(circuit).analysisSettings;
  if (settings == nullptr) return;
  settings->SensitivityOutputs().fill(std::string());
  if (settings->KeepAnalysisSettings()) return;
  for (int kind = 0; kind < kAnalysisKindCount; ++kind) {
    settings->ClearRows(kind);
    settings->Limits(kind).fill(std::string());
  }
  settings->Options(kKindTransient) |= kLimitsOperatingPoint;
  // A text that no longer asks for the operating point alone runs its transient again.
  settings->Options(kKindTransient) &= ~kLimitsOperatingPointOnly;
  settings->Options(kKindAc) |= kLimitsOperatingPoint;
  settings->DcSweepMethod(1) = kDcSweepNone;
}

// After a pass for a run: an operating point asked for without a transient analysis is all the
// transient run computes, and an analysis without output rows gets the default ones.
void FinishAnalysisSettings(const NetlistBuildState& build, Circuit& circuit) {
  AnalysisSettingsTarget* settings = CircuitBuild(circuit).analysisSettings;
  const TextPassRequests& requests = build.textPassRequests;
  if (settings != nullptr && !settings->KeepAnalysisSettings() && requests.operatingPoint && !requests.transient) {
    settings->Options(kKindTransient) |= kLimitsOperatingPointOnly;
  }
  EnsureCircuitDefaultWaveformRows(build, circuit);
}

}  // namespace

int ParseTextCircuit(NetlistBuildState& build, const RunContext& run, Circuit& circuit) {
  if (circuit.IsSchematic()) return kOk;
  NetlistDefinitions& defs = CircuitDefinitions(circuit);
  LineSourceStack& lines = build.reader.lines;
  int result = kOk;
  try {
    ResetAnalysisSettings(build, circuit);
    // Every part of a text circuit is made by its build: those of the build before go first.
    circuit.items.FreeAll();
    CircuitBuild(circuit).partListEndAtStart = nullptr;
    ClearNodeNameTable(defs);
    ResetElementLineState();
    build.reader.ModelBoundPartsPending = false;
    ClearSubcircuitDefinitions(build);
    OpenCircuitLineSource(lines, circuit.textArea, defs.windowTitle);

    std::string title;
    result = ReadStatement(build, CurrentLineSource(lines), title);
    if (result == kOk) {
      PassProgress progress(run.Status(), CountLines(circuit.textArea));
      result = ReadStatements(build, circuit, progress);
    }
    if (result == kOk) result = CheckSubcircuitDefinitionsClosed(build, circuit);
    if (result == kOk && build.reader.ModelBoundPartsPending) result = BindModelTypedParts(circuit, kCircuitScope);
    if (result == kOk) MergeCircuitWaveformRows(build, circuit);
  } catch (const std::bad_alloc&) {
    result = kErrorOutOfMemory;
  }
  PopAllLineSources(lines);
  build.currentPart = nullptr;

  // The parts' pins take their net numbers once the subcircuit calls are expanded and the nodes
  // where analog and digital pins meet are split (netlist/subcircuit_expansion.h).
  if (result == kOk) defs.nodeNames.numberingPending = true;
  if (result == kOk && run.expr.values.runningAnalysisKind >= 0) {
    FinishAnalysisSettings(build, circuit);
    FindLibraryFileIndex(defs, kDefaultLibraryNameSpiceReader);
  }
  if (result != kOk && result != kErrorReported) {
    if (result == kErrorOutOfMemory) {
      AbortNetlistOnMemoryError(build);
    } else {
      ShowMessage("dE", circuit.window, result);
    }
    result = kErrorReported;
  }
  return result;
}
