// A session fixture of the whole program in an empty home folder of its own: every message box
// the program shows is recorded and answered (with OK unless a test sets another answer), and the
// program ends (its home removed) after each test.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QSize>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/message_buttons.h"
#include "framework/ui/message_box.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/test_application.h"

class RecordedProgramSession : public ::testing::Test {
 protected:
  // Starts the program in a new home named from `home_prefix`, its main window of the size given.
  void StartProgram(const std::string& home_prefix, QSize window = QSize(1200, 800)) {
    TestApplication();
    home_ = PrepareProgramHome(home_prefix);
    SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
      messages_.push_back(box.Text());
      box.ClickButton(answer_);
    });
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
    TheMainFrame->resize(window);
  }
  void TearDown() override { EndProgramForTest(app_, home_); }

  // A copy of the example `name` in the program's data folder, named `as` when given (a run
  // writes its output beside the circuit): the copy's path.
  std::string Example(const std::string& name, const std::string& as = {}) const {
    return CopyExample(name, home_ / "data" / (as.empty() ? name : as)).string();
  }

  // The recorded messages, one a line (for failure reports).
  std::string AllMessages() const {
    std::string all;
    for (const std::string& m : messages_) all += m + "\n";
    return all;
  }
  // The first recorded message; empty when there is none.
  std::string FirstMessage() const { return messages_.empty() ? std::string() : messages_.front(); }

  std::filesystem::path home_;
  std::unique_ptr<CQuanterelApp> app_;
  std::vector<std::string> messages_;
  // The button every message box is answered with.
  int answer_ = kButtonOk;
};
