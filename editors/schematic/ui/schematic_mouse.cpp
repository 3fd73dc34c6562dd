// The mouse front end of the schematic view: what a left press, a move, a release, a double
// click and the right button do in each edit mode, the hit test of schematic items, and the
// rubber bands of a wire being drawn and of a box select, which follow the mouse in grid units.
#include <algorithm>
#include <cmath>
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
#include "editors/schematic/ui/circuit_properties_sheet.h"
#include "editors/schematic/ui/digital_trace_dialog.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/schematic/ui/schematic_value_sliders.h"
#include "editors/schematic/ui/text_sheet.h"
#include "core/item_list.h"
#include "engine/analysis_runs.h"
#include "framework/graphic_hit_test.h"
#include "framework/graphic_object.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/auto_scroll_timer.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/document_host.h"

namespace {

// The tracker of the rubber band in progress (one at a time): a box select (kind 4), a wire with
// a right-angle bend (5) or a diagonal wire (6), in grid units of one pane.
constexpr int kTrackerBox = 4;
constexpr int kTrackerWire = 5;
constexpr int kTrackerWireDiagonal = 6;
constexpr int kTrackerGraphic = 7;

// The half-size of a select-box handle, in pixels.
constexpr int kBoxHandleRadius = 2;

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

// A select-box handle being dragged (its code, 0 for a new box) and the box it started from.
struct BoxResize {
  int handle = 0;
  GridBox start;
};
BoxResize TheBoxResize;

// A selection drag waits for the first move before it starts.
bool SelectionDragStarted = false;
// Whether the handle being dragged has moved its object.
bool HandleMoved = false;

// Whether the item is one of the circuit's own (not one kept for Undo).
bool InCircuit(const Circuit& circuit, const SchematicItem* item) {
  if (item == nullptr) return false;
  for (const SchematicItem* own = circuit.items.head; own != nullptr; own = own->next) {
    if (own == item) return own->live == 1;
  }
  return false;
}

// An attribute text dragged alone: the press point and the attribute's offset then, in eighths.
struct AttributeDrag {
  QPoint start;
  QPoint offset;
  bool moved = false;
};
AttributeDrag TheAttributeDrag;

// A client point in eighths of the page shown by its pane.
QPoint EighthsAt(const CCirDraw& view, const QPoint& point, int pane) {
  const QPoint origin = view.PaneScrollPos(pane);
  const QPoint local = point - view.PaneRect(pane).topLeft();
  return {origin.x() + static_cast<int>(std::lround(local.x() * view.zoom)),
          origin.y() + static_cast<int>(std::lround(local.y() * view.zoom))};
}

bool ShiftOrCtrl(Qt::KeyboardModifiers keys) { return (keys & (Qt::ShiftModifier | Qt::ControlModifier)) != 0; }

// While the path-delay view is open the schematic keeps still: its paths point at the parts.
bool PathDelayViewShown() {
  const DocumentHost* host = CurrentDocumentHost();
  return host != nullptr && host->PathDelayViewOpen();
}

bool EditingAllowed() {
  if (PathDelayViewShown()) return false;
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

SchematicHit CCirDraw::HitTestObject(const QPoint& point, int search_flags, bool handle_mode,
                                     const SchematicItem* drag_item) {
  SchematicHit hit;
  QRect pane_rect;
  const int pane = PaneFromPoint(point, &pane_rect);
  if (pane < 0 || pane == TextPane()) return hit;
  const QPoint origin = PaneScrollPos(pane);
  const QPoint local = point - pane_rect.topLeft();
  const int page = paneCurrentPage[static_cast<size_t>(pane)];
  if (handle_mode) {
    const PaneGeometry geometry{IntPoint{origin.x(), origin.y()}, zoom};
    for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
      if (item->live != 1 || item->page != page) continue;
      if (const int code = HitTestItemHandles(*item, geometry, IntPoint{local.x(), local.y()}); code != 0) {
        hit.item = item;
        hit.handle = code;
      }
    }
    return hit;
  }
  const QPoint at(origin.x() + static_cast<int>(local.x() * zoom + 0.5), origin.y() + static_cast<int>(local.y() * zoom + 0.5));
  // An attribute text outside the select box comes before the items under it.
  if ((search_flags & kSearchAttributeTexts) != 0 && (displayFlags & kDisplayAttributeText) != 0) {
    const GridBox region = Box();
    const QRect box_eighths(QPoint(region.left * 8, region.top * 8), QPoint(region.right * 8, region.bottom * 8));
    if (region.IsUnset() || !box_eighths.contains(at)) {
      SchematicItem* owner = nullptr;
      if (ComponentAttribute* attribute = AttributeAtPoint(point, &owner); attribute != nullptr) {
        const bool counts = (search_flags & kSearchSelectedOnly) == 0 || owner == drag_item ||
                            (owner->selection & kSelectedBit) != 0;
        if (counts) {
          hit.item = owner;
          hit.attribute = attribute;
          return hit;
        }
      }
    }
  }
  // Wires first, as they are thin and lie on the components' pins; then components and graphic
  // objects; within a kind the item drawn last (on top) wins.
  for (const int16_t kind : {kItemWire, kItemComponent, kItemGraphic}) {
    if (kind == kItemGraphic && (search_flags & kSearchSkipGraphics) != 0) continue;
    if (kind != kItemComponent && (search_flags & kSearchComponentsOnly) != 0) continue;
    for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
      if (item->live != 1 || item->page != page || item->kind != kind) continue;
      if (kind == kItemComponent && item->component == nullptr) continue;
      const bool counts = (search_flags & kSearchSelectedOnly) == 0 || item == drag_item ||
                          (item->selection & kSelectedBit) != 0;
      if (counts && ItemHit(*this, *item, at)) hit.item = item;
    }
    if (hit.item != nullptr) break;
  }
  if ((displayFlags & kDisplayGridText) != 0) {
    GridTextItem* text = GridTextAtPoint(point);
    if (text != nullptr && ((search_flags & kSearchSelectedOnly) == 0 || (text->selection & kSelectedBit) != 0)) {
      hit.item = nullptr;
      hit.text = text;
    }
  }
  return hit;
}

