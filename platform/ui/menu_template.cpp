/*
 * Turns a flat table of rows into nested Qt menus, and finds popups by position and items by
 * command id. Building stores each id in its action's data, and the searches read it back from
 * there. Lookups walk the live menus, so items added later are found too.
 */
#include "platform/ui/menu_template.h"

#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

QMenu* PopupAtPosition(const QList<QAction*>& actions, int position) {
  // Separators and plain items take up positions too, but give null because they have no menu.
  if (position < 0 || position >= actions.size()) return nullptr;
  return actions.at(position)->menu();
}

}  // namespace

int MenuItemId(const QAction& action) { return action.data().isValid() ? action.data().toInt() : 0; }

QAction* AppendMenuItem(QMenu& menu, int id, const char* text) {
  QAction* action = menu.addAction(QString::fromUtf8(text));
  action->setData(id);
  return action;
}

bool BuildMenuBar(QMenuBar& bar, std::span<const MenuTemplateItem> items) {
  // open[d] is the popup that receives the rows of depth d + 1.
  std::vector<QMenu*> open;
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuTemplateItem& row = items[i];
    // With two popups open, depth 2 adds to the inner one, depth 1 closes it first and depth 3 is
    // refused. Rows added before a refusal stay in the bar.
    if (row.depth < 0 || row.depth > static_cast<int>(open.size())) return false;
    open.resize(row.depth);
    // Only a deeper next row makes a popup, so a last row at depth 0 fails.
    const bool is_popup = i + 1 < items.size() && items[i + 1].depth > row.depth;
    if (is_popup) {
      const QString title = QString::fromUtf8(row.text != nullptr ? row.text : "");
      QMenu* popup = row.depth == 0 ? bar.addMenu(title) : open.back()->addMenu(title);
      open.push_back(popup);
    } else if (row.depth == 0) {
      return false;  // the bar holds popups only
    } else if (row.text == nullptr) {
      open.back()->addSeparator();
    } else {
      AppendMenuItem(*open.back(), row.id, row.text);
    }
  }
  return true;
}

QMenu* MenuPopupAt(const QMenuBar& bar, int position) { return PopupAtPosition(bar.actions(), position); }

QMenu* MenuPopupAt(const QMenu& menu, int position) { return PopupAtPosition(menu.actions(), position); }

QAction* FindMenuItem(const QMenu& menu, int id) {
  for (QAction* action : menu.actions()) {
    if (QMenu* popup = action->menu()) {
      // A popup's own id is not compared; a miss inside it moves on to the next action.
      if (QAction* found = FindMenuItem(*popup, id)) return found;
    } else if (!action->isSeparator() && MenuItemId(*action) == id) {
      return action;
    }
  }
  return nullptr;
}

QAction* FindMenuItem(const QMenuBar& bar, int id) {
  for (QAction* action : bar.actions()) {
    if (QMenu* popup = action->menu()) {
      if (QAction* found = FindMenuItem(*popup, id)) return found;
    }
  }
  return nullptr;
}
