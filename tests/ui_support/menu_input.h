// A user choosing an item of the main window's menus in a session.
#pragma once

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"

// The item's menu opens (its items take their states) and the item, which must be enabled, is
// picked; what it starts runs before this returns.
inline void ChooseMainMenuItem(int id) {
  QAction* item = TheMainFrame->FindMenuItem(id);
  ASSERT_NE(item, nullptr) << id;
  auto* menu = qobject_cast<QMenu*>(item->parent());
  ASSERT_NE(menu, nullptr) << id;
  emit menu->aboutToShow();
  ASSERT_TRUE(item->isEnabled()) << id;
  item->trigger();
  QApplication::processEvents();
}
