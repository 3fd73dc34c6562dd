// CQuanterelApp, the program's application object: start-up in its fixed order (single-instance
// check, main frame, accelerator tables, command line, settings, main window, first files), the
// order in which the application's accelerator tables are tried, the idle work, the recent-file
// commands and exit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/single_instance.h"
#include "app/ui/main_frame_run_status.h"
#include "framework/ui/message_box.h"
#include "platform/ui/ui_application.h"

class CMainFrame;
class QSocketNotifier;

// The recent-file items of the File menu.
constexpr int kFirstRecentFileCommand = 57616;
constexpr int kLastRecentFileCommand = 57631;

class CQuanterelApp : public UiApplication {
 public:
  // The program's arguments, without the program name.
  explicit CQuanterelApp(std::vector<std::string> arguments);
  ~CQuanterelApp() override;

  bool InitInstance() override;
  int ExitInstance() override;

  // The application's accelerator translation before any window sees the key, then the
  // windows' own (PreTranslateMessage).
  bool PreTranslateKey(QKeyEvent& event, QObject* receiver) override;
  // The command of the application's tables for a key, or 0: table 515 always; nothing more
  // while a modal dialog runs; 507 only while no analysis runs; then 506; then 500.
  int TranslateAppAccelerators(const QKeyEvent& event) const;

  bool OnIdle(int count) override;

  // A recent-file item: opens entry id - 57616 of the recent-file list by its kind.
  void OnRecentFile(int id);
  // The recent-file items are enabled while no analysis is open and no demonstration plays.
  static void OnUpdateRecentFile(CommandState& state);

  // Handles the events waiting now, through the same accelerator order as the message loop (for
  // long runs that keep the windows alive); nothing without a main frame.
  static void TranslateAndDispatch();

  // Shows the message, closes the main window and ends the program with exit code 1 (InitInstance
  // returns false after it).
  void FatalStartupError(int message_id, const std::string& text);

 private:
  bool ActivateRunningInstance(const std::string& command_line);
  // The windowed program's services over the headless ones, all set here and only here: the run
  // status, message sink and hosts the lower layers call up through, and the openers through which
  // they reach the program's windows. The destructor and ExitInstance take them down again.
  void InstallWindowedServices();
  bool LoadAcceleratorTables(const std::string& command_line);
  bool ProgramStartup(const std::string& command_line);
  void PlaceMainWindow(bool& placement_applied);

  std::vector<std::string> arguments_;
  SingleInstance single_instance_;
  QSocketNotifier* activation_notifier_ = nullptr;
  MessageBoxSink message_box_sink_;
  // Runs show their status and progress in the main window's status bar.
  MainFrameRunStatus run_status_;
};
