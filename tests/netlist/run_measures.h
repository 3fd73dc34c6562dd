// Measures of recorded runs that the circuit tests share: the times a waveform rises through a
// level, the mean period of an oscillation, and run results that keep the output noise of each
// accepted point of an AC run.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "engine/engine_state.h"
#include "engine/recording_run_results.h"
#include "expr/expr_functions_noise.h"

// Rising crossings of `level` by linear interpolation.
inline std::vector<double> RisingCrossings(const std::vector<std::pair<double, double>>& w, double level) {
  std::vector<double> times;
  for (size_t i = 1; i < w.size(); ++i) {
    if (w[i - 1].second < level && w[i].second >= level) {
      const double f = (level - w[i - 1].second) / (w[i].second - w[i - 1].second);
      times.push_back(w[i - 1].first + f * (w[i].first - w[i - 1].first));
    }
  }
  return times;
}

// The mean period of the last `count` whole periods; 0 without that many.
inline double MeanPeriod(const std::vector<double>& crossings, size_t count) {
  if (count == 0 || crossings.size() < count + 1) return 0.0;
  return (crossings.back() - crossings[crossings.size() - 1 - count]) / static_cast<double>(count);
}

// Run results that ask for noise (as a plot of ONOISE does) and keep the output noise of each
// accepted point, combined from the run's noise sources and adjoint solution.
class NoiseRecordingResults : public RecordingRunResults {
 public:
  int BeginAnalysis(const AnalysisBegin& begin, AnalysisPlan& plan) override {
    plan.acNoiseUse = 1;
    return RecordingRunResults::BeginAnalysis(begin, plan);
  }
  void AcceptPoint(double x, std::span<const double> values) override {
    RecordingRunResults::AcceptPoint(x, values);
    ExprNoiseData data;
    data.sources = engine->ac.noiseSources;
    data.adjoint = engine->ac.solution.data();
    outputNoise.push_back(NoiseValue(data, false));
  }
  const EngineState* engine = nullptr;
  std::vector<double> outputNoise;
};
