// Editing the graphic objects of the analysis views: the Select mode's mouse (select, toggle with
// Shift, move the selection, drag a handle, span a box, open an object with a double click), the
// Edit menu on the selected objects through the program-wide clipboard of plot objects, Bring to
// Front and Send to Back, and the Graphics button's menu of the drawing modes. Every change keeps
// the objects as they were for Undo, which exchanges them with the shown ones.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>

#include "circuit/circuit_clipboard.h"
#include "framework/graphic_object.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/graphic_object_dialog.h"
#include "platform/ui/accelerator_table.h"
#include "platform/ui/command_state.h"
#include "plots/ui/analysis_text_sheet.h"
#include "plots/ui/plot_tools.h"
#include "plots/ui/plot_view.h"

namespace {

// The edit keys of the analysis views (Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Z, Delete...).
constexpr int kPlotEditKeysTable = 504;
// A handle is hit within this many pixels of its point.
constexpr int kHandleReach = 3;
// A press moved by less than this many pixels is a click, not a drag.
constexpr int kDragThreshold = 2;
// The first paste lands this far inside the first plot.
constexpr int kFirstPasteInset = 10;

// Objects of kind 0 and tags stay out of Copy and Cut, so a selection that also holds a tag keeps
// the tag in the view after a cut.
bool IsCopyable(const PlotObject& object) { return object.Kind() != 0 && !object.IsTag(); }

// The properties dialog's view of a plot object, and back.
GraphicObject ToGraphicObject(const PlotObject& object) {
  // The copy lets the dialog work on a value of its own, so the plot object stays as it is until
  // FromGraphicObject writes the answers back.
  GraphicObject g;
  g.style = object.kindWord;
  g.attributes = {object.lineWidth, object.linePattern, object.lineColor, object.fillColor, object.hatch, object.state};
  // Each coordinate travels with its side flag, because a point kept beyond a plot's edge has 0.0
  // as its value and only the flag tells where it stands.
  for (const CPointPoly& p : object.points) g.polygon.points.push_back({p.x, p.xSide, p.y, p.ySide});
  g.polygon.background = object.layer;
  g.font = object.font;
  g.text = object.text;
  return g;
}

// Writes the dialog's answers over an existing object. State, text, graphs and the two end points
// are left alone, so the object keeps its selection and its anchor; points and layer are taken
// back for a polygon only.
void FromGraphicObject(const GraphicObject& g, PlotObject& object) {
  object.kindWord = g.style;
  object.lineWidth = g.attributes.lineWidth;
  object.linePattern = g.attributes.linePattern;
  object.lineColor = g.attributes.lineColor;
  object.fillColor = g.attributes.fillColor;
  object.hatch = g.attributes.fillPattern;
  if (object.Kind() == kPlotPolygon) {
    object.points.clear();
    for (const PolygonPoint& p : g.polygon.points) object.points.push_back({p.x, p.xMode, p.y, p.yMode});
    object.layer = g.polygon.background;
  }
  object.font = g.font;
}

// The properties dialog's answers from a plot view: undo is the whole list's, the view is drawn
// again after the dialog.
class PlotObjectDialogHost : public GraphicObjectHost {
 public:
  explicit PlotObjectDialogHost(CANDraw& view) : view_(view) {}
  int WindowKind() const override { return view_.kind; }
  // The object passed in is ignored: the undo state covers the view's objects together, not the
  // one being edited.
  void SaveUndoObject(const GraphicObject&) override { view_.SaveViewForUndo(); }
  // This and the next two answers do nothing because EditPickedObject reports the change and
  // invalidates the view itself once the dialog returns.
  void EraseObject(const GraphicObject&) override {}
  void Redraw() override {}
  void MarkChanged() override {}

 private:
  CANDraw& view_;
};

}  // namespace

// ---- The Select mode's mouse

