// The headless RunResults: records every run of an analysis with its accepted points, so tests
// and batch runs can read the waveforms after the run, and records what a run error asked of the
// plot view. It can also evaluate expressions at every accepted point (RecordWaveforms).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/run_inputs.h"
#include "engine/run_results.h"
#include "expr/expr_compiled.h"

struct RecordedRun {
  int analysisKind = -1;
  double temperature = 0.0;
  std::array<double, kStepEntryCount> stepValues{};  // the stepping entries' values in the run
  std::vector<double> x;                    // X value of each accepted point
  std::vector<std::vector<double>> values;  // the solution at each accepted point
  // The values of the recorded expressions at each accepted point, one row per expression (in
  // the order given), and the first compile or evaluation error (0 when none).
  std::vector<std::vector<double>> waveforms;
  int waveformError = 0;
  bool ended = false;
  int result = 0;  // the result code the run ended with
};

class RecordingRunResults : public RunResults {
 public:
  RecordingRunResults() = default;
  ~RecordingRunResults() override;
  RecordingRunResults(const RecordingRunResults&) = delete;
  RecordingRunResults& operator=(const RecordingRunResults&) = delete;

  // The dialog a run error opens (null: it could not be opened).
  void SetLimitsDialog(MessageWindow* dialog) { limits_dialog_ = dialog; }
  // Expressions (node names, V(R1), I(L1), V(2)-V(3)...) whose values every accepted point
  // records in its run's waveforms. They are compiled when a run begins, through the name binder
  // of the run's expression context (the run's solution view), and evaluated at each point.
  void RecordWaveforms(std::vector<std::string> expressions);
  // The recorded values of one expression (its index in RecordWaveforms) in a run.
  const std::vector<double>& Waveform(size_t run, size_t expression) const;

  // Whether each accepted point's whole solution goes into its run's values (the default). The
  // program's own results turn it off: what they keep of a point is what their plot data store,
  // and a copy of every solution would grow with the circuit's size times its points.
  void KeepSolutions(bool keep) { keep_solutions_ = keep; }

  const std::vector<RecordedRun>& Runs() const { return runs_; }
  // The inputs the last analysis ended with (empty limits fields filled by the run).
  const std::optional<RunInputs>& EndedInputs() const { return ended_inputs_; }
  bool PlotUpdates() const { return plot_updates_; }
  int EraseCount() const { return erase_count_; }
  bool PlottingStopped() const { return plotting_stopped_; }
  int LimitsDialogOpened() const { return limits_dialog_opened_; }
  std::optional<int> FocusedLimitsField() const { return focused_field_; }
  std::optional<int> FocusedWaveformRow() const { return focused_row_; }
  bool LastRunCompleted() const { return last_run_completed_; }

  // Forgets the runs and the recorded calls; the settings stay.
  void ClearRecord();

  int BeginAnalysis(const AnalysisBegin& begin, AnalysisPlan& plan) override;
  void BeginRun(const RunBegin& run) override;
  void OperatingPointFound(const EngineState& state) override { (void)state; }
  void AcceptPoint(double x, std::span<const double> values) override;
  void EndRun(int result) override;
  int EndAnalysis(int result, const RunInputs& inputs) override;
  int CircuitRebuilt(EngineState& state) override;
  bool StepControlPoint(double& x, double& y) override;
  bool FirstCurveValue(double& y, double& range) override;
  MessageWindow* RunErrorFound(const RunErrorDisplay& display) override;
  void TogglePlotUpdates(RunDrawTarget* target) override;

 private:
  MessageWindow* limits_dialog_ = nullptr;
  std::vector<std::string> waveform_texts_;
  std::vector<CRPNHeader> waveform_exprs_;
  // The expression context of the analysis begun last (its run's), which the waveforms compile
  // in and whose name binder binds them (null before any: the thread's own). The waveforms are
  // evaluated only while the analysis runs, and compiled afresh for each run, so the run's
  // context outlives every use of them; the next run's compile frees them.
  ExprContext* waveform_context_ = nullptr;
  std::vector<RecordedRun> runs_;
  std::optional<RunInputs> ended_inputs_;
  bool keep_solutions_ = true;
  bool plot_updates_ = true;
  int erase_count_ = 0;
  bool plotting_stopped_ = false;
  int limits_dialog_opened_ = 0;
  std::optional<int> focused_field_;
  std::optional<int> focused_row_;
  bool last_run_completed_ = true;
};
