#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QAction>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <functional>
#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QProcess>
#include <gtest/gtest.h>
#include <unistd.h>

#include "core/last_used.h"
#include "app/settings_data_file.h"
#include "app/startup_state.h"
#include "app/ui/main_frame.h"
#include "app/ui/preferences_sheet.h"
#include "app/ui/quanterel_app.h"
#include "circuit/component_libraries.h"
#include "core/preferences.h"
#include "framework/font_page_values.h"
#include "framework/ui/font_ui.h"
#include "core/file_names.h"
#include "engine/simulation_options.h"
#include "core/message_buttons.h"
#include "framework/ui/message_box.h"
#include "platform/ui/mdi_child_frame.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/menu_template.h"
#include "platform/ui/modal_depth.h"
#include "platform/ui/modal_run.h"
#include "platform/ui/view_widget.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_message_boxes.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

void SendKey(QWidget& target, int key, Qt::KeyboardModifiers modifiers) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(&target, &press);
}

// Each test starts the program in-process with its own config, data and runtime folders, and
// answers its message boxes through the box's test hook.
class MainWindowTest : public RecordedMessageBoxes {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = PrepareProgramHome("qntr_app_");
    RecordMessageBoxes();
  }
  void TearDown() override {
    SetMessageBoxTestHook(nullptr);
    SetModalDialogTestHook(nullptr);
    app_.reset();
    EndQuitRequest();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearPendingQuitRequest();
    ResetSettingsDataFile();
    FreeProgramDirectory();
    std::filesystem::remove_all(home_);
  }

  // The Tip of the Day shows at the end of start-up; until a test sets its own hook, it and any
  // other dialog are closed as with Esc.
  CQuanterelApp& Start(std::vector<std::string> arguments = {}) {
    SetModalDialogTestHook([](QDialog&) {});
    app_ = std::make_unique<CQuanterelApp>(std::move(arguments));
    return *app_;
  }

  // Closes the main window, answering Yes to "Quit Quanterel?".
  void CloseMainWindow() {
    answers_ = {kButtonYes};
    TheMainFrame->close();
    EndQuitRequest();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // A closed main window asks the message loop to end; a program's loop would have ended with
  // it. Run one loop that ends at once, so that the request does not end the next loop (a
  // dialog's or a message box's) before it starts.
  static void EndQuitRequest() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }

  std::filesystem::path home_;
  std::unique_ptr<CQuanterelApp> app_;
};

