// Scripted sessions on the real main window with the document windows' own tool bars: a new
// schematic and a new text circuit show their bars, the buttons change the edit mode, a double
// click moves a bar to the left side of its window only, a short window wraps a left bar into
// more columns, and a bar whose buttons are all hidden is not shown.
#include "framework/ui/draw_tool_bar.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "app/settings_data_file.h"
#include "app/ui/main_frame.h"
#include "app/ui/new_dialog.h"
#include "app/ui/quanterel_app.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/text_circuit_window.h"
#include "framework/window_button_sets.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "platform/ui/ui_application.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

void SendMouse(QWidget& target, QEvent::Type type, QPoint point) {
  const QPointF at(point);
  const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(type, at, target.mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(&target, &event);
}

void ClickCentre(QWidget& target) {
  const QPoint centre = target.rect().center();
  SendMouse(target, QEvent::MouseButtonPress, centre);
  SendMouse(target, QEvent::MouseButtonRelease, centre);
}

// A double click as the mouse makes it: press, release, double click, release.
void DoubleClick(QWidget& target, QPoint point) {
  SendMouse(target, QEvent::MouseButtonPress, point);
  SendMouse(target, QEvent::MouseButtonRelease, point);
  SendMouse(target, QEvent::MouseButtonDblClick, point);
  SendMouse(target, QEvent::MouseButtonRelease, point);
}

class WindowToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = PrepareProgramHome("qntr_wtb_");
    SetMessageBoxTestHook([](CMyMessageBoxDlg& box) { box.ClickButton(kButtonOk); });
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
    TheMainFrame->resize(1000, 700);
  }
  void TearDown() override {
    EndProgramForTest(app_, home_);
  }

  // File New (Ctrl+N) with a kind chosen in the dialog; the view of the newest window.
  static CDraw* NewWindow(int kind_button) {
    SetModalDialogTestHook([kind_button](QDialog& dialog) {
      if (auto* radio = qobject_cast<QRadioButton*>(FindControl(dialog, kind_button))) radio->setChecked(true);
      dialog.accept();
    });
    QKeyEvent press(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier);
    QApplication::sendEvent(TheMainFrame, &press);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
    const std::vector<MdiChildFrame*> frames = TheMainFrame->ChildFrames();
    auto* frame = frames.empty() ? nullptr : dynamic_cast<CMDIFrame*>(frames.back());
    return frame != nullptr ? frame->view : nullptr;
  }

  static QToolButton* ButtonOf(const CDrawToolBar& bar, int command) {
    for (size_t k = 0; k < bar.Records().size(); ++k) {
      if (bar.Records()[k].command == command) return bar.Buttons()[k];
    }
    return nullptr;
  }

  static void Idle() {
    QApplication::processEvents();
    if (UiApplication* app = UiApplication::Current()) app->OnIdle(0);
  }

  // The bar's shown buttons' distinct left edges: one per column.
  static int ColumnCount(const CDrawToolBar& bar) {
    std::vector<int> lefts;
    for (QToolButton* button : bar.Buttons()) {
      if (button == nullptr || button->isHidden()) continue;
      if (std::find(lefts.begin(), lefts.end(), button->x()) == lefts.end()) lefts.push_back(button->x());
    }
    return static_cast<int>(lefts.size());
  }

  fs::path home_;
  std::unique_ptr<CQuanterelApp> app_;
};

