#include "plots/analysis_run_host.h"

int AnalysisRunHost::BeginAnalysis(int analysis_kind, EngineState& state) {
  return data_.BeginAnalysis(analysis_kind, state);
}

int AnalysisRunHost::EndAnalysis(int result) { return data_.EndAnalysis(result); }

int AnalysisRunHost::ReadRunDataPoint(EngineState& state, double& x, bool& end) {
  return data_.ReadRunDataPoint(state, x, end);
}

void AnalysisRunHost::BeginRun(int analysis_kind, double temperature) {
  RecordingRunHost::BeginRun(analysis_kind, temperature);
  data_.BeginRun(analysis_kind, temperature);
}

void AnalysisRunHost::AcceptPoint(double x, std::span<const double> values) {
  RecordingRunHost::AcceptPoint(x, values);
  data_.AcceptPoint(x);
}

void AnalysisRunHost::EndRun(int result) {
  data_.EndRun(result);
  RecordingRunHost::EndRun(result);
}

LimitsFieldTexts& AnalysisRunHost::LimitsFields(int analysis_kind) {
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
