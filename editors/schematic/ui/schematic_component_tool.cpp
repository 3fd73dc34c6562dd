// The Component tool of the schematic view: a press places the palette's current component and
// drags it (the right button turns it) until the release, which names it and opens its attribute
// dialog. Without a button the component's outline follows the mouse over the panes.
#include <QApplication>
#include <QCursor>

#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "circuit/schematic_item_selection.h"
#include "core/show_message.h"
#include "editors/components/component_placement.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/schematic/ui/schematic_tools.h"
#include "framework/ui/document_host.h"
#include "framework/ui/draw_context.h"
#include "libraries/components/recent_components.h"

void SchematicComponentTool::Press(const QPoint& point, int /*pane*/, GridPoint at, Qt::KeyboardModifiers keys) {
  CCirDraw& view = view_;
  if (!SchematicEditingAllowed()) return;
  SelectAll(view.circuit, kSelectItems | kSelectGridTexts, 0);
  view.KeepForUndo(EditUndo::kView);
  int error = 0;
  SchematicItem* item = PlaceComponent(view.circuit, at, CurrentComponent(), &error);
  if (item == nullptr) {
    ShowMessage("E", error);
    view.ResetEditState(true);
    return;
  }
  // The component placed goes first in the Component menu's recent list.
  if (CurrentComponent() != nullptr) AddRecentComponent(CurrentComponent()->name);
  placingItem = item;
  view.dragState = kDragPlacing;
  drag_.TrackMouse(view, point, Qt::LeftButton, keys, 0, 1);
  view.InvalidateAll();
}

void SchematicComponentTool::Drag(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  if (view_.dragState == kDragPlacing) drag_.TrackMouse(view_, point, buttons, keys, 0, 2);
}

bool SchematicComponentTool::RightPress(const QPoint& point, Qt::KeyboardModifiers keys) {
  if (view_.dragState != kDragPlacing) return false;
  // One quarter turn of the component.
  drag_.TrackMouse(view_, point, Qt::RightButton, keys, 0, 2);
  return true;
}

void SchematicComponentTool::Release(const QPoint& point, Qt::KeyboardModifiers keys) {
  if (view_.dragState != kDragPlacing) return;
  drag_.TrackMouse(view_, point, Qt::NoButton, keys, 0, 3);
  view_.dragState = 0;
  SchematicItem* item = placingItem;
  if (item != nullptr) placingItem = nullptr;
  view_.InitPlacedComponent(item);
}

void SchematicComponentTool::KeyChanged(Qt::KeyboardModifiers keys, bool pressed) {
  // Shift or Ctrl going down makes a press select, so the outline goes; it comes back under the
  // mouse when the key is let go.
  if (pressed) {
    RemoveComponentGhost();
    return;
  }
  TrackComponentAtCursor(keys);
}

void SchematicComponentTool::TrackComponentAtCursor(Qt::KeyboardModifiers keys) {
  TrackComponentAt(view_.mapFromGlobal(QCursor::pos()), QApplication::mouseButtons(), keys);
}

namespace {

bool ComponentOutlineWanted() {
  // The "Component Cursor" preference, on unless the program says otherwise.
  const DocumentHost* host = CurrentDocumentHost();
  return host == nullptr || host->ComponentCursorOn();
}

}  // namespace

void SchematicComponentTool::TrackComponentAt(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys) {
  CCirDraw& view = view_;
  QRect pane_rect;
  const int pane = view.PaneFromPoint(point, &pane_rect);
  if (view.mode != kModeComponent || buttons != Qt::NoButton || SelectsByKeys(keys) || pane < 0 ||
      pane == view.TextPane() || !ComponentOutlineWanted()) {
    RemoveComponentGhost();
    return;
  }
  const GridPoint at = view.GridPointAt(point, pane);
  if (ghostPane == pane && ghostPoint == QPoint(at.x, at.y)) return;
  ghostPane = pane;
  ghostPoint = QPoint(at.x, at.y);
  view.update();
}

void SchematicComponentTool::RemoveComponentGhost() {
  if (ghostPane == -1) return;
  ghostPane = -1;
  view_.update();
}

void SchematicComponentTool::DrawComponentGhost() {
  if (ghostPane < 0 || view_.mode != kModeComponent) return;
  DrawContext context(view_);
  PaintComponentGhost(view_, context);
}
