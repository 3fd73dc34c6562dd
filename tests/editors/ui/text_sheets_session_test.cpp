// Scripted sessions of the text sheets and the circuit window's Properties sheet on the real main
// window, through mouse and key events: grid texts placed in Text mode as numbered copies (a
// refused stepping first), a flag in Flag mode, a grid text edited in its sheet (Apply, then
// Cancel takes it back; then OK), and the window's colours, fonts and title block changed in
// Properties, seen in the painted pixels and kept through saving and opening the file again.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/grid_text.h"
#include "core/message_buttons.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/schematic/ui/circuit_properties_sheet.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/schematic/ui/text_sheet.h"
#include "editors/ui/text_circuit_window.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/message_box.h"
#include "platform/ui/command_target.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/sheet_input.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

namespace fs = std::filesystem;

// Colour slots of the program's palette.
constexpr int kSlotRed = 9;
constexpr int kSlotGreen = 10;
constexpr int kSlotYellow = 11;
constexpr int kSlotBlue = 12;

class TextSheetsSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_texts_", QSize(1000, 760)); }

  // File New (Ctrl+N), a schematic.
  CCirDraw* FileNew() {
    SetModalDialogTestHook([](QDialog& dialog) {
      if (auto* radio = qobject_cast<QRadioButton*>(FindControl(dialog, 11401))) radio->setChecked(true);
      dialog.accept();
    });
    PressKey(*TheMainFrame, Qt::Key_N, Qt::ControlModifier);
    SetModalDialogTestHook(nullptr);
    auto* frame = dynamic_cast<CCirFrame*>(TheMainFrame->ChildFrames().back());
    return frame != nullptr ? dynamic_cast<CCirDraw*>(frame->view) : nullptr;
  }

  void AnswerFileDialog(const fs::path& path) { AnswerFileDialogsWith(path); }

  CCirDraw* OpenThroughFileMenu(const fs::path& path) { return OpenViewThroughFileOpen<CCirDraw>(path); }

  static void RunMenuCommand(int id) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
  }

  QPoint At(const CCirDraw& view, int x, int y) const {
    return view.GridToPane(QPoint(x, y), 3) + view.PaneRect(3).topLeft();
  }

  // A point of the view where the grid text shows (searched around its anchor).
  QPoint OnText(CCirDraw& view, const GridTextItem& text) {
    const QPoint anchor = At(view, text.x, text.y);
    for (int dy = -12; dy <= 12; ++dy) {
      for (int dx = 0; dx <= 20; ++dx) {
        const QPoint p = anchor + QPoint(dx, dy);
        if (view.GridTextAtPoint(p) == &text) return p;
      }
    }
    ADD_FAILURE() << "no point shows " << text.text;
    return anchor;
  }

  static std::vector<GridTextItem*> Texts(CCirDraw& view) {
    std::vector<GridTextItem*> texts;
    for (GridTextItem* text = view.circuit.gridTexts.head; text != nullptr; text = text->next) texts.push_back(text);
    return texts;
  }
  static GridTextItem* TextNamed(CCirDraw& view, const std::string& name) {
    for (GridTextItem* text : Texts(view)) {
      if (text->text == name) return text;
    }
    return nullptr;
  }
  // Whether some pixel of the rectangle (client pixels) has the colour.
  static bool Shows(CCirDraw& view, const QRect& area, const QColor& color) {
    const QImage image = view.grab().toImage();
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (image.pixelColor(x, y) == color) return true;
      }
    }
    return false;
  }
};

