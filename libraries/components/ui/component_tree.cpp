/*
 * Turns the mouse and key events of a Qt tree into a single drop request for its owner. A left
 * press records the item and position; moves beyond the start distance begin the drag and keep the
 * target, the into flag and the copy flag up to date; the release goes to EndDrag, which clears
 * the state before it calls onDrop. This code moves no tree item itself, so the callback has to
 * change the data and the tree.
 */
#include "libraries/components/ui/component_tree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "circuit/component_group.h"
#include "circuit/library_component.h"
#include "framework/ui/input_dialogs.h"
#include "platform/ui/control_ids.h"

namespace {

constexpr int kEntryRole = Qt::UserRole;
// Tells which type the untyped pointer under kEntryRole has; the two roles must be written
// together, or EntryOf casts to the wrong type.
constexpr int kIsComponentRole = Qt::UserRole + 1;
constexpr int kTreeControlId = 12309;

}  // namespace

CMyTreeCtrl::CMyTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
  SetControlId(*this, kTreeControlId);
  setHeaderHidden(true);
  setRootIsDecorated(true);
  setItemsExpandable(true);
  setMouseTracking(true);
}

TreeEntry CMyTreeCtrl::EntryOf(const QTreeWidgetItem* item) {
  TreeEntry entry;
  // A null item gives an empty entry, so callers can pass the result of itemAt or a cleared
  // DropTarget unchecked.
  if (item == nullptr) return entry;
  void* pointer = item->data(0, kEntryRole).value<void*>();
  if (item->data(0, kIsComponentRole).toBool()) {
    entry.component = static_cast<LibraryComponent*>(pointer);
  } else {
    entry.group = static_cast<ComponentGroup*>(pointer);
  }
  return entry;
}

void CMyTreeCtrl::SetEntry(QTreeWidgetItem& item, TreeEntry entry) {
  const bool component = entry.component != nullptr;
  item.setData(0, kEntryRole, QVariant::fromValue(component ? static_cast<void*>(entry.component) : static_cast<void*>(entry.group)));
  item.setData(0, kIsComponentRole, component);
}

std::string CMyTreeCtrl::EntryName(TreeEntry entry) {
  if (entry.component != nullptr) return entry.component->name;
  if (entry.group != nullptr) return entry.group->name;
  return {};
}

bool CMyTreeCtrl::OnExpandButton(const QTreeWidgetItem* item, QPoint point) const {
  // With an indentation of 20 and a text rectangle starting at x = 60, x from 40 to 59 counts as
  // the button and 60 already belongs to the item.
  if (item == nullptr) return false;
  const QRect rect = visualItemRect(item);
  // The expand button stands in the indentation just left of the item's text.
  return point.x() < rect.left() && point.x() >= rect.left() - indentation();
}

void CMyTreeCtrl::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    DragItem = itemAt(event->position().toPoint());
    press_point_ = event->position().toPoint();
  }
  QTreeWidget::mousePressEvent(event);
}

void CMyTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (!dragging_) {
    if ((event->buttons() & Qt::LeftButton) == 0 || DragItem == nullptr) return;
    // Small movements during a click must not start a drag, so the distance is measured from the
    // press and not from the previous move.
    if ((point - press_point_).manhattanLength() < QApplication::startDragDistance()) return;
    dragging_ = true;
    DropInto = false;
    DropTarget = nullptr;
    grabMouse();
    setFocus();
  }
  copy_mode_ = (event->modifiers() & Qt::ControlModifier) != 0;
  // Over empty space the last target and its into flag stay in force, so a release there still
  // drops on that target.
  if (QTreeWidgetItem* item = itemAt(point)) {
    DropInto = OnExpandButton(item, point);
    DropTarget = item;
    // NoUpdate moves the current item along with the cursor but leaves the selection as it was.
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    viewport()->update();
  }
  ShowDragState();
}

void CMyTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (dragging_ && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)) {
    EndDrag(true);
    return;
  }
  QTreeWidget::mouseReleaseEvent(event);
}

void CMyTreeCtrl::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control && dragging_) {
    copy_mode_ = true;
    // Ctrl can change while the mouse rests, so the cursor and status text are refreshed here
    // without waiting for a move.
    ShowDragState();
    return;
  }
  if (event->key() == Qt::Key_Delete && !dragging_) {
    if (onDelete) onDelete();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void CMyTreeCtrl::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control && dragging_) {
    copy_mode_ = false;
    ShowDragState();
    return;
  }
  QTreeWidget::keyReleaseEvent(event);
}

void CMyTreeCtrl::ShowDragState() {
  setCursor(copy_mode_ ? Qt::DragCopyCursor : Qt::ArrowCursor);
  if (!onStatus) return;
  std::string text = copy_mode_ ? "Copy " : "Move ";
  text += EntryName(EntryOf(DragItem));
  text += DropInto ? " Into " : " After ";
  text += EntryName(EntryOf(DropTarget));
  onStatus(text);
}

void CMyTreeCtrl::EndDrag(bool drop) {
  releaseMouse();
  unsetCursor();
  dragging_ = false;
  // The entries and flags are copied out before the members are cleared, so onDrop may rebuild the
  // tree without leaving item pointers behind here.
  const TreeEntry dragged = EntryOf(DragItem);
  const TreeEntry target = EntryOf(DropTarget);
  const bool copy = copy_mode_;
  const bool into = DropInto;
  DropTarget = nullptr;
  DragItem = nullptr;
  if (!drop || dragged.Empty() || target.Empty()) return;
  // A drop on the dragged item itself or inside it changes nothing.
  if (dragged.group != nullptr && TreeEntryWithin(target, dragged.group)) {
    WarningBeep();
    return;
  }
  if (dragged.component != nullptr && dragged.component == target.component) {
    WarningBeep();
    return;
  }
  if (onDrop) onDrop(dragged, target, copy, into);
}