void CCirDraw::OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers keys) {
  if (dragState != 0) {
    setFocus();
    return;
  }
  setFocus();
  if (const int pane = PaneFromPoint(point, nullptr); pane >= 0) activePane = pane;
  mousePoint = point;
  pressPoint = point;
  if (ToggleDigitalSwitchAtRun(point)) return;
  if (ProbeClickAt(point)) return;
  // A value slider of Dynamic DC takes the press in select mode, and the drag that follows.
  if (const int pane = PaneFromPoint(point, nullptr); pane >= 0 && pane != TextPane() && mode == kModeSelect &&
      HitTestValueSlider(*this, EighthsAt(*this, point, pane), paneCurrentPage[static_cast<size_t>(pane)])) {
    dragState = kDragSlider;
    return;
  }
  if (BeginSelectBoxResize(point)) return;
  BeginModeAction(point, keys);
  mousePoint = point;
  pressPoint = point;
}

bool CCirDraw::BeginSelectBoxResize(const QPoint& point) {
  const GridBox region = Box();
  const int pane = PaneFromPoint(point, nullptr);
  if (region.IsUnset() || pane < 0 || pane == TextPane() || pane != GetActivePane()) return false;
  // The handles are grid points: a press whose grid point is a handle's takes it.
  const GridPoint at = GridPointAt(point, pane);
  const int handle = HitTestRectHandle(IntRect{region.left, region.top, region.right, region.bottom}, IntPoint{at.x, at.y},
                                       0, kHandleMaskAll);
  if (handle == 0) return false;
  RemoveComponentGhost();
  dragState = kDragBox;
  pendingBox = false;
  pendingBoxShift = false;
  TheTracker = Tracker{kTrackerBox, pane, {region.left, region.top}, {region.right, region.bottom}, -1};
  TheBoxResize = BoxResize{handle, region};
  if (autoScroll != nullptr) autoScroll->Start();
  update();
  return true;
}

