/*
 * Ties a measuring window to the plot view whose runs it reads. AttachTo enters the window in the
 * plot's dependent list and sets the analysis kind, which later picks the print arrangement, so it
 * has to come before TakeWindowRecord. The source pointer decides how a window goes: if it is
 * still set at destruction, the circuit is marked as changed and the list entry removed; if it was
 * cleared first, neither happens.
 */
#include "specialplots/ui/measuring_plot_view.h"

#include <algorithm>

#include "circuitfiles/plot_object_sections.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/document_window.h"

MeasuringPlotView::~MeasuringPlotView() {
  if (source == nullptr) return;
  MarkCircuitModified();
  LeaveSourceList();
}

void MeasuringPlotView::LeaveSourceList() {
  if (source == nullptr) return;
  auto& list = source->dependentPlots;
  // The list holds DependentPlot pointers, so the window is converted to that base for the
  // comparison.
  list.erase(std::remove(list.begin(), list.end(), static_cast<DependentPlot*>(this)), list.end());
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

void MeasuringPlotView::MarkCircuitModified() {
  if (source != nullptr && source->circuitView != nullptr) source->circuitView->Edit(kEditSettings);
}

void MeasuringPlotView::CloseWithAnalysis() {
  LeaveSourceList();
  // Cleared before the close, so that the destructor finds no source and does not mark the circuit
  // as changed.
  source = nullptr;
  if (view_.frame != nullptr) view_.frame->close();
}

CMDIFrame* MeasuringPlotView::Frame() const { return view_.frame; }

int MeasuringPlotView::MeasuringTileCount() const {
  // A window closed from the list of windows does not print.
  if (view_.frame != nullptr && view_.frame->isHidden()) return 0;
  return source != nullptr && source->PrintTileCount() > 0 ? 1 : 0;
}

// Null for a kind outside 0 to kAnalysisKindCount - 1, so callers test the result before using it.
PrintPreviewSetting* MeasuringPlotView::ArrangementOfKind(int kind) {
  if (kind < 0 || kind >= kAnalysisKindCount) return nullptr;
  return &printPreview[static_cast<size_t>(kind)];
}

void MeasuringPlotView::TakeWindowRecord(const PlotWindowRecord& saved) {
  if (PrintPreviewSetting* arrangement = ArrangementOfKind(view_.analysisKind)) *arrangement = saved.printPreview;
  view_.plotObjects.clear();
  view_.ClearUndo(false);
  keptObjects_.clear();
  for (const KeptLines::Section& section : saved.objects) {
    PlotObject object;
    if (PlotObjectFromSection(section, saved.objectFont.colorSlot, object)) {
      view_.plotObjects.push_back(std::move(object));
    } else {
      keptObjects_.push_back(section);
    }
  }
}

void MeasuringPlotView::FillWindowRecord(PlotWindowRecord& saved) const {
  saved.kind = view_.analysisKind;
  if (view_.frame != nullptr) saved.placement = view_.frame->GetPlacement();
  if (view_.analysisKind >= 0 && view_.analysisKind < kAnalysisKindCount) {
    saved.printPreview = printPreview[static_cast<size_t>(view_.analysisKind)];
  }
  saved.objects.clear();
  for (const PlotObject& object : view_.plotObjects) {
    if (object.Kind() != 0) saved.objects.push_back(PlotObjectSection(object, saved.objectFont.colorSlot));
  }
  // The kept sections go after the drawn objects, so one that was read between two of them moves
  // to the end when saved.
  saved.objects.insert(saved.objects.end(), keptObjects_.begin(), keptObjects_.end());
}
