/*
 * Measures curves from the runs of an analysis and shows them as graphs in a window of their own.
 * RebuildData is the central path: it clears the old graphs, measures the curves over the current
 * grid and has StorePoints put the results into the view's own plot data, where the axes are
 * scaled. It must run after any change to `curves`. ApplyRecord and StoreRecord carry the settings
 * from and to the circuit's saved form, and the two functions at the end open a new or a saved
 * window.
 */
#include "specialplots/ui/performance_window.h"

#include <algorithm>

#include "core/error_codes.h"
#include "core/show_message.h"
#include "framework/ui/draw_tool_bar.h"
#include "platform/ui/control_ids.h"
#include "plots/plot_scaling.h"
#include "specialplots/ui/performance_sheet.h"
#include "specialplots/ui/special_plot_print.h"

namespace {

// The modes the window offers: selecting, zooming and the cursors with their tools. Graphic
// objects are not drawn here: the window shows the objects its circuit file gave it and those
// pasted into it, which Select mode moves and opens.
constexpr int kPerformanceModes[] = {kModeSelect, kModeScale, kModeCursor};

// A curve's graph: its plot group, style, labels, formats and ranges from the curve's settings,
// its data extent from the measured points.
void PrepareGraph(const PlotSpec& spec, const PerformanceCurve& curve, PlotGraph& g) {
  g.flags = kGraphPlot;
  // A plot number outside the range is brought to the nearest valid plot; 0 becomes 1.
  g.plotGroup = std::clamp(spec.plotNum, 1, kPlotGroupCount);
  g.hidden = curve.hidden;
  g.xLinear = curve.xLinear;
  g.yLinear = curve.yLinear;
  g.style = spec.style;
  g.xText = curve.xLabel;
  g.yText = curve.yLabel;
  g.valueFormat = spec.valueFormat;
  g.scaleFormat = spec.scaleFormat;
  // Widens the extent point by point; a curve without points keeps the extent the graph started
  // with.
  for (const PerformancePoint& p : curve.points) {
    g.dataMinX = std::min(g.dataMinX, p.x);
    g.dataMaxX = std::max(g.dataMaxX, p.x);
    g.dataMinY = std::min(g.dataMinY, p.y);
    g.dataMaxY = std::max(g.dataMaxY, p.y);
  }
  // Index 0 is X and 1 is Y in the curve's arrays. The stored range is copied even for an
  // automatic axis, and rangeMode tells which of the two applies.
  g.xAuto = spec.autoScale[0] != 0;
  g.yAuto = spec.autoScale[1] != 0;
  g.xMin = spec.rangeMin[0];
  g.xMax = spec.rangeMax[0];
  g.yMin = spec.rangeMin[1];
  g.yMax = spec.rangeMax[1];
  g.rangeMode = {g.xAuto ? kRangeAutomatic : kRangeSettled, g.yAuto ? kRangeAutomatic : kRangeSettled};
}

}  // namespace

CPMDraw::CPMDraw() : MeasuringPlotView(static_cast<CANDraw&>(*this)) {
  kind = kWindowPerformance;
  data = &points;
  // A new window takes the colours and text font of new analysis plots.
  TakeNewPlotColors();
  SetOfferedCommands(std::vector<int>(std::begin(kPerformanceModes), std::end(kPerformanceModes)));
  MapSpecialPlotPrintCommands(*this);
  MapCommand(kCommandProperties, [this](int) { ShowPerformanceSheet(1); });
  // Disabled while the source is busy; ShowPerformanceSheet makes the same test for callers that
  // do not come through the command.
  MapUpdate(kCommandProperties, [this](CommandState& state) { state.Enable(!SourceBusy()); });
}

std::string CPMDraw::GetGraphLabel(bool, bool) const { return title; }

// If memory runs out, emplace_back leaves `curves` as it was, and the return code tells the caller
// that the message has been shown.
int CPMDraw::AddPlot() {
  try {
    curves.emplace_back();
  } catch (const std::bad_alloc&) {
    ShowMessage("E", kErrorOutOfMemory);
    return kErrorReported;
  }
  curves.back().Init(static_cast<int>(curves.size()) - 1, Grid());
  RebuildData();
  return kOk;
}

// Old graphs and measurements go first, so a grid without data leaves an empty window and not
// stale curves. In that case the title and caption stay as they were.
void CPMDraw::RebuildData() {
  const RunGrid grid = Grid();
  points.ClearGraphs();
  measured.clear();
  if (!PerformanceDataExists(grid)) {
    InvalidateAll();
    return;
  }
  // Comes before the caption update, which reads the title.
  if (autoTitle) title = BuildTitle(curves, grid);
  if (auto* f = dynamic_cast<CPMFrame*>(frame)) f->UpdateCaption();
  measured = BuildPerformanceCurves(curves, grid);
  StorePoints();
  InvalidateAll();
}

