// The real program started and ended inside a windowed test: the application object's start-up
// (its Tip of the Day closed as with Esc) and, at the end, the main window closed with No to any
// question, the program's end, and its private home removed.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/settings_data_file.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/file_names.h"
#include "core/program_state.h"
#include "core/message_buttons.h"
#include "framework/ui/document_window.h"
#include "framework/ui/message_box.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/user_input.h"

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

// Answers the file dialogs that follow with the path: its folder shown, its name typed, OK.
inline void AnswerFileDialogsWith(const std::filesystem::path& path) {
  SetModalDialogTestHook([path](QDialog& dialog) {
    if (auto* chooser = qobject_cast<QFileDialog*>(&dialog)) {
      chooser->setDirectory(QString::fromStdString(path.parent_path().string()));
    }
    if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) {
      EXPECT_TRUE(TypeFileDialogName(dialog, *name, path.filename().string())) << "the name field never had the focus";
    }
    dialog.accept();
  });
}

// File Open (Ctrl+O) of the path, its name typed into the dialog: the document window that shows
// it, or null. `afterwards` answers the modal dialogs that come once the file dialog has closed
// (none by default).
inline CMDIFrame* OpenThroughFileOpen(const std::filesystem::path& path,
                                      std::function<void(QDialog&)> afterwards = nullptr) {
  AnswerFileDialogsWith(path);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier);
  QApplication::sendEvent(TheMainFrame, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_O, Qt::ControlModifier);
  QApplication::sendEvent(TheMainFrame, &release);
  SetModalDialogTestHook(std::move(afterwards));
  QApplication::processEvents();
  for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
    auto* frame = dynamic_cast<CMDIFrame*>(child);
    if (frame != nullptr && std::filesystem::path(frame->GetTitle()) == path) return frame;
  }
  return nullptr;
}

// The same, for the view of the window that shows the file when it is a View (else null).
template <class View>
View* OpenViewThroughFileOpen(const std::filesystem::path& path, std::function<void(QDialog&)> afterwards = nullptr) {
  CMDIFrame* frame = OpenThroughFileOpen(path, std::move(afterwards));
  return frame != nullptr ? dynamic_cast<View*>(frame->view) : nullptr;
}