bool PlotSelectTool::Press(QMouseEvent& event) {
  // Returning false hands the press on to CDraw; while the objects are busy, no selection or drag
  // begins here.
  if (event.button() != Qt::LeftButton || view_.ObjectsBusy()) return false;
  const QPoint at = event.position().toPoint();
  pressPoint_ = at;
  started_ = false;
  // Shift alone extends the selection. Shift with Control is the way to select from the other
  // modes (see SelectsObjects), so that pair counts as a plain press.
  extendSelection = (event.modifiers() & Qt::ShiftModifier) != 0 && (event.modifiers() & Qt::ControlModifier) == 0;
  // Handles are tried before objects, since a handle lies on or near its own object and would
  // otherwise start a move of the whole object. With Shift the press goes straight to toggling.
  if (!extendSelection && view_.PlotObjectHandleAt(at, object_, handle_)) {
    drag_ = Drag::handle;
    return true;
  }
  const int index = view_.PlotObjectAt(at);
  if (index >= 0) {
    if (extendSelection) {
      view_.TogglePlotObjectSelection(index);
    } else if (!view_.plotObjects[static_cast<size_t>(index)].Selected()) {
      // An object that is already selected keeps the whole selection, so pressing on one of
      // several selected objects drags them all.
      view_.SelectPlotObject(index);
    }
    view_.InvalidateAll();
    // Only a selected object is dragged.
    drag_ = view_.plotObjects[static_cast<size_t>(index)].Selected() ? Drag::objects : Drag::none;
    return true;
  }
  // A plain press on empty ground drops the selection at once; with Shift it is kept for the box
  // to add to.
  if (!extendSelection && view_.SelectPlotObject(-1)) view_.InvalidateAll();
  drag_ = Drag::box;
  return true;
}

bool PlotSelectTool::Move(QMouseEvent& event) {
  if (drag_ == Drag::none) return false;
  const QPoint at = event.position().toPoint();
  // The distance is the sum of both axes: a move of (1, 0) is still a click, (1, 1) reaches 2 and
  // starts the drag. Once started, coming back near the press point does not turn it into a click
  // again.
  if (!started_ && (at - pressPoint_).manhattanLength() < kDragThreshold) return true;
  // A handle drag changes the object with each move, so the old state is saved once, before the
  // first change. Saving on later moves would leave Undo with a half-dragged object.
  if (!started_ && drag_ == Drag::handle) view_.SaveViewForUndo();
  started_ = true;
  switch (drag_) {
    case Drag::handle:
      view_.MovePlotObjectHandle(object_, handle_, at);
      view_.InvalidateAll();
      break;
    case Drag::objects:
    case Drag::box: {
      // The band is created on first use as a child of the view, which owns it, and is reused by
      // later drags.
      if (band_ == nullptr) band_ = new QRubberBand(QRubberBand::Rectangle, &view_);
      // Moving objects shows only their outline, shifted by the distance from the press point; the
      // objects themselves move on release.
      const QRect shown = drag_ == Drag::box ? QRect(pressPoint_, at).normalized()
                                             : view_.SelectedPlotObjectsRect().translated(at - pressPoint_);
      band_->setGeometry(shown);
      band_->show();
      break;
    }
    case Drag::none:
      break;
  }
  return true;
}

bool PlotSelectTool::Release(QMouseEvent& event) {
  if (drag_ == Drag::none || event.button() != Qt::LeftButton) return false;
  const Drag drag = drag_;
  // The drag ends here whatever follows, so the kind is kept in a local for the switch below.
  drag_ = Drag::none;
  if (band_ != nullptr) band_->hide();
  // A press without a drag has done its work in Press already: the selection is set and nothing
  // moves.
  if (!started_) return true;
  const QPoint at = event.position().toPoint();
  switch (drag) {
    case Drag::handle:
      // The undo state was saved when the handle first moved, so only the finished change is
      // reported here.
      view_.PlotObjectsChanged();
      view_.InvalidateAll();
      break;
    case Drag::objects:
      view_.MoveSelectedPlotObjects(at - pressPoint_);
      break;
    case Drag::box:
      if (view_.MarkGraphicObjectsInRect(QRect(pressPoint_, at).normalized(), extendSelection)) view_.InvalidateAll();
      break;
    case Drag::none:
      break;
  }
  return true;
}

bool PlotSelectTool::DoubleClick(QMouseEvent& event) {
  if (event.button() != Qt::LeftButton || view_.ObjectsBusy()) return false;
  // The double click ends a drag that is still pending, so the button release after it is not
  // taken for the end of a move or a box.
  drag_ = Drag::none;
  if (band_ != nullptr) band_->hide();
  return view_.EditPickedObject(event.position().toPoint());
}

