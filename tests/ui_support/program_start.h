// The real program started and ended inside a windowed test or benchmark: the application
// object's start-up (its Tip of the Day closed as with Esc) and, at the end, the main window closed
// with No to any question, the program's end, and its private home removed. Free of the test
// framework, so that a benchmark can start the program too.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include "app/settings_data_file.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/program_state.h"
#include "framework/ui/message_box.h"
#include "platform/ui/modal_run.h"

// After a program's end: an end request made while no loop ran (the closed main window's, or a
// timer's when the close's own request had ended the loop already) stays pending and would end
// the next test's first loop or dialog at once. Pending events run here, then one loop that ends
// at once clears whatever request is left.
inline void ClearPendingQuitRequest() {
  QCoreApplication::processEvents();
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

// The started program, or null when its start-up failed.
inline std::unique_ptr<CQuanterelApp> StartProgramForTest() {
  auto app = std::make_unique<CQuanterelApp>(std::vector<std::string>{});
  SetModalDialogTestHook([](QDialog&) {});
  const bool started = app->InitInstance();
  SetModalDialogTestHook(nullptr);
  if (!started) return nullptr;
  return app;
}

// The program quit as a user quits it (its settings written), its private home kept for a next
// start.
inline void QuitProgramForTest(std::unique_ptr<CQuanterelApp>& app) {
  SetModalDialogTestHook(nullptr);
  if (TheMainFrame != nullptr) {
    SetMessageBoxTestHook([](CMyMessageBoxDlg& box) { box.ClickButton(kButtonNo); });
    TheMainFrame->close();
    // The closed window asked the message loop to end: one loop that ends at once takes the
    // request, so that it does not end the next test's first loop.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
  SetMessageBoxTestHook(nullptr);
  if (app) app->ExitInstance();
  app.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ClearPendingQuitRequest();
  ResetSettingsDataFile();
  FreeProgramDirectory();
  // The next start in this process begins from the program-wide state a new process has (the
  // new windows' numbers, the modes and tables the session changed).
  ResetProgramState();
}

inline void EndProgramForTest(std::unique_ptr<CQuanterelApp>& app, const std::filesystem::path& home) {
  QuitProgramForTest(app);
  std::filesystem::remove_all(home);
}