TEST_F(TextSheetsSessionTest, AUserPlacesNumberedTextsAFlagAndEditsATextInItsSheet) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  QApplication::processEvents();

  // Text mode (Ctrl+T); a press at 10,10 opens the sheet of a new grid text on its Text page.
  PressKey(*view, Qt::Key_T, Qt::ControlModifier);
  ASSERT_EQ(view->mode, kModeText);
  bool refused_shown = false;
  ASSERT_TRUE(AnswerSheet<CGridTextSheet>([&] { ClickAt(*view, At(*view, 10, 10)); }, [&](CGridTextSheet& sheet) {
    EXPECT_EQ(sheet.windowTitle(), "Grid Text");
    ASSERT_EQ(TabCount(sheet), 5);
    EXPECT_EQ(TabText(sheet, 4), "Stepping");
    EXPECT_FALSE(FindControl(sheet, kIdApplyNow)->isVisible()) << "a new text has no Apply";
    EXPECT_EQ(sheet.findChild<QTabWidget*>()->currentIndex(), 0);
    QWidget* edit = FindControl(sheet, kTextEditBox);
    edit->setFocus();
    KeyClicks(*edit, QString("N9"));
    ClickTab(sheet, 4);
    EXPECT_EQ(ControlText(*FindControl(sheet, kInstancesXField)), "1");
    EXPECT_EQ(ControlText(*FindControl(sheet, kPitchXField)), "5");
    EXPECT_EQ(ControlText(*FindControl(sheet, kInstancesYField)), "1");
    EXPECT_EQ(ControlText(*FindControl(sheet, kPitchYField)), "2");
    // 33 by 32 copies are too many: the message, and the sheet stays open on Stepping.
    TypeInto(sheet, kInstancesXField, "33");
    TypeInto(sheet, kInstancesYField, "32");
    ClickControlAsUser(sheet, kIdOk);
    refused_shown = !messages_.empty() && messages_.back().find("Instances must be >0") != std::string::npos;
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(sheet.findChild<QTabWidget*>()->currentIndex(), 4);
    EXPECT_TRUE(SaveScreenshot(sheet, "text_sheets_1_stepping"));
    TypeInto(sheet, kInstancesXField, "3");
    TypeInto(sheet, kInstancesYField, "1");
    ClickControlAsUser(sheet, kIdOk);
  }));
  EXPECT_TRUE(refused_shown);
  QApplication::processEvents();
  std::vector<GridTextItem*> texts = Texts(*view);
  ASSERT_EQ(texts.size(), 3u);
  for (const auto& [name, x] : {std::pair{"N9", 10}, std::pair{"N10", 15}, std::pair{"N11", 20}}) {
    GridTextItem* text = TextNamed(*view, name);
    ASSERT_NE(text, nullptr) << name;
    EXPECT_EQ(text->x, x) << name;
    EXPECT_EQ(text->y, 10) << name;
    EXPECT_TRUE(text->IsNodeName()) << name;
  }
  EXPECT_TRUE(view->IsModified());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "text_sheets_2_numbered"));
  // Undo (Ctrl+Z) takes the three texts away; a second Undo brings them back.
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(Texts(*view).empty());
  PressKey(*view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Texts(*view).size(), 3u);

  // Flag mode from the Options menu: a flag's sheet has no Stepping page.
  RunMenuCommand(kModeFlag);
  ASSERT_EQ(view->mode, kModeFlag);
  ASSERT_TRUE(AnswerSheet<CGridTextSheet>([&] { ClickAt(*view, At(*view, 10, 20)); }, [&](CGridTextSheet& sheet) {
    EXPECT_EQ(sheet.windowTitle(), "Flag");
    EXPECT_EQ(TabCount(sheet), 4);
    QWidget* edit = FindControl(sheet, kTextEditBox);
    edit->setFocus();
    KeyClicks(*edit, QString("IN"));
    ClickControlAsUser(sheet, kIdOk);
  }));
  GridTextItem* flag = TextNamed(*view, "IN");
  ASSERT_NE(flag, nullptr);
  EXPECT_TRUE(flag->IsFlag());
  EXPECT_EQ(flag->x, 10);
  EXPECT_EQ(flag->y, 20);

  // An empty text makes nothing.
  PressKey(*view, Qt::Key_T, Qt::ControlModifier);
  ASSERT_TRUE(AnswerSheet<CGridTextSheet>([&] { ClickAt(*view, At(*view, 30, 30)); },
                                          [&](CGridTextSheet& sheet) { ClickControlAsUser(sheet, kIdOk); }));
  EXPECT_EQ(Texts(*view).size(), 4u);

  // Select mode (Ctrl+E); a double click on N10 opens its sheet. The user makes it OUT in a blue
  // box on green, weight 3, reading upwards, and applies: the text changes. Cancel then brings
  // back what it was.
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  GridTextItem* n10 = TextNamed(*view, "N10");
  ASSERT_NE(n10, nullptr);
  const uint8_t n10_color = n10->font.colorSlot;
  ASSERT_TRUE(AnswerSheet<CGridTextSheet>([&] { DoubleClickAt(*view, OnText(*view, *n10)); }, [&](CGridTextSheet& sheet) {
    EXPECT_EQ(sheet.windowTitle(), "Grid Text");
    EXPECT_EQ(TabCount(sheet), 4);
    auto* edit = qobject_cast<QPlainTextEdit*>(FindControl(sheet, kTextEditBox));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->toPlainText(), "N10");
    edit->setFocus();
    KeyClick(*edit, Qt::Key_A, Qt::ControlModifier);
    KeyClicks(*edit, QString("OUT"));
    ClickTab(sheet, 1);
    PressSwatch(sheet, kBorderColorGrid + kSlotBlue);
    PressSwatch(sheet, kFillColorGrid + kSlotGreen);
    PressSwatch(sheet, kTextColorGrid + kSlotRed);
    auto* weight = qobject_cast<QComboBox*>(FindControl(sheet, kWeightCombo));
    ASSERT_NE(weight, nullptr);
    weight->setFocus();
    KeyClick(*weight, Qt::Key_Down);
    KeyClick(*weight, Qt::Key_Down);
    ClickTab(sheet, 2);
    ClickControlAsUser(sheet, kOrientationUp);
    // The Text page shows the text in its colours.
    ClickTab(sheet, 0);
    EXPECT_EQ(edit->palette().color(QPalette::Text), ColorSlotColor(kSlotRed));
    EXPECT_EQ(edit->palette().color(QPalette::Base), ColorSlotColor(kSlotGreen));
    ClickControlAsUser(sheet, kIdApplyNow);
    EXPECT_EQ(n10->text, "OUT");
    EXPECT_EQ(n10->lineColor, kSlotBlue);
    EXPECT_EQ(n10->fillColor, kSlotGreen);
    EXPECT_EQ(n10->lineWeight, 3);
    EXPECT_EQ(n10->font.colorSlot, kSlotRed);
    EXPECT_EQ(n10->font.flags & kTextOrientationBits, kFontRotated90);
    EXPECT_TRUE(SaveScreenshot(sheet, "text_sheets_3_applied"));
    EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "text_sheets_3_applied_window"));
    ClickControlAsUser(sheet, kIdCancel);
  }));
  EXPECT_EQ(n10->text, "N10");
  EXPECT_EQ(n10->lineColor, kNoColorSlot);
  EXPECT_EQ(n10->fillColor, kNoColorSlot);
  EXPECT_EQ(n10->lineWeight, 1);
  EXPECT_EQ(n10->font.colorSlot, n10_color);
  EXPECT_EQ(n10->font.flags & kTextOrientationBits, 0);

  // Again, Upside Down and red, with OK: the text is painted red in its new place.
  ASSERT_TRUE(AnswerSheet<CGridTextSheet>([&] { DoubleClickAt(*view, OnText(*view, *n10)); }, [&](CGridTextSheet& sheet) {
    ClickTab(sheet, 1);
    PressSwatch(sheet, kTextColorGrid + kSlotRed);
    ClickTab(sheet, 2);
    ClickControlAsUser(sheet, kOrientationUpsideDown);
    ClickControlAsUser(sheet, kIdOk);
  }));
  EXPECT_EQ(n10->font.flags & kTextOrientationBits, kFontRotated180);
  EXPECT_EQ(n10->font.colorSlot, kSlotRed);
  // A click on empty paper unselects it: it shows in its own colour.
  ClickAt(*view, At(*view, 40, 40));
  QApplication::processEvents();
  EXPECT_EQ(n10->selection & kSelectedBit, 0);
  const QRect shown = QRect(At(*view, 13, 8), At(*view, 19, 12)).normalized();
  EXPECT_TRUE(Shows(*view, shown, ColorSlotColor(kSlotRed)));
  // Choosing Up on a text that was Upside Down leaves only Up.
  ASSERT_TRUE(AnswerSheet<CGridTextSheet>([&] { DoubleClickAt(*view, OnText(*view, *n10)); }, [&](CGridTextSheet& sheet) {
    ClickTab(sheet, 2);
    EXPECT_TRUE(qobject_cast<QRadioButton*>(FindControl(sheet, kOrientationUpsideDown))->isChecked());
    ClickControlAsUser(sheet, kOrientationUp);
    ClickControlAsUser(sheet, kIdOk);
  }));
  EXPECT_EQ(n10->font.flags & kTextOrientationBits, kFontRotated90);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "text_sheets_4_edited"));
  EXPECT_TRUE(messages_.size() == 1) << messages_.size();
}

