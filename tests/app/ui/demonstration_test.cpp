// Scripted sessions of the Help menu's demonstrations on the real main window: the user chooses
// a demonstration with the mouse, the program plays it by itself (menus, dialogs, typing, an
// analysis with its plot, narration boxes), and at its end, or when the user presses Esc, the
// user's settings, bar layout and windows are back as they were.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include "app/bar_layout.h"
#include "app/demo_script.h"
#include "app/demonstration.h"
#include "app/settings_data_file.h"
#include "app/ui/demonstration_player.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "app/ui/open_file_of_kind.h"
#include "core/file_names.h"
#include "framework/ui/document_window.h"
#include "framework/ui/message_box.h"
#include "platform/ui/modal_run.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DemonstrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = PrepareProgramHome("qntr_demo_");
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
    TheMainFrame->resize(1000, 760);
    // Boxes show for real: the narration boxes stay until the script (or the user) closes them.
    SetMessageBoxTestHook(nullptr);
    SetModalDialogTestHook(nullptr);
  }
  void TearDown() override {
    if (DemonstrationIsPlaying()) StopPlayback(true);
    EndProgramForTest(app_, home_);
  }

  // The user's settings as the program writes them, the bar-layout profile on disk and which
  // main bars show.
  std::string UserEnvironment() {
    EXPECT_EQ(SaveSettingsDataFile(), 0);
    std::string bars;
    for (int bar = 0; bar < kMainBarCount; ++bar) bars += TheMainFrame->MainBar(bar)->isVisible() ? '1' : '0';
    return FileBytes(SettingsFilePath()) + "\n--\n" + FileBytes(BarLayoutProfilePath()) + "\n--\n" + bars;
  }

  // Help > Demos > the demonstration, chosen with the mouse: the Help title, the Demos submenu,
  // then the item.
  void ChooseFromHelpMenu(int command) {
    QMenuBar* bar = TheMainFrame->menuBar();
    QAction* help = nullptr;
    for (QAction* title : bar->actions()) {
      if (title->text() == "&Help") help = title;
    }
    ASSERT_NE(help, nullptr);
    ClickAt(*bar, bar->actionGeometry(help).center());
    QMenu* menu = help->menu();
    ASSERT_TRUE(menu->isVisible());
    QAction* demos = nullptr;
    for (QAction* action : menu->actions()) {
      if (action->text() == "&Demos") demos = action;
    }
    ASSERT_NE(demos, nullptr);
    const QPoint demos_at = menu->actionGeometry(demos).center();
    SendMouseEvent(*menu, QEvent::MouseMove, demos_at, Qt::NoButton, Qt::NoButton);
    ClickAt(*menu, demos_at);
    QMenu* submenu = demos->menu();
    ASSERT_NE(submenu, nullptr);
    QElapsedTimer clock;
    clock.start();
    while (!submenu->isVisible() && clock.elapsed() < 5000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(submenu->isVisible());
    QAction* item = TheMainFrame->FindMenuItem(command);
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(submenu->actions().contains(item));
    EXPECT_TRUE(SaveScreenshot(*submenu, "demo_help_demos_menu"));
    const QPoint at = submenu->actionGeometry(item).center();
    SendMouseEvent(*submenu, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    ClickAt(*submenu, at);
  }

  // Runs the program until the demonstration stops (or `limit_ms` passed). Every message box
  // that shows meanwhile is noted, and `watch` runs every 50 ms, also inside the boxes' and
  // dialogs' own loops.
  bool PlayUntilStopped(int limit_ms, const std::function<void()>& watch = {}) {
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (auto* box = dynamic_cast<CMyMessageBoxDlg*>(QApplication::activeModalWidget())) {
        if (box != last_box_) {
          last_box_ = box;
          boxes_.push_back(box->Text());
          if (boxes_.size() == 1) {
            EXPECT_TRUE(SaveScreenshot(*box, "demo_narration_box"));
          }
        }
      }
      if (watch) watch();
    });
    timer.start();
    QElapsedTimer clock;
    clock.start();
    while (DemonstrationIsPlaying() && clock.elapsed() < limit_ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    timer.stop();
    return !DemonstrationIsPlaying();
  }

  static std::vector<CMDIFrame*> DocumentWindows() {
    std::vector<CMDIFrame*> frames;
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      if (auto* frame = dynamic_cast<CMDIFrame*>(child)) frames.push_back(frame);
    }
    return frames;
  }

  // The user's own circuit, open before the demonstration.
  std::string OpenUserCircuit() {
    const fs::path path = home_ / "data" / "mine.ckt";
    std::ofstream(path) << "My own circuit\r\nR1 1 0 1K\r\nV1 1 0 1\r\n.END\r\n";
    EXPECT_NE(OpenFileOfKind(path.string(), kWindowTextCircuit).window, nullptr);
    return path.string();
  }

  fs::path home_;
  std::unique_ptr<CQuanterelApp> app_;
  std::vector<std::string> boxes_;
  QPointer<CMyMessageBoxDlg> last_box_;
};

