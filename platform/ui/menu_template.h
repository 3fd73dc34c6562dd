// Menus as data, and menus addressed by command id and by position. A menu template is a table of
// rows, each with its depth: a row followed by deeper rows is a popup, a row without text is a
// separator. An item's command id is kept in its action's data. Stands for the window system's
// menu resource and menu handles.
#pragma once

#include <span>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

struct MenuTemplateItem {
  int depth;         // 0 for the menu bar's popups, 1 for their items, and so on
  int id;            // the command id; 0 for popups and separators
  const char* text;  // nullptr for a separator; "\t" separates the shown accelerator
};

// Fills a menu bar from a template; returns false when the template is malformed (a row deeper
// than one level below the row before it).
bool BuildMenuBar(QMenuBar& bar, std::span<const MenuTemplateItem> items);

// The command id of a menu item (0 for popups and separators).
int MenuItemId(const QAction& action);

// The popup at a position of a menu bar or of a popup, or null.
QMenu* MenuPopupAt(const QMenuBar& bar, int position);
QMenu* MenuPopupAt(const QMenu& menu, int position);

// The first item with the command id anywhere in the menu bar (popups searched depth first),
// or null.
QAction* FindMenuItem(const QMenuBar& bar, int id);
QAction* FindMenuItem(const QMenu& menu, int id);

// Appends an item with a command id to a popup.
QAction* AppendMenuItem(QMenu& menu, int id, const char* text);
