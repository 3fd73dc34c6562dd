#include "specialplots/ui/measuring_plot_view.h"

#include <algorithm>

#include "framework/ui/circuit_window.h"

MeasuringPlotView::~MeasuringPlotView() {
  if (source != nullptr && source->circuitView != nullptr) source->circuitView->MarkModified();
  LeaveSource();
}

void MeasuringPlotView::AttachTo(CG2DDraw& plot) {
  source = &plot;
  view_.analysisKind = plot.analysisKind;
  plot.dependentPlots.push_back(this);
}

RunGrid MeasuringPlotView::Grid() const {
  if (source == nullptr) return RunGrid{};
  return RunGridOf(&source->analysis, source->analysisKind);
}

bool MeasuringPlotView::SourceBusy() const { return source != nullptr && (source->Running() || source->Paused()); }

void MeasuringPlotView::MarkCircuitChanged() {
  if (source != nullptr && source->circuitView != nullptr) source->circuitView->MarkModified();
}

void MeasuringPlotView::LeaveSource() {
  if (source == nullptr) return;
  auto& list = source->dependentPlots;
  list.erase(std::remove(list.begin(), list.end(), static_cast<DependentPlot*>(this)), list.end());
}

void MeasuringPlotView::CloseWithAnalysis() {
  LeaveSource();
  source = nullptr;
  if (view_.frame != nullptr) view_.frame->close();
}
