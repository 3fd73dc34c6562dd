// The graphic objects of the analysis views: texts placed in Text mode and edited in the
// "Analysis Text" sheet and the framework's shapes, which every analysis view draws over its plot,
// selects, moves and opens (CANDraw), and in the 2D plot views the tags made from the cursors (a
// point tag with its leader, horizontal and vertical dimension tags with their arrows and the
// measured distance). Their points are kept in the units of their graphs, or of the window for
// objects of no graph, and turned into pixels at each drawing, so they follow the curves through
// zooms and resizes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPolygon>

#include "core/format_code.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/dialog_base.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/style_pickers.h"
#include "plots/digital_value_text.h"
#include "plots/ui/analysis_text_sheet.h"
#include "plots/ui/plot_tools.h"
#include "plots/ui/plot_view.h"

namespace {

// A curve point farther than this many pixels is not snapped to.
constexpr double kCurveSnapReach = 1000.0;
constexpr int kPlotObjectSelectSlot = 12;
constexpr int kPlotTagArrowSize = 4;
// Half the side of a selected object's handle squares.
constexpr int kPlotHandleHalf = 2;

// FindNearestCurvePoint leaves out graphs without this flag, so tags do not snap to their points.
bool GraphTakesObjects(const PlotGraph& graph) { return (graph.flags & kGraphPlot) != 0; }

Qt::PenStyle PlotObjectPenStyle(int pattern) {
  switch (pattern) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

// Compares the colours and not the slot numbers, so two slots that hold the same colour also count
// as a clash. The flip turns over the low four bits: slot 0 becomes 15 and slot 3 becomes 12. The
// object itself is not changed here, while DrawPlotObject writes its flips back.
QColor PlotObjectSlotColor(int slot, int background) {
  if (slot != kPlotNoColor && ColorSlotColor(slot) == ColorSlotColor(background)) slot ^= 15;
  return ColorSlotColor(slot);
}

// A polygon object: its outline in the line colour (none for no colour), filled when it has a
// fill colour, else left open.
void DrawPlotPolygon(const CANDraw& view, QPainter& p, const PlotObject& object, const QColor& select_color, int background) {
  QPolygon polygon;
  for (const CPointPoly& point : object.points) polygon << view.PolygonPointToScreen(object, point);
  QPen pen(object.Selected() ? select_color : PlotObjectSlotColor(object.lineColor, background));
  pen.setWidth(object.lineWidth);
  pen.setStyle(PlotObjectPenStyle(object.linePattern));
  // The outline and the fill are independent: with no line colour the pen is off, yet a fill
  // colour still paints the inside.
  p.setPen(object.lineColor == kPlotNoColor ? QPen(Qt::NoPen) : pen);
  // An open polygon is drawn as a polyline, so no side joins its last point to its first;
  // drawPolygon closes the outline by itself.
  if (object.fillColor == kPlotNoColor) {
    p.drawPolyline(polygon);
  } else {
    p.setBrush(ColorSlotBrush(object.fillColor));
    p.drawPolygon(polygon);
  }
}

}  // namespace

void CAPDraw::InstallPlotObjectCommands() {
  // A newest index below 0 means that the first stored graph holds no point yet. The store is
  // tested for being empty before front() is called, which is undefined on an empty container.
  const auto has_points = [this] {
    return data != nullptr && data->PlottedGraphCount() > 0 && !data->Store().Graphs().empty() &&
           data->Store().Graphs().front().newestIndex >= 0;
  };
  // The tag commands take their points from the cursors, so they are enabled only in Cursor mode,
  // with points present and while nothing is running.
  const auto cursor_ready = [this, has_points](CommandState& state) {
    state.Enable(has_points() && mode == kModeCursor && !running);
  };
  MapCommand(kCommandTagLeftCursor, [this](int) { TagCursorPoint(0); });
  MapCommand(kCommandTagRightCursor, [this](int) { TagCursorPoint(1); });
  MapCommandRange(kCommandTagHorizontal, kCommandTagVertical, [this](int command) { TagCursorSpan(command); });
  MapUpdateRange(kCommandTagLeftCursor, kCommandTagVertical, cursor_ready);
  MapCommand(kCommandDeleteAllObjects, [this](int) { OnDeleteAllObjects(); });
  // Objects of the other analysis kinds share the same list, so a list that is not empty is no
  // reason to enable the command.
  MapUpdate(kCommandDeleteAllObjects, [this](CommandState& state) {
    state.Enable(std::any_of(plotObjects.begin(), plotObjects.end(),
                             [this](const PlotObject& o) { return o.AnalysisKind() == analysisKind; }));
  });
  MapCommand(kCommandPlotFont, [this](int) { OnFont(); });
  MapUpdate(kCommandPlotFont, [has_points](CommandState& state) { state.Enable(has_points()); });
  MapCommandRange(kCommandTrackerCursor, kCommandTrackerIntercept, [this](int command) { ToggleTracker(command); });
  MapCommand(kCommandTrackerMouse, [this](int) {
    trackerMouse = !trackerMouse;
    // The tool tip follows the mouse without a button pressed.
    setMouseTracking(trackerMouse);
  });
  MapUpdateRange(kCommandTrackerCursor, kCommandTrackerMouse, [this, has_points](CommandState& state) {
    state.Enable(has_points());
    const bool on = state.id == kCommandTrackerCursor ? trackerCursor
                    : state.id == kCommandTrackerIntercept ? trackerIntercept
                                                            : trackerMouse;
    state.SetCheck(on ? 1 : 0);
  });
  // Text mode places texts; Select mode opens the object under a click.
  for (const int id : {kModeText, kModeSelect}) {
    MapCommand(id, [this](int command) {
      if (data == nullptr || running) return;
      // Leaving Cursor mode gives the labels' value lines back: the plot is laid out again.
      const bool from_cursor = mode == kModeCursor;
      SetMode(command);
      if (from_cursor) InvalidateAll();
    });
    MapUpdate(id, [this, has_points](CommandState& state) {
      state.Enable(has_points() && !running);
      state.SetCheck(mode == state.id ? 1 : 0);
    });
  }
}

// ---- Units and pixels

QPoint CANDraw::DataPointToScreen(int /*graph*/, double x, double y) const {
  // A position is a share of the area: with an area 500 pixels wide, an x of half of
  // kPlotWindowUnits lands 250 pixels right of its left side. The cast drops the fraction, so
  // turning a pixel into units and back can shift it by one.
  const QRect area = WindowUnitsArea();
  return {area.left() + static_cast<int>(x * area.width() / kPlotWindowUnits),
          area.top() + static_cast<int>(y * area.height() / kPlotWindowUnits)};
}

double CANDraw::PixelToPlotValue(int /*graph*/, int pixel, int axis) const {
  const QRect area = WindowUnitsArea();
  // The lower limit of 1 keeps the division below defined while the window has no width or height.
  const int extent = std::max(1, axis == 0 ? area.width() : area.height());
  return (pixel - (axis == 0 ? area.left() : area.top())) * kPlotWindowUnits / extent;
}

QPoint CAPDraw::DataPointToScreen(int graph, double x, double y) const {
  // Layouts and graphs are matched by index, so differing counts mean that the layouts do not
  // belong to the present graphs. That case, and a negative graph, which stands for an object of
  // no graph, are handled in window units.
  if (graph < 0 || data == nullptr || static_cast<size_t>(graph) >= layouts_.size() ||
      layouts_.size() != data->Graphs().size()) {
    return CANDraw::DataPointToScreen(graph, x, y);
  }
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  const int px = MapValueToPixel(layout.x, x);
  // A digital graph's y value has no part in the position: the point is put halfway between its
  // high and low levels.
  if (data->Graphs()[static_cast<size_t>(graph)].digital) return {px, (layout.digitalHigh + layout.digitalLow) / 2};
  return {px, MapValueToPixel(layout.y, y)};
}

double CAPDraw::PixelToPlotValue(int graph, int pixel, int axis) const {
  // The same test as in DataPointToScreen, so both directions switch to window units together. If
  // only one did, a point converted to pixels and back would change its scale.
  if (graph < 0 || data == nullptr || static_cast<size_t>(graph) >= layouts_.size() ||
      layouts_.size() != data->Graphs().size()) {
    return CANDraw::PixelToPlotValue(graph, pixel, axis);
  }
  const GraphLayout& layout = layouts_[static_cast<size_t>(graph)];
  return PixelToValue(axis == 0 ? layout.x : layout.y, pixel);
}

// Goes through the stored points of the graphs in the same plot group and measures in pixels, so
// the two axes weigh alike whatever their scales. A point 3 pixels across and 4 down is at
// distance 5. The values of the nearest point are written to x and y, and the index of its graph
// is returned, which may differ from the one passed in. With no point within reach, x and y stay
// as they were and the given graph comes back.
int CAPDraw::FindNearestCurvePoint(double& x, double& y, const QPoint& pixel, int graph) const {
  if (data == nullptr || graph < 0 || static_cast<size_t>(graph) >= data->Graphs().size()) return graph;
  const int group = data->Graphs()[static_cast<size_t>(graph)].plotGroup;
  double best = kCurveSnapReach;
  int found = graph;
  for (size_t i = 0; i < data->Graphs().size(); ++i) {
    const PlotGraph& g = data->Graphs()[i];
    // The stored graphs are reached by the same index as the plotted ones, so an index past the
    // end of the store is passed over.
    if (!GraphTakesObjects(g) || g.plotGroup != group || i >= data->Store().Graphs().size()) continue;
    const int32_t newest = data->Store().Graphs()[i].newestIndex;
    for (int32_t j = g.digital ? 1 : 0; j <= newest; ++j) {
      const double vx = data->StoredX(static_cast<int>(i), j);
      const double vy = data->StoredY(static_cast<int>(i), j);
      const QPoint at = DataPointToScreen(static_cast<int>(i), vx, vy);
      const double distance = std::hypot(at.x() - pixel.x(), at.y() - pixel.y());
      // The strict comparison keeps the first of several points at equal distance, so where curves
      // cross on one pixel the graph with the lower index wins.
      if (distance < best) {
        best = distance;
        found = static_cast<int>(i);
        x = vx;
        y = vy;
      }
    }
  }
  return found;
}

// Takes both points in pixels and stores them in the units of the object's graphs, so graph1 and
// graph2 must be set before the call. A text has one point only, and a polygon keeps its points in
// a list of its own, so neither uses p2.
void CANDraw::SetPlotObjectPoints(PlotObject& object, const QPoint& p1, const QPoint& p2) const {
  if (object.Kind() == kPlotPolygon) return;
  object.x1 = PixelToPlotValue(object.graph1, p1.x(), 0);
  object.y1 = PixelToPlotValue(object.graph1, p1.y(), 1);
  if (object.Kind() == kPlotText) return;
  // The two ends of a dimension tag may stand on different curves with different scales, so its
  // second end is converted with graph2. Other kinds have both points in the units of graph1.
  const int second = object.IsDimensionTag() ? object.graph2 : object.graph1;
  object.x2 = PixelToPlotValue(second, p2.x(), 0);
  object.y2 = PixelToPlotValue(second, p2.y(), 1);
}

// Snaps the tags to the curves after SetPlotObjectPoints has stored the plain positions; those
// stay in force where no curve point is within reach. Lines, shapes, texts and objects of no graph
// are left where they were put.
void CAPDraw::UpdatePlotObjectPoints(PlotObject& object, const QPoint& p1, const QPoint& p2) const {
  if (object.graph1 < 0) return;
  if (object.IsDimensionTag()) {
    object.graph1 = FindNearestCurvePoint(object.x1, object.y1, p1, object.graph1);
    // The search starts from the graph just found for the first end. That graph is in the same
    // plot group, so both ends of the tag stay in one plot.
    object.graph2 = FindNearestCurvePoint(object.x2, object.y2, p2, object.graph1);
  } else if (object.Kind() == kPlotPointTag) {
    object.graph1 = FindNearestCurvePoint(object.x1, object.y1, p1, object.graph1);
    object.graph2 = object.graph1;
    // Snapping may have moved the tag to another graph with another scale. The label's position is
    // therefore converted again from its pixel, in the units of the new graph, or the label would
    // jump away from where it was put.
    object.x2 = PixelToPlotValue(object.graph1, p2.x(), 0);
    object.y2 = PixelToPlotValue(object.graph1, p2.y(), 1);
  }
}

// Adds an object at two pixel positions and returns its index in plotObjects. Adding can move the
// whole list in memory, so references to objects taken before the call must not be used after it.
int CANDraw::CreatePlotObject(uint16_t kind_word, int graph, const QPoint& p1, const QPoint& p2) {
  // The undo copy is taken before the marks are cleared and the object is added, so that it holds
  // the list as it was.
  SaveViewForUndo();
  ClearPlotObjectMarks(plotObjects);
  PlotObject object;
  object.font = objectFont;
  object.kindWord = kind_word;
  object.state = kPlotObjectMarked;
  object.lineWidth = 1;
  object.lineColor = objectFont.colorSlot;
  object.graph1 = graph;
  object.graph2 = graph;
  object.analysis = analysisKind + 1;
  SetPlotObjectPoints(object, p1, p2);
  if (object.Kind() == kPlotHorizontalTag) {
    // A dimension tag's anchor places its measuring line: a y value for a horizontal tag, an x
    // value for a vertical one. It starts halfway between the two points: for y pixels 100 and 140
    // it is the value at 140 - 20 = 120.
    object.anchor = PixelToPlotValue(graph, p2.y() - (p2.y() - p1.y()) / 2, 1);
  } else if (object.Kind() == kPlotVerticalTag) {
    object.anchor = PixelToPlotValue(graph, p2.x() - (p2.x() - p1.x()) / 2, 0);
  }
  // Snapping comes after the anchor is computed, so the line lies halfway between the pixels given
  // and not between the snapped points.
  UpdatePlotObjectPoints(object, p1, p2);
  plotObjects.push_back(std::move(object));
  return static_cast<int>(plotObjects.size()) - 1;
}

// ---- The cursor tag commands

void CAPDraw::TagCursorPoint(int cursor) {
  const int current = CurrentGraph();
  // CursorPixel and the conversions work with the layouts, so nothing is tagged while these do not
  // match the graphs.
  if (mode != kModeCursor || current < 0 || layouts_.size() != data->Graphs().size()) return;
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(current)];
  const QPoint at = CursorPixel(current, cursor);
  // The label stands above the cursor point, left of the right cursor and right of the left one.
  const QPoint label = at + (cursor == 1 ? QPoint(-60, -40) : QPoint(20, -40));
  const int index = CreatePlotObject(kPlotPointTag | kPlotArrowFilled, current, at, label);
  PlotObject& tag = plotObjects[static_cast<size_t>(index)];
  // The values found by snapping went through whole pixels, so the cursor's own values replace
  // them, and the label shows the cursor's reading exactly.
  tag.x1 = g.cursors[static_cast<size_t>(cursor)].x;
  if (!g.digital) tag.y1 = g.cursors[static_cast<size_t>(cursor)].y;
  PlotObjectsChanged();
  DrawContext dc;
  GetWindowDC(dc);
  // The flag is read once, so the calls of DrawCursors before and after the tag are made or left
  // out together, even if the first call changes it.
  const bool shown = cursorsShown_;
  if (shown) DrawCursors(dc, g.plotGroup);
  DrawCursorTrackers(dc);
  DrawPlotObject(dc, tag);
  if (shown) DrawCursors(dc, g.plotGroup);
  ShowDrawing();
}

