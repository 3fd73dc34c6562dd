/*
 * Passes the protocol of a running analysis on to data_ and, when one is set, to the numeric
 * output, while the base class goes on recording runs, step values and points. Results travel as
 * int codes: a numeric output that fails to begin or end is reported here and turned into
 * kErrorReported. The accessors by analysis kind check the kind, then read the setups held in
 * data_, so what they return by reference or pointer edits those setups in place.
 */
#include "plots/analysis_run_host.h"

#include "core/error_codes.h"
#include "core/last_error.h"
#include "core/show_message.h"
#include "plots/analysis_numeric_output.h"

int AnalysisRunHost::BeginAnalysis(int analysis_kind, EngineState& state) {
  int result = data_.BeginAnalysis(analysis_kind, state);
  // A probe analysis, or one whose data failed to begin, leaves the numeric output unstarted and
  // returns the data's code as it is.
  if (result == kOk && numeric_output_ != nullptr && !data_.probe) {
    if (const int error = numeric_output_->BeginAnalysis(analysis_kind); error != kOk) {
      SetLastErrorText(numeric_output_->Path());
      ShowMessage("E", error);
      result = kErrorReported;
    }
  }
  return result;
}

// The numeric output is ended whatever result holds. Its error is shown in any case but replaces
// only kOk, so an earlier failure code still reaches the caller.
int AnalysisRunHost::EndAnalysis(int result) {
  result = data_.EndAnalysis(result);
  if (numeric_output_ != nullptr) {
    if (const int error = numeric_output_->EndAnalysis(); error != kOk) {
      SetLastErrorText(numeric_output_->Path());
      ShowMessage("E", error);
      if (result == kOk) result = kErrorReported;
    }
  }
  return result;
}

int AnalysisRunHost::ReadRunDataPoint(EngineState& state, double& x, bool& end) {
  return data_.ReadRunDataPoint(state, x, end);
}

void AnalysisRunHost::SetRunStepValues(const std::array<double, kStepEntryCount>& values) {
  RecordingRunHost::SetRunStepValues(values);
  data_.SetRunStepValues(values);
}

int AnalysisRunHost::CircuitRebuilt(EngineState& state) {
  (void)state;
  return data_.RecompileGraphs();
}

void AnalysisRunHost::BeginRun(int analysis_kind, double temperature) {
  RecordingRunHost::BeginRun(analysis_kind, temperature);
  data_.BeginRun(analysis_kind, temperature);
  if (numeric_output_ != nullptr) numeric_output_->BeginRun(temperature);
}

void AnalysisRunHost::OperatingPointFound(const EngineState& state) {
  if (numeric_output_ != nullptr) numeric_output_->OperatingPointFound(state);
}

void AnalysisRunHost::AcceptPoint(double x, std::span<const double> values) {
  RecordingRunHost::AcceptPoint(x, values);
  data_.AcceptPoint(x);
}

// Closes in the reverse order of BeginRun: the base class, which is first to begin a run, is the
// last to end it.
void AnalysisRunHost::EndRun(int result) {
  data_.EndRun(result);
  if (numeric_output_ != nullptr) numeric_output_->EndRun();
  RecordingRunHost::EndRun(result);
}

LimitsFieldTexts& AnalysisRunHost::LimitsFields(int analysis_kind) {
  // kinds is indexed directly, so -1 or kAnalysisKindCount must not reach it; the base class's
  // fields answer for such a kind.
  if (analysis_kind < 0 || analysis_kind >= kAnalysisKindCount) return RecordingRunHost::LimitsFields(analysis_kind);
  return data_.setups.kinds[static_cast<size_t>(analysis_kind)].limits;
}

uint32_t AnalysisRunHost::AnalysisOptions(int analysis_kind) const {
  if (analysis_kind < 0 || analysis_kind >= kAnalysisKindCount) return 0;
  return data_.setups.kinds[static_cast<size_t>(analysis_kind)].options;
}

bool AnalysisRunHost::TemperatureIsList(int analysis_kind) const {
  if (analysis_kind < 0 || analysis_kind >= kAnalysisKindCount) return false;
  return data_.setups.kinds[static_cast<size_t>(analysis_kind)].temperatureType == kTemperatureList;
}

AnalysisStepping* AnalysisRunHost::Stepping(int analysis_kind) {
  if (analysis_kind < 0 || analysis_kind >= kAnalysisKindCount) return nullptr;
  return &data_.setups.kinds[static_cast<size_t>(analysis_kind)].stepping;
}

MonteCarloOptions* AnalysisRunHost::MonteCarlo(int analysis_kind) {
  if (analysis_kind < 0 || analysis_kind >= kAnalysisKindCount) return nullptr;
  return &data_.setups.kinds[static_cast<size_t>(analysis_kind)].monteCarlo;
}
