// The component editor's tree of library files, groups and components (control 12309), and
// the drag that reorganises them: a press picks the item, moving the mouse with the button
// held drags it, Ctrl copies instead of moving (also when pressed or released during the drag),
// and the release drops it after the item under the cursor, or into it when the cursor is on
// that item's expand button. A drop on the dragged item or inside it only beeps.
#pragma once

#include <functional>
#include <string>

#include <QTreeWidget>

#include "libraries/components/component_tree_drop.h"

class CMyTreeCtrl : public QTreeWidget {
 public:
  explicit CMyTreeCtrl(QWidget* parent);

  // Set by the editor: carries out a drop, shows a status text, runs Delete.
  std::function<void(TreeEntry dragged, TreeEntry target, bool copy, bool into)> onDrop;
  std::function<void(const std::string& text)> onStatus;
  std::function<void()> onDelete;

  static TreeEntry EntryOf(const QTreeWidgetItem* item);
  static void SetEntry(QTreeWidgetItem& item, TreeEntry entry);
  static std::string EntryName(TreeEntry entry);

  bool Dragging() const { return dragging_; }
  bool CopyMode() const { return copy_mode_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void ShowDragState();
  void EndDrag(bool drop);
  bool OnExpandButton(const QTreeWidgetItem* item, QPoint point) const;

  QTreeWidgetItem* DragItem = nullptr;
  QTreeWidgetItem* DropTarget = nullptr;
  QPoint press_point_;
  bool dragging_ = false;
  bool DropInto = false;
  bool copy_mode_ = false;
};
