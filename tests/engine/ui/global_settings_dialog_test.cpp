/*
 * Drives the settings dialog through a hook that gets the open QDialog while DoModal runs, then
 * checks what OK, Escape and Default left behind. A value travels from a field to the option texts
 * and MethodSetting, and from there into the RunContext the dialog was opened for. The texts, the
 * method, the message routes and the hook are shared by the whole process, so the fixture puts
 * them back around each test and builds its run only after the defaults are loaded.
 */
#include "engine/ui/global_settings_dialog.h"

#include <memory>
#include <string>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "app/settings_data_file.h"
#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "expr/expr_engine_values.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/support/temporary_folder.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

// Control ids passed to FindControl. The first three are read as line edits, the last is clicked
// as a button, so they must agree with the ids the dialog gives its controls.
constexpr int kRelTol = 5627;
constexpr int kGmin = 5618;
constexpr int kItl1 = 5619;
constexpr int kNoOutMsg = 5624;

class GlobalSettingsDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ResetProgramState();
    ResetSimulationOptions();
    // The texts have to be in place before the load, which turns them into the numeric options.
    SetDefaultOptionTexts(kDefaultEveryText);
    LoadSimulationOptions();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
    // A run that starts from the settings as they now stand.
    run_ = std::make_unique<RunContext>();
  }
  // The hook is cleared because it may hold references to locals of a finished test, and the
  // routes are reset while sink_ still exists.
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    ResetMessageRoutes();
    ResetSimulationOptions();
    ResetProgramState();
  }

  // Runs the dialog over the test's run with a hook; returns its result.
  int Run(std::function<void(QDialog&)> hook, bool analysis_open = false) {
    // The hook must be set before DoModal, which blocks until the dialog ends. One test's hook
    // only reads fields and clicks nothing, so DoModal also has to come back once the hook
    // returns.
    SetModalDialogTestHook(std::move(hook));
    CGlobalSettingsDlg dialog(nullptr, *run_, analysis_open);
    return dialog.DoModal();
  }

  // The cast is unchecked, so the id has to name an existing QLineEdit.
  static QLineEdit& Field(QDialog& dialog, int id) { return *static_cast<QLineEdit*>(FindControl(dialog, id)); }
  static void Click(QDialog& dialog, int id) { static_cast<QAbstractButton*>(FindControl(dialog, id))->click(); }

  RecordingMessageSink sink_;
  std::unique_ptr<RunContext> run_;
};

TEST_F(GlobalSettingsDialogTest, OkStoresAnOptionAndTheSettingsFileKeepsIt) {
  EXPECT_EQ(Run([](QDialog& dialog) {
              EXPECT_EQ(Field(dialog, kRelTol).text().toStdString(), "1m");
              EXPECT_TRUE(static_cast<QRadioButton*>(FindControl(dialog, kMethodTrapezoidControl))->isChecked());
              EXPECT_TRUE(SaveScreenshot(dialog, "global_settings_dialog"));
              // The blanks must be trimmed on OK, since the saved file is expected to hold exactly
              // "2m".
              Field(dialog, kRelTol).setText("  2m ");
              Click(dialog, kNoOutMsg);
              Click(dialog, kMethodGearControl);
              Click(dialog, kIdOk);
            }),
            kIdOk);
  EXPECT_DOUBLE_EQ(run_->options.RELTOL, 0.002);
  EXPECT_EQ(run_->options.NOOUTMSG, 1);
  // OK has to update both the setting that is saved and the method the run uses.
  EXPECT_EQ(MethodSetting, kMethodGear);
  EXPECT_EQ(run_->methodInUse, kMethodGear);

  TemporaryFolder folder;
  SetSettingsFilePath(folder.Path("qntr.dat"));
  ASSERT_EQ(SaveSettingsDataFile(), 0);
  const std::string saved = folder.Read("qntr.dat");
  // The line breaks on both sides make the match cover a whole line, so a longer value such as 2m5
  // would not pass.
  EXPECT_NE(saved.find("\r\nRELTOL=2m\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\nNOOUTMSG=1\r\n"), std::string::npos);
  EXPECT_NE(saved.find("\r\nMETHOD=GEAR\r\n"), std::string::npos);

  // Read back into the defaults, the file gives the option again.
  ResetSimulationOptions();
  // Going back to the default 1m first means that 0.002 can only come from the file.
  SetDefaultOptionTexts(kDefaultEveryText);
  ASSERT_EQ(LoadStartupSettings(), 0);
  EXPECT_DOUBLE_EQ(ThreadRun().options.RELTOL, 0.002);
  ResetSettingsDataFile();
}

