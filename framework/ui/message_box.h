// The program's own message box: the finished message of the message function (text, caption,
// icon, context list) with the button set of its style, and a Help button that unfolds the
// message's explanation from the message help file inside the box. MessageBoxSink is the
// windowed MessageSink that shows it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

#include "core/message_sink.h"
#include "core/show_message.h"

class QPlainTextEdit;
class QPushButton;
class QLabel;

class CMyMessageBoxDlg : public QDialog {
 public:
  CMyMessageBoxDlg(const MessageSpec& message, QWidget* owner);

  // Runs the box modally (raising the modal depth) and returns the id of the button that
  // closed it; Esc and the close box give 2.
  int DoModal();

  // What a user sees, for tests and the test hook.
  const std::string& Text() const { return message_.text; }
  std::vector<int> ButtonIds() const;
  std::string ButtonText(int id) const;
  bool HasIcon() const { return icon_ != nullptr; }
  bool IsListShown() const;
  bool IsHelpShown() const { return help_shown_; }
  std::string HelpText() const;
  // Presses a button as a click would; false when the box has no such button.
  bool ClickButton(int id);

 protected:
  void reject() override { done(kClosedAnswer); }

 private:
  static constexpr int kClosedAnswer = 2;

  void OnInitDialog();
  void OnButton(int id) { done(id); }
  void OnHelpButton();
  QPushButton* AddButton(int id, int x, int y, int width, int height);

  const MessageSpec& message_;
  QWidget* text_ = nullptr;
  QPlainTextEdit* list_ = nullptr;
  QPlainTextEdit* help_ = nullptr;
  QLabel* icon_ = nullptr;
  std::vector<QPushButton*> buttons_;
  bool help_shown_ = false;
  int help_panel_height_ = 0;
  QRect saved_geometry_;
};

// The windowed message sink: shows each message in the program's message box.
class MessageBoxSink : public MessageSink {
 public:
  int Show(const MessageSpec& message) override;
  void PlaySound(int beep_type) override;
};

// A test hook: while set, every message box, once it runs, is handed to the hook from inside its
// modal loop; the hook answers it (ClickButton). A box the hook leaves open closes as with Esc,
// so no test ever waits on a box.
void SetMessageBoxTestHook(std::function<void(CMyMessageBoxDlg&)> hook);
