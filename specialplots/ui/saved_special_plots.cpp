/*
 * Reopens the performance, Monte Carlo and 3D windows recorded in a circuit's analysis file,
 * handing each record whose kind equals the plot view's analysis kind to the opener of its window
 * type.
 */
#include "specialplots/ui/saved_special_plots.h"

#include <vector>

#include "circuitfiles/circuit_document.h"
#include "framework/ui/circuit_window.h"
#include "plots/ui/analysis_plot_window.h"
#include "specialplots/ui/graph3d_window.h"
#include "specialplots/ui/monte_carlo_window.h"
#include "specialplots/ui/performance_window.h"

void SavedSpecialPlots::OpenSaved(CG2DDraw& plot) {
  // Without a circuit view there is no document to read records from, so nothing opens.
  if (plot.circuitView == nullptr) return;
  const AnalysisFileData& file = plot.circuitView->Document().analysisFile;
  // Copies: the windows give their records back into these lists while they live.
  const std::vector<PerformanceWindowRecord> performance = file.performanceWindows;
  const std::vector<MonteCarloWindowRecord> monte_carlo = file.monteCarloWindows;
  const std::vector<Graph3DWindowRecord> graph3d = file.graph3dWindows;
  for (const PerformanceWindowRecord& saved : performance) {
    if (saved.kind == plot.analysisKind) OpenPerformanceWindow(plot, saved);
  }
  for (const MonteCarloWindowRecord& saved : monte_carlo) {
    if (saved.kind == plot.analysisKind) OpenMonteCarloWindow(plot, saved);
  }
  for (const Graph3DWindowRecord& saved : graph3d) {
    if (saved.kind == plot.analysisKind) Open3DPlotWindow(plot, saved);
  }
}

SavedSpecialPlots& ProgramSavedSpecialPlots() {
  // Built on the first call; later calls return the same object, so callers may keep the reference
  // while the program runs.
  static SavedSpecialPlots saved;
  return saved;
}
