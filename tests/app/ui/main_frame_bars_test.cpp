#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

#include "platform/ui/modal_run.h"
#include <unistd.h>

#include <QComboBox>
#include <QEnterEvent>

#include "app/bar_layout.h"
#include "app/component_palettes.h"
#include "app/ui/component_palette.h"
#include "circuit/component_libraries.h"
#include "app/settings_data_file.h"
#include "app/preferences_settings.h"
#include "core/font_spec.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/button_glyphs.h"
#include "framework/ui/toolbar_edit_page.h"
#include "app/ui/tool_edit_main_page.h"
#include "app/ui/main_frame.h"
#include "app/ui/main_status_bar.h"
#include "app/ui/quanterel_app.h"
#include "core/file_names.h"
#include "core/last_used.h"
#include "core/message_buttons.h"
#include "app/ui/main_frame_run_status.h"
#include "engine/analysis_runs.h"
#include "engine/run_status.h"
#include "engine/simulation_options.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_start.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/user_input.h"
#include "tests/ui_support/test_application.h"

namespace {

// Each test starts the program in-process with its own config, data and runtime folders; a
// restart keeps the config folder.
class MainFrameBarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = std::filesystem::temp_directory_path() / ("qntr_bars_" + std::to_string(::getpid()));
    std::filesystem::remove_all(home_);
    for (const char* sub : {"config", "data", "runtime"}) std::filesystem::create_directories(home_ / sub);
    std::filesystem::permissions(home_ / "runtime", std::filesystem::perms::owner_all);
    ::setenv("QUANTEREL_CONFIG_DIR", (home_ / "config").c_str(), 1);
    ::setenv("QUANTEREL_DATA_DIR", (home_ / "data").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (home_ / "runtime").c_str(), 1);
    SetMessageBoxTestHook([](CMyMessageBoxDlg& box) { box.ClickButton(kButtonYes); });
  }
  void TearDown() override {
    Stop();
    SetMessageBoxTestHook(nullptr);
    ResetSettingsDataFile();
    FreeProgramDirectory();
    std::filesystem::remove_all(home_);
  }

  CMainFrame& Start() {
    FreeProgramDirectory();
    ResetSettingsDataFile();
    ResetSimulationOptions();
    RecentFileList().Init(8, "FILE_", "");
    app_ = StartProgramForTest();
    EXPECT_NE(app_, nullptr);
    EXPECT_NE(TheMainFrame, nullptr);
    TheMainFrame->resize(1100, 700);
    QApplication::processEvents();
    return *TheMainFrame;
  }
  // Closes the main window (saving the settings and the layout) and ends the program.
  void Stop() {
    if (TheMainFrame != nullptr) TheMainFrame->close();
    if (app_ != nullptr) app_->ExitInstance();
    app_.reset();
    // The closed window asked the message loop to end; a program's loop would have ended with
    // it. Run one loop that ends at once, so that the request does not end the next one (a
    // message box's) before it starts.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static QAction* Button(QToolBar& bar, int command) {
    for (QAction* action : bar.actions()) {
      if (action->property("command").toInt() == command) return action;
    }
    return nullptr;
  }
  // The ids of the bar's shown panes (the progress indicator among them), left to right, once
  // the bar is laid out.
  static std::vector<int> ShownPanesLeftToRight(CMyStatusBar& bar) {
    QApplication::processEvents();
    std::vector<std::pair<int, int>> shown;
    for (QWidget* pane : bar.findChildren<QWidget*>()) {
      if ((qobject_cast<QLabel*>(pane) != nullptr || qobject_cast<QProgressBar*>(pane) != nullptr) &&
          pane->isVisible()) {
        shown.emplace_back(pane->mapTo(&bar, QPoint(0, 0)).x(), ControlIdOf(*pane));
      }
    }
    std::sort(shown.begin(), shown.end());
    std::vector<int> ids;
    for (const auto& [x, id] : shown) ids.push_back(id);
    return ids;
  }
  static std::vector<std::string> PaneTexts(CMyStatusBar& bar) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < bar.PaneIds().size(); ++i) texts.push_back(bar.PaneText(static_cast<int>(i)));
    return texts;
  }

  std::filesystem::path home_;
  std::unique_ptr<CQuanterelApp> app_;
};