TEST_F(MainWindowTest, StartsWithItsMenusRoutesCommandsAndClosesSavingTheSettings) {
  CQuanterelApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  ASSERT_NE(TheMainFrame, nullptr);
  CMainFrame& frame = *TheMainFrame;
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(frame.windowTitle().toStdString().substr(0, 9), "Quanterel");
  // With no file to open, a first empty schematic window shows, maximised.
  ASSERT_EQ(frame.ChildFrames().size(), 1u);
  EXPECT_TRUE(frame.ChildFrames()[0]->isMaximized());
  EXPECT_NE(frame.ChildFrames()[0]->windowTitle().toStdString().find("circuit1.cir"), std::string::npos);

  std::vector<std::string> titles;
  for (QAction* action : frame.menuBar()->actions()) titles.push_back(action->text().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Edit", "&Component", "&Windows", "&Options",
                                              "&Analysis", "&Design", "&Help"}));

  // A document window: its view is asked first, then its frame, then the main frame.
  std::vector<std::string> calls;
  auto* child = new MdiChildFrame;
  auto* view = new ViewWidget;
  child->SetView(view);
  child->setWindowTitle("circuit1.cir");
  view->setAutoFillBackground(true);
  view->setPalette(QPalette(Qt::white));
  frame.CreateDocumentFrame(child);
  child->resize(480, 320);
  child->show();
  view->MapCommand(17200, [&](int) { calls.push_back("view undo"); });
  child->MapCommand(17200, [&](int) { calls.push_back("frame undo"); });
  child->MapCommand(17201, [&](int) { calls.push_back("frame cut"); });
  view->MapCommand(17202, [&](int) { calls.push_back("view copy"); });
  view->MapUpdate(17202, [](CommandState& state) { state.Enable(false); });
  frame.MapCommand(17201, [&](int) { calls.push_back("main cut"); });

  EXPECT_TRUE(frame.OnCommand(17200));
  EXPECT_TRUE(frame.OnCommand(17201));
  EXPECT_FALSE(frame.OnCommand(17202));  // its update handler disables it
  // No handler outside a schematic window: disabled, never a silent no-op.
  EXPECT_FALSE(frame.OnCommand(17221));
  EXPECT_EQ(calls, (std::vector<std::string>{"view undo", "frame cut"}));

  // The menus show the same states when they open.
  QMenu* edit = frame.MenuPopupAt(1);
  ASSERT_NE(edit, nullptr);
  emit edit->aboutToShow();
  EXPECT_TRUE(frame.FindMenuItem(17200)->isEnabled());
  EXPECT_FALSE(frame.FindMenuItem(17202)->isEnabled());
  EXPECT_FALSE(frame.FindMenuItem(17207)->isEnabled());
  EXPECT_FALSE(frame.FindMenuItem(17207)->parent() == nullptr);
  EXPECT_FALSE(frame.FindMenuItem(17221)->isEnabled());
  QMenu* windows = frame.MenuPopupAt(3);
  emit windows->aboutToShow();
  EXPECT_TRUE(frame.FindMenuItem(57650)->isEnabled());
  EXPECT_EQ(windows->actions().last()->text().toStdString(), "&2 circuit1.cir");

  // Menu items run their commands through the same route.
  frame.FindMenuItem(17200)->trigger();
  EXPECT_EQ(calls.back(), "view undo");

  // A key of the application's tables reaches the main frame from wherever it is pressed.
  frame.MapCommand(17141, [&](int) { calls.push_back("analysis window"); });
  frame.MapUpdate(17141, [](CommandState& state) { state.Enable(); });  // as with an analysis open
  SendKey(*view, Qt::Key_F4, Qt::NoModifier);
  EXPECT_EQ(calls.back(), "analysis window");

  const std::filesystem::path shots = std::filesystem::path(QNTR_DATA_DIR).parent_path() / "screenshots";
  std::filesystem::create_directories(shots);
  ASSERT_TRUE(frame.grab().save(QString::fromStdString((shots / "main_window.png").string())));
  QMenu* file = frame.MenuPopupAt(0);
  file->popup(frame.mapToGlobal(QPoint(0, frame.menuBar()->height())));
  ASSERT_TRUE(file->grab().save(QString::fromStdString((shots / "main_window_file_menu.png").string())));
  file->hide();

  // Close: a document window closes with the main window after "Quit Quanterel?"; No keeps both.
  answers_ = {kButtonNo};
  frame.close();
  EXPECT_EQ(messages_.back(), "Quit Quanterel?\n");
  ASSERT_EQ(TheMainFrame, &frame);
  EXPECT_TRUE(frame.isVisible());

  CloseMainWindow();
  EXPECT_EQ(TheMainFrame, nullptr);
  EXPECT_TRUE(std::filesystem::exists(home_ / "config" / "qntr.dat"));
  EXPECT_EQ(app.ExitInstance(), 0);
}

