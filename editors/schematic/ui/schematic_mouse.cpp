// The mouse front end of the schematic view: what a left press, a move, a release, a double
// click and the right button do in each edit mode, the hit test of schematic items, and the
// rubber bands of a wire being drawn and of a box select, which follow the mouse in grid units.
#include <algorithm>
#include <cstdlib>

#include <QMouseEvent>
#include <QPainter>

#include "circuit/component_libraries.h"
#include "circuit/component_pins.h"
#include "circuit/schematic_item_selection.h"
#include "core/error_codes.h"
#include "core/preferences.h"
#include "core/show_message.h"
#include "libraries/components/recent_components.h"
#include "editors/components/component_placement.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/drawing/wire_rewiring.h"
#include "editors/schematic/ui/attribute_text_editor.h"
#include "editors/schematic/ui/schematic_window.h"
#include "core/item_list.h"
#include "engine/analysis_runs.h"
#include "framework/graphic_object.h"
#include "framework/ui/auto_scroll_timer.h"
#include "framework/ui/document_host.h"

namespace {

// The tracker of the rubber band in progress (one at a time): a box select (kind 4), a wire with
// a right-angle bend (5) or a diagonal wire (6), in grid units of one pane.
constexpr int kTrackerBox = 4;
constexpr int kTrackerWire = 5;
constexpr int kTrackerWireDiagonal = 6;
constexpr int kTrackerGraphic = 7;

// The drawing modes and the kinds of graphic object they draw.
struct DrawingMode {
  int mode;
  int kind;
};
constexpr DrawingMode kDrawingModes[] = {{kModeLine, kGraphicLine},           {kModeEllipse, kGraphicEllipse},
                                         {kModeRectangle, kGraphicRectangle}, {kModeDiamond, kGraphicDiamond},
                                         {kModeArc, kGraphicArc},             {kModePie, kGraphicPie}};
int DrawingKindOf(int mode) {
  for (const DrawingMode& entry : kDrawingModes) {
    if (entry.mode == mode) return entry.kind;
  }
  return 0;
}

struct Tracker {
  int kind = 0;
  int pane = 0;
  GridPoint anchor;
  GridPoint current;
  // -1 until the first real move; then 1 when it was more horizontal than vertical, else 0. The
  // wire's corner follows it.
  int bend = -1;
  int objectKind = 0;  // the graphic object being drawn
};
Tracker TheTracker;

// A selection drag waits for the first move before it starts.
bool SelectionDragStarted = false;

bool ShiftOrCtrl(Qt::KeyboardModifiers keys) { return (keys & (Qt::ShiftModifier | Qt::ControlModifier)) != 0; }

bool EditingAllowed() {
  if (RunningAnalysisKind() == -1) return true;
  const DocumentHost* host = CurrentDocumentHost();
  return host != nullptr && host->ProbeModeOn();
}

// A slanted line hits within a 6-by-6 square around any of its points.
bool LineHitTest(QPoint q, QPoint a, QPoint b) {
  const int steps = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
  for (int i = 0; i <= steps; ++i) {
    const int x = steps == 0 ? a.x() : a.x() + (b.x() - a.x()) * i / steps;
    const int y = steps == 0 ? a.y() : a.y() + (b.y() - a.y()) * i / steps;
    if (q.x() >= x - 3 && q.x() < x + 3 && q.y() >= y - 3 && q.y() < y + 3) return true;
  }
  return false;
}

// The display box of a wire or graphic object: its points, widened when thinner than 4.
QRect ThinBox(const SchematicItem& item) {
  QRect r = QRect(QPoint(item.x1 * 8, item.y1 * 8), QPoint(item.x2 * 8, item.y2 * 8)).normalized();
  if (r.width() < 4) r.adjust(-2, 0, 3, 0);
  if (r.height() < 4) r.adjust(0, -2, 0, 3);
  return r;
}

bool ItemHit(CCirDraw& view, SchematicItem& item, QPoint q) {
  if (item.kind == kItemComponent) return view.ItemDisplayBox(item).contains(q);
  if (!ThinBox(item).contains(q)) return false;
  const QPoint a(item.x1 * 8, item.y1 * 8);
  const QPoint b(item.x2 * 8, item.y2 * 8);
  if (item.kind == kItemWire || item.style == 0x100) {
    return item.x1 == item.x2 || item.y1 == item.y2 || LineHitTest(q, a, b);
  }
  // An unfilled rectangle is hit near its edges only.
  if (item.style == 0x300 && item.fillColor == kNoColorSlot) {
    const QRect r = ThinBox(item);
    return !r.adjusted(4, 4, -4, -4).contains(q);
  }
  return true;
}

}  // namespace

