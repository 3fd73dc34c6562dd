/*
 * Carries out a batch: it reads command lines from a file, opens each line's circuit through a
 * BatchCircuitHost, runs the analyses asked for and writes a line of figures per analysis into a
 * log. BatchRunStart has to come first, as it opens the log and the command file; BatchRunNext
 * then works through the lines, and BatchRunFinish writes the totals and closes both. These steps
 * share the switches, times and stop flag, the log and the command file at file scope. While the
 * log is open, the program's messages are routed into it as well.
 */
#include "app/batch_run.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/command_line.h"
#include "app/startup_state.h"
#include "core/case_compare.h"
#include "core/date_time_text.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/show_message.h"
#include "core/string_table.h"
#include "core/text_stream.h"
#include "engine/analysis_limits.h"
#include "framework/file_kinds.h"

namespace {

constexpr int kHeaderLine1Id = 13371;
constexpr int kHeaderLine2Id = 13372;
constexpr int kTotalRunTimeId = 13373;
constexpr int kTotalElapsedTimeId = 13374;
constexpr int kLabelNotFoundId = 13375;  // "%ECan't Find LABEL %s"
constexpr int kEndlessLoopId = 13376;
constexpr size_t kTitleWidth = 12;
// Indexed by analysis kind, so the letters stand in the same order as the kinds array in
// RunLineAnalyses.
constexpr char kAnalysisLetters[kAnalysisKindCount] = {'T', 'A', 'D'};

BatchRunState batch_state;
CIO batch_log;
CIO command_stream;
// The labels jumped to since an analysis last ran: jumping to one of them again would repeat the
// same lines forever without running anything.
std::vector<std::string> jumped;

ProgramStateJoin join_batch_run([] {
  batch_state = BatchRunState{};
  jumped.clear();
  batch_log.Close();
  command_stream.Close();
});

// Messages go into the log while it is open, named after the active circuit when they belong
// to it.
class BatchMessageLog final : public MessageLog {
 public:
  explicit BatchMessageLog(BatchCircuitHost& host) : host_(host) {}
  void WriteMessage(const MessageSpec& message) override {
    // With no circuit open the host's window can be null too, so a message without an owner must
    // not match it.
    const bool own = message.owner != nullptr && message.owner == host_.ActiveCircuitWindow();
    LogBatchMessage(batch_log, own ? host_.ActiveCircuitTitle() : std::string(), message.caption, message.text);
  }
  void WriteLine(const std::string& line) override { batch_log.Printf("%s", line.c_str()); }

