// The rubber-band tools of the schematic view: Wire and WireD draw wires from the press to the
// release, the drawing modes draw a graphic object between them. The band follows the mouse in
// grid units of the pane of the press.
#include <algorithm>
#include <cstdlib>

#include <QPainter>

#include "circuit/schematic_item_selection.h"
#include "core/error_codes.h"
#include "core/item_list.h"
#include "core/preferences.h"
#include "core/show_message.h"
#include "editors/drawing/wire_rewiring.h"
#include "editors/schematic/ui/schematic_tools.h"
#include "framework/graphic_object.h"
#include "framework/ui/auto_scroll_timer.h"

// Converts the mouse position to grid units of the tracker's own pane and then applies Shift; both
// tools' Drag methods pass the result to Reach as the band's new end. A kTrackerBox band ignores
// Shift.
GridPoint DragTracker::Constrained(const CCirDraw& view, const QPoint& point, Qt::KeyboardModifiers keys) const {
  GridPoint p = view.GridPointAt(point, pane);
  int dx = p.x - anchor.x;
  int dy = p.y - anchor.y;
  if ((keys & Qt::ShiftModifier) != 0 && kind == kTrackerGraphic) {
    // Shift makes the object square, on the smaller of the two sides.
    const int side = std::min(std::abs(dx), std::abs(dy));
    // Each side keeps its own sign, so the square opens toward the mouse: anchor (10,10) and mouse
    // (4,13) give dx -6, dy 3, side 3 and the end (7,13). If either distance is 0, the square
    // shrinks to the anchor.
    dx = dx < 0 ? -side : side;
    dy = dy < 0 ? -side : side;
    p = GridPoint{anchor.x + dx, anchor.y + dy};
  } else if ((keys & Qt::ShiftModifier) != 0 && kind != kTrackerBox) {
    // Shift keeps a wire on the anchor's row or column.
    if (std::abs(dx) > std::abs(dy)) {
      p.y = anchor.y;
    } else {
      // A tie lands here too: dx 5 and dy 5 keep the anchor's column.
      p.x = anchor.x;
    }
  }
  return p;
}

// The first move off the anchor settles the bend: 1 runs horizontally first, 0 vertically first,
// also on a tie. Later calls leave it alone, so a first move of (3,1) keeps bend 1 even when the
// mouse goes on to (3,9). Only RightPress changes it after that.
void DragTracker::Reach(CCirDraw& view, const QPoint& point, GridPoint to, int dx, int dy) {
  if (bend == -1 && std::abs(dx) + std::abs(dy) != 0) bend = std::abs(dx) > std::abs(dy) ? 1 : 0;
  current = to;
  view.ScrollPaneToFollow(point, pane);
  view.update();
}

// The ends are kept in grid units and turned into pixels at every paint, so the band stays on its
// grid points when the pane scrolls during the drag.
void DragTracker::Paint(CCirDraw& view, QPainter& painter) const {
  auto pixel = [&view](GridPoint g, int in_pane) {
    return view.GridToPane(QPoint(g.x, g.y), in_pane) + view.PaneRect(in_pane).topLeft();
  };
  painter.setClipRect(view.PaneRect(pane));
  painter.setPen(QPen(QColor(255, 0, 0), 1, kind == kTrackerBox ? Qt::DotLine : Qt::SolidLine));
  const QPoint a = pixel(anchor, pane);
  const QPoint c = pixel(current, pane);
  switch (kind) {
    case kTrackerBox: painter.drawRect(QRect(a, c).normalized()); break;
    case kTrackerGraphic:
      switch (objectKind) {
        case kGraphicLine: painter.drawLine(a, c); break;
        case kGraphicEllipse:
        case kGraphicArc:
        case kGraphicPie: painter.drawEllipse(QRect(a, c).normalized()); break;
        default: painter.drawRect(QRect(a, c).normalized()); break;
      }
      break;
    case kTrackerWireDiagonal: painter.drawLine(a, c); break;
    default: {
      // This must choose the same corner as Release, or the wires would land beside the band the
      // user saw.
      const QPoint corner = bend == 1 ? QPoint(c.x(), a.y()) : QPoint(a.x(), c.y());
      painter.drawLine(a, corner);
      painter.drawLine(corner, c);
      break;
    }
  }
}

void SchematicWireTool::Press(const QPoint& /*point*/, int pane, GridPoint at, Qt::KeyboardModifiers /*keys*/) {
  CCirDraw& view = view_;
  if (!SchematicEditingAllowed()) return;
  // This state is the gate for the other handlers: when editing is not allowed it is not set here,
  // and Drag, RightPress and Release return at once.
  view.dragState = kDragWire;
  if (SelectAll(view.circuit, kSelectItems | kSelectGridTexts, 0)) view.InvalidateAll();
  tracker_ = DragTracker{diagonal_ ? kTrackerWireDiagonal : kTrackerWire, pane, at, at, -1};
  if (view.autoScroll != nullptr) view.autoScroll->Start();
}

void SchematicWireTool::Drag(const QPoint& point, Qt::MouseButtons /*buttons*/, Qt::KeyboardModifiers keys) {
  if (view_.dragState != kDragWire) return;
  const GridPoint p = tracker_.Constrained(view_, point, keys);
  tracker_.Reach(view_, point, p, p.x - tracker_.anchor.x, p.y - tracker_.anchor.y);
}

// Flips the corner to the other side while a wire is being dragged. An undecided bend of -1 is
// left as it is, because 1 - (-1) would give 2, which is no valid bend and would stop Reach from
// choosing one.
bool SchematicWireTool::RightPress(const QPoint& point, Qt::KeyboardModifiers /*keys*/) {
  if (view_.dragState != kDragWire) return false;
  view_.pressPoint = point;
  if (tracker_.bend != -1) tracker_.bend = 1 - tracker_.bend;
  view_.update();
  return true;
}