GridPoint CCirDraw::GridPointAt(const QPoint& point, int pane) const {
  const QPoint grid = PaneToGrid(point - PaneRect(pane).topLeft(), pane);
  return GridPoint{std::max(0, grid.x()), std::max(0, grid.y())};
}

SchematicHit CCirDraw::HitTestObject(const QPoint& point) {
  SchematicHit hit;
  QRect pane_rect;
  const int pane = PaneFromPoint(point, &pane_rect);
  if (pane < 0 || pane == TextPane()) return hit;
  const QPoint origin = PaneScrollPos(pane);
  const QPoint local = point - pane_rect.topLeft();
  const QPoint at(origin.x() + static_cast<int>(local.x() * zoom + 0.5), origin.y() + static_cast<int>(local.y() * zoom + 0.5));
  const int page = paneCurrentPage[static_cast<size_t>(pane)];
  // Wires first, as they are thin and lie on the components' pins; then components, graphic
  // objects and grid texts; within a kind the item drawn last (on top) wins.
  for (const int16_t kind : {kItemWire, kItemComponent, kItemGraphic}) {
    for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
      if (item->live == 1 && item->page == page && item->kind == kind && ItemHit(*this, *item, at)) hit.item = item;
    }
    if (hit.item != nullptr) return hit;
  }
  hit.text = GridTextAtPoint(point);
  return hit;
}

void CCirDraw::OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers keys) {
  if (dragState != 0) {
    setFocus();
    return;
  }
  setFocus();
  if (const int pane = PaneFromPoint(point, nullptr); pane >= 0) activePane = pane;
  BeginModeAction(point, keys);
  mousePoint = point;
  pressPoint = point;
}

void CCirDraw::BeginModeAction(const QPoint& point, Qt::KeyboardModifiers keys) {
  const int pane = PaneFromPoint(point, nullptr);
  if (pane < 0 || pane == TextPane()) return;
  const GridPoint at = GridPointAt(point, pane);
  const int edit_mode = ShiftOrCtrl(keys) ? kModeSelect : mode;
  circuit.currentPage = static_cast<int16_t>(paneCurrentPage[static_cast<size_t>(pane)]);
  switch (edit_mode) {
    case kModeSelect: {
      const bool shift = (keys & Qt::ShiftModifier) != 0;
      hitObject = HitTestObject(point);
      uint8_t* selection = hitObject.item != nullptr ? &hitObject.item->selection
                           : hitObject.text != nullptr ? &hitObject.text->selection
                                                       : nullptr;
      if (selection == nullptr) {
        pendingBox = true;
        pendingBoxShift = shift;
        if (!shift && SelectAll(circuit, kSelectItems | kSelectGridTexts, 0)) InvalidateAll();
        SetBox(GridBox{});
        update();
        return;
      }
      if (shift) {
        *selection ^= kSelectedBit;
      } else if ((*selection & kSelectedBit) == 0) {
        SelectAll(circuit, kSelectItems | kSelectGridTexts, 0);
        SetBox(GridBox{});
        *selection = kSelectedBit;
      }
      InvalidateAll();
      if ((*selection & kSelectedBit) != 0 && EditingAllowed()) {
        dragState = kDragSelection;
        SelectionDragStarted = false;
      }
      return;
    }
    case kModeComponent: {
      if (!EditingAllowed()) return;
      SelectAll(circuit, kSelectItems | kSelectGridTexts, 0);
      SaveViewForUndo();
      int error = 0;
      SchematicItem* item = PlaceComponent(circuit, at, CurrentComponent(), &error);
      if (item == nullptr) {
        ShowMessage("E", error);
        ResetEditState(true);
        return;
      }
      // The component placed goes first in the Component menu's recent list.
      if (CurrentComponent() != nullptr) AddRecentComponent(CurrentComponent()->name);
      placingItem = item;
      dragState = kDragPlacing;
      TrackMouse(point, Qt::LeftButton, keys, 0, 1);
      InvalidateAll();
      return;
    }
    case kModeWire:
    case kModeWireDiagonal: {
      if (!EditingAllowed()) return;
      dragState = kDragWire;
      if (SelectAll(circuit, kSelectItems | kSelectGridTexts, 0)) InvalidateAll();
      TheTracker = Tracker{edit_mode == kModeWire ? kTrackerWire : kTrackerWireDiagonal, pane, at, at, -1};
      if (autoScroll != nullptr) autoScroll->Start();
      return;
    }
    default:
      if (const int kind = DrawingKindOf(edit_mode); kind != 0 && EditingAllowed()) {
        dragState = kDragGraphic;
        if (SelectAll(circuit, kSelectItems | kSelectGridTexts, 0)) InvalidateAll();
        TheTracker = Tracker{kTrackerGraphic, pane, at, at, -1, kind};
        if (autoScroll != nullptr) autoScroll->Start();
      }
      return;  // the modes this view does not offer do nothing
  }
}