 private:
  BatchCircuitHost& host_;
};

std::unique_ptr<BatchMessageLog>& InstalledLog() {
  static std::unique_ptr<BatchMessageLog> log;
  return log;
}

void FlushLog() {
  if (batch_log.stream() != nullptr) std::fflush(batch_log.stream());
}

std::string TrimmedBatchRun(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

// Whether the line begins with the word (a command word ends at a blank or the line's end).
bool BeginsWithWord(const std::string& line, const std::string& word) {
  return line.size() >= word.size() && EqualsNoCase(std::string_view(line).substr(0, word.size()), word) &&
         (line.size() == word.size() || line[word.size()] == ' ');
}

// Rewinds the command file and reads on after the LABEL line naming the label. False at the
// end of the file.
bool GoToLabel(const std::string& label) {
  // Closing and reopening starts the search at the top, so a label above the GOTO is found too; of
  // several equal labels the first is taken.
  const std::string name = command_stream.name();
  command_stream.Close();
  if (command_stream.OpenReadPlain(name) != 0) return false;
  std::string line;
  while (ReadBatchLine(command_stream, line) == 0) {
    if (BeginsWithWord(line, "LABEL") && EqualsNoCase(TrimmedBatchRun(line.substr(5)), label)) return true;
  }
  return false;
}

// Reads command lines until one names a circuit with analyses to run. False when the batch
// ends (end of the file, a read error, a label not found).
bool NextRunLine(std::string& fileName, std::string& rest) {
  std::string line;
  for (;;) {
    if (ReadBatchLine(command_stream, line) != 0) return false;
    if (line.empty()) continue;
    if (BeginsWithWord(line, "GOTO")) {
      const std::string label = TrimmedBatchRun(line.substr(4));
      const auto same = [&](const std::string& l) { return EqualsNoCase(l, label); };
      // A second jump to a label with no analysis run in between ends the batch: LABEL A directly
      // followed by GOTO A is caught at the second GOTO. A loop that does run an analysis clears
      // the list and goes on until the batch is stopped.
      if (std::any_of(jumped.begin(), jumped.end(), same)) {
        ShowMessage("E", kEndlessLoopId, label);
        return false;
      }
      jumped.push_back(label);
      if (!GoToLabel(label)) {
        ShowMessage("E", kLabelNotFoundId, label);
        return false;
      }
      continue;
    }
    if (BeginsWithWord(line, "LABEL")) continue;
    if (!ParseBatchLine(batch_state, fileName, line)) continue;
    rest = line;
    return true;
  }
}

void RunLineAnalyses(BatchCircuitHost& host, const std::string& path) {
  const bool kinds[kAnalysisKindCount] = {batch_state.runTransient, batch_state.runAc, batch_state.runDc};
  for (int kind = kKindTransient; kind < kAnalysisKindCount; ++kind) {
    if (!kinds[kind]) continue;
    BatchAnalysisFigures figures;
    batch_state.runStart = batch_state.runEnd = host.Now();
    figures.runStart = figures.runEnd = batch_state.runStart;
    host.RunAnalysis(kind, batch_state.lineRunDataMode, figures);
    jumped.clear();
    batch_state.runStart = figures.runStart;
    batch_state.runEnd = figures.runEnd;
    if ((batch_state.linePrintAnalysis || (PrintFlagA != 0)) && host.AnalysisSetUp()) host.PrintAnalysis();
    batch_log.Printf("%s\n", BatchStatisticsLine(path, kAnalysisLetters[kind], figures).c_str());
    FlushLog();
    batch_state.totalRunTime += batch_state.runEnd - batch_state.runStart;
    host.CloseAnalysisWindow();
    if (host.EscPressed()) batch_state.stop = true;
    if (batch_state.stop) return;
  }
}

}  // namespace

// Gives the live state, so setting stop through it ends the batch once the current analysis
// returns.
BatchRunState& CurrentBatchRun() { return batch_state; }

std::string BatchLogPath(const std::string& batchFileName, const std::string& circuitTitle) {
  std::string path = batchFileName.empty() ? circuitTitle : batchFileName;
  ReplaceExtension(path, "DOC");
  return path;
}

std::string BatchStatisticsLine(const std::string& circuitPath, char analysisLetter,
                                const BatchAnalysisFigures& figures) {
  // The title is cut to 12 characters and the extension put back: amplifier_stage2.CIR becomes
  // amplifier_st.CIR, 16 characters in a column of 19.
  std::string name = PathFileTitle(circuitPath).substr(0, kTitleWidth) + PathExtension(circuitPath);
  char line[256];
  std::snprintf(line, sizeof line, "%-19s/%c%7" PRIu32 "%12" PRIu64 "%11" PRIu64 "%11" PRIu64 "%11.3f", name.c_str(),
                analysisLetter, figures.analogNodes, figures.totalIterations, figures.rejectedSolutions,
                figures.totalSolutions, figures.runEnd - figures.runStart);
  return line;
}

// Splits the text at each CR or LF and skips empty pieces, so a CR LF pair acts as one break and
// blank lines vanish. Empty text leaves just the caption line.
void LogBatchMessage(CIO& log, const std::string& circuitName, const std::string& caption, const std::string& text) {
  log.Printf("%s %s\n", caption.c_str(), circuitName.c_str());
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    if (end > start) log.Printf("\t%s\n", text.substr(start, end - start).c_str());
    if (end == text.size()) break;
    start = end + 1;
  }
}

// A comment or blank line returns 0 with an empty line, so callers skip it and take only a nonzero
// result as the end. Tabs are removed, not turned into blanks, so a tab alone does not separate
// two words.
int ReadBatchLine(CIO& stream, std::string& line) {
  line.clear();
  std::string raw;
  const int error = stream.GetLine(raw);
  if (error != 0) return error;
  if (const size_t semicolon = raw.find(';'); semicolon != std::string::npos) raw.resize(semicolon);
  // File names keep the case they were written in; switches and commands are compared
  // without regard to case.
  for (char c : raw) {
    if (c != '\t') line.push_back(c);
  }
  line = TrimmedBatchRun(line);
  if (!line.empty() && (line[0] == '*' || line[0] == ':')) line.clear();
  return 0;
}

bool ParseBatchLine(BatchRunState& run, std::string& fileName, std::string& line) {
  // The longer switches are taken before the single letters they begin with are looked for:
  // /TOSPICE before T, /PC and /PA before P. Each flag is assigned whether or not its switch is
  // there, so nothing carries over from the line before.
  run.lineToSpice = TakeSwitch(line, "/TOSPICE") >= 0;
  run.runTransient = HasSwitch(line, 'T') >= 0;
  run.runAc = HasSwitch(line, 'A') >= 0;
  run.runDc = HasSwitch(line, 'D') >= 0;
  run.linePrintCircuit = TakeSwitch(line, "/PC") >= 0;
  run.linePrintAnalysis = TakeSwitch(line, "/PA") >= 0;
  if (HasSwitch(line, 'P') >= 0) run.linePrintCircuit = run.linePrintAnalysis = true;
  const bool save = HasSwitch(line, 'S') >= 0;
  const bool retrieve = HasSwitch(line, 'R') >= 0;
  // With both S and R on the line, S wins.
  run.lineRunDataMode = save ? kBatchModeS : retrieve ? kBatchModeR : kBatchModeNoSwitch;
  NextCommandLineWord(line, fileName);
  return run.runTransient || run.runAc || run.runDc || run.lineToSpice;
}

