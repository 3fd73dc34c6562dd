// Zooming and panning the 2D plot view: the Scope menu's commands and keys, the wheel with Ctrl,
// a box dragged in Scale mode and a right-button drag. Each change saves the scales it replaces
// first, so that Undo (Ctrl+Z) goes back and Undo again forward.
#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>

#include "framework/ui/draw_context.h"
#include "plots/plot_scaling.h"
#include "plots/plot_zoom.h"
#include "plots/ui/plot_tools.h"
#include "plots/ui/plot_view.h"

namespace {


// Graphs without this flag keep their scales in a box zoom or a drag, though SaveScales and
// UndoZoom still handle them so that the indexes match.
bool IsZoomGraph(const PlotGraph& graph) { return (graph.flags & kGraphPlot) != 0; }

}  // namespace

void CAPDraw::InstallZoomCommands() {
  // The test runs at each menu update, not once here, so the items follow data that appears or
  // goes later.
  const auto has_data = [this] { return data != nullptr && data->PlottedGraphCount() > 0; };
  MapCommand(kCommandPlotZoomIn, [this](int) { OnZoomIn(); });
  MapCommand(kCommandPlotZoomOut, [this](int) { OnZoomOut(); });
  for (const int id : {kCommandPlotZoomIn, kCommandPlotZoomOut}) {
    MapUpdate(id, [this, has_data](CommandState& state) { state.Enable(has_data() && !running); });
  }
  MapCommandRange(kPanLeft, kPanDown, [this](int command) { OnPanKey(command); });
  MapUpdateRange(kPanLeft, kPanDown, [this, has_data](CommandState& state) { state.Enable(has_data() && !running); });
  MapCommand(kCommandRestoreLimitScales, [this](int) { OnRestoreLimitScales(); });
  MapUpdate(kCommandRestoreLimitScales, [this, has_data](CommandState& state) { state.Enable(has_data() && !running); });
  // Ctrl+Alt+S: the automatic ranges of every plot are rounded from the table of mantissas, or
  // by decades again; a beep tells that the table rounding is on.
  MapCommand(kCommandTableRounding, [](int) {
    // The flag belongs to no view, so switching it here changes the rounding for all of them.
    // Nothing is redrawn at this point.
    PlotTableRounding = !PlotTableRounding;
    if (PlotTableRounding) QApplication::beep();
  });
  MapUpdate(kCommandTableRounding, [](CommandState& state) { state.Enable(true); });
}

void CAPDraw::OnZoomIn() { ZoomCurrentGroup(true); }

void CAPDraw::OnZoomOut() { ZoomCurrentGroup(false); }

// Zooms the whole plot group of the current graph, not that graph alone. The scales are saved
// before ZoomGroup because it changes the graphs in place.
void CAPDraw::ZoomCurrentGroup(bool in) {
  const int current = CurrentGraph();
  if (current < 0 || running) return;
  SaveScales();
  ZoomGroup(data->MutableGraphs(), data->Graphs()[static_cast<size_t>(current)].plotGroup, in);
  InvalidateAll();
}

void CAPDraw::OnPanKey(int command) {
  const int current = CurrentGraph();
  if (current < 0 || running) return;
  SaveScales();
  PanGroup(data->MutableGraphs(), data->Graphs()[static_cast<size_t>(current)].plotGroup, command);
  InvalidateAll();
}

void CAPDraw::OnRestoreLimitScales() {
  if (data == nullptr || running) return;
  SaveScales();
  if (RestoreLimitScales(data->MutableGraphs())) InvalidateAll();
}

// Keeps one entry for each graph, in graph order, as xMin, yMin, xMax, yMax. UndoZoom reads the
// entries by the same positions, so both must change together. Only one set is kept: a second save
// drops the first.
void CAPDraw::SaveScales() {
  if (data == nullptr) return;
  savedScales_.clear();
  for (const PlotGraph& g : data->Graphs()) savedScales_.push_back({g.xMin, g.yMin, g.xMax, g.yMax});
  // Undo (the view's one-step undo) exchanges the shown scales with these.
  if (UndoRecordingSuspended) return;
  ClearUndo(false);
  lastAction = kUndoPlotScales;
}

void CAPDraw::UndoZoom() {
  // If graphs were added or removed since the save, the entries no longer match and nothing is
  // exchanged.
  if (data == nullptr || savedScales_.size() != data->Graphs().size()) return;
  std::vector<PlotGraph>& graphs = data->MutableGraphs();
  for (size_t i = 0; i < graphs.size(); ++i) {
    PlotGraph& g = graphs[i];
    std::array<double, 4> shown{g.xMin, g.yMin, g.xMax, g.yMax};
    g.xMin = savedScales_[i][0];
    g.yMin = savedScales_[i][1];
    g.xMax = savedScales_[i][2];
    g.yMax = savedScales_[i][3];
    // The entry takes the scales just replaced, which makes the next undo a redo. With 0 to 10
    // saved and 2 to 4 shown, the first call shows 0 to 10 and saves 2 to 4.
    savedScales_[i] = shown;
    if (IsZoomGraph(g)) {
      SetAxisFormats(g, 0);
      SetAxisFormats(g, 1);
    }
  }
  InvalidateAll();
}

