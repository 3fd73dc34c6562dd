// The Select tool of the schematic view: a press selects what it hits (Shift toggles it) and a
// drag moves the selection; a press on a handle of a selected wire or graphic object drags that
// end or edge, one on an attribute text outside the select box drags that text alone, one in
// empty space draws a box from the first move, and one on a handle of the select box resizes the
// box. A double click opens the editor of what it hits, or the Properties sheet over nothing.
#include <algorithm>
#include <cstdlib>

#include <QPainter>

#include "circuit/component_pins.h"
#include "circuit/schematic_item_selection.h"
#include "editors/components/component_placement.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/drawing/ui/value_label_drawing.h"
#include "editors/drawing/wire_rewiring.h"
#include "editors/schematic/ui/attribute_text_editor.h"
#include "editors/schematic/ui/circuit_properties_sheet.h"
#include "editors/schematic/ui/schematic_tools.h"
#include "editors/schematic/ui/schematic_value_sliders.h"
#include "editors/schematic/ui/text_sheet.h"
#include "framework/graphic_hit_test.h"
#include "framework/ui/auto_scroll_timer.h"
#include "framework/ui/color_slot_pens.h"
#include "plots/open_analysis.h"

namespace {

// The half-size of a select-box handle, in pixels.
constexpr int kBoxHandleRadius = 2;

// Whether the item is one of the circuit's own (not one kept for Undo).
bool InCircuit(const Circuit& circuit, const SchematicItem* item) {
  if (item == nullptr) return false;
  for (const SchematicItem* own = circuit.items.head; own != nullptr; own = own->next) {
    if (own == item) return own->live == 1;
  }
  return false;
}

// Opens the editor of the item the view's last hit test found (a double click's): a grid text's
// or flag's sheet, a component's attribute dialog; nothing for wires, or while editing is not
// allowed.
void EditHitObject(CCirDraw& view) {
  SchematicHit& hit = view.hitObject;
  if (hit.text != nullptr && hit.item == nullptr) {
    if (SchematicEditingAllowed()) CGridTextSheet::RunForObject(view, *hit.text);
    return;
  }
  SchematicItem* item = hit.item;
  if (item == nullptr || item->kind != kItemComponent || !SchematicEditingAllowed()) return;
  // A component opens its attribute dialog; Ground and Jumper have none.
  PlacedComponentEditor* editor = InstalledPlacedComponentEditor();
  if (PlacedWithoutAttributes(*item) || editor == nullptr) return;
  view.KeepForUndo(EditUndo::kObject, item);
  if (editor->Edit(view, *item)) {
    view.Edit(kEditCircuit);
    view.FinishEdit();
  }
}

}  // namespace

bool SchematicSelectTool::PressSlider(const QPoint& point) {
  CCirDraw& view = view_;
  const int pane = view.PaneFromPoint(point, nullptr);
  if (pane < 0 || pane == view.TextPane() || view.mode != kModeSelect ||
      !HitTestValueSlider(view, PaneEighthsAt(view, point, pane), view.paneCurrentPage[static_cast<size_t>(pane)])) {
    return false;
  }
  view.dragState = kDragSlider;
  return true;
}

bool SchematicSelectTool::PressValueLabel(const QPoint& point) {
  CCirDraw& view = view_;
  if (view.mode != kModeSelect) return false;
  const int index = HitTestValueLabel(view, point);
  if (index < 0) return false;
  pressedLabel = index;
  labelGrab_ = ValueLabelGrab(view, index, point);
  labelMoved_ = false;
  view.dragState = kDragValueLabel;
  return true;
}

bool SchematicSelectTool::PressNodeLabel(const QPoint& point) {
  CCirDraw& view = view_;
  if (view.mode != kModeSelect) return false;
  const int node = view.NodeLabelAtPoint(point);
  if (node <= 0) return false;
  pressedNode_ = node;
  nodeLabelMoved_ = false;
  view.dragState = kDragNodeLabel;
  return true;
}

bool SchematicSelectTool::BeginSelectBoxResize(const QPoint& point) {
  CCirDraw& view = view_;
  const GridBox region = view.Box();
  const int pane = view.PaneFromPoint(point, nullptr);
  if (region.IsUnset() || pane < 0 || pane == view.TextPane() || pane != view.GetActivePane()) return false;
  // The handles are grid points: a press whose grid point is a handle's takes it.
  const GridPoint at = view.GridPointAt(point, pane);
  const int handle = HitTestRectHandle(IntRect{region.left, region.top, region.right, region.bottom}, IntPoint{at.x, at.y},
                                       0, kHandleMaskAll);
  if (handle == 0) return false;
  view.Tools().component.RemoveComponentGhost();
  view.dragState = kDragBox;
  pendingBox_ = false;
  pendingBoxShift_ = false;
  tracker_ = DragTracker{kTrackerBox, pane, {region.left, region.top}, {region.right, region.bottom}, -1};
  boxHandle_ = handle;
  boxStart_ = region;
  if (view.autoScroll != nullptr) view.autoScroll->Start();
  view.update();
  return true;
}

