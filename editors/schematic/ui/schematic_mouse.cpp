// The mouse front end of the schematic view: the hit test of schematic items, and the dispatch of
// a left press, a move, a release, a double click and the right button to the tool of the edit
// mode (schematic_tools.h); panning with the right button and the Shift+right close look belong
// to the view in every mode.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include <QMouseEvent>
#include <QPainter>

#include "circuit/node_numbering_state.h"
#include "circuit/schematic_item.h"
#include "core/preferences.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/schematic/ui/schematic_tools.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/graphic_hit_test.h"
#include "framework/graphic_object.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/document_host.h"
#include "plots/open_analysis.h"

namespace {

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
  QRect r = GetBox(item);
  if (r.width() < 4) r.adjust(-2, 0, 3, 0);
  if (r.height() < 4) r.adjust(0, -2, 0, 3);
  return r;
}

bool HitTest(CCirDraw& view, SchematicItem& item, QPoint q) {
  if (item.kind == kItemComponent) return view.GetDisplayBox(item).contains(q);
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
  const QPoint grid = PaneToGrid(PointToPane(point, pane), pane);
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
      if (counts && HitTest(*this, *item, at)) hit.item = item;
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

bool SchematicPathViewShown() {
  const DocumentHost* host = CurrentDocumentHost();
  return host != nullptr && host->PathDelayViewOpen();
}

bool SchematicEditingAllowed() {
  if (SchematicPathViewShown()) return false;
  if (OpenAnalysisKind() == -1) return true;
  const DocumentHost* host = CurrentDocumentHost();
  return host != nullptr && host->ProbeModeOn();
}

QPoint PaneEighthsAt(const CCirDraw& view, const QPoint& point, int pane) {
  const QPoint origin = view.PaneScrollPos(pane);
  const QPoint local = view.PointToPane(point, pane);
  return {origin.x() + static_cast<int>(std::lround(local.x() * view.zoom)),
          origin.y() + static_cast<int>(std::lround(local.y() * view.zoom))};
}

void CCirDraw::MoveNodeLabel(int node, const QPoint& point) {
  NodeNumberingState& nodes = circuit.nodes;
  if (node <= 0 || node > nodes.labelCount || static_cast<size_t>(node) >= nodes.labels.size()) return;
  if (activePane < 0 || activePane >= kPaneCount || !IsPaneVisible(activePane)) return;
  const QPoint at = PaneEighthsAt(*this, point, activePane);
  NodeLabel& label = nodes.labels[static_cast<size_t>(node)];
  label.dx = at.x() - label.x * 8;
  label.dy = at.y() - label.y * 8;
  Redraw(kRedrawPaint | kRedrawRangeAll);
}

namespace {

// The drawing modes and the kinds of graphic object they draw.
struct DrawingMode {
  int mode;
  int kind;
};
constexpr DrawingMode kDrawingModes[] = {{kModeLine, kGraphicLine},           {kModeEllipse, kGraphicEllipse},
                                         {kModeRectangle, kGraphicRectangle}, {kModeDiamond, kGraphicDiamond},
                                         {kModeArc, kGraphicArc},             {kModePie, kGraphicPie}};

}  // namespace

SchematicTools::SchematicTools(CCirDraw& view)
    : select(view),
      component(view),
      wire(view, false),
      wireDiagonal(view, true),
      text(view, false),
      flag(view, true),
      help(view),
      info(view),
      endPaths(view, false),
      pointPaths(view, true),
      probe(view) {
  byMode_ = {{kModeSelect, &select},
             {kModeComponent, &component},
             {kModeWire, &wire},
             {kModeWireDiagonal, &wireDiagonal},
             {kModeText, &text},
             {kModeFlag, &flag},
             {kModeHelp, &help},
             {kModeInfo, &info},
             {kModePointToEndPaths, &endPaths},
             {kModePointToPointPaths, &pointPaths}};
  for (const DrawingMode& entry : kDrawingModes) {
    drawing.push_back(std::make_unique<SchematicGraphicTool>(view, entry.kind));
    byMode_.emplace_back(entry.mode, drawing.back().get());
  }
}

SchematicMouseTool* SchematicTools::ForMode(int mode) const {
  for (const auto& [tool_mode, tool] : byMode_) {
    if (tool_mode == mode) return tool;
  }
  return nullptr;
}

SchematicTools& CCirDraw::Tools() {
  if (tools_ == nullptr) tools_ = std::make_unique<SchematicTools>(*this);
  return *tools_;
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
  pressedTool = nullptr;
  SchematicTools& tools = Tools();
  if (tools.probe.TakesPress(point)) return;
  // A value slider of Dynamic DC, an analysis value label or a node label takes the press in
  // select mode, and the drag that follows; a handle of the select box takes it in any mode.
  if (tools.select.PressSlider(point) || tools.select.PressValueLabel(point) || tools.select.PressNodeLabel(point) ||
      tools.select.BeginSelectBoxResize(point)) {
    pressedTool = &tools.select;
    return;
  }
  BeginModeAction(point, keys);
  mousePoint = point;
  pressPoint = point;
}

void CCirDraw::BeginModeAction(const QPoint& point, Qt::KeyboardModifiers keys) {
  SchematicTools& tools = Tools();
  tools.component.RemoveComponentGhost();
  const int pane = PaneFromPoint(point, nullptr);
  if (pane < 0 || pane == TextPane()) return;
  const GridPoint at = GridPointAt(point, pane);
  circuit.currentPage = static_cast<int16_t>(paneCurrentPage[static_cast<size_t>(pane)]);
  // The modes this view does not offer have no tool and do nothing.
  pressedTool = tools.ForMode(SelectsByKeys(keys) ? kModeSelect : mode);
  if (pressedTool != nullptr) pressedTool->Press(point, pane, at, keys);
}

void CCirDraw::OnMouseMove(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  const bool left = (buttons & Qt::LeftButton) != 0;
  if (left && point == pressPoint) return;  // the press's own first move
  if (dragState == kDragSlider) {
    if (pressedTool != nullptr) pressedTool->Drag(point, buttons, keys);
    mousePoint = point;
    return;
  }
  Tools().component.TrackComponentAt(point, buttons, keys);
  if (left) {
    if (pressedTool != nullptr) pressedTool->Drag(point, buttons, keys);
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
  SchematicMouseTool* tool = pressedTool;
  pressedTool = nullptr;
  if (tool != nullptr) tool->Release(point, keys);
  dragState = 0;
  if ((OperationalOptions() & kOptionSelectMode) != 0 && mode != kModeSelect) SetMode(kModeSelect);
}

void CCirDraw::OnLButtonDblClk(const QPoint& point, Qt::KeyboardModifiers keys) {
  if (SchematicMouseTool* tool = Tools().ForMode(SelectsByKeys(keys) ? kModeSelect : mode); tool != nullptr) {
    tool->DoubleClick(point, keys);
  }
}

void CCirDraw::OnRButtonDown(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  Tools().component.RemoveComponentGhost();
  mousePoint = point;
  // A drag in progress takes the right button: a turn of what is dragged, the wire's other bend.
  if (pressedTool != nullptr && pressedTool->RightPress(point, keys)) return;
  pressPoint = point;
  if ((keys & Qt::ShiftModifier) != 0) {
    // Shift and the right button: a close look at the point (zoom 4 from 1), or back to 1.
    const int pane = PaneFromPoint(point, nullptr);
    if (pane < 0 || pane == TextPane()) return;
    const GridPoint grid = GridPointAt(point, pane);
    zoom = zoom == 1.0 ? 4.0 : 1.0;
    UpdateAllScrollBars();
    CenterPaneOnPointRedraw(QPoint(grid.x, grid.y), pane);
    return;
  }
  if ((buttons & Qt::LeftButton) == 0) {
    panning = true;
    setCursor(Qt::ClosedHandCursor);
  }
}

void CCirDraw::SetMode(int new_mode) {
  CCTDraw::SetMode(new_mode);
  if (mode != kModeComponent) Tools().component.RemoveComponentGhost();
}

void CCirDraw::DrawTrackerFeedback() {
  SchematicTools& tools = Tools();
  tools.component.DrawComponentGhost();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, false);
  tools.select.PaintSelectBox(p);
  if (pressedTool != nullptr) pressedTool->PaintFeedback(p);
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
