// The numeric output of an analysis run from a circuit: the file beside the circuit (amp.ckt
// gives amp.TNO, amp.ANO or amp.DNO) is opened when the analysis begins; the first run writes the
// title block, the limits and options and the model warnings, each later run a line with its
// temperature and case; after a run's operating point the operating-point report follows; at
// the end of each run the tables of the waveforms marked for output. A file nothing was written
// to is deleted when the analysis ends.
#pragma once

#include <string>
#include <vector>

#include "core/title_text.h"
#include "plots/numeric_output.h"

class AnalysisData;
class EngineState;
struct NetlistDefinitions;

// What the circuit's side gives the numeric output.
struct NumericOutputSource {
  std::string circuitPath;  // the circuit file the output lies beside
  // The output file's name as the circuit's window makes it; empty: NumericOutputFileName of the
  // circuit's path.
  std::string path;
  TitleText title = DefaultOutputTitle();
  const NetlistDefinitions* definitions = nullptr;  // its model warnings
  // Index 0 ground, for the report: the circuit build's names, read where the build keeps them
  // (a large circuit's names would otherwise be held twice through its run); null: none.
  const std::vector<std::string>* analogNodeNames = nullptr;
  char delimiter = ' ';
};

class AnalysisNumericOutput {
 public:
  AnalysisNumericOutput(AnalysisData& data, NumericOutputSource source);

  // The analysis begins: the file is opened (and emptied). 0 or the stream's error (reported by
  // the caller).
  int OpenNumericOutput(int analysis_kind);
  void BeginRun(double temperature);
  // After the run's operating point: the header (first run) or the run line, then the report.
  void OperatingPointFound(const EngineState& state);
  // The run ended with `result`: the header or run line when the run had no operating point, then
  // the tables; after a finished Monte Carlo run whose Report When holds, the failure report
  // (netlist/monte_carlo_failure_report.h).
  void EndRun(int result);
  // Closes the file after the model temperature warnings and the lines of a non-convergence
  // report (each written with its line end, after the header when nothing came before); an
  // empty file is deleted. 0 or the close error.
  int EndAnalysis(const std::vector<std::string>& nonConvergence = {});

  const std::string& Path() const { return file_.Path(); }
  bool IsOpen() const { return file_.IsOpen(); }
  // The circuit build's analog node names (index 0 ground); null: none.
  const std::vector<std::string>* AnalogNodeNames() const { return source_.analogNodeNames; }

 private:
  // The title block and header of the first run, or the run line of a later one, once per run,
  // when anything is to be written.
  void WriteNumericOutput(bool operating_point);
  int LineWidth() const;
  // The digital warnings and the value tables of the run that ended.
  void WriteRunTables();
  // The failure report of a Monte Carlo run whose Report When holds.
  void ReportMonteCarloFailure();

  AnalysisData& data_;
  NumericOutputSource source_;
  NumericOutputFile file_;
  int kind_ = 0;
  int run_ = 0;
  double temperature_ = 0.0;
  bool run_started_ = false;  // the header or run line of this run is written
};
