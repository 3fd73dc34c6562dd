/*
 * Draws the designed filter's ideal response in a plot view and hosts that view in a dialog.
 * RebuildData runs the sweep, describes one graph per chosen curve, hands the graphs to the
 * AnalysisData member, copies the values into its store, settles the axis ranges and adds the
 * mask. The base dialog calls it on opening, and it can be called again after a design, since it
 * starts by clearing the earlier plot. The view keeps a reference to the filter, which must
 * outlive it.
 */
#include "filter/plot/ui/filter_plot_dialog.h"

#include <algorithm>

#include "filter/filter_data.h"
#include "filter/generate/filter_circuit_texts.h"
#include "filter/plot/filter_response.h"
#include "filter/plot/requirements_mask.h"
#include "plots/plot_cursors.h"
#include "plots/plot_scaling.h"

namespace {

constexpr int kAcKind = 1;
// Horizontal and vertical grids and the minor log grids; no data points, ruler, tokens or
// baseline.
constexpr uint32_t kFilterPlotDisplay = kDisplayXGrid | kDisplayYGrid | kDisplayMinorLogGrids;

// Points into the sweep's vectors, so it may not outlive the sweep.
struct ResponseCurve {
  const char* label;
  const std::vector<double>* values;
  int first;  // the first point with a value (phase and delay need a point before)
};

}  // namespace

// ---- CFltDraw

CFltDraw::CFltDraw(const CFilter& filter) : filter_(filter) {
  // Must be set before HostView, which looks up the tool bar's buttons by this kind.
  kind = kWindowFilterResponse;
  analysisKind = kAcKind;
  displayOptions = kFilterPlotDisplay;
  data = &points;
}

std::string CFltDraw::GetGraphLabel(bool with_legend, bool range) const {
  if (!with_legend) return CPlotDraw::GetGraphLabel(with_legend, range);
  const std::string text = FilterDescriptionText(filter_);
  // Without a carriage return find gives npos and the whole text is the label.
  return text.substr(0, text.find('\r'));
}

void CFltDraw::RebuildData() {
  points.ClearGraphs();
  plotObjects.clear();
  normalizations.clear();
  FilterResponseRequest request;
  request.points = filter_.NumberOfDataPoints;
  request.gain = filter_.PlotGain != 0;
  request.phase = filter_.PlotPhase != 0;
  request.delay = filter_.PlotGroupDelay != 0;
  FilterResponseSweep sweep;
  if ((!request.gain && !request.phase && !request.delay) || SweepFilterResponse(filter_, request, sweep) != 0) {
    InvalidateAll();
    return;
  }

  std::vector<ResponseCurve> curves;
  // The gain goes first so that it is graph 0 whenever it is plotted: the mask is tied to graph 0.
  if (request.gain) curves.push_back({"Gain (dB)", &sweep.gain, 0});
  if (request.phase) curves.push_back({"Phase (deg)", &sweep.phase, 1});
  if (request.delay) curves.push_back({"Delay (sec)", &sweep.delay, 1});
  const WaveformDefaults& defaults = CurrentWaveformDefaults();
  // Taken from the sweep, not the request, because the sweep raises a smaller number to 2. Phase
  // and delay, which start at index 1, therefore have at least one point.
  const int n = static_cast<int>(sweep.frequency.size());
  std::vector<PlotGraph> graphs(curves.size());
  for (size_t k = 0; k < curves.size(); ++k) {
    const ResponseCurve& curve = curves[k];
    PlotGraph& g = graphs[k];
    g.flags = kGraphPlot;
    // Separate plots number the groups 1, 2, 3 in curve order; otherwise the curves share group 1.
    g.plotGroup = filter_.SeparatePlots ? static_cast<int>(k) + 1 : 1;
    g.xLinear = false;
    g.yLinear = true;
    g.style = defaults.analysisStyles[k % defaults.analysisStyles.size()];
    g.style.reserved = 0;
    g.style.rainbow = 0;
    g.xText = "F";
    g.yText = curve.label;
    g.valueFormat = {defaults.xValueFormat, defaults.yValueFormat};
    g.scaleFormat = {defaults.xScaleFormat, defaults.yScaleFormat};
    // X runs over the sweep exactly; Y takes a rounded range around the values.
    g.xAuto = false;
    g.xMin = sweep.frequency[static_cast<size_t>(curve.first)];
    g.xMax = sweep.fmax;
    g.yAuto = true;
    for (int i = curve.first; i < n; ++i) {
      const double y = (*curve.values)[static_cast<size_t>(i)];
      g.dataMinY = std::min(g.dataMinY, y);
      g.dataMaxY = std::max(g.dataMaxY, y);
    }
    g.dataMinX = g.xMin;
    g.dataMaxX = g.xMax;
    g.rangeMode = {kRangeSettled, kRangeAutomatic};
  }
  // The graphs are moved away here; later steps work on the copy held by points.
  if (points.AdoptGraphs(std::move(graphs), static_cast<int>(curves.size()), kAcKind) != 0) {
    InvalidateAll();
    return;
  }
  WaveformStore& store = points.Store();
  if (store.BeginRun(RunRecord{}) != 0) {
    InvalidateAll();
    return;
  }
  for (size_t k = 0; k < curves.size(); ++k) {
    const int graph = static_cast<int>(k);
    for (int i = curves[k].first; i < n; ++i) {
      if (store.AddRunPoint(graph) != 1) break;
      // Looked up again after each added point, because newestIndex moves with it.
      const StoreGraph& stored = store.Graphs()[k];
      store.SetValue(stored.rows[kStoreRowX], stored.newestIndex, sweep.frequency[static_cast<size_t>(i)]);
      store.SetValue(stored.rows[kStoreRowY], stored.newestIndex, (*curves[k].values)[static_cast<size_t>(i)]);
    }
  }
  std::vector<PlotGraph>& adopted = points.MutableGraphs();
  points.sameYScales = false;
  // The order matters: the ranges start from the data, are then shared within a plot group and are
  // rounded last, so curves in one plot end up with one scale.
  SetAutoAxesToData(adopted);
  const PlotScaleContext context = points.ScaleContext(false);
  ShareGroupRanges(adopted, context);
  ComputeNiceRanges(adopted, context, true, true, true);
  // Set again on each rebuild, so display options changed in the view last until the next design.
  displayOptions = kFilterPlotDisplay;

  // The requirements behind the gain.
  AddSpecificationMask(filter_, plotObjects);
  // The earlier cursor places belonged to the replaced data.
  if (mode == kModeCursor) PlaceAllCursors(points, alignCursors);
  InvalidateAll();
}

// ---- CFltPlotDlg

DialogPosition CFltPlotDlg::savedPosition;
// A default QSize is -1 by -1, which PlotDialogRect takes as no saved size.
QSize CFltPlotDlg::savedSize;

CFltPlotDlg::CFltPlotDlg(const CFilter& filter, QWidget* sheet)
    : CPlotDlg(kFilterPlotTemplate, &savedPosition, &savedSize, sheet), view_(filter) {
  setWindowTitle("Plot");
  // The base class is constructed before view_, so the view can be handed over only in this body.
  // As a member it is destroyed before the QWidget base, and leaves the parent's child list by
  // itself.
  HostView(view_);
}