TEST_F(MainFrameBarsTest, StatusBarShowsTheRunsTextsAndProgress) {
  CMainFrame& frame = Start();
  CMyStatusBar* bar = frame.StatusBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(bar->PaneIds(), (std::vector<int>{kPaneMode, kPaneMessage, kPaneCoordinates}));

  // Prompts: the same id is not written again until a text replaced it.
  frame.SetStatusPrompt(17200);
  EXPECT_EQ(frame.GetStatusText(), "Undoes the last change.");
  bar->SetPaneText(bar->PaneIndex(kPaneMessage), "changed behind the bar's back");
  frame.SetStatusPrompt(17200);
  EXPECT_EQ(frame.GetStatusText(), "changed behind the bar's back");
  frame.SetStatusText("Reading\r\nsecond line");
  EXPECT_EQ(frame.GetStatusText(), "Reading");
  frame.SetStatusPrompt(17200);
  EXPECT_EQ(frame.GetStatusText(), "Undoes the last change.");

  // A scripted run through the program's run status: its prompt, then the progress indicator
  // over the message pane with its percentage, then the panes as before. Texts and positions
  // that come in a burst are shown a few tens of times a second: once the window's events have
  // run for a moment, the bar shows the last of them.
  const auto let_events_run = [] {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 150) QApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  frame.show_clock = true;
  frame.SetStatusPanes();
  RunStatus& status = ProgramRunStatus();
  ASSERT_TRUE(status.StatusBarShown());
  for (int iteration = 1; iteration <= 40; ++iteration) {
    status.ShowStatusPrompt("Calculating operating point, iteration " + std::to_string(iteration));
  }
  EXPECT_EQ(status.StatusText(), "Calculating operating point, iteration 40");
  let_events_run();
  EXPECT_EQ(frame.GetStatusText(), "Calculating operating point, iteration 40");
  status.ShowStatusPrompt("Running transient analysis");
  status.BeginProgress(100);
  EXPECT_EQ(bar->PaneIds(), (std::vector<int>{kPaneMode, kPanePercentage, kPaneMessage, kPaneCoordinates, kPaneClock}));
  ASSERT_NE(bar->ProgressControl(), nullptr);
  EXPECT_EQ(ControlIdOf(*bar->ProgressControl()), kProgressControlId);
  for (int pos : {0, 10, 20, 37}) status.SetProgressPosition(pos);
  let_events_run();
  EXPECT_EQ(bar->PaneText(bar->PaneIndex(kPanePercentage)), "37%");
  EXPECT_EQ(bar->ProgressControl()->value(), 37);
  status.SetProgressPosition(30);  // never goes back
  let_events_run();
  EXPECT_EQ(bar->PaneText(bar->PaneIndex(kPanePercentage)), "37%");
  frame.StatusClockTimer();
  EXPECT_NE(bar->PaneText(bar->PaneIndex(kPaneClock)).find("M "), std::string::npos);
  EXPECT_TRUE(SaveScreenshot(frame, "main_window_run_progress"));
  EXPECT_EQ(ShownPanesLeftToRight(*bar),
            (std::vector<int>{kPaneMode, kPanePercentage, kProgressControlId, kPaneCoordinates, kPaneClock}));
  status.EndProgress();
  EXPECT_EQ(bar->ProgressControl(), nullptr);
  EXPECT_EQ(bar->PaneIds(), (std::vector<int>{kPaneMode, kPaneMessage, kPaneCoordinates, kPaneClock}));
  EXPECT_EQ(ShownPanesLeftToRight(*bar), (std::vector<int>{kPaneMode, kPaneMessage, kPaneCoordinates, kPaneClock}));
  frame.SetStatusText("Ready for the next run");
  EXPECT_EQ(frame.GetStatusText(), "Ready for the next run");

  // The next run's indicator starts empty, with no percentage left from the run before; the
  // panes change with the preferences while it shows and come back in their order.
  status.BeginProgress(50);
  ASSERT_NE(bar->ProgressControl(), nullptr);
  EXPECT_EQ(bar->ProgressControl()->value(), 0);
  EXPECT_EQ(bar->PaneText(bar->PaneIndex(kPanePercentage)), "");
  status.SetProgressPosition(5);
  let_events_run();
  EXPECT_EQ(bar->PaneText(bar->PaneIndex(kPanePercentage)), "10%");
  frame.show_clock = false;
  frame.SetStatusPanes();
  EXPECT_EQ(ShownPanesLeftToRight(*bar), (std::vector<int>{kPaneMode, kPanePercentage, kProgressControlId, kPaneCoordinates}));
  status.EndProgress();
  frame.show_clock = true;
  frame.SetStatusPanes();
  EXPECT_EQ(bar->ProgressControl(), nullptr);
  EXPECT_EQ(PaneTexts(*bar), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_EQ(ShownPanesLeftToRight(*bar), (std::vector<int>{kPaneMode, kPaneMessage, kPaneCoordinates, kPaneClock}));

  // The View command hides the bar; hidden, it takes no texts.
  ASSERT_TRUE(frame.OnCommand(kStatusBarId));
  EXPECT_FALSE(bar->isVisible());
  EXPECT_FALSE(status.StatusBarShown());
  frame.SetStatusText("not shown");
  EXPECT_EQ(frame.GetStatusText(), "");
  ASSERT_TRUE(frame.OnCommand(kStatusBarId));
  EXPECT_TRUE(frame.CommandStateOf(kStatusBarId).checked);
}

// The status bar's font is a preference: the bar shows it from the start, not only after the
// Preferences sheet applied it.
TEST_F(MainFrameBarsTest, TheStatusBarStartsInItsFontPreference) {
  Start();
  FontSpec& chosen = Preferences().default_elements[kStatusBarTextElement];
  chosen.height = -23;
  chosen.faceIndex = FontFaceIndex("Courier New");
  Stop();

  CMainFrame& frame = Start();
  const FontSpec& kept = Preferences().default_elements[kStatusBarTextElement];
  ASSERT_EQ(kept.height, -23);
  ASSERT_EQ(FaceName(kept.faceIndex), "Courier New");
  CMyStatusBar* bar = frame.StatusBar();
  ASSERT_NE(bar, nullptr);
  CFont2 expected;
  CreateFontFromSpec(expected, kept);
  EXPECT_EQ(bar->font().pixelSize(), 23);
  EXPECT_EQ(bar->font(), expected.Font());
  // The panes show their texts in it.
  for (const QLabel* pane : bar->findChildren<QLabel*>()) EXPECT_EQ(pane->font().pixelSize(), 23);
}

TEST_F(MainFrameBarsTest, TheProgressIndicatorTakesTheMessagePanesPlaceAndLeavesTheMainWindowAsLaidOut) {
  CMainFrame& frame = Start();
  CMyStatusBar* bar = frame.StatusBar();
  ASSERT_NE(bar, nullptr);
  // No clock: its pane widens as its text does, from minute to minute.
  frame.show_clock = false;
  frame.SetStatusPanes();
  QApplication::processEvents();
  // A pane's place in the bar, left to right.
  const auto place = [bar](int id) {
    QWidget* pane = FindControl(*bar, id);
    return pane == nullptr || !pane->isVisible() ? QRect() : QRect(pane->mapTo(bar, QPoint(0, 0)), pane->size());
  };
  const QRect message = place(kPaneMessage);
  const QRect coordinates = place(kPaneCoordinates);
  ASSERT_FALSE(message.isEmpty());
  const int bar_height = bar->height();

  // Layout requests of the main window while runs come and go.
  struct LayoutCounter : QObject {
    int requests = 0;
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
      if (event->type() == QEvent::LayoutRequest) ++requests;
      return false;
    }
  } counter;
  frame.installEventFilter(&counter);
  RunStatus& status = ProgramRunStatus();
  for (int run = 0; run < 3; ++run) {
    // The first run makes the indicator, which the bar keeps: only that may lay the window out.
    if (run == 1) counter.requests = 0;
    status.BeginProgress(100);
    status.SetProgressPosition(50);
    QApplication::processEvents();
    // The percentage pane and the indicator stand where the message pane stood, the bar's
    // spacing between them; the panes after them keep their places.
    const QRect percentage = place(kPanePercentage);
    const QRect indicator = place(kProgressControlId);
    ASSERT_FALSE(percentage.isEmpty());
    ASSERT_FALSE(indicator.isEmpty());
    EXPECT_TRUE(place(kPaneMessage).isEmpty());
    EXPECT_EQ(percentage.left(), message.left());
    EXPECT_EQ(indicator.left() - percentage.right() - 1, coordinates.left() - message.right() - 1);
    EXPECT_EQ(indicator.right(), message.right());
    EXPECT_LE(std::abs(indicator.center().y() - message.center().y()), 1);
    EXPECT_EQ(place(kPaneCoordinates), coordinates);
    EXPECT_EQ(bar->height(), bar_height);
    status.EndProgress();
    QApplication::processEvents();
    EXPECT_EQ(place(kPaneMessage), message);
    EXPECT_TRUE(place(kProgressControlId).isEmpty());
  }
  EXPECT_EQ(counter.requests, 0);
  frame.removeEventFilter(&counter);
}