// Turns the dragged box into new ranges for every plot of the pressed graph's group. The pixels
// are converted through each graph's own layout, so layouts_ must run parallel to the graphs.
void CAPDraw::ZoomToBox(const QPoint& press, const QPoint& release, int graph) {
  if (data == nullptr || graph < 0 || static_cast<size_t>(graph) >= layouts_.size()) return;
  const QRect plot = layouts_[static_cast<size_t>(graph)].plot;
  // Only the press is moved into the plot rectangle: with the left edge at 50, a press at 40
  // counts as 50. The release is taken as it comes.
  const QPoint a(std::clamp(press.x(), plot.left(), plot.right()), std::clamp(press.y(), plot.top(), plot.bottom()));
  // A click without a drag leaves before SaveScales, so it does not use up the undo step.
  if (a == release) return;
  SaveScales();
  std::vector<PlotGraph>& graphs = data->MutableGraphs();
  const int group = graphs[static_cast<size_t>(graph)].plotGroup;
  for (size_t i = 0; i < graphs.size(); ++i) {
    PlotGraph& g = graphs[i];
    if (!IsZoomGraph(g) || g.plotGroup != group) continue;
    const GraphLayout& layout = layouts_[i];
    const double x0 = PixelToValue(layout.x, a.x());
    const double x1 = PixelToValue(layout.x, release.x());
    const double y0 = PixelToValue(layout.y, a.y());
    const double y1 = PixelToValue(layout.y, release.y());
    // A box with no width, or no height on an analog graph, changes nothing.
    if (x0 == x1 || (y0 == y1 && !g.digital)) continue;
    // Each pair is sorted, so the direction of the drag does not matter: from 8 back to 3 gives 3
    // to 8.
    const double ends[2][2] = {{std::min(x0, x1), std::max(x0, x1)}, {std::min(y0, y1), std::max(y0, y1)}};
    for (int axis = 0; axis < (g.digital ? 1 : 2); ++axis) {
      // The direction has to be read before the range is replaced by sorted ends; KeepOrientation
      // then uses it so that a reversed axis stays reversed.
      const bool ascending = AxisMinimum(g, axis) <= AxisMaximum(g, axis);
      // A refused X range also leaves Y alone, whereas a refused Y range keeps the X already set.
      if (!SetRangeChecked(g, axis, ends[axis][0], ends[axis][1])) break;
      KeepOrientation(g, axis, ascending);
      SetAxisFormats(g, axis);
    }
  }
  InvalidateAll();
}

// Shifts the group so that the value under the previous point comes under the current one. It
// saves no scales: PlotZoomTool::Press does that once, so one undo takes back the whole drag.
bool CAPDraw::PanByDrag(const QPoint& current, const QPoint& previous) {
  const int graph = GraphAtPoint(current);
  if (graph < 0 || current == previous) return false;
  std::vector<PlotGraph>& graphs = data->MutableGraphs();
  const int group = graphs[static_cast<size_t>(graph)].plotGroup;
  for (size_t i = 0; i < graphs.size(); ++i) {
    PlotGraph& g = graphs[i];
    if (!IsZoomGraph(g) || g.plotGroup != group) continue;
    const GraphLayout& layout = layouts_[i];
    for (int axis = 0; axis < (g.digital ? 1 : 2); ++axis) {
      const AxisMapping& mapping = axis == 0 ? layout.x : layout.y;
      const double a = PixelToValue(mapping, axis == 0 ? previous.x() : previous.y());
      const double b = PixelToValue(mapping, axis == 0 ? current.x() : current.y());
      const double low = AxisMinimum(g, axis);
      const double high = AxisMaximum(g, axis);
      if (AxisLinear(g, axis)) {
        // Dragging from 4 to 6 on an axis of 0 to 10 gives -2 to 8.
        SetRangeChecked(g, axis, low - (b - a), high - (b - a));
      } else if (a > 0.0 && b > 0.0) {
        // On a logarithmic axis the shift is a ratio: dragging from 10 to 100 on 1 to 1000 divides
        // both ends by 10, giving 0.1 to 100.
        SetRangeChecked(g, axis, low / (b / a), high / (b / a));
      }
      SetAxisFormats(g, axis);
    }
  }
  InvalidateAll();
  return true;
}

bool PlotZoomTool::Press(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  pressPoint_ = at;
  lastPoint_ = at;
  if (event.button() == Qt::RightButton) {
    view_.SaveScales();
    return true;
  }
  const int graph = view_.GraphAtPoint(at);
  if (event.button() != Qt::LeftButton || graph < 0) return true;
  pressedGraph_ = graph;
  // The box is made once and reused. The view is its Qt parent and deletes it.
  if (box_ == nullptr) box_ = new QRubberBand(QRubberBand::Rectangle, &view_);
  box_->setGeometry(QRect(at, QSize()));
  box_->show();
  return true;
}

// The visible box is itself the drag state, so showing or hiding it starts or ends the drag.
bool PlotZoomTool::Dragging() const { return box_ != nullptr && box_->isVisible(); }

bool PlotZoomTool::Move(QMouseEvent& event) {
  if (!Dragging()) return false;
  box_->setGeometry(QRect(pressPoint_, event.position().toPoint()).normalized());
  return true;
}

bool PlotZoomTool::Release(QMouseEvent& event) {
  if (!Dragging() || event.button() != Qt::LeftButton) return false;
  box_->hide();
  view_.ZoomToBox(pressPoint_, event.position().toPoint(), pressedGraph_);
  pressedGraph_ = -1;
  return true;
}

bool PlotZoomTool::Pan(QMouseEvent& event) {
  const QPoint at = event.position().toPoint();
  if ((event.buttons() & Qt::RightButton) == 0 || at == lastPoint_) return false;
  // The last point advances only after a successful pan. Movement off the graphs is therefore made
  // up for when the pointer comes back over one.
  if (view_.PanByDrag(at, lastPoint_)) lastPoint_ = at;
  return true;
}
