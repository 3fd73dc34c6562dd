// The performance plot window of an analysis: for a stepped, temperature-list or Monte Carlo
// analysis, each curve plots a performance function of one of the analysis plot's waveforms,
// one point per run, against a step variable (specialplots/performance_curves.h measures them).
// The view keeps the measured points in plot data of its own, one graph per curve (curves with
// the same plot number share a plot), and draws them with the 2D plot's drawing, in its own
// colours and text font. It is rebuilt after every run of its analysis and whenever its
// properties change. The window has its own tool bar.
#pragma once

#include "plots/ui/analysis_menus.h"

#include <array>
#include <string>
#include <vector>

#include "circuitfiles/circuit_window_data.h"
#include "circuitfiles/plot_window_records.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/plot_view.h"
#include "specialplots/performance_curves.h"
#include "specialplots/plot_spec.h"
#include "specialplots/ui/measuring_plot_view.h"

// "&Add Performance Window..." of the Analysis menu.

class CPMDraw : public CAPDraw, public MeasuringPlotView {
 public:
  CPMDraw();

  uint32_t& DisplayOptions() override { return displayOptions_; }
  std::string GetGraphLabel(bool with_legend, bool range) const override;

  // The curves, and what the last rebuild measured of each.
  std::vector<PlotSpec> curves;
  std::vector<PerformanceCurve> measured;
  bool autoTitle = true;

  // Adds a curve with the defaults of its number and rebuilds.
  int AddPlot();
  void RebuildData() override;
  // Opens the properties sheet (start mode 1 from the Properties command, 2 for a new window);
  // true when it ended with OK, which marks the circuit changed.
  bool ShowPerformanceSheet(int start_mode);

  // ---- The window as its circuit file keeps it. The record holds what the window does not
  // show itself (its tool bar and objects) and is written back with them.
  PerformanceWindowRecord record;
  // Takes the title, curves, colours, fonts, display options, print arrangement and cursor tools
  // of a record.
  void ApplyRecord(const PerformanceWindowRecord& saved);
  void StoreRecord(AnalysisFileData& file) override;
  // The Font command changed the window's font, which its circuit keeps.
  void ViewSettingsChanged() override { MarkCircuitModified(); }
  // The graphic objects are kept with the circuit.
  void PlotObjectsChanged() override { MarkCircuitModified(); }
  // The objects stay as they are while the analysis runs.
  bool ObjectsBusy() const override { return CAPDraw::ObjectsBusy() || SourceBusy(); }

  // The window's own plot data: one graph per curve.
  AnalysisData points;

  // ---- Printing (specialplots/ui/special_plot_print.cpp): the window is one tile of its
  // circuit's page of windows, arranged per analysis kind.
  int PrintTileCount() const override { return MeasuringTileCount(); }
  PrintPreviewSetting* PrintTileArrangement(int /*tile*/, int kind) override { return ArrangementOfKind(kind); }
  void PrintTile(QPainter& painter, const QRect& rect, double to_printer, int tile, bool monochrome) override;

 private:
  void StorePoints();
  uint32_t displayOptions_ = 0x18;  // both grids
};

class CPMFrame : public CAPFrame {
 public:
  CPMFrame();
  CPMDraw& View() { return view_; }
  // "Performance:<title>".
  void UpdateCaption();

 private:
  CPMDraw view_;
};

// The Analysis menu's command: a new performance window over the plot view's runs with one
// curve, its properties sheet opened at once; the window closes when the sheet is cancelled.
// Returns the window, or null when it closed.
CPMFrame* ShowPerformanceWindow(CG2DDraw& plot);
// A performance window over the plot view's runs as its circuit keeps it: placed and measured at
// once, without the sheet.
CPMFrame* OpenPerformanceWindow(CG2DDraw& plot, const PerformanceWindowRecord& saved);