void SchematicWireTool::Release(const QPoint& /*point*/, Qt::KeyboardModifiers /*keys*/) {
  CCirDraw& view = view_;
  Circuit& circuit = view.circuit;
  if (view.dragState != kDragWire) return;
  if (view.autoScroll != nullptr) view.autoScroll->Stop();
  // The copy is taken before kind is cleared, since the wire kind is still needed below. With kind
  // and dragState both reset, PaintFeedback draws no band during the edit.
  const DragTracker track = tracker_;
  tracker_.kind = 0;
  view.dragState = 0;
  GridPoint start = track.anchor;
  GridPoint end = track.current;
  const int page = view.paneCurrentPage[static_cast<size_t>(track.pane)];
  if ((OperationalOptions() & kOptionNodeSnap) != 0) {
    SnapToNearestConnection(circuit, page, start);
    const GridPoint unsnapped = end;
    SnapToNearestConnection(circuit, page, end);
    // Both ends may snap to the same connection, which would leave no wire. The end then returns
    // to where it was dragged: with start (10,10) and end (12,10) both snapping to (10,10), the
    // wire still runs to (12,10).
    if (end == start) end = unsnapped;
  }
  if (!(start == end)) {
    // The undo state is kept before the page and the wires change, so that it holds the circuit as
    // it was.
    view.KeepForUndo(EditUndo::kView);
    circuit.currentPage = static_cast<int16_t>(page);
    if (track.kind == kTrackerWireDiagonal) {
      AddWireChecked(circuit, start.x, start.y, end.x, end.y);
    } else {
      // With bend 1, start (2,3) and end (8,7) the corner is (8,3), giving one horizontal and one
      // vertical wire. When the ends share a row or column, the corner equals one of them and one
      // of the two calls gets identical points.
      const GridPoint corner = track.bend == 1 ? GridPoint{end.x, start.y} : GridPoint{start.x, end.y};
      AddWireChecked(circuit, start.x, start.y, corner.x, corner.y);
      AddWireChecked(circuit, corner.x, corner.y, end.x, end.y);
    }
    view.Edit(kEditCircuit);
    view.FinishEdit();
  } else {
    // No edit follows here, so a repaint is requested to remove the band.
    view.update();
  }
}

void SchematicWireTool::PaintFeedback(QPainter& painter) {
  if (tracker_.kind != 0 && view_.dragState == kDragWire) tracker_.Paint(view_, painter);
}

void SchematicGraphicTool::Press(const QPoint& /*point*/, int pane, GridPoint at, Qt::KeyboardModifiers /*keys*/) {
  CCirDraw& view = view_;
  if (!SchematicEditingAllowed()) return;
  view.dragState = kDragGraphic;
  if (SelectAll(view.circuit, kSelectItems | kSelectGridTexts, 0)) view.InvalidateAll();
  // The object kind travels with the tracker because Paint picks the outline by it and Release
  // builds the item from it. The bend is not used when a graphic is painted.
  tracker_ = DragTracker{kTrackerGraphic, pane, at, at, -1, objectKind_};
  if (view.autoScroll != nullptr) view.autoScroll->Start();
}

void SchematicGraphicTool::Drag(const QPoint& point, Qt::MouseButtons /*buttons*/, Qt::KeyboardModifiers keys) {
  if (view_.dragState != kDragGraphic) return;
  const GridPoint p = tracker_.Constrained(view_, point, keys);
  tracker_.Reach(view_, point, p, p.x - tracker_.anchor.x, p.y - tracker_.anchor.y);
}

void SchematicGraphicTool::Release(const QPoint& /*point*/, Qt::KeyboardModifiers /*keys*/) {
  CCirDraw& view = view_;
  Circuit& circuit = view.circuit;
  if (view.dragState != kDragGraphic) return;
  if (view.autoScroll != nullptr) view.autoScroll->Stop();
  const DragTracker track = tracker_;
  tracker_.kind = 0;
  view.dragState = 0;
  // A new graphic object goes to the head of the list: it is drawn under everything.
  if (!(track.anchor == track.current)) {
    view.KeepForUndo(EditUndo::kView);
    circuit.currentPage = static_cast<int16_t>(view.paneCurrentPage[static_cast<size_t>(track.pane)]);
    ListInsertOrder = kListInsertAtHead;
    SchematicItem* item = circuit.NewComponentObject();
    // The insert order is shared state, so it goes back to the tail before the result is tested;
    // otherwise a failed allocation would leave later insertions going to the head.
    ListInsertOrder = kListInsertAtTail;
    if (item == nullptr) {
      ShowMessage("E", kErrorOutOfMemory);
    } else {
      item->kind = kItemGraphic;
      item->selection = static_cast<uint8_t>(kSelectedBit | kNewObjectMark);
      item->style = MapGraphicKind(GraphicKindBits(track.objectKind));
      SetItemDrawAttributes(circuit.objectDefaultFont.colorSlot, *item);
      // The corners are stored in drag order, not sorted: a drag from (9,5) to (4,8) gives x1 9
      // and x2 4, so x1 may exceed x2.
      item->x1 = track.anchor.x;
      item->y1 = track.anchor.y;
      item->x2 = track.current.x;
      item->y2 = track.current.y;
      view.Edit(kEditCircuit);
    }
  }
  view.FinishEdit();
}

void SchematicGraphicTool::PaintFeedback(QPainter& painter) {
  if (tracker_.kind != 0 && view_.dragState == kDragGraphic) tracker_.Paint(view_, painter);
}
