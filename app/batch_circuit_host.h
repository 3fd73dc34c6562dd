// The batch run's circuits without a display: each command line's file is read into a circuit
// of its own (text circuits; schematic files are refused with a message until circuit files can
// be opened), and its analyses run headless through the analysis run driver, their limits and
// waveform rows being the ones its analysis statements set.
#pragma once

#include <memory>
#include <string>

#include "app/batch_run.h"

class Circuit;
class HeadlessBatchWindow;

class HeadlessBatchHost : public BatchCircuitHost {
 public:
  HeadlessBatchHost();
  ~HeadlessBatchHost() override;

  std::string ActiveCircuitPath() const override { return path_; }
  std::string ActiveCircuitTitle() const override;
  MessageWindow* ActiveCircuitWindow() const override;
  bool OpenCircuit(const std::string& path) override;
  void CloseCircuit() override;
  void RunAnalysis(int kind, int runDataMode, BatchAnalysisFigures& figures) override;
  bool AnalysisSetUp() const override { return false; }
  void CloseAnalysisWindow() override {}
  void PrintCircuit() override;
  void PrintAnalysis() override;
  // No keyboard without a display: a batch runs to its end.
  bool EscPressed() override { return false; }
  double Now() override;
  void CloseMainWindow() override {}

 private:
  std::string path_;
  std::unique_ptr<Circuit> circuit_;
  std::unique_ptr<HeadlessBatchWindow> window_;
};