void CAPDraw::TagCursorSpan(int command) {
  const int current = CurrentGraph();
  if (mode != kModeCursor || current < 0 || layouts_.size() != data->Graphs().size()) return;
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(current)];
  const uint16_t kind = command == kCommandTagHorizontal ? kPlotHorizontalTag : kPlotVerticalTag;
  // The pixels of the two cursors serve to place the tag's anchor halfway between them. The end
  // points that come from the same pixels are replaced below.
  const int index = CreatePlotObject(kind | kPlotArrowFilled, current, CursorPixel(current, 0), CursorPixel(current, 1));
  PlotObject& tag = plotObjects[static_cast<size_t>(index)];
  // The tag measures exactly between the two cursors of the current graph.
  tag.graph1 = current;
  // Snapping can pick a close point of another curve in the group, so both graphs are set back
  // before the cursor values, which are in the units of the current graph, are stored.
  tag.graph2 = current;
  tag.x1 = g.cursors[0].x;
  tag.y1 = g.cursors[0].y;
  tag.x2 = g.cursors[1].x;
  tag.y2 = g.cursors[1].y;
  PlotObjectsChanged();
  DrawContext dc;
  GetWindowDC(dc);
  const bool shown = cursorsShown_;
  if (shown) DrawCursors(dc, g.plotGroup);
  DrawCursorTrackers(dc);
  DrawPlotObject(dc, tag);
  if (shown) DrawCursors(dc, g.plotGroup);
  ShowDrawing();
}