namespace {

bool SelectsObjects(const CANDraw& view, const QMouseEvent& event) {
  // Both modifiers must be held; together they give access to the objects in whatever mode the
  // view is.
  const bool shift_control = (event.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) ==
                             (Qt::ShiftModifier | Qt::ControlModifier);
  return event.button() == Qt::LeftButton && (view.mode == kModeSelect || shift_control);
}

}  // namespace

bool CANDraw::PickObjectAtMouse(const QMouseEvent& event) {
  return SelectsObjects(*this, event) && EditPickedObject(event.position().toPoint());
}

void CANDraw::mousePressEvent(QMouseEvent* event) {
  if (SelectsObjects(*this, *event) && Tools().select.Press(*event)) return;
  CDraw::mousePressEvent(event);
}

void CANDraw::mouseMoveEvent(QMouseEvent* event) {
  // Only the running drag is asked, not the mode or the modifiers, so letting go of Shift and
  // Control midway does not break off the drag.
  if (Tools().select.Dragging() && Tools().select.Move(*event)) return;
  CDraw::mouseMoveEvent(event);
}

void CANDraw::mouseReleaseEvent(QMouseEvent* event) {
  if (Tools().select.Dragging() && Tools().select.Release(*event)) return;
  CDraw::mouseReleaseEvent(event);
}

void CANDraw::mouseDoubleClickEvent(QMouseEvent* event) {
  // The drawing mode's tool comes first: in the polygon mode a double click closes the polygon
  // instead of opening the object under it.
  if (PlotMouseTool* tool = DrawingTool(); tool != nullptr && tool->DoubleClick(*event)) return;
  if (SelectsObjects(*this, *event) && Tools().select.DoubleClick(*event)) return;
  CDraw::mouseDoubleClickEvent(event);
}

bool CANDraw::PreTranslateKey(QKeyEvent& event) {
  // Keys typed into a field of the window (the Monte Carlo window's) stay the field's.
  const QWidget* focus = QApplication::focusWidget();
  // The view itself may have the focus; only a child widget of it keeps its keys.
  if (focus != nullptr && focus != this && isAncestorOf(focus)) return false;
  const AcceleratorTable* table = LoadedAcceleratorTable(kPlotEditKeysTable);
  if (table == nullptr) return false;
  const int command = table->Translate(event);
  // Command 0 means the key is not in the table. The result tells the caller whether the key was
  // used up.
  return command != 0 && ExecuteKeyCommand(*this, command);
}

// ---- Selection and handles

void CANDraw::TogglePlotObjectSelection(int index) {
  if (index < 0 || static_cast<size_t>(index) >= plotObjects.size()) return;
  plotObjects[static_cast<size_t>(index)].state ^= kPlotObjectSelected;
}

bool CANDraw::MarkGraphicObjectsInRect(const QRect& box, bool add) {
  bool changed = false;
  for (PlotObject& object : plotObjects) {
    if (object.AnalysisKind() != analysisKind || object.Kind() == 0 || !PlotObjectDrawable(object, -1)) continue;
    // The object's whole screen rectangle must lie in the box; one that is only touched is not
    // selected. Without `add`, a selected object outside the box loses its selection.
    const bool inside = box.contains(PlotObjectScreenRect(object));
    const bool selected = inside || (add && object.Selected());
    if (selected == object.Selected()) continue;
    // Flipping the bit is right only because objects already in the wanted state were skipped
    // above.
    object.state ^= kPlotObjectSelected;
    changed = true;
  }
  return changed;
}

