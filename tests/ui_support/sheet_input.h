// A user working a modal property sheet in a session: the sheet answered from inside its run,
// its tabs clicked, fields typed into, buttons and colour swatches pressed, and items of its
// "Objects" list clicked.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "framework/ui/color_font_page.h"
#include "framework/ui/style_pickers.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/user_input.h"

// The modal sheet the action opens, answered from inside its run. Whether one was answered.
template <typename Sheet>
bool AnswerSheet(const std::function<void()>& action, const std::function<void(Sheet&)>& answer) {
  bool answered = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    if (auto* sheet = dynamic_cast<Sheet*>(&dialog)) {
      answered = true;
      // The sheet is the window the user works in: it has the keyboard focus.
      sheet->activateWindow();
      QApplication::processEvents();
      answer(*sheet);
    }
  });
  action();
  SetModalDialogTestHook(nullptr);
  return answered;
}

// The tab strip of a sheet (the outer one of a sheet that embeds others, or the one given).
inline QTabWidget* SheetTabs(QWidget& sheet) { return sheet.findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly); }

// The user clicks the tab of a page.
inline void ClickTab(QWidget& sheet, int index) {
  QTabWidget* tabs = SheetTabs(sheet);
  ASSERT_NE(tabs, nullptr);
  QTabBar* bar = tabs->tabBar();
  ClickAt(*bar, bar->tabRect(index).center());
  ASSERT_EQ(tabs->currentIndex(), index);
}
inline QString TabText(QWidget& sheet, int index) { return SheetTabs(sheet)->tabText(index); }
inline int TabCount(QWidget& sheet) { return SheetTabs(sheet)->count(); }

// Replaces a field's text as the user does: select all, type.
inline void TypeInto(QWidget& dialog, int id, const char* text) {
  QWidget* field = FindControl(dialog, id);
  ASSERT_NE(field, nullptr) << id;
  field->setFocus();
  KeyClick(*field, Qt::Key_A, Qt::ControlModifier);
  KeyClicks(*field, QString(QString::fromLatin1(text)));
}

inline void ClickControlAsUser(QWidget& dialog, int id) {
  QWidget* control = FindControl(dialog, id);
  ASSERT_NE(control, nullptr) << id;
  ASSERT_TRUE(control->isVisible()) << id;
  if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    ClickButtonAsUser(*button);
  } else {
    ClickAt(*control, control->rect().center());
  }
}

// A press on a colour swatch (the swatches take the colour on the press).
inline void PressSwatch(QWidget& dialog, int id) {
  QWidget* swatch = FindControl(dialog, id);
  ASSERT_NE(swatch, nullptr) << id;
  MouseClickAt(*swatch);
}

// The colour dialog (the Color commands) answered from inside its run: the swatch of a colour
// slot pressed, then OK.
inline void ChooseInColorDialog(QDialog& shown, int slot) {
  auto* dialog = dynamic_cast<CColorDlg*>(&shown);
  ASSERT_NE(dialog, nullptr);
  MouseClickAt(*dialog->Grid().Swatch(slot));
  ClickControlAsUser(shown, kIdOk);
}

// A click on an entry of the "Objects" list (of the Color/Font page, or the list of that id).
inline void ClickListItem(QWidget& sheet, const char* name, int list_id = kColorFontObjectList) {
  auto* list = qobject_cast<QListWidget*>(FindControl(sheet, list_id));
  ASSERT_NE(list, nullptr);
  const QList<QListWidgetItem*> found = list->findItems(QString::fromLatin1(name), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << name;
  list->scrollToItem(found.front());
  ClickAt(*list->viewport(), list->visualItemRect(found.front()).center());
  ASSERT_EQ(list->currentItem(), found.front());
}

inline std::vector<std::string> ListTexts(QWidget& sheet, int list_id = kColorFontObjectList) {
  std::vector<std::string> texts;
  auto* list = qobject_cast<QListWidget*>(FindControl(sheet, list_id));
  for (int i = 0; list != nullptr && i < list->count(); ++i) texts.push_back(list->item(i)->text().toStdString());
  return texts;
}