TEST_F(TextSheetsSessionTest, AUserChangesColoursFontsAndTitleInPropertiesAndTheyAreSaved) {
  CCirDraw* view = FileNew();
  ASSERT_NE(view, nullptr);
  QApplication::processEvents();
  const QRect empty_area = QRect(At(*view, 40, 30), At(*view, 44, 33)).normalized();
  ASSERT_FALSE(Shows(*view, empty_area, ColorSlotColor(kSlotYellow)));

  // F10: the Properties sheet with its three pages. Wire has no font, Default Grid Text has one.
  // The window background becomes yellow; new grid texts red and 20 points; a title is typed.
  ASSERT_TRUE(AnswerSheet<CCTPropSheet>([&] { PressKey(*view, Qt::Key_F10); }, [&](CCTPropSheet& sheet) {
    EXPECT_EQ(sheet.windowTitle(), "Properties");
    ASSERT_EQ(TabCount(sheet), 3);
    EXPECT_EQ(TabText(sheet, 0), "Color/Font");
    EXPECT_EQ(TabText(sheet, 1), "Title Block");
    EXPECT_EQ(TabText(sheet, 2), "Tool Bar");
    EXPECT_EQ(ListTexts(sheet).size(), 23u);
    ClickListItem(sheet, "Wire");
    EXPECT_FALSE(FindControl(sheet, kFontFaceList)->isEnabled());
    ClickListItem(sheet, "Text Area");
    auto* faces = qobject_cast<QComboBox*>(FindControl(sheet, kFontFaceList));
    ASSERT_TRUE(faces->isEnabled());
    for (int i = 0; i < faces->count(); ++i) {
      EXPECT_TRUE(QFontInfo(QFont(faces->itemText(i))).fixedPitch() || QFontDatabase::isFixedPitch(faces->itemText(i)))
          << faces->itemText(i).toStdString();
    }
    ClickListItem(sheet, "Window Background");
    PressSwatch(sheet, kColorFontColorGrid + kSlotYellow);
    ClickListItem(sheet, "Default Grid Text");
    EXPECT_TRUE(FindControl(sheet, kFontFaceList)->isEnabled());
    PressSwatch(sheet, kColorFontColorGrid + kSlotRed);
    TypeInto(sheet, kFontSizeList, "20");
    // The user moves on to the next control (Enter would end the sheet).
    FindControl(sheet, kFontFaceList)->setFocus();
    EXPECT_TRUE(SaveScreenshot(sheet, "text_sheets_5_properties"));
    ClickTab(sheet, 1);
    TypeInto(sheet, kTitleBlockFirstField, "Filter board");
    // A new schematic has the program's default title block, printed once per page; the user
    // asks for one on every sheet.
    ClickControlAsUser(sheet, kTitleBlockOneTitle);
    EXPECT_TRUE(SaveScreenshot(sheet, "text_sheets_6_title_block"));
    ClickControlAsUser(sheet, kIdOk);
  }));
  QApplication::processEvents();
  EXPECT_EQ(view->backgroundSlot, kSlotYellow);
  EXPECT_TRUE(Shows(*view, empty_area, ColorSlotColor(kSlotYellow)));
  EXPECT_EQ(view->circuit.gridTextFont.colorSlot, kSlotRed);
  const int16_t text_height = view->circuit.gridTextFont.height;
  EXPECT_NE(text_height, 0);
  EXPECT_EQ(view->Document().windowData.titleBlockFields[0], "Filter board");
  EXPECT_EQ(view->Document().windowData.titleBlockOneTitle, 0);
  EXPECT_TRUE(view->IsModified());

  // A new grid text takes the new default font: red, and as tall as 20 points.
  PressKey(*view, Qt::Key_T, Qt::ControlModifier);
  ASSERT_TRUE(AnswerSheet<CGridTextSheet>([&] { ClickAt(*view, At(*view, 10, 10)); }, [&](CGridTextSheet& sheet) {
    QWidget* edit = FindControl(sheet, kTextEditBox);
    edit->setFocus();
    KeyClicks(*edit, QString("BIG"));
    ClickControlAsUser(sheet, kIdOk);
  }));
  GridTextItem* big = TextNamed(*view, "BIG");
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->font.colorSlot, kSlotRed);
  EXPECT_EQ(big->font.height, text_height);
  QApplication::processEvents();
  EXPECT_GE(GetBoundsRect(*big).height(), 20) << "eighths";
  // Select mode (Ctrl+E) and a click on empty paper unselect it.
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  ClickAt(*view, At(*view, 40, 40));
  QApplication::processEvents();
  EXPECT_EQ(big->selection & kSelectedBit, 0);
  EXPECT_TRUE(Shows(*view, QRect(At(*view, 9, 7), At(*view, 16, 11)).normalized(), ColorSlotColor(kSlotRed)));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "text_sheets_7_properties_applied"));

  // Apply then Cancel leaves everything as it was when the sheet opened; reopening selects the
  // element last closed with OK.
  ASSERT_TRUE(AnswerSheet<CCTPropSheet>([&] { PressKey(*view, Qt::Key_F10); }, [&](CCTPropSheet& sheet) {
    auto* list = qobject_cast<QListWidget*>(FindControl(sheet, kColorFontObjectList));
    EXPECT_EQ(list->currentItem()->text(), "Default Grid Text");
    ClickListItem(sheet, "Wire");
    PressSwatch(sheet, kColorFontColorGrid + kSlotBlue);
    ClickListItem(sheet, "Window Background");
    PressSwatch(sheet, kColorFontColorGrid + kSlotGreen);
    ClickControlAsUser(sheet, kIdApplyNow);
    EXPECT_EQ(view->Document().windowData.wireColor, kSlotBlue);
    EXPECT_EQ(view->backgroundSlot, kSlotGreen);
    ClickControlAsUser(sheet, kIdCancel);
  }));
  EXPECT_EQ(view->backgroundSlot, kSlotYellow);
  EXPECT_EQ(view->Document().windowData.wireColor, 2);
  QApplication::processEvents();
  EXPECT_TRUE(Shows(*view, empty_area, ColorSlotColor(kSlotYellow)));

  // Saved (Ctrl+S), closed and opened again: the colours, fonts, title and texts are kept.
  const fs::path path = home_ / "data" / "texts.cir";
  AnswerFileDialog(path);
  PressKey(*view, Qt::Key_S, Qt::ControlModifier);
  SetModalDialogTestHook(nullptr);
  ASSERT_TRUE(fs::exists(path));
  view->frame->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  CCirDraw* again = OpenThroughFileMenu(path);
  ASSERT_NE(again, nullptr);
  QApplication::processEvents();
  EXPECT_EQ(again->backgroundSlot, kSlotYellow);
  EXPECT_EQ(again->circuit.gridTextFont.colorSlot, kSlotRed);
  EXPECT_EQ(again->circuit.gridTextFont.height, text_height);
  EXPECT_EQ(again->Document().windowData.titleBlockFields[0], "Filter board");
  EXPECT_EQ(again->Document().windowData.titleBlockOneTitle, 0);
  GridTextItem* big_again = TextNamed(*again, "BIG");
  ASSERT_NE(big_again, nullptr);
  EXPECT_EQ(big_again->font.colorSlot, kSlotRed);
  EXPECT_TRUE(Shows(*again, QRect(At(*again, 40, 30), At(*again, 44, 33)).normalized(), ColorSlotColor(kSlotYellow)));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "text_sheets_8_reopened"));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(TextSheetsSessionTest, ATextWindowsPropertiesListOnlyItsTextAndBackground) {
  const fs::path path = home_ / "data" / "deck.cir";
  {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("* deck\r\nR1 1 0 1K\r\nV1 1 0 1\r\n.END\r\n", file);
    std::fclose(file);
  }
  CTxtFrame* frame = CreateTextCircuitWindow(path.string());
  ASSERT_NE(frame, nullptr);
  CTxtDraw& view = frame->TextView();
  ASSERT_NE(view.ReadFile(), nullptr);
  QApplication::processEvents();
  const int background = view.backgroundSlot;
  ASSERT_TRUE(AnswerSheet<CCTPropSheet>([&] { ExecuteCommand(view, kCommandCircuitProperties); }, [&](CCTPropSheet& sheet) {
    EXPECT_EQ(TabCount(sheet), 2) << "no title block";
    EXPECT_EQ(ListTexts(sheet), (std::vector<std::string>{"Text", "Text Background"}));
    ClickListItem(sheet, "Text Background");
    EXPECT_FALSE(FindControl(sheet, kFontFaceList)->isEnabled());
    PressSwatch(sheet, kColorFontColorGrid + kSlotYellow);
    ClickControlAsUser(sheet, kIdApplyNow);
    EXPECT_EQ(view.backgroundSlot, kSlotYellow);
    EXPECT_TRUE(SaveScreenshot(sheet, "text_sheets_9_text_window_properties"));
    ClickControlAsUser(sheet, kIdCancel);
  }));
  EXPECT_EQ(view.backgroundSlot, background);
  frame->close();
}

}  // namespace