TEST_F(MainWindowTest, AcceleratorsFollowTheTableOrderAndOnlyTable515WorksInAModalDialog) {
  CQuanterelApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  std::vector<int> commands;
  for (int id : {1018, 17141, 17600, 16063, 17541}) {
    TheMainFrame->MapCommand(id, [&commands](int command) { commands.push_back(command); });
  }
  // F4 is enabled while an analysis is open; here only the key's route counts.
  TheMainFrame->MapUpdate(17141, [](CommandState& state) { state.Enable(); });
  const struct {
    int key;
    Qt::KeyboardModifiers modifiers;
    int command;  // of the application's tables, outside a modal dialog
  } keys[] = {
      {Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier, 1018},  // 515
      {Qt::Key_1, Qt::AltModifier, 17600},                         // 507
      {Qt::Key_1, Qt::ControlModifier, 17541},                     // 507
      {Qt::Key_F4, Qt::NoModifier, 17141},                         // 506
      {Qt::Key_F2, Qt::NoModifier, 16063},                         // 500
      {Qt::Key_F4, Qt::ShiftModifier, 57652},                      // 500
      {Qt::Key_Z, Qt::ControlModifier, 0},                         // a view's table, not the application's
  };
  for (const auto& k : keys) {
    QKeyEvent event(QEvent::KeyPress, k.key, k.modifiers);
    EXPECT_EQ(app.TranslateAppAccelerators(event), k.command) << k.key;
  }

  // Inside a running message box only Ctrl+Shift+W is translated.
  SetMessageBoxTestHook([&](CMyMessageBoxDlg& box) {
    EXPECT_EQ(ModalDepth, 1);
    SendKey(box, Qt::Key_F4, Qt::NoModifier);
    SendKey(box, Qt::Key_1, Qt::AltModifier);
    SendKey(box, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
    box.ClickButton(kButtonOk);
  });
  ShowMessage("F", "A modal box.");
  EXPECT_EQ(commands, std::vector<int>{1018});

  // Outside it the same keys all work.
  commands.clear();
  SendKey(*TheMainFrame, Qt::Key_F4, Qt::NoModifier);
  SendKey(*TheMainFrame, Qt::Key_1, Qt::AltModifier);
  SendKey(*TheMainFrame, Qt::Key_W, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(commands, (std::vector<int>{17141, 17600, 1018}));
  CloseMainWindow();
  app.ExitInstance();
}

TEST_F(MainWindowTest, CommandLineErrorEndsStartUpWithItsMessageAndExitCodeOne) {
  CQuanterelApp& app = Start({"amp.cir", "/X"});
  EXPECT_FALSE(app.InitInstance());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "Error in command line '/X'.\n");
  EXPECT_EQ(TheMainFrame, nullptr);
  EXPECT_EQ(FatalStartupFlag, 1);
  EXPECT_FALSE(std::filesystem::exists(home_ / "config" / "qntr.dat"));
  EXPECT_EQ(app.ExitInstance(), 1);
}

TEST_F(MainWindowTest, FilesOnTheCommandLineAndRecentFilesAreOpenedOrReported) {
  const std::filesystem::path existing = home_ / "data" / "amp.cir";
  CopyExample("rc_filter.cir", existing);
  std::ofstream(home_ / "config" / "qntr.dat")
      << "[Main]\nFileType=QNTR.DAT\n[Last Loaded Files]\nFILE_1=" << existing.string() << "\n";
  CQuanterelApp& app = Start({(home_ / "missing.cir").string(), existing.string()});
  ASSERT_TRUE(app.InitInstance());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "File not found '" + (home_ / "missing.cir").string() + "'.\n");
  // The circuit opened in a schematic window; no first empty window was made beside it.
  auto titles = [] {
    std::vector<std::string> list;
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) list.push_back(child->windowTitle().toStdString());
    return list;
  };
  ASSERT_EQ(titles().size(), 1u);
  EXPECT_NE(titles()[0].find("amp.cir"), std::string::npos);

  // The settings were read before the files: the recent-file item opens the same way, and a file
  // that is open already only comes forward.
  EXPECT_TRUE(TheMainFrame->OnCommand(57616));
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(titles().size(), 1u);
  EXPECT_FALSE(TheMainFrame->OnCommand(57617) && messages_.size() > 1);  // an empty entry does nothing

  // A dropped file that is not found is skipped without a word.
  TheMainFrame->OnDropFiles({(home_ / "gone.cir").string()});
  EXPECT_EQ(messages_.size(), 1u);
  CloseMainWindow();
  app.ExitInstance();
}