// The runs of a series (a Monte Carlo analysis of short runs) start and end the indicator far
// more often than anyone can see it: the indicator stays between them, and the ends and new
// starts change it a few tens of times a second, as positions do, always ending on the latest.
TEST_F(MainFrameBarsTest, ASeriesOfShortRunsChangesTheIndicatorAtTheBarsPace) {
  CMainFrame& frame = Start();
  CMyStatusBar* bar = frame.StatusBar();
  ASSERT_NE(bar, nullptr);
  const auto let_events_run = [] {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 150) QApplication::processEvents(QEventLoop::AllEvents, 10);
  };
  RunStatus& status = ProgramRunStatus();
  int changes = 0;
  {
    const EngineRunScope series;
    status.BeginProgress(100);
    QProgressBar* indicator = bar->ProgressControl();
    ASSERT_NE(indicator, nullptr);
    QObject::connect(indicator, &QProgressBar::valueChanged, [&changes] { ++changes; });
    QElapsedTimer clock;
    clock.start();
    constexpr int kRuns = 200;
    for (int run = 0; run < kRuns; ++run) {
      if (run > 0) status.BeginProgress(100);
      for (int pos = 0; pos <= 100; pos += 25) status.SetProgressPosition(run + 1 == kRuns && pos > 50 ? 50 : pos);
      status.EndProgress();
      // The indicator the series made stays from run to run.
      ASSERT_EQ(bar->ProgressControl(), indicator);
    }
    const double seconds = 1e-3 * static_cast<double>(std::max<qint64>(clock.elapsed(), 1));
    // At most one change of each kind a pacing interval (a start at 0, a position), and some
    // to spare for a slow machine; a change at every run would make 400.
    EXPECT_LE(changes, 2 * (static_cast<int>(seconds / MainFrameRunStatus::kBarUpdateSeconds) + 1) + 4);
    // The last run's start and position show once the window's events have run.
    let_events_run();
    ASSERT_EQ(bar->ProgressControl(), indicator);
    EXPECT_EQ(indicator->value(), 50);
    EXPECT_EQ(bar->PaneText(bar->PaneIndex(kPanePercentage)), "50%");
  }
  // With the series over the indicator goes, and the message pane is back.
  let_events_run();
  EXPECT_EQ(bar->ProgressControl(), nullptr);
  EXPECT_EQ(bar->PaneIds(), (std::vector<int>{kPaneMode, kPaneMessage, kPaneCoordinates}));
}