// Works on a stream and a state of its own, so a running batch keeps its place. It reads straight
// through without following GOTO, so a line that a jump would pass over counts as well; a line
// with nothing to run does not.
bool BatchFileAsksForPrinting(const std::string& batchFileName) {
  CIO stream;
  if (batchFileName.empty() || stream.OpenReadPlain(batchFileName) != 0) return false;
  std::string line;
  while (ReadBatchLine(stream, line) == 0) {
    if (line.empty() || BeginsWithWord(line, "GOTO") || BeginsWithWord(line, "LABEL")) continue;
    BatchRunState state;
    std::string file_name;
    if (ParseBatchLine(state, file_name, line) && (state.linePrintCircuit || state.linePrintAnalysis)) return true;
  }
  return false;
}

int BatchRunStart(BatchCircuitHost& host) {
  batch_state.stop = false;
  batch_state.finished = false;
  batch_state.totalRunTime = 0.0;
  if (BatchMode == 0) return 0;
  const std::string log_path = BatchLogPath(BatchFileName, host.ActiveCircuitTitle());
  batch_log.SetRunOutput();
  if (const int error = batch_log.OpenWrite(log_path); error != 0) return error;
  batch_log.Printf("%s %s %s\n", BatchFileName.c_str(), LocaleDateText().c_str(), LocaleTimeText().c_str());
  batch_log.Printf("%s\n", StringText(kHeaderLine1Id).c_str());
  batch_log.Printf("%s\n", StringText(kHeaderLine2Id).c_str());
  FlushLog();
  InstalledLog() = std::make_unique<BatchMessageLog>(host);
  ProgramMessageRoutes().batch_log = InstalledLog().get();
  if (!BatchFileName.empty()) {
    if (const int error = command_stream.OpenReadPlain(BatchFileName); error != 0) {
      ShowMessage("PE", error);
      // This failure still returns 0: the message is already in the log, which gets its totals and
      // is closed, and the finished flag makes a later BatchRunNext return without reading lines.
      BatchRunFinish(host);
    }
  }
  return 0;
}

void BatchRunNext(BatchCircuitHost& host) {
  batch_state.batchStart = host.Now();
  if (BatchMode == 0 || batch_state.finished) return;
  while (!BatchFileName.empty()) {
    std::string file_name;
    std::string rest;
    if (!NextRunLine(file_name, rest)) break;
    std::string path = file_name;
    // A name without a folder is a file of the folder the batch was started in, as a user at a
    // shell means it; only a name not found there is looked for in the data folder.
    if (path.find_first_of("/\\") == std::string::npos && FileExists(path) == kOk) path = "./" + path;
    ResolveFileName(path, 1, -1);
    NormalisePath(path, kBaseDataDirectory);
    // Successive lines naming the same circuit work on the one already open; it is neither read
    // nor printed again.
    if (!EqualsNoCase(host.ActiveCircuitPath(), path)) {
      host.CloseCircuit();
      if (!host.OpenCircuit(path)) continue;
      if (batch_state.linePrintCircuit || (PrintFlagC != 0)) host.PrintCircuit();
    }
    if (host.EscPressed()) batch_state.stop = true;
    // Text left over after the switches and the file name was not understood, so none of the
    // line's work is done, and the batch goes on with the next line.
    if (!rest.empty()) {
      ShowMessage("E", kErrorCommandLine, rest);
    } else if (!batch_state.stop) {
      if (batch_state.lineToSpice) host.WriteSpiceNetlist();
      RunLineAnalyses(host, path);
    }
    if (host.EscPressed()) batch_state.stop = true;
    if (batch_state.stop) break;
  }
  host.CloseCircuit();
  BatchRunFinish(host);
}

void BatchRunFinish(BatchCircuitHost& host) {
  // Both BatchRunStart and BatchRunNext can end the batch, so a second call must do nothing.
  if (batch_state.finished) return;
  batch_state.finished = true;
  command_stream.Close();
  if (batch_log.mode() != kStreamClosed) {
    const double now = host.Now();
    // The string is itself the format, so its text needs one conversion for a double. This total
    // sums the analyses only; the elapsed time below also covers the reading and printing between
    // them.
    batch_log.Printf(StringText(kTotalRunTimeId).c_str(), batch_state.totalRunTime);
    batch_log.Printf("\n");
    batch_log.Printf(StringText(kTotalElapsedTimeId).c_str(), now - batch_state.batchStart);
    batch_log.Printf("\n");
    // The route holds a plain pointer to the log object, so it is cleared before the object is
    // destroyed, and only if it still points to this one.
    if (ProgramMessageRoutes().batch_log == InstalledLog().get()) ProgramMessageRoutes().batch_log = nullptr;
    InstalledLog().reset();
    batch_log.Close();
  }
  BatchFileName.clear();
  host.CloseMainWindow();
}
