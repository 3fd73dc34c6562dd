// Plotted waveforms inside compiled expressions. A performance function reads a plotted
// waveform by its number (graph * 2, plus 1 for the graph's Y waveform): when its argument is
// compiled, every run of ops that equals a plotted graph's compiled X or Y expression becomes one
// op that names the waveform. The plot data of the analysis that is set up provide the graphs.
#pragma once

#include <span>

#include "expr/expr_name_binding.h"

struct PlotGraph;
struct CRPNHeader;
class AnalysisData;

// The waveform number of a graph's axis (0 X, 1 Y).
constexpr int WaveformNumber(int graph, int axis) { return graph * 2 + axis; }

// Replaces in the expression, from the left, each run of ops equal to one of the plotted graphs'
// X or Y expressions (the longest where several match) by one op of the opcode holding the
// waveform number. Returns how many runs were replaced.
int BindStoredWaveforms(CRPNHeader& expr, int opcode, std::span<const PlotGraph> plotted);

// The binder of an expression context to the plotted graphs of plot data, set on the context while
// it lives: the performance functions compiled in the context find their waveforms among the
// graphs. The context must outlive it.
class ScopedPlotWaveformBinder final : public StoredWaveformBinder {
 public:
  ScopedPlotWaveformBinder(ExprContext& context, const AnalysisData& data);
  ~ScopedPlotWaveformBinder() override;
  ScopedPlotWaveformBinder(const ScopedPlotWaveformBinder&) = delete;
  ScopedPlotWaveformBinder& operator=(const ScopedPlotWaveformBinder&) = delete;

  void BindStoredWaveforms(CRPNHeader& expr, int opcode) const override;

 private:
  ExprContext& context_;
  const AnalysisData& data_;
  const StoredWaveformBinder* previous_;
};

// The plot data whose stored waveforms the performance functions evaluated on the calling thread
// read (null: none, and they measure nothing).
void SetStoredWaveformSource(const AnalysisData* data);
const AnalysisData* StoredWaveformSource();
