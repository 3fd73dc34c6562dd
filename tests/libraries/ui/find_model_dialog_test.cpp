// "Find Model Name" worked as a user works it: a model found among the shown type, a name the
// library does not hold answered with "No items found.", and a disk search that opens the other
// library holding the model and shows it there; the next Find offers the last text and scope.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/settings_data_file.h"
#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/program_state.h"
#include "framework/ui/message_box.h"
#include "libraries/models/model_library_edits.h"
#include "libraries/models/ui/find_model_dialog.h"
#include "libraries/models/ui/model_library_window.h"
#include "models/model_library_file.h"
#include "models/model_type_table.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

// Drives the Find command of the model library window through a running program, with test hooks
// pressing the buttons of the modal dialogs and message boxes. The fixture starts the program on a
// temporary home directory, and the test writes two one-model libraries into its data folder
// before opening one of them. Searches run inside the dialog's hook, while message boxes are
// answered with OK and their texts collected, so the number of texts shows which searches failed.
// Teardown has to close the program before the directory is removed.
constexpr int kCommandOpenFile = 57601;

class ModelFindDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ResetProgramState();
    home_ = PrepareProgramHome("qntr_find_");
    // Installed before the program starts, so a box raised during startup is answered too; its
    // text would then make the later check for no messages fail.
    SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
      messages_.push_back(box.Text());
      box.ClickButton(kButtonOk);
    });
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
    TheMainFrame->resize(1000, 700);
  }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    // Replaces the recording hook before the close, so a question asked while closing gets No and
    // nothing more is added to messages_.
    SetMessageBoxTestHook([](CMyMessageBoxDlg& box) { box.ClickButton(kButtonNo); });
    if (TheMainFrame != nullptr) TheMainFrame->close();
    // The exit is queued first because exec() blocks: the loop handles the pending events, runs
    // the timer and returns.
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    SetMessageBoxTestHook(nullptr);
    app_.reset();
    // No event loop is running here, so objects marked with deleteLater are destroyed only by this
    // explicit flush.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearPendingQuitRequest();
    ResetSettingsDataFile();
    FreeProgramDirectory();
    std::filesystem::remove_all(home_);
  }

  // A failed ASSERT leaves only this helper, not the calling test, which goes on without the file.
  void WriteLibrary(const std::string& file, int type, const std::string& name) {
    ModelLibrary library;
    ModelEntry* model = AddModel(library, type);
    ASSERT_NE(model, nullptr);
    model->name = name;
    ASSERT_EQ(WriteModelLibrary(library, (home_ / "data" / file).string()), 0);
  }

  // Matches the end of the title, case-sensitively, and gives null when no library window fits.
  CLBRFrame* LibraryWindow(const std::string& file) {
    for (MdiChildFrame* frame : TheMainFrame->ChildFrames()) {
      auto* library = dynamic_cast<CLBRFrame*>(frame);
      if (library != nullptr && library->GetTitle().ends_with(file)) return library;
    }
    return nullptr;
  }

  // The Find command of the library window, answered from inside the dialog.
  void RunFind(const std::function<void(CLBRFindDlg&)>& answer) {
    bool answered = false;
    // The hook captures locals by reference, so it must be cleared before this function returns.
    SetModalDialogTestHook([&](QDialog& dialog) {
      if (auto* find = dynamic_cast<CLBRFindDlg*>(&dialog)) {
        answered = true;
        answer(*find);
      }
    });
    TheMainFrame->OnCommand(kCommandFindModel);
    SetModalDialogTestHook(nullptr);
    // Without this check, a Find command that opened no dialog would skip every expectation in the
    // answer and still pass.
    EXPECT_TRUE(answered);
  }

  std::filesystem::path home_;
  std::unique_ptr<CQuanterelApp> app_;
  std::vector<std::string> messages_;
};

TEST_F(ModelFindDialogTest, FindsInTheShownTypeInTheLibraryAndOnDisk) {
  WriteLibrary("DIODES.LBR", kModelDiode, "DMOD");
  WriteLibrary("TRANS.LBR", kModelNpn, "QFAR");
  AnswerFileDialogsWith(home_ / "data" / "DIODES.LBR");
  TheMainFrame->OnCommand(kCommandOpenFile);
  SetModalDialogTestHook(nullptr);
  CLBRFrame* diodes = LibraryWindow("DIODES.LBR");
  ASSERT_NE(diodes, nullptr);

  RunFind([&](CLBRFindDlg& dialog) {
    auto radio = [&](int id) { return static_cast<QRadioButton*>(FindControl(dialog, id)); };
    EXPECT_TRUE(radio(kFindModelCurrentType)->isChecked());
    TypeIntoControl(dialog, kFindModelName, "dmod");
    ClickButtonAsUser(*static_cast<QAbstractButton*>(FindControl(dialog, kIdOk)));
    // Lower-case "dmod" has to match the stored DMOD, since a miss would have added a message.
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(dialog.isVisible());
    // Not in this library: the message, and the dialog stays.
    ClickButtonAsUser(*radio(kFindModelCurrentLibrary));
    TypeIntoControl(dialog, kFindModelName, "QFAR");
    ClickButtonAsUser(*static_cast<QAbstractButton*>(FindControl(dialog, kIdOk)));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("No items found."), std::string::npos);
    SaveScreenshot(dialog, "model_find_dialog");
    // On disk: the other library opens on the model.
    ClickButtonAsUser(*radio(kFindModelDisk));
    ClickButtonAsUser(*static_cast<QAbstractButton*>(FindControl(dialog, kIdOk)));
    // QFAR is still in the name field from the failed search; the count staying at 1 means the
    // disk search raised no second message.
    EXPECT_EQ(messages_.size(), 1u);
    ClickButtonAsUser(*static_cast<QAbstractButton*>(FindControl(dialog, kIdCancel)));
  });
  CLBRFrame* transistors = LibraryWindow("TRANS.LBR");
  ASSERT_NE(transistors, nullptr);
  ASSERT_NE(transistors->LibraryView().CurrentModel(), nullptr);
  EXPECT_EQ(transistors->LibraryView().CurrentModel()->name, "QFAR");

  // The next Find offers the last text and scope.
  RunFind([](CLBRFindDlg& dialog) {
    // Nothing is typed here, so the values come from the earlier dialog, even though that one was
    // closed with Cancel.
    EXPECT_EQ(static_cast<QLineEdit*>(FindControl(dialog, kFindModelName))->text(), "QFAR");
    EXPECT_TRUE(static_cast<QRadioButton*>(FindControl(dialog, kFindModelDisk))->isChecked());
    ClickButtonAsUser(*static_cast<QAbstractButton*>(FindControl(dialog, kIdCancel)));
  });
}

}  // namespace