void CCirDraw::OnMouseMove(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  const bool left = (buttons & Qt::LeftButton) != 0;
  if (left && point == pressPoint) return;  // the press's own first move
  if (left) {
    if (pendingBox) {
      pendingBox = false;
      const int pane = PaneFromPoint(pressPoint, nullptr);
      if (pane >= 0) {
        dragState = kDragBox;
        const GridPoint start = GridPointAt(pressPoint, pane);
        TheTracker = Tracker{kTrackerBox, pane, start, start, -1};
        if (autoScroll != nullptr) autoScroll->Start();
      }
    }
    if ((dragState & (kDragPlacing | kDragSelection)) != 0) {
      if (dragState == kDragSelection && !SelectionDragStarted) {
        SelectionDragStarted = true;
        TrackMouse(pressPoint, buttons, keys, 1, 1);
      }
      TrackMouse(point, buttons, keys, 0, 2);
    } else if ((dragState & (kDragWire | kDragBox | kDragGraphic)) != 0) {
      GridPoint p = GridPointAt(point, TheTracker.pane);
      int dx = p.x - TheTracker.anchor.x;
      int dy = p.y - TheTracker.anchor.y;
      if ((keys & Qt::ShiftModifier) != 0 && TheTracker.kind == kTrackerGraphic) {
        // Shift makes the object square, on the smaller of the two sides.
        const int side = std::min(std::abs(dx), std::abs(dy));
        dx = dx < 0 ? -side : side;
        dy = dy < 0 ? -side : side;
        p = GridPoint{TheTracker.anchor.x + dx, TheTracker.anchor.y + dy};
      } else if ((keys & Qt::ShiftModifier) != 0 && TheTracker.kind != kTrackerBox) {
        // Shift keeps a wire on the anchor's row or column.
        if (std::abs(dx) > std::abs(dy)) {
          p.y = TheTracker.anchor.y;
          dy = 0;
        } else {
          p.x = TheTracker.anchor.x;
          dx = 0;
        }
      }
      if (TheTracker.bend == -1 && std::abs(dx) + std::abs(dy) != 0) TheTracker.bend = std::abs(dx) > std::abs(dy) ? 1 : 0;
      TheTracker.current = p;
      ScrollPaneToFollow(point, TheTracker.pane);
      update();
    }
  } else if ((buttons & Qt::RightButton) != 0 && panning) {
    const int pane = PaneFromPoint(pressPoint, nullptr);
    if (pane >= 0) {
      const QPoint d = point - mousePoint;
      const QPoint position = PaneScrollPos(pane);
      QPoint moved;
      ScrollPaneTo(position.x() - static_cast<int>(d.x() * zoom), position.y() - static_cast<int>(d.y() * zoom), pane,
                   &moved);
      activePane = pane;
    }
  }
  mousePoint = point;
}

