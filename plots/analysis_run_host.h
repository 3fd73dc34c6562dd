// The run host of an analysis whose plot view is headless: it records what RecordingRunHost
// records and hands the analysis's protocol (its start, each run, each accepted point, its end
// and the run-data replay) to an AnalysisData, whose limits, option words and temperature types
// the runs read. Batch runs and tests use it; the windowed plot view drives its own
// AnalysisData the same way.
#pragma once

#include "engine/recording_run_host.h"
#include "plots/analysis_data.h"

class AnalysisNumericOutput;

class AnalysisRunHost : public RecordingRunHost {
 public:
  explicit AnalysisRunHost(AnalysisData& data) : data_(data) {}

  // The numeric output the analysis writes (none: nothing is written).
  void SetNumericOutput(AnalysisNumericOutput* output) { numeric_output_ = output; }

  int BeginAnalysis(int analysis_kind, EngineState& state) override;
  int EndAnalysis(int result) override;
  bool RetrievingRunData() const override { return data_.Retrieving(); }
  int ReadRunDataPoint(EngineState& state, double& x, bool& end) override;
  void SetRunStepValues(const std::array<double, kStepEntryCount>& values) override;
  int CircuitRebuilt(EngineState& state) override;
  void BeginRun(int analysis_kind, double temperature) override;
  void OperatingPointFound(const EngineState& state) override;
  void AcceptPoint(double x, std::span<const double> values) override;
  void EndRun(int result) override;
  LimitsFieldTexts& LimitsFields(int analysis_kind) override;
  uint32_t AnalysisOptions(int analysis_kind) const override;
  bool TemperatureIsList(int analysis_kind) const override;
  AnalysisStepping* Stepping(int analysis_kind) override;
  MonteCarloOptions* MonteCarlo(int analysis_kind) override;
  int AcNoiseUse() const override { return data_.NoiseUse(); }
  bool StepControlPoint(double& x, double& y) override { return data_.StepControlPoint(x, y); }
  int DcSweepMethod(int variable) const override { return data_.setups.dcSweepMethods[variable == 0 ? 0 : 1]; }
  bool FirstCurveValue(double& y, double& range) override { return data_.FirstCurveValue(y, range); }

 private:
  AnalysisData& data_;
  AnalysisNumericOutput* numeric_output_ = nullptr;
};