// ---- Texts

int CANDraw::PlacePlotTag(const QPoint& point, int graph) {
  PlotObject text;
  text.kindWord = kPlotText;
  text.font = objectFont;
  bool relative = graph >= 0;
  if (EditAnalysisText(window(), text, graph >= 0, relative) != kIdOk || text.text.empty()) return kIdCancel;
  const std::string typed = text.text;
  // Graph -1 has the point stored in window units, so the text keeps its place in the window when
  // the graphs are zoomed.
  const int index = CreatePlotObject(kPlotText, relative ? graph : -1, point, point);
  plotObjects[static_cast<size_t>(index)].text = typed;
  PlotObjectsChanged();
  DrawContext dc;
  GetWindowDC(dc);
  DrawPlotObject(dc, plotObjects[static_cast<size_t>(index)]);
  ShowDrawing();
  return kIdOk;
}

// A view without plots of its own has no graph under any point, so texts placed in it are stored
// in window units.
int CANDraw::GraphAtPoint(const QPoint& /*point*/) const { return -1; }

int CANDraw::PlotObjectAt(const QPoint& point) {
  // The search runs from the end of the list, so of overlapping objects the one added last is
  // found. The index is tested before it is lowered, which lets the unsigned counter stop at 0 and
  // handles an empty list.
  for (size_t i = plotObjects.size(); i-- > 0;) {
    const PlotObject& object = plotObjects[i];
    if (object.AnalysisKind() == analysisKind && PlotObjectHitTest(object, point)) return static_cast<int>(i);
  }
  return -1;
}