TEST_F(MainFrameBarsTest, ToolBarsComeFromTheTableAndTheirLayoutSurvivesARestart) {
  CMainFrame& frame = Start();
  std::vector<std::string> titles;
  for (int bar = 0; bar < kMainBarCount; ++bar) {
    ASSERT_NE(frame.MainBar(bar), nullptr);
    titles.push_back(frame.MainBar(bar)->windowTitle().toStdString());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "Component", "Windows", "Options", "Analysis"}));
  QToolBar& file = *frame.MainBar(0);
  // Eight buttons and the separator after Delete; Delete and Printer Setup hidden by default.
  EXPECT_EQ(file.actions().size(), 9);
  EXPECT_FALSE(Button(file, 12508)->isVisible());
  EXPECT_FALSE(Button(file, 57606)->isVisible());
  EXPECT_TRUE(Button(file, 57607)->isVisible());
  EXPECT_TRUE(file.actions()[5]->isSeparator());
  EXPECT_TRUE(file.actions()[5]->isVisible());  // Print and Print Preview follow it
  EXPECT_EQ(Button(file, 57601)->toolTip().toStdString(), "Open (Ctrl+O)");
  EXPECT_FALSE(Button(file, 57601)->icon().isNull());
  EXPECT_TRUE(frame.MainBar(2)->isVisible());
  EXPECT_TRUE(SaveScreenshot(frame, "main_window_tool_bars"));

  // Hovering a button shows its prompt in the status bar.
  Button(*frame.MainBar(1), 17200)->hover();
  EXPECT_EQ(frame.GetStatusText(), "Undoes the last change.");

  // Undo hidden, the Windows bar hidden by the user, the Options bar moved to the left side.
  for (ButtonRecord& record : MainButtonRecords()) {
    if (record.command == 17200) record.visible = 0;
  }
  frame.UpdateToolBarButtons(true);
  EXPECT_FALSE(Button(*frame.MainBar(1), 17200)->isVisible());
  frame.BarVisibleSetting(3) = 0;
  frame.UpdateToolBarButtons(true);
  EXPECT_FALSE(frame.MainBar(3)->isVisible());
  frame.removeToolBar(frame.MainBar(4));
  frame.addToolBar(Qt::LeftToolBarArea, frame.MainBar(4));
  frame.MainBar(4)->show();
  Stop();
  EXPECT_TRUE(std::filesystem::exists(BarLayoutProfilePath()));

  CMainFrame& again = Start();
  EXPECT_FALSE(Button(*again.MainBar(1), 17200)->isVisible());
  EXPECT_TRUE(Button(*again.MainBar(1), 17201)->isVisible());
  EXPECT_FALSE(again.MainBar(3)->isVisible());
  EXPECT_EQ(again.toolBarArea(again.MainBar(4)), Qt::LeftToolBarArea);
  EXPECT_EQ(again.toolBarArea(again.MainBar(0)), Qt::TopToolBarArea);

  // Undo shown again; Ctrl+0 hides every main bar, and again shows those with visible buttons.
  for (ButtonRecord& record : MainButtonRecords()) {
    if (record.command == 17200) record.visible = 1;
  }
  again.UpdateToolBarButtons(true);
  EXPECT_TRUE(Button(*again.MainBar(1), 17200)->isVisible());
  ASSERT_TRUE(again.OnCommand(17303));
  for (int bar = 0; bar < kMainBarCount; ++bar) EXPECT_FALSE(again.MainBar(bar)->isVisible()) << bar;
  EXPECT_FALSE(again.CommandStateOf(17303).checked);
  ASSERT_TRUE(again.OnCommand(17303));
  for (int bar = 0; bar < kMainBarCount; ++bar) EXPECT_TRUE(again.MainBar(bar)->isVisible()) << bar;
}

