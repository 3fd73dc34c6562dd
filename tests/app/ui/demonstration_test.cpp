// Scripted sessions of the Help menu's demonstrations on the real main window: the user chooses
// a demonstration with the mouse, the program plays it by itself (menus, dialogs, typing, an
// analysis with its plot, narration boxes), and at its end, or when the user presses Esc, the
// user's settings, bar layout and windows are back as they were.
#include <algorithm>
#include <cctype>
#include <ostream>
#include <set>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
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
#include "circuit/schematic_item.h"
#include "editors/schematic/ui/schematic_window.h"
#include "core/file_names.h"
#include "filter/ui/filter_sheet.h"
#include "framework/ui/document_window.h"
#include "framework/ui/message_box.h"
#include "libraries/components/ui/component_edit_dialog.h"
#include "platform/ui/modal_run.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "plots/ui/transfer_function_dialog.h"
#include "platform/ui/control_ids.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

// Percent of the script's delays the tests play at.
constexpr int kTestPace = 15;
// How long a demonstration may play in the tests.
constexpr int kPlayLimitMs = 90000;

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
    // The demonstrations play faster than a user watches them.
    SetDemonstrationPace(kTestPace);
  }
  void TearDown() override {
    if (DemoPlaying()) StopPlayback(true);
    SetDemonstrationPace(100);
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
    QElapsedTimer clock;
    clock.start();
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
      // A dialog the demonstration left open when it stopped is noted and closed, so that its
      // loop gives the session back; so is one still open when the time is up.
      if (clock.elapsed() > limit_ms && DemoPlaying() && QApplication::activeModalWidget() != nullptr) {
        StopPlayback(true);
      }
      if (!DemoPlaying()) {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
          left_open_.push_back(dialog->windowTitle().toStdString());
          EXPECT_TRUE(SaveScreenshot(*dialog, "demo_left_open_" + std::to_string(left_open_.size())));
          dialog->reject();
        }
      }
    });
    timer.start();
    while (DemoPlaying() && clock.elapsed() < limit_ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
    timer.stop();
    return !DemoPlaying();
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
  std::vector<std::string> left_open_;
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
  ASSERT_TRUE(DemoPlaying());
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
  ASSERT_TRUE(DemoPlaying());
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

// What a demonstration showed while it played.
struct SeenWhilePlaying {
  size_t most_graphs = 0;      // the most curves an analysis plot held
  int most_runs = 0;           // the most runs an analysis plot stored
  std::set<int> frame_kinds;   // the kinds of the document windows that were open
  bool filter_designer = false;
  bool filter_plot = false;
  bool component_editor = false;
  bool dynamic_dc = false;     // Dynamic DC was on
  int most_parts = 0;          // the most components and wires a schematic held
  std::string transfer_function;  // the Transfer Function dialog's result
};

// Each Help menu demonstration: what it must have shown by its end.
struct DemonstrationCase {
  int command;
  const char* name;
  std::function<bool(const SeenWhilePlaying&)> shown;
};

void PrintTo(const DemonstrationCase& demo, std::ostream* out) { *out << demo.name; }

bool Plotted(const SeenWhilePlaying& seen, size_t graphs) { return seen.most_graphs >= graphs; }

const DemonstrationCase kDemonstrations[] = {
    {17820, "General Demo", [](const SeenWhilePlaying& seen) { return Plotted(seen, 2); }},
    // A battery, a resistor, a capacitor and a ground, joined by five wires.
    {17821, "Schematic Editing Demo", [](const SeenWhilePlaying& seen) { return seen.most_parts == 9; }},
    {17822, "Text Circuit Demo", [](const SeenWhilePlaying& seen) { return seen.frame_kinds.count(kWindowTextCircuit) == 1; }},
    {17823, "Transient Analysis Demo", [](const SeenWhilePlaying& seen) { return Plotted(seen, 2); }},
    {17824, "AC Analysis Demo", [](const SeenWhilePlaying& seen) { return Plotted(seen, 2); }},
    {17825, "DC Analysis Demo", [](const SeenWhilePlaying& seen) { return Plotted(seen, 1); }},
    // Two clicks on node names in the circuit's text plotted two curves.
    {17826, "Probe Demo", [](const SeenWhilePlaying& seen) { return Plotted(seen, 2); }},
    // R1 at 1K, 2K and 3K.
    {17827, "Stepping Demo", [](const SeenWhilePlaying& seen) { return seen.most_runs == 3; }},
    // Ten runs, and their histogram.
    {17828, "Monte Carlo Demo",
     [](const SeenWhilePlaying& seen) { return seen.most_runs == 10 && seen.frame_kinds.count(kWindowMonteCarlo) == 1; }},
    // R1 from 500 to 2.5K in steps of 500.
    {17829, "Performance Plot Demo",
     [](const SeenWhilePlaying& seen) { return seen.most_runs == 5 && seen.frame_kinds.count(kWindowPerformance) == 1; }},
    // R1 from 1K to 10K: ten runs drawn as a surface.
    {17830, "3D Plot Demo",
     [](const SeenWhilePlaying& seen) { return seen.most_runs == 10 && seen.frame_kinds.count(kWindowPlot3D) == 1; }},
    {17831, "Digital Simulation Demo", [](const SeenWhilePlaying& seen) { return Plotted(seen, 3); }},
    {17832, "Filter Designer Demo", [](const SeenWhilePlaying& seen) { return seen.filter_designer && seen.filter_plot; }},
    {17833, "Component Editor Demo", [](const SeenWhilePlaying& seen) { return seen.component_editor; }},
    // A battery, two resistors and a ground, five wires, then Dynamic DC on.
    {17834, "Dynamic DC Demo", [](const SeenWhilePlaying& seen) { return seen.dynamic_dc && seen.most_parts == 9; }},
    // The emitter follower's gain: 101 RE / (RB + r-pi + 101 RE) with BF = 100.
    {17835, "Transfer Function Demo", [](const SeenWhilePlaying& seen) { return seen.transfer_function.rfind("0.89", 0) == 0; }},
};

class DemonstrationPlayTest : public DemonstrationTest, public ::testing::WithParamInterface<DemonstrationCase> {
 protected:
  // What shows now, added to what showed before.
  static void Look(SeenWhilePlaying& seen) {
    for (CMDIFrame* frame : DocumentWindows()) seen.frame_kinds.insert(frame->kind);
    seen.dynamic_dc = seen.dynamic_dc || TheMainFrame->dynamic_dc != 0;
    for (CMDIFrame* frame : DocumentWindows()) {
      auto* view = dynamic_cast<CCirDraw*>(frame->view);
      if (view == nullptr) continue;
      int parts = 0;
      for (const SchematicItem* item = view->circuit.items.head; item != nullptr; item = item->next) {
        parts += item->kind == kItemComponent || item->kind == kItemWire;
      }
      seen.most_parts = std::max(seen.most_parts, parts);
    }
    if (CG2DDraw* plot = ActivePlotView(); plot != nullptr && !plot->Running()) {
      seen.most_graphs = std::max(seen.most_graphs, plot->analysis.Graphs().size());
      seen.most_runs = std::max(seen.most_runs, plot->analysis.Store().RunCount());
    }
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (!top->isVisible()) continue;
      if (auto* sheet = dynamic_cast<CFilterSheet*>(top)) {
        seen.filter_designer = true;
        seen.filter_plot = seen.filter_plot || sheet->PlotDialog() != nullptr;
      }
      if (dynamic_cast<CCompEditDlg*>(top) != nullptr) seen.component_editor = true;
      if (auto* dialog = dynamic_cast<CTransferFunctionDlg*>(top)) {
        if (QWidget* field = FindControl(*dialog, kIdTransferFunction); field != nullptr && !ControlText(*field).empty()) {
          seen.transfer_function = ControlText(*field);
        }
      }
    }
  }

  // The program's windows other than the main window that still show.
  static std::vector<std::string> OtherWindowsShowing() {
    std::vector<std::string> titles;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top != TheMainFrame && top->isVisible() && qobject_cast<QDialog*>(top) != nullptr) titles.push_back(top->windowTitle().toStdString());
    }
    return titles;
  }
};