TEST_F(DemonstrationTest, GeneralDemoPlaysToItsEndAndTheUsersSettingsLayoutAndWindowsComeBack) {
  // The user's state: a main bar hidden, a circuit open.
  TheMainFrame->BarVisibleSetting(2) = 0;
  TheMainFrame->UpdateToolBarButtons(true);
  TheMainFrame->SaveBarState();
  const std::string mine = OpenUserCircuit();
  const std::string before = UserEnvironment();

  ChooseFromHelpMenu(kFirstDemoCommand);
  ASSERT_TRUE(DemonstrationIsPlaying());
  // The user's window was closed for the demonstration, which plays on the default bars.
  EXPECT_TRUE(DocumentWindows().empty());
  EXPECT_TRUE(TheMainFrame->MainBar(2)->isVisible());
  // Commands the user may not use meanwhile are off.
  EXPECT_FALSE(TheMainFrame->CommandStateOf(12512).enabled);  // Exit

  bool analysis_shown = false;
  bool plotted = false;
  bool typed = false;
  const bool stopped = PlayUntilStopped(240000, [&] {
    for (CMDIFrame* frame : DocumentWindows()) {
      if (frame->kind == kWindowTextCircuit && frame->GetTitle() != mine) typed = true;
    }
    CG2DDraw* plot = ActivePlotView();
    if (!analysis_shown && plot != nullptr && plot->limitsDialog != nullptr && plot->limitsDialog->isVisible()) {
      analysis_shown = true;
      EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "demo_general_midway"));
    }
    // The run ends with the typed circuit's two .PLOT curves drawn.
    if (!plotted && plot != nullptr && !plot->Running() && plot->lastResult == 0 && plot->analysis.Graphs().size() == 2 && !plot->analysis.Store().Graphs().empty() &&
        plot->analysis.Store().Graphs()[0].newestIndex > 10) {
      plotted = true;
      EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "demo_general_plotted"));
    }
  });
  ASSERT_TRUE(stopped) << "the demonstration did not end";
  EXPECT_TRUE(typed);
  EXPECT_TRUE(analysis_shown) << "the transient analysis was not set up";
  EXPECT_TRUE(plotted) << "the transient analysis was not run and plotted";
  // Only narration boxes showed: the first welcomes, the last ends the demonstration.
  ASSERT_GE(boxes_.size(), 4u);
  EXPECT_EQ(boxes_.front().rfind("Welcome to Quanterel.", 0), 0u) << boxes_.front();
  EXPECT_NE(boxes_.back().find("This ends the General Demo."), std::string::npos) << boxes_.back();

  // Back: the user's settings and bar layout byte for byte, the user's circuit open again and
  // nothing of the demonstration's left.
  EXPECT_FALSE(TheMainFrame->MainBar(2)->isVisible());
  ASSERT_EQ(DocumentWindows().size(), 1u);
  EXPECT_EQ(DocumentWindows().front()->GetTitle(), mine);
  EXPECT_EQ(ActivePlotView(), nullptr);
  EXPECT_TRUE(TheMainFrame->CommandStateOf(12512).enabled);
  EXPECT_EQ(UserEnvironment(), before);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "demo_general_after"));
}

TEST_F(DemonstrationTest, EscStopsTheDemonstrationMidwayAndRestoresTheUser) {
  const std::string mine = OpenUserCircuit();
  TheMainFrame->SaveBarState();
  const std::string before = UserEnvironment();
  ChooseFromHelpMenu(kFirstDemoCommand + 1);  // Schematic Editing Demo
  ASSERT_TRUE(DemonstrationIsPlaying());
  bool pressed = false;
  const bool stopped = PlayUntilStopped(120000, [&] {
    // Once the schematic holds a part, the user presses Esc.
    if (pressed) return;
    for (CMDIFrame* frame : DocumentWindows()) {
      auto* view = frame->view;
      if (frame->kind != kWindowSchematic || view == nullptr) continue;
      if (view->mode != kModeComponent) continue;
      EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "demo_schematic_midway"));
      QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : TheMainFrame;
      PressKey(*focus, Qt::Key_Escape);
      pressed = true;
    }
  });
  ASSERT_TRUE(pressed) << "the schematic never reached component placement";
  ASSERT_TRUE(stopped);
  // It stopped before its end: its last narration never showed.
  for (const std::string& text : boxes_) EXPECT_EQ(text.find("This ends"), std::string::npos) << text;
  ASSERT_EQ(DocumentWindows().size(), 1u);
  EXPECT_EQ(DocumentWindows().front()->GetTitle(), mine);
  EXPECT_EQ(UserEnvironment(), before);
}

TEST_F(DemonstrationTest, EveryAuthoredDemonstrationPlaysToItsEndAndTheOthersSaySoWithoutChangingAnything) {
  std::vector<uint8_t> script;
  ASSERT_EQ(ReadDemoScriptFile(DemoScriptPath(), script), 0);
  const std::vector<int> markers = ListDemoScriptMarkers(script);
  TheMainFrame->SaveBarState();
  const std::string before = UserEnvironment();
  for (int command = kFirstDemoCommand; command <= kLastDemoCommand; ++command) {
    const bool authored = std::find(markers.begin(), markers.end(), command) != markers.end();
    boxes_.clear();
    if (!authored) {
      // The command tells the user at once; nothing starts.
      SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
        boxes_.push_back(box.Text());
        box.ClickButton(1);
      });
      ExecuteCommand(*TheMainFrame, command);
      SetMessageBoxTestHook(nullptr);
      EXPECT_FALSE(DemonstrationIsPlaying());
      ASSERT_EQ(boxes_.size(), 1u) << command;
      EXPECT_NE(boxes_[0].find("is not available in this version"), std::string::npos) << boxes_[0];
      continue;
    }
    ExecuteCommand(*TheMainFrame, command);
    ASSERT_TRUE(DemonstrationIsPlaying()) << command;
    ASSERT_TRUE(PlayUntilStopped(240000)) << command;
    // It reached its own last narration: the player did not stop early.
    ASSERT_FALSE(boxes_.empty()) << command;
    EXPECT_NE(boxes_.back().find("This ends"), std::string::npos) << command << ": " << boxes_.back();
    EXPECT_TRUE(DocumentWindows().empty()) << command;
  }
  EXPECT_EQ(UserEnvironment(), before);
}

}  // namespace