TEST_F(GlobalSettingsDialogTest, OutOfRangeNumbersAreClampedAndShownClampedNextTime) {
  Run([](QDialog& dialog) {
    Field(dialog, kRelTol).setText("0");
    // Text that is no number ends at the lower bound of ITL1, 1, just as 0 is raised to 1e-50 for
    // RELTOL.
    Field(dialog, kItl1).setText("bad");
    Click(dialog, kIdOk);
  });
  EXPECT_EQ(run_->options.RELTOL, 1e-50);
  EXPECT_EQ(run_->options.ITL1, 1);
  std::string shown_reltol, shown_itl1;
  // A second dialog is built from the stored settings, so it shows whether the clamped value was
  // written back as text and not just put into the run.
  Run([&](QDialog& dialog) {
    shown_reltol = Field(dialog, kRelTol).text().toStdString();
    shown_itl1 = Field(dialog, kItl1).text().toStdString();
  });
  EXPECT_EQ(shown_reltol, "1e-50");
  EXPECT_EQ(shown_itl1, "1");
}

TEST_F(GlobalSettingsDialogTest, EscapeKeepsTheOptionsAndDefaultRestoresEveryText) {
  EXPECT_EQ(Run([](QDialog& dialog) {
              Field(dialog, kRelTol).setText("5m");
              QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
              // sendEvent delivers the key at once, and QDialog treats Escape as a rejection, so
              // the typed 5m is dropped and RELTOL stays at 1m, which is 0.001.
              QApplication::sendEvent(&dialog, &escape);
            }),
            kIdCancel);
  EXPECT_DOUBLE_EQ(run_->options.RELTOL, 0.001);

  SimulationOptionTexts[FindSimulationOption("RELTOL")] = "3m";
  MethodSetting = kMethodGear;
  Run([](QDialog& dialog) {
    // Default has to replace an edit not yet stored (1n) as well as a stored setting (3m).
    Field(dialog, kGmin).setText("1n");
    Click(dialog, CGlobalSettingsDlg::kDefaultButtonId);
    EXPECT_EQ(Field(dialog, kRelTol).text().toStdString(), "1m");
    EXPECT_EQ(Field(dialog, kGmin).text().toStdString(), "1p");
    Click(dialog, kIdOk);
  });
  EXPECT_EQ(SimulationOptionTexts[FindSimulationOption("RELTOL")], "1m");
  EXPECT_EQ(MethodSetting, kMethodTrapezoid);
}

TEST_F(GlobalSettingsDialogTest, DuringAnAnalysisOnlyTheOptionsChangeableInARunAreEnabled) {
  // 2p differs from both the default 1p and the 5p typed later, so the last check tells an
  // untouched text from a reset or a read-back one.
  SimulationOptionTexts[FindSimulationOption("GMIN")] = "2p";
  // Each flag starts opposite to the expected result, so the test fails if the hook does not run.
  bool gmin_enabled = true, reltol_enabled = false, default_enabled = true, gear_enabled = false;
  Run([&](QDialog& dialog) {
    gmin_enabled = FindControl(dialog, kGmin)->isEnabled();
    reltol_enabled = FindControl(dialog, kRelTol)->isEnabled();
    default_enabled = FindControl(dialog, CGlobalSettingsDlg::kDefaultButtonId)->isEnabled();
    gear_enabled = FindControl(dialog, kMethodGearControl)->isEnabled();
    EXPECT_TRUE(SaveScreenshot(dialog, "global_settings_dialog_during_run"));
    Field(dialog, kGmin).setText("5p");  // a disabled field is not read back
    Click(dialog, kIdOk);
  }, true);
  EXPECT_FALSE(gmin_enabled);
  EXPECT_TRUE(reltol_enabled);
  EXPECT_FALSE(default_enabled);
  EXPECT_TRUE(gear_enabled);
  EXPECT_EQ(SimulationOptionTexts[FindSimulationOption("GMIN")], "2p");
}

TEST_F(GlobalSettingsDialogTest, OkLoadsTheValuesIntoTheRunItWasOpenedFor) {
  RunContext run;
  const double thread_reltol = ThreadRun().options.RELTOL;
  // Run() is bypassed because it opens the dialog over run_, while this test needs a separate run
  // to show that the thread's run keeps its RELTOL.
  SetModalDialogTestHook([](QDialog& dialog) {
    Field(dialog, kRelTol).setText("4m");
    Click(dialog, kMethodGearControl);
    Click(dialog, kIdOk);
  });
  CGlobalSettingsDlg dialog(nullptr, run, false);
  EXPECT_EQ(dialog.DoModal(), kIdOk);
  EXPECT_DOUBLE_EQ(run.options.RELTOL, 0.004);
  EXPECT_EQ(run.methodInUse, kMethodGear);
  EXPECT_DOUBLE_EQ(ThreadRun().options.RELTOL, thread_reltol);
}

}  // namespace