// Makes the object at the index the only selected one; -1 takes the selection off. The result
// tells whether any object's selection changed, so that a caller can save a repaint. A change of
// marks alone does not count.
bool CANDraw::SelectPlotObject(int index) {
  bool changed = false;
  for (size_t i = 0; i < plotObjects.size(); ++i) {
    PlotObject& o = plotObjects[i];
    const bool selected = static_cast<int>(i) == index;
    changed = changed || o.Selected() != selected;
    if (selected) {
      o.state = static_cast<uint8_t>((o.state & ~kPlotObjectMarked) | kPlotObjectSelected);
    } else {
      // A click on nothing takes the selection off and keeps the marks.
      o.state &= static_cast<uint8_t>(index >= 0 ? ~(kPlotObjectSelected | kPlotObjectMarked) : ~kPlotObjectSelected);
    }
  }
  return changed;
}

void CANDraw::OnDeleteAllObjects() {
  Tools().polygon.Forget();
  // With nothing deleted there is no change to announce and nothing to repaint.
  if (DeletePlotObjects(plotObjects, analysisKind) == 0) return;
  PlotObjectsChanged();
  InvalidateAll();
}

// The result tells whether an object was under the point, not whether it was changed: it is true
// for a cancelled edit as well, and for shapes and tags, which are only selected.
bool CANDraw::EditPlotObjectAt(const QPoint& point) {
  const int index = PlotObjectAt(point);
  if (index < 0) {
    if (SelectPlotObject(-1)) InvalidateAll();
    return false;
  }
  SelectPlotObject(index);
  PlotObject& object = plotObjects[static_cast<size_t>(index)];
  if (object.Kind() == kPlotText) {
    const QPoint at = DataPointToScreen(object.graph1, object.x1, object.y1);
    // The graph is looked up at the text's own point and not at the click, which may have hit the
    // far end of a long text lying over another plot.
    const int under = GraphAtPoint(at);
    bool relative = object.graph1 >= 0;
    // The sheet works on a copy, so a cancelled or emptied edit leaves the text as it was.
    PlotObject edited = object;
    if (EditAnalysisText(window(), edited, under >= 0, relative) == kIdOk && !edited.text.empty()) {
      edited.graph1 = relative ? under : -1;
      edited.graph2 = edited.graph1;
      // The text may have changed from graph units to window units or the other way. Converting
      // its old pixel again in the new units keeps it at the same place on the screen.
      SetPlotObjectPoints(edited, at, at);
      // Must come before the assignment, or the undo copy would already hold the edited text.
      SaveViewForUndo();
      object = edited;
      PlotObjectsChanged();
    }
  }
  InvalidateAll();
  return true;
}

QRect CANDraw::SelectedPlotObjectsRect() {
  // Uniting with an empty rectangle gives the other one, so the first object sets the bounds. With
  // nothing selected the result is an empty rectangle.
  QRect bounds;
  for (const PlotObject& object : plotObjects) {
    if (object.Selected() && object.AnalysisKind() == analysisKind) bounds = bounds.united(PlotObjectScreenRect(object));
  }
  return bounds;
}

bool CANDraw::HasSelectedPlotObjects() const {
  return std::any_of(plotObjects.begin(), plotObjects.end(),
                     [this](const PlotObject& o) { return o.Selected() && o.AnalysisKind() == analysisKind; });
}

bool CANDraw::DeleteSelectedPlotObjects() {
  // Leaving before the save keeps the earlier undo copy when there is nothing to delete.
  if (!HasSelectedPlotObjects()) return false;
  SaveViewForUndo();
  const auto selected = [this](const PlotObject& o) { return o.Selected() && o.AnalysisKind() == analysisKind; };
  // The objects that stay keep their order, and with it which of them is drawn over the others.
  const auto first = std::remove_if(plotObjects.begin(), plotObjects.end(), selected);
  if (first == plotObjects.end()) return false;
  plotObjects.erase(first, plotObjects.end());
  PlotObjectsChanged();
  InvalidateAll();
  return true;
}

// Moves by pixels and not by values: each point is turned into pixels, shifted and turned back, so
// that objects of differently scaled graphs move by the same distance on the screen.
void CANDraw::MoveSelectedPlotObjects(const QPoint& offset) {
  // One copy is taken ahead of the loop, so that a single Undo brings back all the objects moved
  // together.
  if (HasSelectedPlotObjects()) SaveViewForUndo();
  bool moved = false;
  for (PlotObject& object : plotObjects) {
    if (!object.Selected() || object.AnalysisKind() != analysisKind || object.Kind() == 0) continue;
    if (object.Kind() == kPlotPolygon) {
      // Points kept beyond a side of the plot stay there.
      for (CPointPoly& point : object.points) {
        const CPointPoly to = PolygonPointFromScreen(object, PolygonPointToScreen(object, point) + offset);
        if (point.xSide == 0) point.x = to.x;
        if (point.ySide == 0) point.y = to.y;
      }
    } else {
      const int second = object.IsDimensionTag() && object.graph2 >= 0 ? object.graph2 : object.graph1;
      const QPoint p1 = DataPointToScreen(object.graph1, object.x1, object.y1) + offset;
      const QPoint p2 = DataPointToScreen(second, object.x2, object.y2) + offset;
      SetPlotObjectPoints(object, p1, p2);
      // A moved tag snaps again to the nearest curve point of its group, so its ends can land away
      // from the exact offset and on another graph.
      UpdatePlotObjectPoints(object, p1, p2);
    }
    moved = true;
  }
  if (!moved) return;
  PlotObjectsChanged();
  InvalidateAll();
}