TEST_P(DemonstrationPlayTest, PlaysToItsEndAndLeavesTheUsersSettingsAndBarLayoutAsTheyWere) {
  const DemonstrationCase& demo = GetParam();
  // The user's own bar layout: a main bar hidden, written to the profile.
  TheMainFrame->BarVisibleSetting(2) = 0;
  TheMainFrame->UpdateToolBarButtons(true);
  TheMainFrame->SaveBarState();
  const std::string before = UserEnvironment();
  std::vector<uint8_t> script;
  ASSERT_EQ(ReadDemoScriptFile(DemoScriptPath(), script), 0);
  const std::vector<int> markers = ListDemoScriptMarkers(script);
  ASSERT_NE(std::find(markers.begin(), markers.end(), demo.command), markers.end()) << demo.name << " is not in the script";

  ChooseFromHelpMenu(demo.command);
  ASSERT_TRUE(DemoPlaying());
  SeenWhilePlaying seen;
  bool last_shot = false;
  const std::string shot = std::string("demo_") + std::to_string(demo.command);
  ASSERT_TRUE(PlayUntilStopped(kPlayLimitMs, [&] {
    Look(seen);
    // The last narration box: the demonstration's windows as they end up.
    auto* box = dynamic_cast<CMyMessageBoxDlg*>(QApplication::activeModalWidget());
    if (last_shot || box == nullptr || box->Text().find("This ends") == std::string::npos) return;
    last_shot = true;
    EXPECT_TRUE(SaveScreenshot(*TheMainFrame, shot));
    int n = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top == TheMainFrame || top == box || !top->isVisible() || qobject_cast<QDialog*>(top) == nullptr) continue;
      EXPECT_TRUE(SaveScreenshot(*top, shot + "_dialog_" + std::to_string(++n)));
    }
  })) << demo.name << " did not end";
  EXPECT_TRUE(left_open_.empty()) << "left open: " << left_open_.front();
  // It reached its own last narration: the player did not stop early.
  ASSERT_FALSE(boxes_.empty());
  EXPECT_NE(boxes_.back().find(std::string("This ends the ") + demo.name + "."), std::string::npos) << boxes_.back();
  EXPECT_TRUE(last_shot);
  EXPECT_TRUE(demo.shown(seen)) << demo.name << ": graphs " << seen.most_graphs << ", runs " << seen.most_runs
                                << ", parts " << seen.most_parts << ", transfer function '" << seen.transfer_function << "'";
  // Nothing of the demonstration is left, and the user's settings and bar layout are back.
  EXPECT_TRUE(DocumentWindows().empty());
  EXPECT_TRUE(OtherWindowsShowing().empty()) << OtherWindowsShowing().front();
  EXPECT_EQ(ActivePlotView(), nullptr);
  EXPECT_EQ(TheMainFrame->dynamic_dc, 0);
  EXPECT_FALSE(TheMainFrame->MainBar(2)->isVisible());
  EXPECT_EQ(UserEnvironment(), before);
}

INSTANTIATE_TEST_SUITE_P(HelpMenu, DemonstrationPlayTest, ::testing::ValuesIn(kDemonstrations),
                         [](const ::testing::TestParamInfo<DemonstrationCase>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != '\0'; ++c) {
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

}  // namespace
