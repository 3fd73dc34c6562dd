// What the performance, 3D and Monte Carlo windows share: each measures the stored runs of one
// analysis plot view (its source), is on that view's list of dependent windows while both live,
// is rebuilt after every run of the analysis, and closes when the analysis ends or the analysis
// window goes.
#pragma once

#include <QObject>
#include <QPointer>

#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/dependent_plot.h"
#include "specialplots/run_counting.h"

class MeasuringPlotView : public DependentPlot {
 public:
  // `view` is the window's own view (the derived class), which takes the source's analysis kind.
  explicit MeasuringPlotView(CANDraw& view) : view_(view) {}
  // Leaves the source's list; a window the user closes while its analysis is set up is one the
  // circuit no longer keeps.
  ~MeasuringPlotView() override;
  MeasuringPlotView(const MeasuringPlotView&) = delete;
  MeasuringPlotView& operator=(const MeasuringPlotView&) = delete;

  // The analysis plot view whose runs the window measures (null once it is gone).
  QPointer<CG2DDraw> source;
  void AttachTo(CG2DDraw& plot);
  // The grid of the source's runs (empty without a source).
  RunGrid Grid() const;
  // A run of the source is in progress or paused: the window's sheet waits.
  bool SourceBusy() const;
  // The circuit changed (a sheet ended with OK).
  void MarkCircuitChanged();
  void CloseWithAnalysis() override;

 private:
  void LeaveSource();
  CANDraw& view_;
};

// A new frame of a measuring window over the plot view's runs, among the main window's children;
// it closes when the plot view goes.
template <typename Frame>
Frame* NewMeasuringFrame(CG2DDraw& plot) {
  auto* frame = new Frame;
  frame->View().AttachTo(plot);
  QObject::connect(&plot, &QObject::destroyed, frame, [frame] {
    frame->View().source = nullptr;
    frame->close();
  });
  if (MdiMainFrame* main = UiApplication::Current() != nullptr ? UiApplication::Current()->MainWindow() : nullptr) {
    main->AddChildFrame(frame);
  }
  return frame;
}
