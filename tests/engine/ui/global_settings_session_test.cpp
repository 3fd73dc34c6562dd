// The Global Settings dialog worked the way a user works it, in the running program: opened from
// the Options menu, its Default button clicked with the mouse shows the option table's default
// texts whatever the settings and the run hold, and OK makes them the settings and the run's
// values.
#include <filesystem>
#include <string>

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "app/ui/command_ids.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "engine/ui/global_settings_dialog.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

constexpr int kRelTolField = 5627;
constexpr int kGminField = 5618;
constexpr int kItl1Field = 5619;

class GlobalSettingsSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = PrepareProgramHome("qntr_global_settings_");
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
  }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    EndProgramForTest(app_, home_);
  }

  static std::string FieldText(QDialog& dialog, int id) {
    return static_cast<QLineEdit*>(FindControl(dialog, id))->text().toStdString();
  }

  std::filesystem::path home_;
  std::unique_ptr<CQuanterelApp> app_;
};

TEST_F(GlobalSettingsSessionTest, DefaultShowsTheTableDefaultsNotTheSettingsOrTheRun) {
  // Settings away from the defaults, loaded into the run, and a run value that no text gives.
  SimulationOptionTexts[FindSimulationOption("RELTOL")] = "3m";
  SimulationOptionTexts[FindSimulationOption("GMIN")] = "5p";
  SimulationOptionTexts[FindSimulationOption("ITL1")] = "250";
  MethodSetting = kMethodGear;
  LoadSimulationOptions(ThreadRun(), OptionRows::kAll);
  ThreadRun().options.ITL1 = 7;

  std::string before, after_reltol, after_gmin, after_itl1;
  bool trapezoid = false;
  bool default_enabled = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    before = FieldText(dialog, kRelTolField);
    auto* default_button = static_cast<QAbstractButton*>(FindControl(dialog, CGlobalSettingsDlg::kDefaultButtonId));
    default_enabled = default_button->isEnabled();
    ClickButtonAsUser(*default_button);
    after_reltol = FieldText(dialog, kRelTolField);
    after_gmin = FieldText(dialog, kGminField);
    after_itl1 = FieldText(dialog, kItl1Field);
    trapezoid = static_cast<QRadioButton*>(FindControl(dialog, kMethodTrapezoidControl))->isChecked();
    EXPECT_TRUE(SaveScreenshot(dialog, "global_settings_session_default"));
    ClickButtonAsUser(*static_cast<QAbstractButton*>(FindControl(dialog, kIdOk)));
  });
  ChooseMainMenuItem(kCommandGlobalSettings);
  SetModalDialogTestHook(nullptr);

  EXPECT_EQ(before, "3m");
  EXPECT_TRUE(default_enabled);
  const SimulationOptionRow& reltol = SimulationOptionTable[FindSimulationOption("RELTOL")];
  EXPECT_EQ(after_reltol, reltol.defaultText);
  EXPECT_EQ(after_reltol, "1m");
  EXPECT_EQ(after_gmin, "1p");
  EXPECT_EQ(after_itl1, SimulationOptionTable[FindSimulationOption("ITL1")].defaultText);
  EXPECT_TRUE(trapezoid);
  // OK made the defaults the settings and the run's values.
  EXPECT_EQ(SimulationOptionTexts[FindSimulationOption("RELTOL")], "1m");
  EXPECT_EQ(MethodSetting, kMethodTrapezoid);
  EXPECT_DOUBLE_EQ(ThreadRun().options.RELTOL, 0.001);
  EXPECT_DOUBLE_EQ(ThreadRun().expr.values.gmin, 1e-12);
  EXPECT_EQ(ThreadRun().methodInUse, kMethodTrapezoid);
}

}  // namespace
