// What the windows that measure an analysis plot view's stored runs share (the performance,
// Monte Carlo and 3D windows): the plot view they measure, which lists them among its dependent
// windows and rebuilds them after its runs; the run grid of its analysis; their leaving the list
// when they close (the circuit then loses the window) or when the analysis ends; their place on
// the circuit's printed page of windows per analysis kind; and the fields of their circuit-file
// record that every kind keeps alike.
#pragma once

#include <array>

#include <QObject>
#include <QPointer>

#include "circuitfiles/plot_window_records.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/dependent_plot.h"
#include "specialplots/run_counting.h"

class MeasuringPlotView : public DependentPlot {
 public:
  MeasuringPlotView(const MeasuringPlotView&) = delete;
  MeasuringPlotView& operator=(const MeasuringPlotView&) = delete;

  // The analysis plot view whose runs the window measures (null once it is gone).
  QPointer<CG2DDraw> source;
  // Joins the plot view's dependent windows and takes its analysis kind.
  void AttachTo(CG2DDraw& plot);
  // The grid of the source's runs (empty without a source).
  RunGrid Grid() const;
  // A run of the source is in progress or paused: the window's sheet does not open.
  bool SourceBusy() const;
  // The circuit the window belongs to is changed (a sheet ended with OK).
  void MarkCircuitModified();
  // Leaves the plot view's list and closes: the analysis ends.
  void CloseWithAnalysis() override;
  // The window's frame (null before it has one). A frame closed from the analysis menu's list
  // of windows is hidden: it keeps its place and stays the circuit's.
  CMDIFrame* Frame() const;

  // The window's arrangement on its circuit's printed page of windows, per analysis kind.
  std::array<PrintPreviewSetting, kAnalysisKindCount> printPreview{};
  // The window prints while its analysis plot does: one tile, with the circuit's windows.
  int MeasuringTileCount() const;
  PrintPreviewSetting* ArrangementOfKind(int kind);

  // The record fields every kind keeps alike: the analysis kind, placement, print arrangement
  // and the graphic objects drawn over the window (those the window cannot draw are kept as
  // read). Taken from a saved record, and filled in for the circuit's file.
  void TakeWindowRecord(const PlotWindowRecord& saved);
  void FillWindowRecord(PlotWindowRecord& saved) const;

 protected:
  explicit MeasuringPlotView(CANDraw& view) : view_(view) {}
  // Closed by the user while its analysis is set up: the circuit loses the window.
  ~MeasuringPlotView() override;

 private:
  void LeaveSourceList();
  CANDraw& view_;
  // The object sections of the record that are no plot object the window draws.
  std::vector<KeptLines::Section> keptObjects_;
};

// A new window of a measuring kind over the plot view's runs, among the main window's children;
// it closes with the plot view it measures. `Frame` holds its view as View().
template <class Frame>
Frame* NewMeasuringFrame(CG2DDraw& plot) {
  auto* frame = new Frame;
  frame->View().AttachTo(plot);
  QObject::connect(&plot, &QObject::destroyed, frame, [frame] {
    frame->View().source = nullptr;
    frame->close();
  });
  if (MdiMainFrame* main = UiApplication::Current() != nullptr ? UiApplication::Current()->MainWindow() : nullptr) {
    main->CreateDocumentFrame(frame);
  }
  return frame;
}