// The result tells whether the command was dealt with here, which is so for a cancelled dialog
// too. On false OnFont goes on to the view's own font, so false is kept for the case of no
// selected object.
bool CANDraw::ChangeSelectedTextFont() {
  PlotObject* last = nullptr;
  for (PlotObject& object : plotObjects) {
    // The last selected object in the list gives the dialog its starting font, and the chosen font
    // then goes to each selected object of this analysis.
    if (object.Selected() && object.AnalysisKind() == analysisKind) last = &object;
  }
  if (last == nullptr) return false;
  FontSpec chosen = last->font;
  if (!ChooseFontForSpec(window(), chosen)) return true;
  SaveViewForUndo();
  for (PlotObject& object : plotObjects) {
    if (!object.Selected() || object.AnalysisKind() != analysisKind) continue;
    // The rotation bits stay the object's own.
    const uint8_t own = object.font.flags & 0xF0;
    object.font = chosen;
    // The low four bits come from the chosen font and the high four from the object: chosen flags
    // 0x02 and own flags 0x21 give 0x22.
    object.font.flags = static_cast<uint8_t>((chosen.flags & 0x0F) | own);
  }
  PlotObjectsChanged();
  InvalidateAll();
  return true;
}

// Unlike ChangeSelectedTextFont, this returns false for a cancelled dialog as well as for no
// selection, so true means that colours were changed.
bool CANDraw::ChangeSelectedObjectsColor() {
  const PlotObject* last = nullptr;
  for (const PlotObject& object : plotObjects) {
    if (object.Selected() && object.AnalysisKind() == analysisKind) last = &object;
  }
  if (last == nullptr) return false;
  // A text's line colour may be none: the dialog then starts from its text's colour.
  uint8_t color = last->lineColor != kPlotNoColor ? last->lineColor : last->font.colorSlot;
  if (!RunColorDialogByte(window(), color)) return false;
  SaveViewForUndo();
  for (PlotObject& object : plotObjects) {
    if (!object.Selected() || object.AnalysisKind() != analysisKind) continue;
    object.font.colorSlot = color;
    // A text takes the colour in its font only, so a line colour of none stays none.
    if (object.Kind() == kPlotText) continue;
    object.lineColor = color;
    // A shape without a fill stays open; only an existing fill follows the new colour.
    if (object.fillColor != kPlotNoColor) object.fillColor = color;
  }
  PlotObjectsChanged();
  InvalidateAll();
  return true;
}

// The font goes to the selected objects if there are any, otherwise to the view's labels. Objects
// whose own font height is 0 are drawn with the label font, so they change with it.
void CAPDraw::OnFont() {
  if (ChangeSelectedTextFont()) return;
  if (!ChooseFontForSpec(window(), textFont)) return;
  CFont2 font;
  CreateFontFromSpec(font, textFont);
  labelFont = font.Font();
  ViewSettingsChanged();
  InvalidateAll();
}

// ---- Undo: the objects as they were before an object was added, edited, moved or deleted or
// took a colour or font are kept whole; Undo exchanges them with the shown ones, so a second Undo redoes.

void CANDraw::ClearUndo(bool marks) {
  CDraw::ClearUndo(marks);
  undoObjects_.clear();
}

void CANDraw::SaveViewForUndo() {
  CDraw::SaveViewForUndo();
  // The copy of the objects is renewed only when the base class has recorded a saved view as the
  // last action, so the base call must come first.
  if (lastAction == kUndoViewSaved) undoObjects_ = plotObjects;
}

void CANDraw::SwapSavedView() {
  // After the exchange an object's index can name a different object or lie past the end of the
  // list, so an index kept from before must not be used.
  std::swap(plotObjects, undoObjects_);
  Tools().polygon.Forget();
  PlotObjectsChanged();
  CDraw::SwapSavedView();
}

// ---- Drawing

QFont CANDraw::PlotObjectFont(const PlotObject& object) const {
  // A height of 0 means that the object has no font of its own and takes the view's label font.
  if (object.font.height == 0) return labelFont;
  CFont2 font;
  CreateFontFromSpec(font, object.font);
  return font.Font();
}

bool CANDraw::PlotObjectDrawable(const PlotObject& object, int /*group*/) const {
  return object.AnalysisKind() == analysisKind;
}

// A negative group accepts objects of any plot group. An object of no graph passes for each group
// asked for, and one whose graph index is past the present graphs is not drawn.
bool CAPDraw::PlotObjectDrawable(const PlotObject& object, int group) const {
  if (data == nullptr || layouts_.size() != data->Graphs().size() || !CANDraw::PlotObjectDrawable(object, group)) return false;
  if (object.graph1 >= static_cast<int>(data->Graphs().size())) return false;
  return group < 0 || object.graph1 < 0 || data->Graphs()[static_cast<size_t>(object.graph1)].plotGroup == group;
}

int CANDraw::PlotObjectSelectSlot() const { return kPlotObjectSelectSlot; }

std::optional<QRect> CAPDraw::GraphPlotRect(int graph) const {
  // No rectangle means no clipping: DrawPlotObject then lets the object draw over the whole
  // window.
  if (graph < 0 || static_cast<size_t>(graph) >= layouts_.size()) return std::nullopt;
  return layouts_[static_cast<size_t>(graph)].plot;
}

