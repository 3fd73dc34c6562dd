// The real program started and ended inside a windowed test: the application object's start-up
// (its Tip of the Day closed as with Esc) and, at the end, the main window closed with No to any
// question, the program's end, and its private home removed.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDialog>
#include <QTimer>

#include "app/settings_data_file.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "framework/ui/message_box.h"
#include "platform/ui/modal_run.h"

// The started program, or null when its start-up failed.
inline std::unique_ptr<CQuanterelApp> StartProgramForTest() {
  auto app = std::make_unique<CQuanterelApp>(std::vector<std::string>{});
  SetModalDialogTestHook([](QDialog&) {});
  const bool started = app->InitInstance();
  SetModalDialogTestHook(nullptr);
  if (!started) return nullptr;
  return app;
}

inline void EndProgramForTest(std::unique_ptr<CQuanterelApp>& app, const std::filesystem::path& home) {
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
  // An end request made while no loop ran (the timer above, when the close's own request had
  // ended the loop already) stays pending and would end the next test's first dialog at once:
  // pending events run here, then one loop that ends at once clears whatever request is left.
  QCoreApplication::processEvents();
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
  ResetSettingsDataFile();
  FreeProgramDirectory();
  std::filesystem::remove_all(home);
}