// Gives the handles in a fixed order that MovePlotObjectHandle relies on: a handle's number is the
// polygon's point index, or 0 and 1 for the two ends of other kinds. Text and kind 0 have none.
std::vector<QPoint> CANDraw::PlotObjectHandles(const PlotObject& object) const {
  std::vector<QPoint> handles;
  switch (object.Kind()) {
    case 0:
    case kPlotText:
      break;
    case kPlotPolygon: {
      // A closed polygon's repeated first point has the first point's handle.
      const size_t count = object.points.size() - (object.firstPointRepeated && !object.points.empty() ? 1 : 0);
      // A triangle closed after three clicks stores four points and gets three handles.
      for (size_t i = 0; i < count; ++i) handles.push_back(PolygonPointToScreen(object, object.points[i]));
      break;
    }
    default: {
      // Each end is placed in the units of its own graph where a second one is set; a point tag's
      // label uses the graph of its point.
      const int second = object.graph2 >= 0 && object.Kind() != kPlotPointTag ? object.graph2 : object.graph1;
      handles.push_back(DataPointToScreen(object.graph1, object.x1, object.y1));
      handles.push_back(DataPointToScreen(second, object.x2, object.y2));
      break;
    }
  }
  return handles;
}

bool CANDraw::PlotObjectHandleAt(const QPoint& point, int& object, int& handle) const {
  // The topmost selected object first, as it is drawn over the others.
  for (size_t i = plotObjects.size(); i-- > 0;) {
    const PlotObject& o = plotObjects[i];
    if (!o.Selected() || o.AnalysisKind() != analysisKind || !PlotObjectDrawable(o, -1)) continue;
    const std::vector<QPoint> handles = PlotObjectHandles(o);
    for (size_t h = 0; h < handles.size(); ++h) {
      // The hit area is a square of 7 by 7 pixels around the point. The two results are written
      // only on a hit.
      if (std::abs(handles[h].x() - point.x()) <= kHandleReach && std::abs(handles[h].y() - point.y()) <= kHandleReach) {
        object = static_cast<int>(i);
        handle = static_cast<int>(h);
        return true;
      }
    }
  }
  return false;
}

void CANDraw::MovePlotObjectHandle(int index, int handle, const QPoint& to) {
  if (index < 0 || static_cast<size_t>(index) >= plotObjects.size() || handle < 0) return;
  PlotObject& object = plotObjects[static_cast<size_t>(index)];
  if (object.Kind() == kPlotPolygon) {
    if (static_cast<size_t>(handle) >= object.points.size()) return;
    const CPointPoly point = PolygonPointFromScreen(object, to);
    object.points[static_cast<size_t>(handle)] = point;
    // The repeated last point has no handle of its own, so it must follow the first one or the
    // polygon would come open.
    if (handle == 0 && object.firstPointRepeated) object.points.back() = point;
    return;
  }
  std::vector<QPoint> ends = PlotObjectHandles(object);
  // Text and objects of kind 0 give no handles and are turned away here, before the ends are
  // indexed.
  if (ends.size() != 2 || handle > 1) return;
  // Both ends are set again from pixels below, which would round the one that was not dragged;
  // this copy gives back its exact values.
  const PlotObject before = object;
  ends[static_cast<size_t>(handle)] = to;
  SetPlotObjectPoints(object, ends[0], ends[1]);
  UpdatePlotObjectPoints(object, ends[0], ends[1]);
  // The other end stays exactly where it was (a tag's end is not snapped again), except a point
  // tag's label, which keeps its pixel in the units of the curve its point moved to.
  if (handle == 1) {
    // The second end was dragged, so the first gets back its values together with the graph whose
    // units they are in.
    object.x1 = before.x1;
    object.y1 = before.y1;
    object.graph1 = before.graph1;
    if (object.Kind() == kPlotPointTag) object.graph2 = before.graph1;
  } else if (object.Kind() != kPlotPointTag) {
    object.x2 = before.x2;
    object.y2 = before.y2;
    object.graph2 = before.graph2;
  }
}

bool CANDraw::EditPickedObject(const QPoint& point) {
  const int index = PlotObjectAt(point);
  if (index < 0) return false;
  SelectPlotObject(index);
  InvalidateAll();
  PlotObject& object = plotObjects[static_cast<size_t>(index)];
  // Text has its own editor; the other kinds go through the properties dialog.
  if (object.Kind() == kPlotText) return EditPlotObjectAt(point);
  GraphicObject edited = ToGraphicObject(object);
  PlotObjectDialogHost host(*this);
  if (EditGraphicObject(host, edited, window())) {
    FromGraphicObject(edited, plotObjects[static_cast<size_t>(index)]);
    PlotObjectsChanged();
  }
  InvalidateAll();
  // The double click counts as used even when the dialog is cancelled, as the object was found and
  // selected.
  return true;
}