// The glyphs draw in the ink they are given, on a transparent ground.
TEST_F(MainFrameBarsTest, GlyphsAreDrawnInTheInkGiven) {
  for (const QColor& ink : {QColor(Qt::black), QColor(Qt::white)}) {
    const QImage glyph = ButtonGlyphImage(ToolButton(FindButtonRow(16063)), ink);
    ASSERT_EQ(glyph.size(), QSize(16, 15));
    EXPECT_EQ(glyph.pixelColor(8, 7).rgb(), ink.rgb());
    EXPECT_EQ(glyph.pixelColor(0, 0).alpha(), 0);
  }
  ButtonGlyph ground{};
  ground[7] = 4064;  // columns 5 to 11
  const QImage component = ComponentGlyphImage(ground, Qt::black);
  EXPECT_EQ(component.pixelColor(5, 7).rgb(), QColor(Qt::black).rgb());
  EXPECT_EQ(component.pixelColor(4, 7).alpha(), 0);
}

}  // namespace

namespace {

// The editing page of the main bars: a button hidden there is hidden on its bar, stays hidden
// after a restart, and shows again through the page.
TEST_F(MainFrameBarsTest, TheEditingPageHidesAndShowsAButton) {
  const auto edit_undo = [](CMainFrame& frame, bool show) {
    CToolEditPage page(kMainToolBarPageTemplate, MainButtonRecords(), nullptr,
                       [&frame] { frame.UpdateToolBarButtons(true); });
    page.OnInitDialog();
    EXPECT_EQ(page.Groups(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    auto* groups = static_cast<QListWidget*>(FindControl(page, 100));
    EXPECT_EQ(groups->item(1)->text().toStdString(), "Edit");
    groups->setCurrentRow(1);
    auto* buttons = static_cast<QListWidget*>(FindControl(page, 101));
    ASSERT_EQ(buttons->count(), 6);
    buttons->setCurrentRow(0);
    EXPECT_EQ(buttons->currentItem()->toolTip().toStdString(), "Undo (Ctrl+Z)");
    auto* show_button = static_cast<QCheckBox*>(FindControl(page, 20108));
    EXPECT_EQ(show_button->isChecked(), !show);
    show_button->click();
    EXPECT_TRUE(page.IsModified());
    page.OnOK();
  };
  CMainFrame& frame = Start();
  ASSERT_TRUE(Button(*frame.MainBar(1), 17200)->isVisible());
  edit_undo(frame, false);
  EXPECT_FALSE(Button(*frame.MainBar(1), 17200)->isVisible());
  EXPECT_TRUE(Button(*frame.MainBar(1), 17201)->isVisible());
  Stop();

  CMainFrame& again = Start();
  EXPECT_FALSE(Button(*again.MainBar(1), 17200)->isVisible());
  edit_undo(again, true);
  EXPECT_TRUE(Button(*again.MainBar(1), 17200)->isVisible());

  // "All Off" then Cancel after nothing was applied leaves the bars as they are.
  CToolEditPage page(kMainToolBarPageTemplate, MainButtonRecords(), nullptr, [&again] { again.UpdateToolBarButtons(true); });
  page.OnInitDialog();
  static_cast<QPushButton*>(FindControl(page, 20105))->click();
  EXPECT_TRUE(std::all_of(page.WorkingRecords().begin(), page.WorkingRecords().end(),
                          [](const ButtonRecord& record) { return record.visible == 0; }));
  page.OnCancel();
  EXPECT_TRUE(Button(*again.MainBar(1), 17200)->isVisible());
  EXPECT_TRUE(SaveScreenshot(page, "main_tool_bar_page"));
}

// The palettes list the default library's components by their palette numbers; choosing one
// makes it the component to place; Ctrl+n shows a palette and the layout keeps it shown.
TEST_F(MainFrameBarsTest, PalettesListTheDefaultLibraryAndChooseTheComponentToPlace) {
  CMainFrame& frame = Start();
  ASSERT_FALSE(ComponentLibraries().empty());
  // The start-up choice: RESISTOR.
  ASSERT_NE(CurrentComponent(), nullptr);
  EXPECT_EQ(CurrentComponent()->name, "Resistor");

  CComponentToolBar* analog = frame.Palette(0);
  ASSERT_NE(analog, nullptr);
  const std::vector<LibraryComponent*> expected = PaletteComponents(1);
  ASSERT_GT(expected.size(), 3u);
  ASSERT_EQ(analog->count(), static_cast<int>(expected.size()));
  ASSERT_EQ(analog->List().count(), analog->count());
  ASSERT_EQ(analog->Combo().count(), analog->count());
  for (int i = 0; i < analog->count(); ++i) {
    EXPECT_EQ(analog->List().item(i)->text().toStdString(), expected[static_cast<size_t>(i)]->name);
    EXPECT_EQ(analog->Combo().itemText(i).toStdString(), expected[static_cast<size_t>(i)]->name);
  }
  EXPECT_EQ(analog->List().item(0)->text().toStdString(), "Resistor");
  EXPECT_EQ(analog->windowTitle().toStdString(), "Analog");
  EXPECT_EQ(analog->List().toolTip().toStdString(), "Analog (Ctrl+1)");
  // A palette without components ("Digital ICs" of the default library) offers no command.
  EXPECT_EQ(frame.Palette(3)->count(), 0);
  EXPECT_FALSE(frame.CommandStateOf(17544).enabled);

  // A first start places every palette floating and hidden.
  for (int k = 0; k < kPaletteCount; ++k) {
    EXPECT_FALSE(frame.Palette(k)->isVisible()) << k;
    EXPECT_TRUE(frame.Palette(k)->isFloating()) << k;
  }
  const CommandState hidden = frame.CommandStateOf(17541);
  EXPECT_TRUE(hidden.enabled);
  EXPECT_FALSE(hidden.checked);
  EXPECT_EQ(hidden.text.value_or(""), "&1:Analog\tCtrl+1");
  EXPECT_TRUE(frame.OnCommand(17541));
  QApplication::processEvents();
  EXPECT_TRUE(analog->isVisible());
  EXPECT_TRUE(frame.CommandStateOf(17541).checked);
  EXPECT_TRUE(analog->list_mode());  // floating: the list

  // Choosing an entry of the list makes it the component to place.
  analog->List().setCurrentRow(2);
  EXPECT_EQ(CurrentComponent(), expected[2]);
  EXPECT_EQ(analog->selected, 2);
  // Docked at the top the palette shows the combo box with the same selection; floating again,
  // the list.
  frame.addDockWidget(Qt::TopDockWidgetArea, analog);
  analog->setFloating(false);
  QApplication::processEvents();
  analog->FollowDockPlace();
  EXPECT_FALSE(analog->list_mode());
  EXPECT_TRUE(analog->Combo().isVisibleTo(analog));
  EXPECT_FALSE(analog->List().isVisibleTo(analog));
  EXPECT_EQ(analog->Combo().currentIndex(), 2);
  analog->Combo().setCurrentIndex(4);
  emit analog->Combo().activated(4);
  EXPECT_EQ(CurrentComponent(), expected[4]);
  // Hovering over the bar names the palette in the message pane.
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(analog, &enter);
  EXPECT_EQ(frame.GetStatusText(), "Component Palette. Analog");

  // A run disables the shown palettes; its end enables them again.
  frame.SuspendAllPaletteBars(0);
  EXPECT_FALSE(analog->Combo().isEnabled());
  frame.RestoreAllPaletteBars(0);
  EXPECT_TRUE(analog->Combo().isEnabled());

  TheMainFrame->showNormal();
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(frame, "main_window_palettes"));
  Stop();

  // After a restart the palette is back where it was, shown, with its combo box.
  CMainFrame& again = Start();
  EXPECT_TRUE(again.Palette(0)->isVisible());
  EXPECT_FALSE(again.Palette(0)->isFloating());
  EXPECT_FALSE(again.Palette(0)->list_mode());
  EXPECT_FALSE(again.Palette(1)->isVisible());
}

}  // namespace

namespace {

// The "Main Tool Bar" page as a user works it: the Component group, a component button's glyph
// painted with the mouse, a name no library holds refused with its button shown, then a real
// name; after OK the main bar's button shows the painted glyph and the new tooltip.
TEST_F(MainFrameBarsTest, TheMainToolBarPagePaintsAComponentGlyphAndChecksItsName) {
  CMainFrame& frame = Start();
  std::vector<std::string> messages;
  SetMessageBoxTestHook([&](CMyMessageBoxDlg& box) {
    messages.push_back(box.Text());
    box.ClickButton(kButtonOk);
  });
  const ButtonGlyph glyph_before = ComponentButtonState().glyphs[0];
  bool sheet_open_after_refusal = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    int page_tab = -1;
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->tabText(i) == QStringLiteral("Main Tool Bar")) page_tab = i;
    }
    ASSERT_NE(page_tab, -1);
    ClickAt(*tabs->tabBar(), tabs->tabBar()->tabRect(page_tab).center());
    QWidget* page = tabs->currentWidget();
    ASSERT_NE(page, nullptr);
    auto* main_page = dynamic_cast<CToolEditMainPage*>(page);
    ASSERT_NE(main_page, nullptr);
    dialog.resize(900, 500);
    QApplication::processEvents();