int CAPDraw::PlotObjectBackground(const PlotObject& object) const {
  // The background decides when a colour must be flipped: an object of a graph stands on the
  // plot's background, one of no graph on the window's.
  return object.graph1 >= 0 ? GetPlotBackgroundSlot() : backgroundSlot;
}

// This view draws no tags. Clearing the bounds gives PlotObjectScreenRect an empty rectangle for
// one.
void CANDraw::DrawPlotTag(DrawContext& /*dc*/, const PlotObject& /*object*/, QRect* bounds) {
  if (bounds != nullptr) *bounds = QRect();
}

// With bounds given, the tag is only measured and nothing is painted, so the context needs no
// painter. One routine does both jobs, so the clickable area follows the drawn layout.
void CAPDraw::DrawPlotTag(DrawContext& dc, const PlotObject& object, QRect* bounds) {
  if (object.Kind() == kPlotPointTag) {
    DrawPointTag(dc, object, bounds);
  } else {
    DrawDeltaTag(dc, object, bounds);
  }
}

void CANDraw::DrawPlotObjectsIn(DrawContext& dc, int group, int layer) {
  // Within a layer the objects are drawn in list order, later ones over earlier ones, which is why
  // PlotObjectAt searches from the end.
  for (PlotObject& object : plotObjects) {
    if (object.layer == layer && PlotObjectDrawable(object, group)) DrawPlotObject(dc, object);
  }
}

// Takes the object as changeable because a colour that would vanish against the background is
// flipped in the object itself. The painter's state is saved at the start and restored at the end,
// so clipping, pens and fonts do not reach the next drawing.
void CANDraw::DrawPlotObject(DrawContext& dc, PlotObject& object) {
  if (!PlotObjectDrawable(object, -1)) return;
  QPainter& p = dc.Painter();
  p.save();
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
  p.setRenderHint(QPainter::Antialiasing, false);
  // An object of a graph stays inside that graph's plot.
  if (const std::optional<QRect> plot = GraphPlotRect(object.graph1)) {
    // The clip is one pixel smaller on each side, which keeps objects off the plot's outermost
    // pixels.
    p.setClipRect(plot->adjusted(1, 1, -1, -1));
  } else {
    p.setClipping(false);
  }
  // A colour equal to the background it stands on gets its opposite slot, and keeps it.
  const int background = PlotObjectBackground(object);
  const QColor select_color = ColorSlotColor(PlotObjectSelectSlot());
  if (object.lineColor != kPlotNoColor && ColorSlotColor(object.lineColor) == ColorSlotColor(background)) {
    object.lineColor ^= 15;
  }
  if (ColorSlotColor(object.font.colorSlot) == ColorSlotColor(background)) object.font.colorSlot ^= 15;
  switch (object.Kind()) {
    case kPlotPointTag:
    case kPlotHorizontalTag:
    case kPlotVerticalTag:
      DrawPlotTag(dc, object, nullptr);
      break;
    case kPlotText: {
      p.setFont(PlotObjectFont(object));
      p.setPen(object.Selected() ? select_color : PlotObjectSlotColor(object.font.colorSlot, background));
      QString text = QString::fromStdString(object.text);
      // PlotObjectScreenRect strips the same character before measuring, so the rectangle fits the
      // text drawn here. The line feeds remain and break the lines.
      text.remove('\r');
      const QRect r = PlotObjectScreenRect(object);
      // A text is the exception to the clipping above: one that belongs to a graph is still
      // written in full beyond the plot's edges.
      p.setClipping(false);
      p.drawText(r, Qt::AlignLeft | Qt::AlignTop, text);
      break;
    }
    case kPlotPolygon:
      DrawPlotPolygon(*this, p, object, select_color, background);
      break;
    default: {
      const QPoint a = DataPointToScreen(object.graph1, object.x1, object.y1);
      const QPoint b = DataPointToScreen(object.graph2 >= 0 ? object.graph2 : object.graph1, object.x2, object.y2);
      QPen pen(object.Selected() ? select_color : PlotObjectSlotColor(object.lineColor, background));
      pen.setWidth(object.lineWidth);
      pen.setStyle(PlotObjectPenStyle(object.linePattern));
      p.setPen(object.lineColor == kPlotNoColor ? QPen(Qt::NoPen) : pen);
      p.setBrush(object.fillColor == kPlotNoColor ? QBrush(Qt::NoBrush) : ColorSlotBrush(object.fillColor));
      // The second point may lie left of or above the first. The boxed shapes need ordered
      // corners, while the line and the arcs use a and b as they are, since their direction
      // matters.
      const QRect box = QRect(a, b).normalized();
      switch (object.Kind()) {
        case kPlotLine:
          p.drawLine(a, b);
          if ((object.kindWord & (kPlotArrowFilled | kPlotArrowOpen)) != 0) {
            p.setBrush(pen.color());
            DrawArrowHead(p, a, b, kPlotTagArrowSize, (object.kindWord & kPlotArrowFilled) != 0);
          }
          break;
        case kPlotEllipse:
          p.drawEllipse(box);
          break;
        case kPlotRectangle:
          p.drawRect(box);
          break;
        case kPlotDiamond:
          p.drawPolygon(QPolygon({QPoint(box.center().x(), box.top()), QPoint(box.right(), box.center().y()),
                                  QPoint(box.center().x(), box.bottom()), QPoint(box.left(), box.center().y())}));
          break;
        default: {
          // Arcs and pies: a quarter of the ellipse centred on the corner between the points.
          const bool same_sign = ((b.x() - a.x()) >= 0) == ((b.y() - a.y()) >= 0);
          // From a (100,100) to b (160,140) both differences are positive, so the centre is
          // (100,140), with half axes of 60 and 40. Point a is then straight above the centre and
          // b straight to its right. With differing signs the other corner is taken.
          const QPoint centre = same_sign ? QPoint(a.x(), b.y()) : QPoint(b.x(), a.y());
          const int w = std::abs(b.x() - a.x());
          const int h = std::abs(b.y() - a.y());
          const QRect ellipse(centre.x() - w, centre.y() - h, 2 * w, 2 * h);
          // Qt measures arc angles in sixteenths of a degree, counter-clockwise from three
          // o'clock. Screen y grows downwards, so its difference is taken the other way round: a
          // point straight above the centre gives 90 * 16 = 1440.
          const auto angle = [&centre](QPoint q) {
            return static_cast<int>(std::lround(std::atan2(centre.y() - q.y(), q.x() - centre.x()) * 180.0 / std::numbers::pi * 16));
          };
          // The arc runs counter-clockwise from b to a. From a (160,140) to b (100,100) the angles
          // are -1440 and 2880, and the span of -4320 plus a full turn of 5760 gives 1440, a
          // quarter.
          int span = angle(a) - angle(b);
          while (span <= 0) span += 360 * 16;
          if (object.Kind() == kPlotPie) {
            p.drawPie(ellipse, angle(b), span);
          } else {
            p.drawArc(ellipse, angle(b), span);
          }
          break;
        }
      }
      break;
    }
  }
  // The handles come last, so that a filled shape does not cover them.
  if (object.Selected()) DrawPlotObjectHandles(dc, object);
  p.restore();
}