// ---- The Edit menu

void CANDraw::UpdateEditCommand(CommandState& state) {
  // Nothing to edit in a view without a plot, nor while a run draws it.
  if (!HasPlotData() || ObjectsBusy()) {
    state.Enable(false);
    return;
  }
  const auto of_kind = [this](const PlotObject& o) { return o.AnalysisKind() == analysisKind && o.Kind() != 0; };
  switch (state.id) {
    case kCommandUndo:
      // Undo depends on the last action, not on a selection.
      state.Enable(lastAction != kUndoNothing);
      break;
    case kCommandCut:
    case kCommandCopy:
    case kCommandClear:
      state.Enable(HasSelectedPlotObjects());
      break;
    case kCommandPaste:
      state.Enable(!ClipboardGraphics().empty());
      break;
    case kCommandSelectAll:
      state.Enable(std::any_of(plotObjects.begin(), plotObjects.end(), of_kind));
      break;
    default:
      state.Enable(false);
      break;
  }
}

// Fills the clipboard with the selected objects in pixels, measured from the top left corner of
// the block they span. With that corner at (120, 80), a point at pixel (150, 95) is stored as (30,
// 15). The coordinates no longer depend on a graph or its zoom, so EditPaste can place them
// anywhere.
void CANDraw::EditCopy() {
  std::vector<size_t> chosen;
  QRect block;
  for (size_t i = 0; i < plotObjects.size(); ++i) {
    const PlotObject& o = plotObjects[i];
    if (!o.Selected() || o.AnalysisKind() != analysisKind || !IsCopyable(o)) continue;
    chosen.push_back(i);
    const QRect r = PlotObjectScreenRect(o);
    block = block.isNull() ? r : block.united(r);
  }
  std::vector<PlotObject>& clipboard = ClipboardGraphics();
  clipboard.clear();
  const QPoint origin = block.topLeft();
  for (const size_t i : chosen) {
    PlotObject copy = plotObjects[i];
    if (copy.Kind() == kPlotPolygon) {
      for (CPointPoly& p : copy.points) {
        const QPoint pixel = PolygonPointToScreen(plotObjects[i], p) - origin;
        // The sides become 0 because the pixel already contains them: a point beyond the right
        // edge was placed 100 pixels outside the plot.
        p = {static_cast<double>(pixel.x()), 0, static_cast<double>(pixel.y()), 0};
      }
    } else {
      const std::vector<QPoint> ends = PlotObjectHandles(copy);
      // Text has no handles, so its anchor is converted directly and serves as both ends.
      const QPoint p1 = (copy.Kind() == kPlotText ? DataPointToScreen(copy.graph1, copy.x1, copy.y1) : ends[0]) - origin;
      const QPoint p2 = (copy.Kind() == kPlotText ? p1 + origin : ends[1]) - origin;
      copy.x1 = p1.x();
      copy.y1 = p1.y();
      copy.x2 = p2.x();
      copy.y2 = p2.y();
    }
    // The graphs are cleared only after the conversion, which needs them to find the pixels.
    copy.graph1 = copy.graph2 = -1;
    copy.state = 0;
    clipboard.push_back(std::move(copy));
  }
}

void CANDraw::EditCut(bool) {
  if (ObjectsBusy() || !HasSelectedPlotObjects()) return;
  EditCopy();
  // A selection of tags alone copies nothing; the cut then ends before an undo state is saved.
  if (ClipboardGraphics().empty()) return;
  SaveViewForUndo();
  std::erase_if(plotObjects, [this](const PlotObject& o) {
    return o.Selected() && o.AnalysisKind() == analysisKind && IsCopyable(o);
  });
  // The polygon tool knows its unfinished polygon by its index in the list, and erasing objects
  // may shift that index.
  Tools().polygon.Forget();
  PlotObjectsChanged();
  InvalidateAll();
}

void CANDraw::EditClear() {
  if (ObjectsBusy()) return;
  Tools().polygon.Forget();
  DeleteSelectedPlotObjects();
}