TEST_F(MainWindowTest, SecondInteractiveStartActivatesTheFirstButABatchRunsInItsOwnProcess) {
  CQuanterelApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  TheMainFrame->showMinimized();
  const QString program = QString::fromStdString((std::filesystem::path(QNTR_DATA_DIR).parent_path() / "quanterel").string());

  // The second program finds this one running, asks it to come to the front and ends.
  QProcess second;
  second.start(program, {});
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(second.exitCode(), 0);
  for (int i = 0; i < 50 && TheMainFrame->isMinimized(); ++i) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  EXPECT_FALSE(TheMainFrame->isMinimized());

  // A batch start runs in its own process even now, writes its log beside the command file and
  // ends by itself.
  {
    std::ofstream commands(home_ / "run.bat");
    commands << "missing.ckt /T\n";
  }
  QProcess batch;
  batch.start(program, {"@" + QString::fromStdString((home_ / "run.bat").string()), "/S"});
  ASSERT_TRUE(batch.waitForFinished(60000));
  EXPECT_EQ(batch.exitCode(), 0);
  std::ifstream log(home_ / "run.DOC");
  const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Total run time"), std::string::npos) << text;
  CloseMainWindow();
  app.ExitInstance();
}

TEST_F(MainWindowTest, GlobalSettingsAndTheFileDialogsOpenFromTheirCommandsAndTheSettingsFileKeepsTheChange) {
  CQuanterelApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  CMainFrame& frame = *TheMainFrame;
  std::vector<std::string> dialogs;
  SetModalDialogTestHook([&](QDialog& dialog) {
    dialogs.push_back(dialog.windowTitle().toStdString());
    if (auto* reltol = qobject_cast<QLineEdit*>(FindControl(dialog, 5627))) {
      reltol->setText("5m");
      dialog.accept();
    } else {
      dialog.reject();
    }
  });
  // Ctrl+Shift+G opens Global Settings; Ctrl+O the load dialog; File Delete its dialog.
  SendKey(frame, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(SimulationOptionTexts[FindSimulationOption("RELTOL")], "5m");
  EXPECT_DOUBLE_EQ(ThreadRun().options.RELTOL, 0.005);
  SendKey(frame, Qt::Key_O, Qt::ControlModifier);
  EXPECT_TRUE(frame.OnCommand(12508));
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(dialogs, (std::vector<std::string>{"Global Settings", "Open", "Delete File"}));
  EXPECT_TRUE(messages_.empty());

  CloseMainWindow();
  std::ifstream saved(home_ / "config" / "qntr.dat", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\r\nRELTOL=5m\r\n"), std::string::npos);
}

}  // namespace

namespace {

TEST_F(MainWindowTest, AltZShowsTheStatistics) {
  CQuanterelApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  CMainFrame& frame = *TheMainFrame;
  std::vector<std::string> dialogs;
  SetModalDialogTestHook([&](QDialog& dialog) {
    dialogs.push_back(dialog.windowTitle().toStdString());
    dialog.reject();
  });
  SendKey(frame, Qt::Key_Z, Qt::AltModifier);
  SetModalDialogTestHook(nullptr);
  EXPECT_EQ(dialogs, (std::vector<std::string>{"Statistics"}));
  CloseMainWindow();
}

// The File menu ends with the recent files and Exit; the Component menu lists the default
// library's groups, filled as they open, and its items choose the component to place.
TEST_F(MainWindowTest, RecentFilesEndTheFileMenuAndTheComponentMenuComesFromTheLibraries) {
  CQuanterelApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  CMainFrame& frame = *TheMainFrame;
  QMenu* file = frame.MenuPopupAt(0);
  ASSERT_NE(file, nullptr);
  // With no recent file, Exit follows the separator after Print Setup.
  ASSERT_NE(frame.FindMenuItem(12512), nullptr);
  QList<QAction*> items = file->actions();
  ASSERT_GE(items.size(), 2);
  EXPECT_EQ(MenuItemId(*items.back()), 12512);
  EXPECT_TRUE(items[items.size() - 2]->isSeparator());
  EXPECT_EQ(MenuItemId(*items[items.size() - 3]), 57606);

  RecentFileList().Add("/home/ann/first.cir");
  RecentFileList().Add("/home/ann/second.cir");
  emit file->aboutToShow();
  items = file->actions();
  std::vector<std::string> tail;
  for (qsizetype i = items.size() - 4; i < items.size(); ++i) {
    tail.push_back(items[i]->isSeparator() ? "-" : items[i]->text().toStdString() + " " + std::to_string(MenuItemId(*items[i])));
  }
  EXPECT_EQ(tail, (std::vector<std::string>{"&1 /home/ann/second.cir 57616", "&2 /home/ann/first.cir 57617", "-",
                                            "E&xit\tAlt+F4 12512"}));
  EXPECT_TRUE(frame.FindMenuItem(12512)->isEnabled());
  // Opened again, the tail is rebuilt, not repeated.
  emit file->aboutToShow();
  EXPECT_EQ(file->actions().size(), items.size());

  QMenu* component = frame.MenuPopupAt(2);
  ASSERT_NE(component, nullptr);
  emit component->aboutToShow();
  std::vector<std::string> top;
  for (QAction* action : component->actions()) top.push_back(action->isSeparator() ? "-" : action->text().toStdString());
  EXPECT_EQ(top, (std::vector<std::string>{"Analog Primitives", "Digital Primitives", "Animation", "-", "Find Component"}));
  QMenu* analog = component->actions()[0]->menu();
  ASSERT_NE(analog, nullptr);
  EXPECT_TRUE(analog->actions().isEmpty());  // filled when it opens
  emit analog->aboutToShow();
  ASSERT_FALSE(analog->actions().isEmpty());
  QMenu* passive = analog->actions()[0]->menu();
  ASSERT_NE(passive, nullptr);
  EXPECT_EQ(passive->title().toStdString(), "Passive Components");
  emit passive->aboutToShow();
  ASSERT_GE(passive->actions().size(), 2);
  QAction* capacitor = passive->actions()[1];
  EXPECT_EQ(capacitor->text().toStdString(), "Capacitor");
  EXPECT_EQ(MenuItemId(*capacitor), 32001);
  EXPECT_TRUE(capacitor->isEnabled());
  capacitor->trigger();
  ASSERT_NE(CurrentComponent(), nullptr);
  EXPECT_EQ(CurrentComponent()->name, "Capacitor");
  QApplication::processEvents();
  EXPECT_TRUE(SaveScreenshot(frame, "main_window_component_menu_frame"));

  CloseMainWindow();
  std::ifstream saved(home_ / "config" / "qntr.dat", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\r\nFILE_1=/home/ann/second.cir\r\nFILE_2=/home/ann/first.cir\r\n"), std::string::npos) << text;
}

// What the Preferences sheet changes is saved with the settings and shown again after a restart.
TEST_F(MainWindowTest, ThePreferencesSheetRoundTripsThroughTheSettingsFile) {
  const auto run_sheet = [](std::function<void(CPreferencesSheet&)> act) {
    std::vector<std::string> titles;
    SetModalDialogTestHook([&](QDialog& dialog) {
      titles.push_back(dialog.windowTitle().toStdString());
      auto& sheet = dynamic_cast<CPreferencesSheet&>(dialog);
      for (int page = 0; page < sheet.PageCount(); ++page) sheet.SetActivePage(page);
      act(sheet);
    });
    EXPECT_TRUE(TheMainFrame->OnCommand(18410));
    SetModalDialogTestHook(nullptr);
    EXPECT_EQ(titles, (std::vector<std::string>{"Preferences"}));
  };
  const auto check = [](CPreferencesSheet& sheet, int id) { return static_cast<QCheckBox*>(FindControl(sheet, id)); };
  const auto field = [](CPreferencesSheet& sheet, int id) { return static_cast<QLineEdit*>(FindControl(sheet, id)); };

  CQuanterelApp& app = Start();
  ASSERT_TRUE(app.InitInstance());
  ASSERT_EQ(OperationalOptions(), kDefaultOperationalOptions);
  run_sheet([&](CPreferencesSheet& sheet) {
    EXPECT_EQ(sheet.PageCount(), 6);
    EXPECT_TRUE(check(sheet, 19700)->isChecked());   // Sound
    EXPECT_FALSE(check(sheet, 19716)->isChecked());  // Date Stamp
    EXPECT_EQ(field(sheet, 19727)->text().toStdString(), "3");
    EXPECT_EQ(field(sheet, 19733)->text().toStdString(), "2");
    EXPECT_TRUE(check(sheet, 18417)->isChecked());  // Track
    check(sheet, 19700)->click();
    check(sheet, 19716)->click();
    check(sheet, 19746)->click();  // Show Slider
    // Unchecking the DC path check disables its Add option, which keeps its value.
    check(sheet, 19719)->click();
    EXPECT_FALSE(check(sheet, 19713)->isEnabled());
    field(sheet, 19727)->setText("25");  // out of range: the old value stays
    field(sheet, 19722)->setText("1234");
    field(sheet, 19733)->setText("5e");
    check(sheet, 18417)->click();
    check(sheet, 18418)->click();
    // The status bar's font: 12 points.
    sheet.status_bar.SizeList().setEditText("12");
    emit sheet.status_bar.SizeList().lineEdit()->editingFinished();
    sheet.OnOK();
  });
  EXPECT_EQ(OperationalOptions(), (kDefaultOperationalOptions & ~0x1) | 0x1000);
  EXPECT_EQ(Preferences().show_slider, 1);
  EXPECT_EQ(Preferences().check_dc_path, 0);
  EXPECT_EQ(Preferences().warning_time, 3.0);
  EXPECT_EQ(Preferences().node_recalc_threshold, 1234);
  EXPECT_EQ(Preferences().tag_format.code, "5e");
  EXPECT_TRUE(TheMainFrame->show_clock);
  EXPECT_FALSE(TheMainFrame->show_coordinates);
  const int16_t twelve_points = static_cast<int16_t>(PointTextToHeight("12", ScreenPixelsPerInch()));
  EXPECT_EQ(Preferences().default_elements[0].height, twelve_points);
  // Cancel after changes puts the values back.
  run_sheet([&](CPreferencesSheet& sheet) {
    check(sheet, 19746)->click();
    sheet.OnCancel();
  });
  EXPECT_EQ(Preferences().show_slider, 1);
  CloseMainWindow();

  // Every value comes back from the settings file and the sheet shows it.
  Preferences().show_slider = 0;
  SetOperationalOptions(kDefaultOperationalOptions);
  CQuanterelApp& again = Start();
  ASSERT_TRUE(again.InitInstance());
  EXPECT_EQ(OperationalOptions(), (kDefaultOperationalOptions & ~0x1) | 0x1000);
  EXPECT_TRUE(TheMainFrame->show_clock);
  run_sheet([&](CPreferencesSheet& sheet) {
    EXPECT_FALSE(check(sheet, 19700)->isChecked());
    EXPECT_TRUE(check(sheet, 19716)->isChecked());
    EXPECT_TRUE(check(sheet, 19746)->isChecked());
    EXPECT_FALSE(check(sheet, 19719)->isChecked());
    EXPECT_EQ(field(sheet, 19722)->text().toStdString(), "1234");
    EXPECT_EQ(field(sheet, 19733)->text().toStdString(), "5e");
    EXPECT_FALSE(check(sheet, 18417)->isChecked());
    EXPECT_TRUE(check(sheet, 18418)->isChecked());
    EXPECT_EQ(sheet.status_bar.SizeList().currentText().toStdString(), "12");
    EXPECT_EQ(Preferences().default_elements[0].height, twelve_points);
    sheet.SetActivePage(0);
    EXPECT_TRUE(SaveScreenshot(sheet, "preferences_sheet"));
    sheet.OnCancel();
  });
  CloseMainWindow();
}

}  // namespace