void CCirDraw::FinishMouseAction(const QPoint& point, Qt::KeyboardModifiers keys) {
  pendingBox = false;
  const int state = dragState;
  if ((state & kDragPlacing) != 0) {
    TrackMouse(point, Qt::NoButton, keys, 0, 3);
    dragState = 0;
    InitPlacedComponent(placingItem);
  } else if ((state & kDragSelection) != 0) {
    if (SelectionDragStarted) {
      TrackMouse(point, Qt::NoButton, keys, 0, 3);
      circuit.nodes.rewireRequest = std::max(circuit.nodes.rewireRequest, 1);
      circuit.nodes.connectivityChanged = true;
      FinishEdit();
    }
    SelectionDragStarted = false;
  } else if ((state & (kDragWire | kDragBox | kDragGraphic)) != 0) {
    if (autoScroll != nullptr) autoScroll->Stop();
    const Tracker track = TheTracker;
    TheTracker.kind = 0;
    dragState = 0;
    if (track.kind == kTrackerGraphic) {
      // A new graphic object goes to the head of the list: it is drawn under everything.
      if (!(track.anchor == track.current)) {
        SaveViewForUndo();
        circuit.currentPage = static_cast<int16_t>(paneCurrentPage[static_cast<size_t>(track.pane)]);
        ListInsertOrder = kListInsertAtHead;
        SchematicItem* item = circuit.NewComponentObject();
        ListInsertOrder = kListInsertAtTail;
        if (item == nullptr) {
          ShowMessage("E", kErrorOutOfMemory);
        } else {
          item->kind = kItemGraphic;
          item->selection = static_cast<uint8_t>(kSelectedBit | kNewObjectMark);
          item->style = MapGraphicKind(GraphicKindBits(track.objectKind));
          SetItemDrawAttributes(circuit.objectDefaultFont.colorSlot, *item);
          item->x1 = track.anchor.x;
          item->y1 = track.anchor.y;
          item->x2 = track.current.x;
          item->y2 = track.current.y;
          MarkModified();
        }
      }
      FinishEdit();
    } else if (track.kind == kTrackerBox) {
      const GridBox region{std::min(track.anchor.x, track.current.x), std::min(track.anchor.y, track.current.y),
                           std::max(track.anchor.x, track.current.x), std::max(track.anchor.y, track.current.y)};
      if (!(track.anchor == track.current)) {
        RegionSelect(region, pendingBoxShift ? 4 : 2);
        SetBox(region);
        MarkChanged();
      }
      InvalidateAll();
    } else {
      GridPoint start = track.anchor;
      GridPoint end = track.current;
      const int page = paneCurrentPage[static_cast<size_t>(track.pane)];
      if ((OperationalOptions() & kOptionNodeSnap) != 0) {
        SnapToNearestConnection(circuit, page, start);
        const GridPoint unsnapped = end;
        SnapToNearestConnection(circuit, page, end);
        if (end == start) end = unsnapped;
      }
      if (!(start == end)) {
        SaveViewForUndo();
        circuit.currentPage = static_cast<int16_t>(page);
        if (track.kind == kTrackerWireDiagonal) {
          AddWireChecked(circuit, start.x, start.y, end.x, end.y);
        } else {
          const GridPoint corner = track.bend == 1 ? GridPoint{end.x, start.y} : GridPoint{start.x, end.y};
          AddWireChecked(circuit, start.x, start.y, corner.x, corner.y);
          AddWireChecked(circuit, corner.x, corner.y, end.x, end.y);
        }
        MarkModified();
        FinishEdit();
      } else {
        update();
      }
    }
  }
  dragState = 0;
  if ((OperationalOptions() & kOptionSelectMode) != 0 && mode != kModeSelect) SetMode(kModeSelect);
}