void SchematicSelectTool::Press(const QPoint& point, int pane, GridPoint /*at*/, Qt::KeyboardModifiers keys) {
  CCirDraw& view = view_;
  Circuit& circuit = view.circuit;
  const bool shift = (keys & Qt::ShiftModifier) != 0;
  // A handle of a selected wire or graphic object: the drag moves that end or edge.
  if (const SchematicHit handle = view.HitTestObject(point, 0, true);
      handle.item != nullptr && handle.item->kind != kItemComponent && SchematicEditingAllowed()) {
    handleItem_ = handle.item;
    pressedHandle = handle.handle;
    handleMoved_ = false;
    view.dragState = kDragHandle;
    return;
  }
  // An attribute text (outside the select box) is selected alone and dragged by itself; with
  // Shift or Ctrl the press is on its component.
  SchematicHit& hit = view.hitObject;
  hit = view.HitTestObject(point, SelectsByKeys(keys) ? 0 : kSearchAttributeTexts);
  if (hit.attribute != nullptr) {
    SelectAll(circuit, kSelectItems | kSelectGridTexts, 0);
    view.BoxSet(GridBox{});
    view.selectedAttribute = hit.attribute;
    view.selectedAttributeItem = hit.item;
    view.InvalidateAll();
    if (SchematicEditingAllowed()) {
      view.dragState = kDragAttribute;
      attributeStart_ = PaneEighthsAt(view, point, pane);
      attributeOffset_ = QPoint(hit.attribute->xOffset, hit.attribute->yOffset);
      attributeMoved_ = false;
    }
    return;
  }
  if (view.selectedAttribute != nullptr) {
    view.selectedAttribute = nullptr;
    view.selectedAttributeItem = nullptr;
    view.InvalidateAll();
  }
  uint8_t* selection = hit.item != nullptr ? &hit.item->selection : hit.text != nullptr ? &hit.text->selection : nullptr;
  if (selection == nullptr) {
    pendingBox_ = true;
    pendingBoxShift_ = shift;
    if (!shift && SelectAll(circuit, kSelectItems | kSelectGridTexts, 0)) view.InvalidateAll();
    view.BoxSet(GridBox{});
    view.update();
    return;
  }
  if (shift) {
    *selection ^= kSelectedBit;
  } else if ((*selection & kSelectedBit) == 0) {
    SelectAll(circuit, kSelectItems | kSelectGridTexts, 0);
    view.BoxSet(GridBox{});
    *selection = kSelectedBit;
  }
  view.InvalidateAll();
  if ((*selection & kSelectedBit) != 0 && SchematicEditingAllowed()) {
    view.dragState = kDragSelection;
    selectionDragStarted_ = false;
  }
}

void SchematicSelectTool::Drag(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  CCirDraw& view = view_;
  const bool left = (buttons & Qt::LeftButton) != 0;
  if (view.dragState == kDragSlider) {
    const int pane = view.PaneFromPoint(point, nullptr);
    if (left && pane >= 0 && pane != view.TextPane()) {
      HitTestValueSlider(view, PaneEighthsAt(view, point, pane), view.paneCurrentPage[static_cast<size_t>(pane)]);
    }
    return;
  }
  if (!left) return;
  if (view.dragState == kDragValueLabel) {
    // The first move keeps the label's place for Undo.
    if (!labelMoved_) view.KeepValueLabelForUndo(pressedLabel);
    MoveValueLabel(view, pressedLabel, point, labelGrab_);
    labelMoved_ = true;
    return;
  }
  if (view.dragState == kDragNodeLabel) {
    view.MoveNodeLabel(pressedNode_, point);
    nodeLabelMoved_ = true;
    return;
  }
  if (view.dragState == kDragHandle) {
    MoveHandle(point);
    return;
  }
  if (view.dragState == kDragAttribute) {
    MoveAttribute(point);
    return;
  }
  if (pendingBox_) {
    pendingBox_ = false;
    const int pane = view.PaneFromPoint(view.pressPoint, nullptr);
    if (pane >= 0) {
      view.dragState = kDragBox;
      boxHandle_ = 0;
      boxStart_ = GridBox{};
      const GridPoint start = view.GridPointAt(view.pressPoint, pane);
      tracker_ = DragTracker{kTrackerBox, pane, start, start, -1};
      if (view.autoScroll != nullptr) view.autoScroll->Start();
    }
  }
  if (view.dragState == kDragSelection) {
    StartSelectionDragIfWaiting(view.pressPoint, buttons, keys);
    selectionDrag_.TrackMouse(view, point, buttons, keys, 0, 2);
  } else if (view.dragState == kDragBox) {
    GridPoint p = tracker_.Constrained(view, point, keys);
    const int dx = p.x - tracker_.anchor.x;
    const int dy = p.y - tracker_.anchor.y;
    if (boxHandle_ != 0) {
      // A select-box handle moves its edges; the other edges stay.
      IntRect r{boxStart_.left, boxStart_.top, boxStart_.right, boxStart_.bottom};
      ResizeByHandle(r, boxHandle_, IntPoint{p.x, p.y});
      tracker_.anchor = GridPoint{r.left, r.top};
      p = GridPoint{r.right, r.bottom};
    }
    tracker_.Reach(view, point, p, dx, dy);
  }
}

