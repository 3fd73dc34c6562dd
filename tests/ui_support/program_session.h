// The real program in a windowed test: started and ended (program_start.h), and its files
// opened through the File Open dialog as a user opens them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "framework/ui/document_window.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/program_start.h"
#include "tests/ui_support/user_input.h"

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
