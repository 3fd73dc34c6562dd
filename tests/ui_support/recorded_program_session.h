// A session fixture of the whole program in an empty home folder of its own: every message box
// the program shows is recorded and answered (RecordedMessageBoxes), and the program ends (its
// home removed) after each test.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QSize>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_message_boxes.h"
#include "tests/ui_support/test_application.h"

class RecordedProgramSession : public RecordedMessageBoxes {
 protected:
  // Starts the program in a new home named from `home_prefix`, its main window of the size given.
  void StartProgram(const std::string& home_prefix, QSize window = QSize(1200, 800)) {
    TestApplication();
    home_ = PrepareProgramHome(home_prefix);
    StartProgramAgain(window);
  }
  // Starts the program in the home it last ran in (after QuitProgramForTest), with what that run
  // left there: its settings, its files.
  void StartProgramAgain(QSize window = QSize(1200, 800)) {
    RecordMessageBoxes();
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

  std::filesystem::path home_;
  std::unique_ptr<CQuanterelApp> app_;
};
