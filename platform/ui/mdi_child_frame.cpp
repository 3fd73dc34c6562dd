#include "platform/ui/mdi_child_frame.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "platform/ui/view_widget.h"

MdiChildFrame::MdiChildFrame() {
  setAttribute(Qt::WA_DeleteOnClose);
  // The window menu of a document window keeps only Ctrl+F4 (close): its other shortcuts would
  // take keys (Ctrl+W and the like) before the program's accelerator tables see them.
  if (QMenu* menu = systemMenu()) {
    const QKeySequence close_key(Qt::CTRL | Qt::Key_F4);
    for (QAction* action : menu->actions()) {
      const bool closes = action->shortcuts().contains(close_key);
      action->setShortcuts(closes ? QList<QKeySequence>{close_key} : QList<QKeySequence>{});
    }
  }
}

void MdiChildFrame::SetView(ViewWidget* view) {
  view_ = view;
  setWidget(view);
}

bool MdiChildFrame::RouteCommand(int id) {
  if (view_ != nullptr && view_->RouteCommand(id)) return true;
  return HandleOwnCommand(id);
}

bool MdiChildFrame::RouteUpdate(int id, CommandState& state) {
  if (view_ != nullptr && view_->RouteUpdate(id, state)) return true;
  return UpdateOwnCommand(id, state);
}

bool MdiChildFrame::RouteHasHandler(int id) const {
  return (view_ != nullptr && view_->RouteHasHandler(id)) || HasOwnHandler(id);
}
