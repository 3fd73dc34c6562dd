// The run results of an analysis whose plot view is headless: it records what
// RecordingRunResults records and hands the analysis's protocol (its start, each run, each
// accepted point, its end and the run-data replay) to an AnalysisData and to the numeric output.
// Batch runs and tests use it; the windowed plot view drives its own AnalysisData the same way.
// The runs' inputs come from the same AnalysisData (RunInputsOf(data.Setups(), kind)); what a run
// changed in them is kept there when the analysis begins and ends.
#pragma once

#include <string>
#include <vector>

#include "engine/recording_run_results.h"
#include "plots/analysis_data.h"

class AnalysisNumericOutput;
class AnalysisSessionEvents;

class AnalysisRunResults : public RecordingRunResults, private RunDataReplay {
 public:
  explicit AnalysisRunResults(AnalysisData& data) : data_(data) {}

  // The numeric output the analysis writes (none: nothing is written).
  void SetNumericOutput(AnalysisNumericOutput* output) { numeric_output_ = output; }
  // The session whose run this is hears of each accepted point and each run's end (none: no one).
  void SetSessionEvents(AnalysisSessionEvents* events) { session_events_ = events; }

  int BeginAnalysis(const AnalysisBegin& begin, AnalysisPlan& plan) override;
  void BeginRun(const RunBegin& run) override;
  void OperatingPointFound(const EngineState& state) override;
  void AcceptPoint(double x, std::span<const double> values) override;
  void EndRun(int result) override;
  int EndAnalysis(int result, const RunInputs& inputs) override;
  int CircuitRebuilt(EngineState& state) override;
  bool StepControlPoint(double& x, double& y) override { return data_.StepControlPoint(x, y); }
  bool FirstCurveValue(double& y, double& range) override { return data_.FirstCurveValue(y, range); }
  std::vector<double> RunStopTimes() const override { return data_.ImportStopTimes(); }
  std::vector<const CRPNHeader*> GraphExpressions() const override;

 private:
  int ReadRunDataPoint(EngineState& state, double& x, bool& end) override;

  // A time loop that ended on a failure to converge leaves the devices and nodes that did not
  // settle: their report goes to the batch log when one is open, else to the numeric output
  // (after a line with the failure's time); the flag is cleared either way.
  std::vector<std::string> TakeNonConvergenceReport(bool to_numeric_output);

  AnalysisData& data_;
  EngineState* state_ = nullptr;  // the engine state of the analysis begun
  AnalysisNumericOutput* numeric_output_ = nullptr;
  AnalysisSessionEvents* session_events_ = nullptr;
  int kind_ = -1;
};