void CCirDraw::OnLButtonDblClk(const QPoint& point, Qt::KeyboardModifiers keys) {
  if (!ShiftOrCtrl(keys) && mode != kModeSelect) return;
  // A double click on an attribute text edits that text in place.
  SchematicItem* text_owner = nullptr;
  ComponentAttribute* text = AttributeAtPoint(point, &text_owner);
  if (text != nullptr && text_owner != nullptr && text_owner->kind == kItemComponent && EditingAllowed()) {
    OpenAttributeEditor(*this, *text_owner, *text);
    return;
  }
  hitObject = HitTestObject(point);
  SchematicItem* item = hitObject.item;
  if (item == nullptr || item->kind != kItemComponent || !EditingAllowed()) return;
  // A component opens its attribute dialog; Ground and Jumper have none.
  PlacedComponentEditor* editor = InstalledPlacedComponentEditor();
  if (PlacedWithoutAttributes(*item) || editor == nullptr) return;
  SaveUndoObject(item);
  if (editor->Edit(*this, *item)) {
    MarkModified();
    FinishEdit();
  }
}

void CCirDraw::OnRButtonDown(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  mousePoint = point;
  if ((dragState & (kDragPlacing | kDragSelection)) != 0) {
    // One quarter turn of what is dragged.
    if (dragState == kDragSelection && !SelectionDragStarted) {
      SelectionDragStarted = true;
      TrackMouse(pressPoint, Qt::LeftButton, keys, 1, 1);
    }
    TrackMouse(point, Qt::RightButton, keys, 0, 2);
    return;
  }
  pressPoint = point;
  if ((dragState & kDragWire) != 0) {
    if (TheTracker.bend != -1) TheTracker.bend = 1 - TheTracker.bend;
    update();
    return;
  }
  if ((keys & Qt::ShiftModifier) != 0) {
    // Shift and the right button: a close look at the point (zoom 4 from 1), or back to 1.
    const int pane = PaneFromPoint(point, nullptr);
    if (pane < 0 || pane == TextPane()) return;
    const GridPoint grid = GridPointAt(point, pane);
    zoom = zoom == 1.0 ? 4.0 : 1.0;
    UpdateAllScrollBars();
    CenterPaneOnPoint(QPoint(grid.x, grid.y), pane, true);
    InvalidateAll();
    return;
  }
  if ((buttons & Qt::LeftButton) == 0) {
    panning = true;
    setCursor(Qt::ClosedHandCursor);
  }
}

void CCirDraw::DrawTrackerFeedback() {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  auto pixel = [this](GridPoint g, int pane) { return GridToPane(QPoint(g.x, g.y), pane) + PaneRect(pane).topLeft(); };
  // The select box of the active pane, dashed.
  const GridBox region = Box();
  const int pane = GetActivePane();
  if (!region.IsUnset() && pane >= 0 && pane != TextPane() && dragState != kDragBox) {
    p.setClipRect(PaneRect(pane));
    p.setPen(QPen(QColor(128, 128, 128), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(pixel({region.left, region.top}, pane), pixel({region.right, region.bottom}, pane)));
  }
  if (TheTracker.kind == 0 || (dragState & (kDragWire | kDragBox | kDragGraphic)) == 0) return;
  p.setClipRect(PaneRect(TheTracker.pane));
  p.setPen(QPen(QColor(255, 0, 0), 1, TheTracker.kind == kTrackerBox ? Qt::DotLine : Qt::SolidLine));
  const QPoint a = pixel(TheTracker.anchor, TheTracker.pane);
  const QPoint c = pixel(TheTracker.current, TheTracker.pane);
  switch (TheTracker.kind) {
    case kTrackerBox: p.drawRect(QRect(a, c).normalized()); break;
    case kTrackerGraphic:
      switch (TheTracker.objectKind) {
        case kGraphicLine: p.drawLine(a, c); break;
        case kGraphicEllipse:
        case kGraphicArc:
        case kGraphicPie: p.drawEllipse(QRect(a, c).normalized()); break;
        default: p.drawRect(QRect(a, c).normalized()); break;
      }
      break;
    case kTrackerWireDiagonal: p.drawLine(a, c); break;
    default: {
      const QPoint corner = TheTracker.bend == 1 ? QPoint(c.x(), a.y()) : QPoint(a.x(), c.y());
      p.drawLine(a, corner);
      p.drawLine(corner, c);
      break;
    }
  }
}