void CANDraw::DrawPlotObjectHandles(DrawContext& dc, const PlotObject& object) {
  // Small squares at the points a drag in Select mode takes hold of.
  QPainter& p = dc.Painter();
  // Handles on the edge of the plot would be cut by the object's clip, so it is taken off first.
  p.setClipping(false);
  p.setPen(Qt::NoPen);
  p.setBrush(ColorSlotColor(PlotObjectSelectSlot()));
  for (const QPoint& handle : PlotObjectHandles(object)) {
    // With a half side of 2 the square is 5 pixels wide and has the handle's point at its middle.
    // The pen is off, so no outline makes it larger.
    p.drawRect(QRect(handle - QPoint(kPlotHandleHalf, kPlotHandleHalf), QSize(2 * kPlotHandleHalf + 1, 2 * kPlotHandleHalf + 1)));
  }
}

void CAPDraw::DrawPointTag(DrawContext& dc, const PlotObject& object, QRect* bounds) {
  const int graph = object.graph1;
  // A tag without a valid graph returns with the bounds untouched, so callers must pass a
  // rectangle that is already empty, as PlotObjectScreenRect does.
  if (graph < 0 || static_cast<size_t>(graph) >= data->Graphs().size()) return;
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  const QPoint point = DataPointToScreen(graph, object.x1, object.y1);
  const QPoint anchor = DataPointToScreen(graph, object.x2, object.y2);
  std::string text = FormatWithCode(g.valueFormat[0], object.x1, true) + ",";
  text += g.digital ? FormatDigitalValue(g.compiledY, object.y1, 1) : FormatWithCode(g.valueFormat[1], object.y1, true);
  const QFont font = PlotObjectFont(object);
  const QFontMetrics metrics(font);
  const int w = metrics.horizontalAdvance(QString::fromStdString(text));
  const int line = metrics.height();
  QRect box;
  // The box grows from the anchor towards the point. With the point at (300,200), the anchor at
  // (240,160) and a text 50 wide and 14 high, it covers x 240 to 289 and y 160 to 173, and the
  // leader leaves from its corner (289,173).
  box.setLeft(point.x() >= anchor.x() ? anchor.x() : anchor.x() - w);
  box.setWidth(w);
  box.setTop(anchor.y() >= point.y() ? anchor.y() - line : anchor.y());
  box.setHeight(line);
  // The leader starts at the box's corner nearest the point.
  const QPoint corner(point.x() >= anchor.x() ? box.right() : box.left(), anchor.y() >= point.y() ? box.top() : box.bottom());
  if (bounds != nullptr) {
    *bounds = box.united(QRect(point, QSize(1, 1))).united(QRect(anchor, QSize(1, 1)));
    return;
  }
  QPainter& p = dc.Painter();
  const int background = GetPlotBackgroundSlot();
  const QColor color = object.Selected() ? ColorSlotColor(kPlotObjectSelectSlot) : PlotObjectSlotColor(object.lineColor, background);
  p.setPen(QPen(color, 1));
  p.setBrush(color);
  p.drawLine(corner, point);
  if ((object.kindWord & (kPlotArrowFilled | kPlotArrowOpen)) != 0) {
    DrawArrowHead(p, corner, point, kPlotTagArrowSize, (object.kindWord & kPlotArrowFilled) != 0);
  }
  // A line under the text joins the label to its leader.
  p.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
  p.setFont(font);
  p.setPen(object.Selected() ? ColorSlotColor(kPlotObjectSelectSlot) : PlotObjectSlotColor(object.font.colorSlot, background));
  p.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, QString::fromStdString(text));
}