void SchematicSelectTool::StartSelectionDragIfWaiting(const QPoint& point, Qt::MouseButtons buttons,
                                                      Qt::KeyboardModifiers keys) {
  if (view_.dragState != kDragSelection || selectionDragStarted_) return;
  selectionDragStarted_ = true;
  selectionDrag_.TrackMouse(view_, point, buttons, keys, 1, 1);
}

void SchematicSelectTool::MoveHandle(const QPoint& point) {
  CCirDraw& view = view_;
  const int pane = view.PaneFromPoint(view.pressPoint, nullptr);
  // A command in the middle of the drag (an Undo) may have taken the item out of the circuit.
  if (!InCircuit(view.circuit, handleItem_)) handleItem_ = nullptr;
  if (handleItem_ == nullptr || pane < 0) return;
  const GridPoint at = view.GridPointAt(point, pane);
  SchematicItem& item = *handleItem_;
  IntRect r{item.x1, item.y1, item.x2, item.y2};
  ResizeByHandle(r, pressedHandle, IntPoint{at.x, at.y});
  // A wire never shrinks to a point.
  if (item.kind == kItemWire && r.left == r.right && r.top == r.bottom) return;
  if (r.left == item.x1 && r.top == item.y1 && r.right == item.x2 && r.bottom == item.y2) return;
  // The first real move saves the circuit for Undo.
  if (!handleMoved_) view.KeepForUndo(EditUndo::kView);
  item.x1 = r.left;
  item.y1 = r.top;
  item.x2 = r.right;
  item.y2 = r.bottom;
  item.boxStale = 1;
  handleMoved_ = true;
  view.ScrollPaneToFollow(point, pane);
  view.InvalidateAll();
}

void SchematicSelectTool::MoveAttribute(const QPoint& point) {
  CCirDraw& view = view_;
  const int pane = view.PaneFromPoint(view.pressPoint, nullptr);
  ComponentAttribute* attribute = view.SelectedAttribute();
  if (attribute == nullptr || pane < 0) return;
  const QPoint offset = attributeOffset_ + PaneEighthsAt(view, point, pane) - attributeStart_;
  if (offset.x() == attribute->xOffset && offset.y() == attribute->yOffset) return;
  // The first real move saves the circuit for Undo (the attribute stays the circuit's own).
  if (!attributeMoved_) view.KeepForUndo(EditUndo::kView);
  attributeMoved_ = true;
  attribute->xOffset = offset.x();
  attribute->yOffset = offset.y();
  view.selectedAttributeItem->attributesChanged = 1;
  view.selectedAttributeItem->boxStale = 1;
  view.ScrollPaneToFollow(point, pane);
  view.InvalidateAll();
}

void SchematicSelectTool::Release(const QPoint& point, Qt::KeyboardModifiers keys) {
  CCirDraw& view = view_;
  Circuit& circuit = view.circuit;
  pendingBox_ = false;
  const int state = view.dragState;
  if (state == kDragValueLabel) {
    view.dragState = 0;
    // The label's place is saved with the circuit; the circuit itself and its values stay.
    if (labelMoved_) view.Edit(kEditSettings);
    pressedLabel = -1;
    labelMoved_ = false;
  } else if (state == kDragNodeLabel) {
    view.dragState = 0;
    // The label's offset is saved with the circuit (its Node Offsets); the circuit stays.
    if (nodeLabelMoved_) view.Edit(kEditSettings);
    pressedNode_ = 0;
    nodeLabelMoved_ = false;
  } else if (state == kDragAttribute) {
    view.dragState = 0;
    if (attributeMoved_) {
      view.Edit(kEditCircuit);
      view.FinishEdit();
    }
    attributeMoved_ = false;
  } else if (state == kDragHandle) {
    view.dragState = 0;
    if (handleMoved_ && InCircuit(circuit, handleItem_)) {
      if (handleItem_->kind == kItemWire) {
        MarkWiresChanged(circuit);
        circuit.nodes.connectivityChanged = true;
      }
      view.Edit(kEditCircuit);
      view.FinishEdit();
    }
    handleItem_ = nullptr;
    handleMoved_ = false;
  } else if (state == kDragSelection) {
    if (selectionDragStarted_) {
      selectionDrag_.TrackMouse(view, point, Qt::NoButton, keys, 0, 3);
      MarkWiresChanged(circuit);
      circuit.nodes.connectivityChanged = true;
      view.FinishEdit();
    }
    selectionDragStarted_ = false;
  } else if (state == kDragBox) {
    ReleaseBox();
  }
}