void CCirDraw::BeginModeAction(const QPoint& point, Qt::KeyboardModifiers keys) {
  RemoveComponentGhost();
  const int pane = PaneFromPoint(point, nullptr);
  if (pane < 0 || pane == TextPane()) return;
  const GridPoint at = GridPointAt(point, pane);
  const int edit_mode = ShiftOrCtrl(keys) ? kModeSelect : mode;
  circuit.currentPage = static_cast<int16_t>(paneCurrentPage[static_cast<size_t>(pane)]);
  switch (edit_mode) {
    case kModeSelect: {
      const bool shift = (keys & Qt::ShiftModifier) != 0;
      // A handle of a selected wire or graphic object: the drag moves that end or edge.
      if (const SchematicHit handle = HitTestObject(point, 0, true);
          handle.item != nullptr && handle.item->kind != kItemComponent && EditingAllowed()) {
        handleItem = handle.item;
        pressedHandle = handle.handle;
        HandleMoved = false;
        dragState = kDragHandle;
        return;
      }
      // An attribute text (outside the select box) is selected alone and dragged by itself; with
      // Shift or Ctrl the press is on its component.
      hitObject = HitTestObject(point, ShiftOrCtrl(keys) ? 0 : kSearchAttributeTexts);
      if (hitObject.attribute != nullptr) {
        SelectAll(circuit, kSelectItems | kSelectGridTexts, 0);
        SetBox(GridBox{});
        selectedAttribute = hitObject.attribute;
        selectedAttributeItem = hitObject.item;
        InvalidateAll();
        if (EditingAllowed()) {
          dragState = kDragAttribute;
          TheAttributeDrag = AttributeDrag{EighthsAt(*this, point, pane),
                                           QPoint(hitObject.attribute->xOffset, hitObject.attribute->yOffset)};
        }
        return;
      }
      if (selectedAttribute != nullptr) {
        selectedAttribute = nullptr;
        selectedAttributeItem = nullptr;
        InvalidateAll();
      }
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
      KeepForUndo(EditUndo::kView);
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
    case kModeText:
    case kModeFlag:
      if (SchematicModeTools* tools = InstalledSchematicModeTools(); tools != nullptr && EditingAllowed()) {
        tools->NewGridText(*this, at, edit_mode == kModeFlag);
      }
      return;
    case kModePointToEndPaths:
    case kModePointToPointPaths:
      hitObject = HitTestObject(point);
      if (hitObject.item != nullptr) PickDigitalPathPart(*this, hitObject.item, edit_mode == kModePointToPointPaths);
      return;
    case kModeHelp:
    case kModeInfo:
      if (SchematicModeTools* tools = InstalledSchematicModeTools(); tools != nullptr) {
        hitObject = HitTestObject(point);
        if (hitObject.Empty()) return;
        if (edit_mode == kModeHelp) {
          tools->ShowObjectHelp(*this, hitObject);
        } else {
          tools->OpenComponentDefinition(*this, hitObject);
        }
      }
      return;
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
  if (dragState == kDragSlider) {
    const int pane = PaneFromPoint(point, nullptr);
    if (left && pane >= 0 && pane != TextPane()) {
      HitTestValueSlider(*this, EighthsAt(*this, point, pane), paneCurrentPage[static_cast<size_t>(pane)]);
    }
    mousePoint = point;
    return;
  }
  TrackComponentAt(point, buttons, keys);
  if (left && dragState == kDragHandle) {
    MoveHandle(point);
    mousePoint = point;
    return;
  }
  if (left && dragState == kDragAttribute) {
    MoveAttribute(point);
    mousePoint = point;
    return;
  }
  if (left) {
    if (pendingBox) {
      pendingBox = false;
      const int pane = PaneFromPoint(pressPoint, nullptr);
      if (pane >= 0) {
        dragState = kDragBox;
        TheBoxResize = BoxResize{};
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
      if (TheTracker.kind == kTrackerBox && TheBoxResize.handle != 0) {
        // A select-box handle moves its edges; the other edges stay.
        const GridBox& from = TheBoxResize.start;
        IntRect r{from.left, from.top, from.right, from.bottom};
        ResizeByHandle(r, TheBoxResize.handle, IntPoint{p.x, p.y});
        TheTracker.anchor = GridPoint{r.left, r.top};
        p = GridPoint{r.right, r.bottom};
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

void CCirDraw::MoveHandle(const QPoint& point) {
  const int pane = PaneFromPoint(pressPoint, nullptr);
  // A command in the middle of the drag (an Undo) may have taken the item out of the circuit.
  if (!InCircuit(circuit, handleItem)) handleItem = nullptr;
  if (handleItem == nullptr || pane < 0) return;
  const GridPoint at = GridPointAt(point, pane);
  SchematicItem& item = *handleItem;
  IntRect r{item.x1, item.y1, item.x2, item.y2};
  ResizeByHandle(r, pressedHandle, IntPoint{at.x, at.y});
  // A wire never shrinks to a point.
  if (item.kind == kItemWire && r.left == r.right && r.top == r.bottom) return;
  if (r.left == item.x1 && r.top == item.y1 && r.right == item.x2 && r.bottom == item.y2) return;
  // The first real move saves the circuit for Undo.
  if (!HandleMoved) KeepForUndo(EditUndo::kView);
  item.x1 = r.left;
  item.y1 = r.top;
  item.x2 = r.right;
  item.y2 = r.bottom;
  item.boxStale = 1;
  HandleMoved = true;
  ScrollPaneToFollow(point, pane);
  InvalidateAll();
}

ComponentAttribute* CCirDraw::SelectedAttribute() {
  if (selectedAttribute == nullptr) return nullptr;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item != selectedAttributeItem || item->live != 1) continue;
    for (ComponentAttribute* a = item->attributes.head; a != nullptr; a = a->next) {
      if (a == selectedAttribute) return a;
    }
  }
  selectedAttribute = nullptr;
  selectedAttributeItem = nullptr;
  return nullptr;
}

void CCirDraw::MoveAttribute(const QPoint& point) {
  const int pane = PaneFromPoint(pressPoint, nullptr);
  ComponentAttribute* attribute = SelectedAttribute();
  if (attribute == nullptr || pane < 0) return;
  const QPoint offset = TheAttributeDrag.offset + EighthsAt(*this, point, pane) - TheAttributeDrag.start;
  if (offset.x() == attribute->xOffset && offset.y() == attribute->yOffset) return;
  // The first real move saves the circuit for Undo (the attribute stays the circuit's own).
  if (!TheAttributeDrag.moved) KeepForUndo(EditUndo::kView);
  TheAttributeDrag.moved = true;
  attribute->xOffset = offset.x();
  attribute->yOffset = offset.y();
  selectedAttributeItem->attributesChanged = 1;
  selectedAttributeItem->boxStale = 1;
  ScrollPaneToFollow(point, pane);
  InvalidateAll();
}

void CCirDraw::FinishMouseAction(const QPoint& point, Qt::KeyboardModifiers keys) {
  pendingBox = false;
  const int state = dragState;
  if (state == kDragAttribute) {
    dragState = 0;
    if (TheAttributeDrag.moved) {
      Edit(kEditCircuit);
      FinishEdit();
    }
    TheAttributeDrag = AttributeDrag{};
  } else if (state == kDragHandle) {
    dragState = 0;
    if (HandleMoved && InCircuit(circuit, handleItem)) {
      if (handleItem->kind == kItemWire) {
        circuit.nodes.rewireRequest = std::max(circuit.nodes.rewireRequest, 1);
        circuit.nodes.connectivityChanged = true;
      }
      Edit(kEditCircuit);
      FinishEdit();
    }
    handleItem = nullptr;
    HandleMoved = false;
  } else if ((state & kDragPlacing) != 0) {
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
    TheBoxResize = BoxResize{};
    dragState = 0;
    if (track.kind == kTrackerGraphic) {
      // A new graphic object goes to the head of the list: it is drawn under everything.
      if (!(track.anchor == track.current)) {
        KeepForUndo(EditUndo::kView);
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
          Edit(kEditCircuit);
        }
      }
      FinishEdit();
    } else if (track.kind == kTrackerBox) {
      const GridBox region{std::min(track.anchor.x, track.current.x), std::min(track.anchor.y, track.current.y),
                           std::max(track.anchor.x, track.current.x), std::max(track.anchor.y, track.current.y)};
      if (!(track.anchor == track.current)) {
        RegionSelect(region, pendingBoxShift ? 4 : 2);
        SetBox(region);
        Edit(kEditSettings);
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
        KeepForUndo(EditUndo::kView);
        circuit.currentPage = static_cast<int16_t>(page);
        if (track.kind == kTrackerWireDiagonal) {
          AddWireChecked(circuit, start.x, start.y, end.x, end.y);
        } else {
          const GridPoint corner = track.bend == 1 ? GridPoint{end.x, start.y} : GridPoint{start.x, end.y};
          AddWireChecked(circuit, start.x, start.y, corner.x, corner.y);
          AddWireChecked(circuit, corner.x, corner.y, end.x, end.y);
        }
        Edit(kEditCircuit);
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
  // Nothing there: the window's Properties sheet; a grid text or flag: its sheet.
  if (hitObject.Empty()) {
    if (PaneFromPoint(point, nullptr) != -1 && PaneFromPoint(point, nullptr) != TextPane() && !PathDelayViewShown()) {
      ShowCircuitProperties(*this);
    }
    return;
  }
  if (hitObject.text != nullptr && hitObject.item == nullptr) {
    if (EditingAllowed()) CGridTextSheet::RunForObject(*this, *hitObject.text);
    return;
  }
  SchematicItem* item = hitObject.item;
  if (item == nullptr || item->kind != kItemComponent || !EditingAllowed()) return;
  // A component opens its attribute dialog; Ground and Jumper have none.
  PlacedComponentEditor* editor = InstalledPlacedComponentEditor();
  if (PlacedWithoutAttributes(*item) || editor == nullptr) return;
  KeepForUndo(EditUndo::kObject, item);
  if (editor->Edit(*this, *item)) {
    Edit(kEditCircuit);
    FinishEdit();
  }
}

void CCirDraw::OnRButtonDown(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  RemoveComponentGhost();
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

namespace {

bool ComponentOutlineWanted() {
  // The "Component Cursor" preference, on unless the program says otherwise.
  const DocumentHost* host = CurrentDocumentHost();
  return host == nullptr || host->ComponentCursorOn();
}

}  // namespace

void CCirDraw::TrackComponentAt(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  QRect pane_rect;
  const int pane = PaneFromPoint(point, &pane_rect);
  if (mode != kModeComponent || buttons != Qt::NoButton || ShiftOrCtrl(keys) || pane < 0 || pane == TextPane() ||
      !ComponentOutlineWanted()) {
    RemoveComponentGhost();
    return;
  }
  const GridPoint at = GridPointAt(point, pane);
  if (ghostPane == pane && ghostPoint == QPoint(at.x, at.y)) return;
  ghostPane = pane;
  ghostPoint = QPoint(at.x, at.y);
  update();
}

void CCirDraw::RemoveComponentGhost() {
  if (ghostPane == -1) return;
  ghostPane = -1;
  update();
}

void CCirDraw::SetMode(int new_mode) {
  CCTDraw::SetMode(new_mode);
  if (mode != kModeComponent) RemoveComponentGhost();
}

void CCirDraw::DrawTrackerFeedback() {
  if (ghostPane >= 0 && mode == kModeComponent) {
    DrawContext context(*this);
    PaintComponentGhost(*this, context);
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  auto pixel = [this](GridPoint g, int pane) { return GridToPane(QPoint(g.x, g.y), pane) + PaneRect(pane).topLeft(); };
  // The select box of the active pane with its eight handles, in the Select Box Color.
  const GridBox region = Box();
  const int pane = GetActivePane();
  if (!region.IsUnset() && pane >= 0 && pane != TextPane() && dragState != kDragBox && RunningAnalysisKind() == -1) {
    const QColor color = ColorSlotColor(SwapIfBackgroundColor(backgroundSlot, Document().windowData.selectBoxColor));
    p.setClipRect(PaneRect(pane));
    p.setPen(QPen(color, 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    const QPoint a = pixel({region.left, region.top}, pane);
    const QPoint b = pixel({region.right, region.bottom}, pane);
    p.drawRect(QRect(a, b));
    p.setPen(QPen(color, 1));
    p.setBrush(color);
    const int mx = (a.x() + b.x()) / 2;
    const int my = (a.y() + b.y()) / 2;
    for (const QPoint h : {a, QPoint(mx, a.y()), QPoint(b.x(), a.y()), QPoint(a.x(), my), QPoint(b.x(), my),
                           QPoint(a.x(), b.y()), QPoint(mx, b.y()), b}) {
      p.drawRect(QRect(h - QPoint(kBoxHandleRadius, kBoxHandleRadius), h + QPoint(kBoxHandleRadius, kBoxHandleRadius)));
    }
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