TEST_F(WindowToolBarTest, ASchematicsBarChangesTheModeAndMovesToTheLeftOfThatWindowOnly) {
  CDraw* view = NewWindow(kNewSchematicId);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->kind, kWindowSchematic);
  CDrawToolBar* bar = view->toolBar;
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(bar->isVisible());
  EXPECT_EQ(ControlIdOf(*bar), kWindowToolBarId);
  // At the top: the bar spans the window and the view starts below it.
  EXPECT_EQ(bar->geometry().top(), 0);
  EXPECT_GE(view->geometry().top(), bar->geometry().bottom());
  EXPECT_EQ(bar->width(), view->width());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "window_tool_bar_schematic_top"));

  // The user clicks Wire: the view draws wires and the button stays pressed.
  QToolButton* wire = ButtonOf(*bar, kModeWire);
  ASSERT_NE(wire, nullptr);
  ASSERT_TRUE(wire->isVisible());
  ClickCentre(*wire);
  Idle();
  EXPECT_EQ(view->mode, kModeWire);
  EXPECT_TRUE(wire->isChecked());
  QToolButton* select = ButtonOf(*bar, kModeSelect);
  ASSERT_NE(select, nullptr);
  EXPECT_FALSE(select->isChecked());
  ClickCentre(*select);
  Idle();
  EXPECT_EQ(view->mode, kModeSelect);
  EXPECT_TRUE(select->isChecked());
  EXPECT_FALSE(wire->isChecked());

  // A double click right of the last button moves the bar to the window's left side.
  QPoint empty(bar->width() - 3, bar->height() / 2);
  for (QToolButton* button : bar->Buttons()) {
    if (button != nullptr && !button->isHidden()) {
      ASSERT_FALSE(button->geometry().contains(empty));
    }
  }
  DoubleClick(*bar, empty);
  Idle();
  EXPECT_EQ(bar->position, kToolBarLeft);
  EXPECT_EQ(bar->geometry().left(), 0);
  EXPECT_GE(view->geometry().left(), bar->geometry().right());
  EXPECT_EQ(bar->height(), view->height());
  EXPECT_EQ(GetToolBarButtonSet(kWindowSchematic)->position, kToolBarTop) << "the kind's default stays";
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "window_tool_bar_schematic_left"));

  // A second schematic starts with the bar at the top again.
  CDraw* second = NewWindow(kNewSchematicId);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(second, view);
  ASSERT_NE(second->toolBar, nullptr);
  EXPECT_EQ(second->toolBar->position, kToolBarTop);

  // A short window wraps its left bar into more than one column; a tall one keeps one.
  ASSERT_NE(view->frame, nullptr);
  TheMainFrame->MdiClient().setActiveSubWindow(view->frame);
  view->frame->showNormal();
  view->frame->resize(700, 260);
  Idle();
  EXPECT_GT(ColumnCount(*bar), 1);
  EXPECT_GE(view->geometry().left(), bar->geometry().right());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "window_tool_bar_left_wrapped"));
  view->frame->resize(700, 1800);
  Idle();
  EXPECT_EQ(ColumnCount(*bar), 1);

  // Double-clicking again brings it back to the top.
  DoubleClick(*bar, QPoint(bar->width() / 2, bar->height() - 3));
  Idle();
  EXPECT_EQ(bar->position, kToolBarTop);
}

TEST_F(WindowToolBarTest, ABarWithEveryButtonHiddenIsNotShownUntilOneShowsAgain) {
  CDraw* view = NewWindow(kNewTextId);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->kind, kWindowTextCircuit);
  CDrawToolBar* bar = view->toolBar;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->Records().size(), GetToolBarButtonSet(kWindowTextCircuit)->records.size());
  EXPECT_TRUE(bar->isVisible());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "window_tool_bar_text"));

  // What the window's Tool Bar properties page does when the user unticks every button.
  for (ButtonRecord& record : bar->Records()) record.visible = 0;
  ASSERT_TRUE(ToolBarLayout(*bar, view->frame));
  Idle();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(view->geometry().top(), 0) << "the view takes the whole window";

  // One button back: the bar shows again with that button alone.
  for (ButtonRecord& record : bar->Records()) record.visible = record.command == kModeSelect ? 1 : 0;
  ASSERT_TRUE(ToolBarLayout(*bar, view->frame));
  Idle();
  EXPECT_TRUE(bar->isVisible());
  int shown = 0;
  for (QToolButton* button : bar->Buttons()) shown += button != nullptr && !button->isHidden() ? 1 : 0;
  EXPECT_EQ(shown, 1);
  EXPECT_GT(view->geometry().top(), 0);
}

}  // namespace
