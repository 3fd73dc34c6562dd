// The batch run's circuits without a display: each command line's file is read into a circuit
// of its own (a text circuit, or a schematic circuit file with its analyses' settings), and its
// analyses run headless through an analysis session (plots/analysis_session.h), their limits and waveform rows being
// the ones the schematic's file holds or the text's analysis statements set.
#pragma once

#include <memory>
#include <string>

#include "app/batch_run.h"

class Circuit;
class AnalysisSessionEvents;
class RunStatus;
struct CircuitDocument;
class HeadlessBatchWindow;

// Where the /TOSPICE switch writes a circuit's netlist: beside it, named like it with the
// extension CKT; when that name is the circuit's own or a file has it already, with "_SPICE"
// (then "_SPICE2", "_SPICE3"...) after the name, so that a file the user did not name is never
// replaced. Empty when no such name is free.
std::string BatchSpiceNetlistPath(const std::string& circuitPath);

class HeadlessBatchHost : public BatchCircuitHost {
 public:
  // The batch reads its circuits and runs its analyses on the program's status.
  HeadlessBatchHost();
  // The same on `status`: a thread that runs a batch beside others shows on a status of its own.
  explicit HeadlessBatchHost(RunStatus& status);
  ~HeadlessBatchHost() override;

  std::string ActiveCircuitPath() const override { return path_; }
  // The open schematic's document; null for a text circuit or none.
  CircuitDocument* ActiveDocument() const { return document_.get(); }
  std::string ActiveCircuitTitle() const override;
  MessageWindow* ActiveCircuitWindow() const override;
  bool OpenCircuit(const std::string& path) override;
  void CloseCircuit() override;
  void RunAnalysis(int kind, int runDataMode, BatchAnalysisFigures& figures) override;
  bool AnalysisSetUp() const override { return false; }
  void CloseAnalysisWindow() override {}
  void PrintCircuit() override;
  void PrintAnalysis() override;
  // Beside the circuit, under the first free name of BatchSpiceNetlistPath.
  void WriteSpiceNetlist() override;
  // Where the last WriteSpiceNetlist wrote (empty: nowhere).
  const std::string& LastSpiceNetlistPath() const { return lastSpiceNetlistPath_; }
  // No keyboard without a display: a batch runs to its end.
  bool EscPressed() override { return false; }
  double Now() override;
  void CloseMainWindow() override {}

 protected:
  // What a window does around the batch's analyses (null: nothing, they run without windows).
  virtual AnalysisSessionEvents* RunEvents() { return nullptr; }
  // Whether the program's windows work around the batch's analyses (a batch with a display):
  // each analysis is then the one open in the program (plots/open_analysis.h) while it lasts.
  virtual bool AnalysesOpenInProgram() const { return false; }
  // Whether the last analysis was built and ran (so a window can show and print it), and its kind.
  bool LastAnalysisBuilt() const { return last_analysis_built_; }
  int LastAnalysisKind() const { return last_analysis_kind_; }

 private:
  // The status given (null: the program's), and the one in use.
  RunStatus& Status() const;
  RunStatus* status_ = nullptr;
  std::string path_;
  std::string lastSpiceNetlistPath_;
  // The open circuit: a text circuit, or a schematic with its file's settings.
  Circuit* ActiveCircuit() const;
  std::unique_ptr<Circuit> circuit_;
  std::unique_ptr<CircuitDocument> document_;
  std::unique_ptr<HeadlessBatchWindow> window_;
  bool last_analysis_built_ = false;
  int last_analysis_kind_ = -1;
};
