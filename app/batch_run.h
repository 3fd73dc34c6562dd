// Batch runs: a command file names circuits, one per line, with the analyses to run on each
// (/T transient, /A AC, /D DC) and what to print; the run opens each circuit in turn, runs its
// analyses and appends one statistics line per analysis to the run log (the command file's name
// with the extension DOC). While the log is open every message of the program is written into it
// instead of being shown. GOTO and LABEL lines let a command file skip lines.
//
// The batch itself is headless: opening circuits, running analyses and printing go through a
// BatchCircuitHost, which the program gives either a headless form (no display at all) or its
// main window's.
#pragma once

#include <cstdint>
#include <string>

#include "app/command_line.h"

class CIO;
class MessageWindow;

// What the statistics line of one analysis reports.
struct BatchAnalysisFigures {
  uint32_t analogNodes = 0;
  uint64_t totalIterations = 0;
  uint64_t rejectedSolutions = 0;
  uint64_t totalSolutions = 0;
  double runStart = 0.0;  // seconds
  double runEnd = 0.0;
};

// What a batch run needs of the program around it.
class BatchCircuitHost {
 public:
  virtual ~BatchCircuitHost() = default;
  // The full path of the file the active circuit window shows; empty when none.
  virtual std::string ActiveCircuitPath() const = 0;
  // The title of the active circuit (its file name without folder), for the statistics line and
  // the log's messages; empty when none.
  virtual std::string ActiveCircuitTitle() const = 0;
  // The owner window of the active circuit's messages; null when none.
  virtual MessageWindow* ActiveCircuitWindow() const = 0;
  // Closes the active circuit (if any) and opens the file; false when it could not be opened
  // (the reason was reported).
  virtual bool OpenCircuit(const std::string& path) = 0;
  virtual void CloseCircuit() = 0;
  // Runs one analysis of the kind (kKindTransient, kKindAc, kKindDc) on the active circuit with
  // the run-data mode (kBatchModeR, kBatchModeS or kBatchModeNoSwitch) and fills its figures
  // (run start and end included). Failures are reported.
  virtual void RunAnalysis(int kind, int runDataMode, BatchAnalysisFigures& figures) = 0;
  // Whether an analysis is set up after the run (the analysis window exists).
  virtual bool AnalysisSetUp() const = 0;
  virtual void CloseAnalysisWindow() = 0;
  virtual void PrintCircuit() = 0;
  virtual void PrintAnalysis() = 0;
  // Writes the active circuit as a SPICE netlist beside it (the /TOSPICE switch), with the
  // choices of the Translate to SPICE dialog; failures are reported.
  virtual void WriteSpiceNetlist() = 0;
  // Whether Esc was pressed since the last call.
  virtual bool EscPressed() = 0;
  // Seconds of the program's clock.
  virtual double Now() = 0;
  // Closes the main window, which ends the program; nothing without one.
  virtual void CloseMainWindow() = 0;
};

// Program-wide batch state besides what the command line set (BatchMode, BatchFileName,
// PrintFlagC and PrintFlagA of app/startup_state.h).
struct BatchRunState {
  // The flags of the command line being run.
  bool runTransient = false;
  bool runAc = false;
  bool runDc = false;
  bool linePrintCircuit = false;
  bool linePrintAnalysis = false;
  bool lineToSpice = false;  // /TOSPICE: write the circuit as a SPICE netlist
  int lineRunDataMode = kBatchModeNoSwitch;
  double runStart = 0.0;
  double runEnd = 0.0;
  double batchStart = 0.0;
  double totalRunTime = 0.0;
  bool stop = false;
  bool finished = false;
};
BatchRunState& CurrentBatchRun();

// Opens the log (a failure is returned, for the caller's fatal start-up error: 0 or the error
// code) and the command file (a failure is shown and ends the batch). Nothing in batch mode 0.
int BatchRunStart(BatchCircuitHost& host);
// Runs the whole command file and finishes the batch.
void BatchRunNext(BatchCircuitHost& host);
// Writes the totals, closes the log and the command file and closes the main window.
void BatchRunFinish(BatchCircuitHost& host);

// Reads and cleans the next command line: cut at ';', tabs removed, trimmed; a line that then
// begins with '*' or ':' is a comment and comes back empty.
// 0 or the stream's error (15007 at the end of the file); the line is then empty.
int ReadBatchLine(CIO& stream, std::string& line);
// Takes the switches and the file name out of the line (what is left stays in `line`), sets the
// line flags of the state and returns whether any of T, A, D or /TOSPICE was given.
bool ParseBatchLine(BatchRunState& state, std::string& fileName, std::string& line);

// Whether a line of the command file that will run asks to print its circuit or its analyses
// (/P, /PC, /PA). False when the file cannot be read: the run itself reports that.
bool BatchFileAsksForPrinting(const std::string& batchFileName);

// Writes one message into the open log: the caption and the circuit name, then each line of
// the text tab-indented, empty lines dropped.
void LogBatchMessage(CIO& log, const std::string& circuitName, const std::string& caption,
                     const std::string& text);

// The statistics line of one analysis (without its line end).
std::string BatchStatisticsLine(const std::string& circuitPath, char analysisLetter,
                                const BatchAnalysisFigures& figures);
// The log's path: the command file's (or, without one, the circuit's) with the extension DOC.
std::string BatchLogPath(const std::string& batchFileName, const std::string& circuitTitle);