// One graph per curve in the view's own plot data, with the curve's points as one run.
void CPMDraw::StorePoints() {
  std::vector<PlotGraph> graphs(curves.size());
  for (size_t j = 0; j < curves.size(); ++j) PrepareGraph(curves[j], measured[j], graphs[j]);
  // `measured` and `curves` run in parallel, so graph j, curve j and store graph j all mean the
  // same curve.
  if (points.AdoptGraphs(std::move(graphs), static_cast<int>(curves.size()), kKindTransient) != kOk) return;
  WaveformStore& store = points.Store();
  if (store.BeginRun(RunRecord{}) != kOk) return;
  for (size_t j = 0; j < measured.size(); ++j) {
    const int graph = static_cast<int>(j);
    for (const PerformancePoint& p : measured[j].points) {
      // A refused point ends this curve only; the loop goes on with the next one.
      if (store.AddRunPoint(graph) != 1) break;
      // Looked up after each add, so that newestIndex is that of the point just added.
      const StoreGraph& stored = store.Graphs()[j];
      store.SetValue(stored.rows[kStoreRowX], stored.newestIndex, p.x);
      store.SetValue(stored.rows[kStoreRowY], stored.newestIndex, p.y);
    }
  }
  std::vector<PlotGraph>& adopted = points.MutableGraphs();
  // The order matters: automatic axes take their data extent first, then the curves of a plot
  // share ranges, and rounding works on the shared result.
  SetAutoAxesToData(adopted);
  PlotScaleContext context = points.ScaleContext(false);
  ShareGroupRanges(adopted, context);
  ComputeNiceRanges(adopted, context, true, true, true);
}

// Returns true only when the sheet ends with OK; a busy source and a Cancel both give false.
bool CPMDraw::ShowPerformanceSheet(int start_mode) {
  if (SourceBusy()) return false;
  CPMPropSheet sheet(*this, start_mode, window());
  if (sheet.DoModal() != kIdOk) return false;
  MarkCircuitModified();
  return true;
}

void CPMDraw::ApplyRecord(const PerformanceWindowRecord& saved) {
  // The whole record is kept because StoreRecord starts from it, so fields this view does not edit
  // are saved again unchanged.
  record = saved;
  TakeWindowRecord(saved);
  title = saved.title;
  autoTitle = saved.autoTitle != 0;
  curves = saved.curves;
  displayOptions_ = saved.options;
  // Starts from the current colours, so values that are not set below stay as they are.
  PlotColorValues colors = PlotColors();
  colors.textFont = saved.font;
  colors.gridSlot = saved.gridColor;
  colors.graphBackgroundSlot = saved.graphBackground;
  colors.windowBackgroundSlot = saved.windowBackground;
  colors.selectSlot = saved.selectColor;
  colors.selectBoxSlot = saved.selectBoxColor;
  colors.objectFont = saved.objectFont;
  SetPlotColors(colors);
  points.sameYScales = saved.sameYScales != 0;
  // The cursor setting is kept per analysis kind, and a kind outside the table has no slot.
  if (analysisKind >= 0 && analysisKind < kAnalysisKindCount) {
    horizontalCursor[static_cast<size_t>(analysisKind)] = saved.horizontalCursor != 0;
  }
  trackerIntercept = saved.trackerIntercept != 0;
  trackerMouse = saved.trackerMouse != 0;
  trackerCursor = saved.trackerCursor != 0;
}

// The counterpart of ApplyRecord: a setting added to one must be added to the other, or it is lost
// between saving and opening.
void CPMDraw::StoreRecord(AnalysisFileData& file) {
  PerformanceWindowRecord saved = record;
  FillWindowRecord(saved);
  saved.title = title;
  saved.autoTitle = autoTitle ? 1 : 0;
  saved.curves = curves;
  saved.options = displayOptions_;
  const PlotColorValues colors = PlotColors();
  saved.font = colors.textFont;
  saved.gridColor = colors.gridSlot;
  saved.graphBackground = colors.graphBackgroundSlot;
  saved.windowBackground = colors.windowBackgroundSlot;
  saved.selectColor = colors.selectSlot;
  saved.selectBoxColor = colors.selectBoxSlot;
  saved.objectFont = colors.objectFont;
  saved.sameYScales = points.sameYScales ? 1 : 0;
  if (analysisKind >= 0 && analysisKind < kAnalysisKindCount) {
    saved.horizontalCursor = horizontalCursor[static_cast<size_t>(analysisKind)] ? 1 : 0;
  }
  saved.trackerIntercept = trackerIntercept ? 1 : 0;
  saved.trackerMouse = trackerMouse ? 1 : 0;
  saved.trackerCursor = trackerCursor ? 1 : 0;
  file.performanceWindows.push_back(std::move(saved));
}

CPMFrame::CPMFrame() {
  kind = kWindowPerformance;
  view = &view_;
  // Gives RebuildData its way back to UpdateCaption when the title changes.
  view_.frame = this;
  SetView(&view_);
  // The window's own tool bar: selecting, zooming, the cursors and their tools, the display
  // options and the properties.
  SetupWindowToolBar(view_);
}

void CPMFrame::UpdateCaption() { SetTitle("Performance:" + view_.title); }

// The first curve is added before the sheet opens, so that the sheet has one to edit. Returns null
// when the sheet does not end with OK, and the window is then closed.
CPMFrame* ShowPerformanceWindow(CG2DDraw& plot) {
  CPMFrame* frame = NewMeasuringFrame<CPMFrame>(plot);
  CPMDraw& view = frame->View();
  view.CopyDisplayWordFromPlot(plot);
  // Set here as well because RebuildData returns before its caption update when there is no data.
  frame->UpdateCaption();
  view.AddPlot();
  frame->ShowMaximized();
  if (!view.ShowPerformanceSheet(2)) {
    // Not the user's close of a window the circuit keeps.
    view.CloseWithAnalysis();
    return nullptr;
  }
  return frame;
}

CPMFrame* OpenPerformanceWindow(CG2DDraw& plot, const PerformanceWindowRecord& saved) {
  CPMFrame* frame = NewMeasuringFrame<CPMFrame>(plot);
  CPMDraw& view = frame->View();
  // Must come first: the caption needs the saved title and RebuildData the saved curves.
  view.ApplyRecord(saved);
  frame->UpdateCaption();
  frame->AdjustForFrameEdges(saved.placement);
  view.RebuildData();
  return frame;
}