    // The Component group, then its first button.
    auto* groups = static_cast<QListWidget*>(FindControl(*page, 100));
    const QList<QListWidgetItem*> component = groups->findItems(QStringLiteral("Component"), Qt::MatchExactly);
    ASSERT_EQ(component.size(), 1);
    ClickAt(*groups->viewport(), groups->visualItemRect(component.front()).center());
    auto* buttons = static_cast<QListWidget*>(FindControl(*page, 101));
    ASSERT_GT(buttons->count(), 0);
    ClickAt(*buttons->viewport(), buttons->visualItemRect(buttons->item(0)).center());
    ASSERT_EQ(main_page->SelectedComponentButton(), 0);
    QWidget* editor = FindControl(*page, kGlyphEditorArea);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());

    // A drag along the glyph's top row: the first cell toggles, the others take its new value.
    const QRect picture = editor->rect().adjusted(2, 2, -2, -2);
    const auto cell_centre = [&](int column, int row) {
      return QPoint(picture.left() + static_cast<int>((column + kGlyphOffsetInPicture + 0.5) * picture.width() / 23.0),
                    picture.top() + static_cast<int>((row + kGlyphOffsetInPicture + 0.5) * picture.height() / 22.0));
    };
    const int first_before = glyph_before[0] & 1;
    DragFromTo(*editor, cell_centre(0, 0), cell_centre(6, 0), Qt::NoModifier, 12);
    for (int column = 0; column <= 6; ++column) {
      EXPECT_EQ((main_page->WorkingGlyph(0)[0] >> column) & 1, 1 - first_before) << column;
    }
    EXPECT_EQ(ComponentButtonState().glyphs[0], glyph_before) << "nothing reaches the bar before OK";
    EXPECT_TRUE(SaveScreenshot(dialog, "main_tool_bar_page_glyph"));

    // A name that no library holds: OK is refused and the button is shown.
    TypeIntoControl(*page, kComponentNameEdit, "NoSuchPart");
    ClickButtonAsUser(*static_cast<QAbstractButton*>(FindControl(dialog, 1)));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].rfind("Component name not found.", 0), 0u) << messages[0];
    sheet_open_after_refusal = dialog.isVisible();
    EXPECT_EQ(tabs->currentIndex(), page_tab);
    EXPECT_EQ(main_page->SelectedComponentButton(), 0);
    EXPECT_EQ(ComponentButtonState().names[0] == "NoSuchPart", false);

    // A name the libraries hold: OK closes the sheet.
    TypeIntoControl(*page, kComponentNameEdit, "Capacitor");
    ClickButtonAsUser(*static_cast<QAbstractButton*>(FindControl(dialog, 1)));
  });
  ASSERT_NE(frame.FindMenuItem(18410), nullptr);
  frame.FindMenuItem(18410)->trigger();
  SetModalDialogTestHook(nullptr);
  EXPECT_TRUE(sheet_open_after_refusal);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_EQ(ComponentButtonState().names[0], "Capacitor");
  EXPECT_NE(ComponentButtonState().glyphs[0], glyph_before);
  QAction* action = Button(*frame.MainBar(kGroupComponent), kFirstComponentButtonCommand);
  ASSERT_NE(action, nullptr);
  EXPECT_EQ(action->toolTip().toStdString(), "Capacitor");
  // The bar's icon shows the painted top row.
  const QImage icon = action->icon().pixmap(QSize(16, 15)).toImage();
  EXPECT_EQ(icon.pixelColor(3, 0).alpha() != 0, (glyph_before[0] & 1) == 0);
  SetMessageBoxTestHook([](CMyMessageBoxDlg& box) { box.ClickButton(kButtonYes); });
}

// "All On" keeps component buttons without a name hidden and shows all six bars.
TEST_F(MainFrameBarsTest, AllOnOnTheMainToolBarPageLeavesNamelessComponentButtonsHidden) {
  CMainFrame& frame = Start();
  ComponentButtonState().names[5].clear();
  frame.MainBar(3)->hide();
  CToolEditMainPage page(frame);
  page.OnInitDialog();
  EXPECT_EQ(page.WorkingBarFlag(3), 0);
  ClickButtonAsUser(*static_cast<QAbstractButton*>(FindControl(page, 20104)));
  for (int bar = 0; bar < kMainBarCount; ++bar) EXPECT_EQ(page.WorkingBarFlag(bar), 1) << bar;
  for (int button = 0; button < kComponentButtonCount; ++button) {
    const int record = MainRecordOfComponentButton(button);
    if (record == -1) continue;
    EXPECT_EQ(page.WorkingRecords()[static_cast<size_t>(record)].visible != 0, !page.WorkingName(button).empty()) << button;
  }
}

}  // namespace