void CANDraw::EditSelectAll() {
  if (ObjectsBusy()) return;
  if (SelectAllPlotObjects(plotObjects, analysisKind)) InvalidateAll();
}

void CANDraw::EditPaste() {
  const std::vector<PlotObject>& clipboard = ClipboardGraphics();
  if (ObjectsBusy() || clipboard.empty()) return;
  // The block the clipboard's objects span, from their corner.
  QRect block;
  for (const PlotObject& o : clipboard) {
    QRect r;
    if (o.Kind() == kPlotPolygon) {
      // Each point counts as one pixel, since uniting with an empty rectangle would not extend the
      // block.
      for (const CPointPoly& p : o.points) r = r.united(QRect(QPoint(static_cast<int>(p.x), static_cast<int>(p.y)), QSize(1, 1)));
    } else {
      r = QRect(QPoint(static_cast<int>(o.x1), static_cast<int>(o.y1)), QPoint(static_cast<int>(o.x2), static_cast<int>(o.y2))).normalized();
    }
    block = block.united(r);
  }
  // A negative x means that no paste position has been set yet.
  if (pastePosition_.x() < 0) {
    const std::optional<QRect> plot = GraphPlotRect(0);
    pastePosition_ = plot ? plot->topLeft() + QPoint(kFirstPasteInset, kFirstPasteInset) : QPoint(kFirstPasteInset, kFirstPasteInset);
  }
  const QPoint at = pastePosition_;
  // Saved before the selection is dropped, so that one Undo takes back the pasted objects and
  // restores the earlier selection.
  SaveViewForUndo();
  SelectPlotObject(-1);
  for (const PlotObject& source : clipboard) {
    PlotObject object = source;
    // The field holds the view's kind plus one. Setting it makes the object belong to this view,
    // even if it was copied from a view of another kind.
    object.analysis = analysisKind + 1;
    object.state = kPlotObjectSelected | kPlotObjectMarked;
    if (object.Kind() == kPlotPolygon) {
      const QPoint first = object.points.empty() ? at : at + QPoint(static_cast<int>(object.points[0].x), static_cast<int>(object.points[0].y));
      // The graph under the first point anchors the whole polygon. It has to be set before the
      // loop, because PolygonPointFromScreen converts into the units of graph1 and finds the sides
      // from its plot.
      object.graph1 = object.graph2 = GraphAtPoint(first);
      for (CPointPoly& p : object.points) {
        p = PolygonPointFromScreen(object, at + QPoint(static_cast<int>(p.x), static_cast<int>(p.y)));
      }
    } else {
      const QPoint p1 = at + QPoint(static_cast<int>(object.x1), static_cast<int>(object.y1));
      const QPoint p2 = at + QPoint(static_cast<int>(object.x2), static_cast<int>(object.y2));
      object.graph1 = object.graph2 = GraphAtPoint(p1);
      // The clipboard's pixel offsets are replaced by coordinates that suit the graph found under
      // the first end.
      SetPlotObjectPoints(object, p1, p2);
    }
    plotObjects.push_back(std::move(object));
  }
  // Successive pastes tile the window: left to right, then row by row.
  const GridPoint next = AdvancePastePosition({at.x(), at.y()}, std::max(1, block.right() + 1), std::max(1, block.bottom() + 1),
                                              0, 0, width(), height());
  // Kept for the next paste, which starts here instead of covering this one.
  pastePosition_ = QPoint(next.x, next.y);
  PlotObjectsChanged();
  InvalidateAll();
}

// ---- Bring to Front, Send to Back and the Graphics button

bool CANDraw::BringPlotObjectToFront(bool to_front) {
  if (ObjectsBusy()) return false;
  std::vector<PlotObject> before = plotObjects;
  // If nothing could be moved, the function ends without an undo state.
  if (!MoveSelectedPlotObjectToEnd(plotObjects, analysisKind, to_front)) return false;
  // Undo takes the order back.
  std::swap(before, plotObjects);
  // At this point the list has its old order again and `before` holds the new one; the second swap
  // puts the new order back once the old one is saved.
  SaveViewForUndo();
  std::swap(before, plotObjects);
  PlotObjectsChanged();
  InvalidateAll();
  return true;
}