void CAPDraw::DrawDeltaTag(DrawContext& dc, const PlotObject& object, QRect* bounds) {
  const int graph = object.graph1;
  if (graph < 0 || static_cast<size_t>(graph) >= data->Graphs().size()) return;
  // A second graph that is unset or no longer present is replaced by the first, so the tag can
  // still be drawn.
  const int second = object.graph2 >= 0 && static_cast<size_t>(object.graph2) < data->Graphs().size() ? object.graph2 : graph;
  const PlotGraph& g = data->Graphs()[static_cast<size_t>(graph)];
  const bool horizontal = object.Kind() == kPlotHorizontalTag;
  QPoint a = DataPointToScreen(graph, object.x1, object.y1);
  QPoint b = DataPointToScreen(second, object.x2, object.y2);
  // The distance comes from the stored values and not from pixels, so zooming and rounding do not
  // change the number shown. It is written in the first graph's format for the measured axis.
  const double distance = horizontal ? std::fabs(object.x2 - object.x1) : std::fabs(object.y2 - object.y1);
  const std::string text = FormatWithCode(g.valueFormat[horizontal ? 0 : 1], distance, true);
  const QFont font = PlotObjectFont(object);
  const QFontMetrics metrics(font);
  const int w = metrics.horizontalAdvance(QString::fromStdString(text));
  const int line = metrics.height();
  QRect text_box;
  QPoint end1, end2, arrow1, arrow2;
  if (horizontal) {
    // From here on a is the left end. The distance is already taken from the object, so the
    // exchange affects the drawing only.
    if (b.x() < a.x()) std::swap(a, b);
    const int y = DataPointToScreen(graph, object.x1, object.anchor).y();
    // The length of each arrow shaft, leaving room for the text between them. For ends at 100 and
    // 200 and a text 40 wide it is (100 - 40) / 2 - 2 = 28, so the shafts end at 128 and 172. For
    // ends at 100 and 130 it is -7, which puts the shafts outside the ends, at 93 and 137.
    const int n = ((b.x() - a.x()) - w) / 2 - 2;
    end1 = QPoint(a.x(), y);
    end2 = QPoint(b.x(), y);
    arrow1 = QPoint(a.x() + n, y);
    arrow2 = QPoint(b.x() - n, y);
    text_box = QRect(QPoint(a.x() + n, y - line / 2), QPoint(b.x() - n, y + line / 2));
    if (text_box.width() < w) text_box = QRect(QPoint((a.x() + b.x() - w) / 2, y - line / 2), QSize(w, line));
  } else {
    if (b.y() < a.y()) std::swap(a, b);
    const int x = DataPointToScreen(graph, object.anchor, object.y1).x();
    const int half = ((b.y() - a.y()) - line / 2) / 2;
    // A vertical tag does not turn its shafts outwards. With ends 10 pixels apart and a line
    // height of 14, half is (10 - 7) / 2 = 1, so the shafts get length 0 and the text starts level
    // with the upper end.
    const int k = half < 2 ? 0 : half - 2;
    end1 = QPoint(x, a.y());
    end2 = QPoint(x, b.y());
    arrow1 = QPoint(x, a.y() + k);
    arrow2 = QPoint(x, b.y() - k);
    text_box = QRect(QPoint(x - w / 2, a.y() + k), QSize(w, 2 * (line / 2)));
  }
  if (bounds != nullptr) {
    *bounds = text_box.united(QRect(a, QSize(1, 1))).united(QRect(b, QSize(1, 1))).united(QRect(end1, end2).normalized());
    return;
  }
  QPainter& p = dc.Painter();
  const int background = GetPlotBackgroundSlot();
  const QColor color = object.Selected() ? ColorSlotColor(kPlotObjectSelectSlot) : PlotObjectSlotColor(object.lineColor, background);
  // Dotted lines lead from the measured points to the measuring line, which is solid. They can be
  // long, as the anchor is independent of the points' own positions.
  QPen dotted(color, 1);
  dotted.setStyle(Qt::DotLine);
  p.setPen(dotted);
  p.drawLine(a, end1);
  p.drawLine(b, end2);
  p.setPen(QPen(color, 1));
  p.setBrush(color);
  p.drawLine(end1, arrow1);
  p.drawLine(arrow2, end2);
  if ((object.kindWord & (kPlotArrowFilled | kPlotArrowOpen)) != 0) {
    const bool filled = (object.kindWord & kPlotArrowFilled) != 0;
    DrawArrowHead(p, arrow1, end1, kPlotTagArrowSize, filled);
    DrawArrowHead(p, arrow2, end2, kPlotTagArrowSize, filled);
  }
  p.setFont(font);
  p.setPen(PlotObjectSlotColor(object.font.colorSlot, background));
  p.drawText(text_box, Qt::AlignCenter | Qt::TextSingleLine, QString::fromStdString(text));
}

QRect CANDraw::PlotObjectScreenRect(const PlotObject& object) {
  // This context has no drawing surface. It serves only to call DrawPlotTag, which does not touch
  // it when bounds are asked for.
  DrawContext none;
  QRect r;
  switch (object.Kind()) {
    case 0:
      return QRect(QPoint(-1, -1), QPoint(-1, -1));
    case kPlotPointTag:
    case kPlotHorizontalTag:
    case kPlotVerticalTag:
      DrawPlotTag(none, object, &r);
      return r;
    case kPlotText: {
      QString text = QString::fromStdString(object.text);
      text.remove('\r');
      const QPoint at = DataPointToScreen(object.graph1, object.x1, object.y1);
      const QFontMetrics metrics(PlotObjectFont(object));
      // The large square only gives the text room to be measured; the size that comes back is what
      // its lines take up.
      const QRect extent = metrics.boundingRect(QRect(at, QSize(4000, 4000)), Qt::AlignLeft | Qt::AlignTop, text);
      return QRect(at, extent.size());
    }
    case kPlotPolygon: {
      QPolygon polygon;
      for (const CPointPoly& point : object.points) polygon << PolygonPointToScreen(object, point);
      return polygon.boundingRect();
    }
    default:
      // The ends of lines and shapes may be stored in any order, so the corners are put in order,
      // or width and height could come out negative.
      return QRect(DataPointToScreen(object.graph1, object.x1, object.y1),
                   DataPointToScreen(object.graph2 >= 0 ? object.graph2 : object.graph1, object.x2, object.y2))
          .normalized();
  }
}

// Tests the surrounding rectangle and not the outline, so a click in the empty corner beside an
// ellipse, or inside an unfilled shape, hits it too.
bool CANDraw::PlotObjectHitTest(const PlotObject& object, const QPoint& point) {
  QRect r = PlotObjectScreenRect(object);
  if (r.width() < 4 || r.height() < 4) {
    // A level line from (100,50) to (200,50) is one pixel high and hard to hit; widened, it takes
    // clicks from (96,46) to (204,54).
    r.adjust(-4, -4, 4, 4);
  } else if (object.Selected()) {
    // The handles of a selected object stick out by half their side, 2 pixels, and a click on that
    // part must still count as a hit.
    r.adjust(-2, -2, 2, 2);
  }
  return r.contains(point);
}
