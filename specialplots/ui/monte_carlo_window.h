// The Monte Carlo window of an analysis: one performance measurement of a plotted waveform on
// every Monte Carlo run of the held temperature (specialplots/monte_carlo_values.h), shown as a
// bar histogram over a displayed range, with the lowest value, mean, highest value and standard
// deviation, the list of the values, and the share of the runs the displayed range holds. The
// number of intervals and the displayed range are typed in the window; the measurement in its
// properties sheet, and the texts are drawn in the window's font. It is rebuilt after every run of
// its analysis. The window has its own tool bar.
#pragma once

#include "plots/ui/analysis_menus.h"

#include <array>
#include <string>
#include <vector>

#include <QFont>

#include "circuitfiles/circuit_window_data.h"
#include "circuitfiles/plot_window_records.h"
#include "core/format_code.h"
#include "expr/expr_compiled.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/plot_view.h"
#include "specialplots/monte_carlo_values.h"
#include "specialplots/plot_spec.h"
#include "specialplots/ui/measuring_plot_view.h"

class QLabel;
class QLineEdit;
class QListWidget;

// "&Add Histogram..." of the Monte Carlo menu.
// "&Statistics" of the window's context menu: the Monte Carlo report of its values.
constexpr int kCommandMonteCarloStatistics = 17160;
// "&Font...": the window's text font.
constexpr int kCommandMonteCarloFont = 17452;

// Controls of the window.
constexpr int kIdValueList = 13902;
constexpr int kIdFirstStatisticLabel = 13903;  // Low, Mean, High, Sigma
constexpr int kIdFirstStatisticValue = 13907;
constexpr int kIdPercentDisplayed = 13911;
constexpr int kIdIntervalsEdit = 13915;
constexpr int kIdLowEdit = 13916;
constexpr int kIdHighEdit = 13917;

class CMCDraw : public CANDraw, public MeasuringPlotView {
 public:
  CMCDraw();
  ~CMCDraw() override;

  uint32_t& DisplayOptions() override { return displayOptions_; }

  PlotSpec spec;
  CRPNHeader condition;
  MonteCarloValues values;
  int intervals = kDefaultIntervals;
  // Set by every rebuild: the next paint takes the displayed range from the data.
  bool rangeReset = true;
  double displayedLow = 0.0;
  double displayedHigh = 0.0;
  std::string lowText;
  std::string highText;
  FormatCode valueFormat;
  std::string title;
  bool autoTitle = true;
  // What the last paint counted.
  std::vector<int> counts;
  double percentShown = 0.0;

  void RebuildData() override;
  MonteCarloStatistics Statistics() const;
  std::string FormatValue(double value) const;
  // The properties sheet; true when it ended with OK, which marks the circuit changed.
  bool ShowMonteCarloSheet(int start_mode);

  // ---- The window as its circuit file keeps it. The record holds the window's fonts and
  // colours (the histogram is drawn with them) and what it does not show itself (its tool bar and
  // objects), and is written back with them.
  MonteCarloWindowRecord record;
  // Takes the title, measurement, intervals, value format, fonts, colours and print arrangement
  // of a record.
  void ApplyRecord(const MonteCarloWindowRecord& saved);
  void StoreRecord(AnalysisFileData& file) override;
  void OnDraw(DrawContext& dc) override;
  // The graphic objects are kept with the circuit.
  void PlotObjectsChanged() override { MarkCircuitModified(); }
  // The objects stay as they are while the analysis runs.
  bool ObjectsBusy() const override { return SourceBusy(); }
  // The Font command: the font dialog for the window's text font; the histogram is drawn again.
  void ChooseTextFont();
  // The font the histogram's texts are drawn in: the window's font at a point size that follows
  // the histogram's width.
  QFont HistogramFont(int width) const;

  // The window's controls.
  QListWidget* valueList = nullptr;
  QLabel* statisticValues[4] = {};
  QLabel* percentDisplayed = nullptr;
  QLineEdit* intervalsEdit = nullptr;
  QLineEdit* lowEdit = nullptr;
  QLineEdit* highEdit = nullptr;
  // Where the histogram is drawn.
  QRect histogramRect() const;

  // ---- Printing (specialplots/ui/special_plot_print.cpp): the window is one tile of its
  // circuit's page of windows, arranged per analysis kind.
  int PrintTileCount() const override { return MeasuringTileCount(); }
  PrintPreviewSetting* PrintTileArrangement(int /*tile*/, int kind) override { return ArrangementOfKind(kind); }
  void PrintTile(QPainter& painter, const QRect& rect, double to_printer, int tile, bool monochrome) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The right button's menu: "&Statistics", enabled while no run goes; the main window carries
  // the command out (it writes the report and shows it in a text window).
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void TakeDisplayedRange();
  void DrawHistogram(DrawContext& dc);
  uint32_t displayOptions_ = 0;
};

class CMCFrame : public CANFrame {
 public:
  CMCFrame();
  CMCDraw& View() { return view_; }
  void UpdateCaption();

 private:
  CMCDraw view_;
};

// The command: a new Monte Carlo window over the plot view's runs, its properties sheet opened
// at once; cancelling the sheet closes it. The window, or null when it closed.
CMCFrame* ShowMonteCarloWindow(CG2DDraw& plot);
// A Monte Carlo window over the plot view's runs as its circuit keeps it: placed and measured at
// once, without the sheet.
CMCFrame* OpenMonteCarloWindow(CG2DDraw& plot, const MonteCarloWindowRecord& saved);