void SchematicSelectTool::ReleaseBox() {
  CCirDraw& view = view_;
  if (view.autoScroll != nullptr) view.autoScroll->Stop();
  const DragTracker track = tracker_;
  tracker_.kind = 0;
  boxHandle_ = 0;
  boxStart_ = GridBox{};
  view.dragState = 0;
  const GridBox region{std::min(track.anchor.x, track.current.x), std::min(track.anchor.y, track.current.y),
                       std::max(track.anchor.x, track.current.x), std::max(track.anchor.y, track.current.y)};
  if (!(track.anchor == track.current)) {
    view.RegionSelect(region, pendingBoxShift_ ? 4 : 2);
    view.BoxSet(region);
    view.Edit(kEditSettings);
  }
  view.InvalidateAll();
}

bool SchematicSelectTool::RightPress(const QPoint& point, Qt::KeyboardModifiers keys) {
  if (view_.dragState != kDragSelection) return false;
  // One quarter turn of what is dragged.
  StartSelectionDragIfWaiting(view_.pressPoint, Qt::LeftButton, keys);
  selectionDrag_.TrackMouse(view_, point, Qt::RightButton, keys, 0, 2);
  return true;
}

void SchematicSelectTool::DoubleClick(const QPoint& point, Qt::KeyboardModifiers /*keys*/) {
  CCirDraw& view = view_;
  // A double click on an attribute text edits that text in place.
  SchematicItem* text_owner = nullptr;
  ComponentAttribute* text = view.AttributeAtPoint(point, &text_owner);
  if (text != nullptr && text_owner != nullptr && text_owner->kind == kItemComponent && SchematicEditingAllowed()) {
    OpenAttributeEditor(view, *text_owner, *text);
    return;
  }
  SchematicHit& hit = view.hitObject;
  hit = view.HitTestObject(point);
  // Nothing there: the window's Properties sheet; a grid text or flag: its sheet.
  if (hit.Empty()) {
    if (view.PaneFromPoint(point, nullptr) != -1 && view.PaneFromPoint(point, nullptr) != view.TextPane() &&
        !SchematicPathViewShown()) {
      ShowCircuitProperties(view);
    }
    return;
  }
  EditHitObject(view);
}

void SchematicSelectTool::PaintFeedback(QPainter& painter) {
  if (tracker_.kind != 0 && view_.dragState == kDragBox) tracker_.Paint(view_, painter);
}

void SchematicSelectTool::PaintSelectBox(QPainter& painter) const {
  CCirDraw& view = view_;
  const GridBox region = view.Box();
  const int pane = view.GetActivePane();
  if (region.IsUnset() || pane < 0 || pane == view.TextPane() || view.dragState == kDragBox ||
      OpenAnalysisKind() != -1) {
    return;
  }
  auto pixel = [&view](GridPoint g, int in_pane) {
    return view.GridToPane(QPoint(g.x, g.y), in_pane) + view.PaneRect(in_pane).topLeft();
  };
  const QColor color =
      ColorSlotColor(SwapIfBackgroundColor(view.backgroundSlot, view.Document().windowData.selectBoxColor));
  painter.setClipRect(view.PaneRect(pane));
  painter.setPen(QPen(color, 1, Qt::DashLine));
  painter.setBrush(Qt::NoBrush);
  const QPoint a = pixel({region.left, region.top}, pane);
  const QPoint b = pixel({region.right, region.bottom}, pane);
  painter.drawRect(QRect(a, b));
  painter.setPen(QPen(color, 1));
  painter.setBrush(color);
  const int mx = (a.x() + b.x()) / 2;
  const int my = (a.y() + b.y()) / 2;
  for (const QPoint h : {a, QPoint(mx, a.y()), QPoint(b.x(), a.y()), QPoint(a.x(), my), QPoint(b.x(), my),
                         QPoint(a.x(), b.y()), QPoint(mx, b.y()), b}) {
    painter.drawRect(
        QRect(h - QPoint(kBoxHandleRadius, kBoxHandleRadius), h + QPoint(kBoxHandleRadius, kBoxHandleRadius)));
  }
}
