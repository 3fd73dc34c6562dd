// The calculator, the Tip of the Day, the About box and the Preferences sheet's palette pages,
// worked through the running program's main window the way a user works them.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/calculator.h"
#include "app/settings_data_file.h"
#include "app/tips_file.h"
#include "app/ui/calculator_dialog.h"
#include "app/ui/component_palette.h"
#include "app/ui/main_frame.h"
#include "app/ui/preferences_sheet.h"
#include "app/ui/quanterel_app.h"
#include "app/ui/tip_dialog.h"
#include "core/file_names.h"
#include "core/last_used.h"
#include "core/message_buttons.h"
#include "engine/gmin_stepping.h"
#include "engine/simulation_options.h"
#include "framework/color_slots.h"
#include "framework/toolbar_buttons.h"
#include "framework/ui/message_box.h"
#include "platform/system/locations.h"
#include "platform/ui/command_state.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

constexpr int kWindowsMenu = 3;
constexpr int kOptionsMenu = 4;
constexpr int kHelpMenu = 7;
// The Preferences sheet's Common Options page and its "Gmin Stepping" box.
constexpr int kOperationalPageTemplate = 18412;
constexpr int kGminSteppingBoxId = 19718;

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

template <class T>
T& ControlOf(QWidget& dialog, int id) {
  auto* control = qobject_cast<T*>(FindControl(dialog, id));
  EXPECT_NE(control, nullptr) << id;
  return *control;
}

void ClickButton(QWidget& dialog, int id) {
  ClickButtonAsUser(ControlOf<QAbstractButton>(dialog, id));
}

// Replaces a field's text the way a user does: select all, type.
void TypeInto(QLineEdit& field, const QString& text) {
  field.setFocus();
  KeyClick(field, Qt::Key_A, Qt::ControlModifier);
  KeyClick(field, Qt::Key_Delete);
  KeyClicks(field, text);
}

class ShellDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = PrepareProgramHome("qntr_shell_");
    LastCalculatorExpression().clear();
    SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
      messages_.push_back(box.Text());
      box.ClickButton(kButtonYes);
    });
  }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    if (TheMainFrame != nullptr) CloseMainWindow();
    SetMessageBoxTestHook(nullptr);
    app_.reset();
    EndQuitRequest();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearPendingQuitRequest();
    ResetSettingsDataFile();
    FreeProgramDirectory();
    SetProgramDataDirectory(QNTR_DATA_DIR);
    std::filesystem::remove_all(home_);
  }

  // Starts the program; `startup_dialog` answers whatever dialog start-up shows (the Tip of the
  // Day), and the titles of those dialogs are returned.
  std::vector<std::string> Start(std::function<void(QDialog&)> startup_dialog = [](QDialog&) {}) {
    std::vector<std::string> shown;
    SetModalDialogTestHook([&](QDialog& dialog) {
      shown.push_back(dialog.windowTitle().toStdString());
      startup_dialog(dialog);
    });
    app_ = std::make_unique<CQuanterelApp>(std::vector<std::string>{});
    EXPECT_TRUE(app_->InitInstance());
    SetModalDialogTestHook(nullptr);
    EXPECT_NE(TheMainFrame, nullptr);
    return shown;
  }

  void CloseMainWindow() {
    TheMainFrame->close();
    EndQuitRequest();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void EndQuitRequest() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }

  // Opens the menu and chooses the item, as a user does; a modal dialog it runs is handed to
  // `answer` from inside its loop.
  static void ChooseMenuItem(int menu, int id, std::function<void(QDialog&)> answer = nullptr) {
    if (answer) SetModalDialogTestHook(std::move(answer));
    QMenu* popup = TheMainFrame->MenuPopupAt(menu);
    ASSERT_NE(popup, nullptr);
    emit popup->aboutToShow();
    QAction* item = TheMainFrame->FindMenuItem(id);
    ASSERT_NE(item, nullptr) << id;
    ASSERT_TRUE(item->isEnabled()) << id;
    item->trigger();
    SetModalDialogTestHook(nullptr);
  }

  std::filesystem::path home_;
  std::unique_ptr<CQuanterelApp> app_;
  std::vector<std::string> messages_;
};

// ---- The calculator.

// Types the expression, presses Calculate and returns what the result area shows.
std::string Calculate(CCalcDlg& calculator, const QString& expression) {
  auto& combo = ControlOf<QComboBox>(calculator, kCalculatorExpressionId);
  TypeInto(*combo.lineEdit(), expression);
  ClickButton(calculator, kCalculatorCalculateId);
  return ControlText(*FindControl(calculator, kCalculatorResultId));
}

std::string Result(CCalcDlg& calculator) { return ControlText(*FindControl(calculator, kCalculatorResultId)); }

TEST_F(ShellDialogsTest, TheCalculatorShowsValuesInTheChosenFormatAndKeepsItsHistory) {
  // A global include file whose definitions the calculator uses.
  std::ofstream(home_ / "data" / "QNTR.INC") << ".DEFINE GAIN 2.5\n";
  Start();
  ChooseMenuItem(kWindowsMenu, kCommandCalculator);
  ASSERT_NE(Calculator(), nullptr);
  CCalcDlg& calculator = *Calculator();
  EXPECT_TRUE(calculator.isVisible());
  EXPECT_FALSE(calculator.isModal());
  EXPECT_EQ(calculator.windowTitle().toStdString(), "Calculator");
  EXPECT_TRUE(TheMainFrame->CommandStateOf(kCommandCalculator).checked);

  // The default format: 16 digits, scientific.
  EXPECT_TRUE(ControlOf<QAbstractButton>(calculator, kFormatScientific).isChecked());
  EXPECT_EQ(ControlText(*FindControl(calculator, kFormatDigits)), "16");

  ClickButton(calculator, kFormatEngineering);
  TypeInto(ControlOf<QLineEdit>(calculator, kFormatDigits), "4");
  // An unscaled engineering value ends in a blank where a suffix would stand.
  struct Case {
    const char* expression;
    const char* result;
  };
  for (const Case& c : {Case{"2*PI", "6.2832 "}, Case{"1K / 8", "125 "}, Case{"GAIN * 4", "10 "},
                        Case{"SQRT(2)*1MEG", "1.4142M"}, Case{"1/3000", "333.3333u"}}) {
    EXPECT_EQ(Calculate(calculator, c.expression), c.result) << c.expression;
    EXPECT_FALSE(calculator.Stale());
  }
  EXPECT_TRUE(SaveScreenshot(calculator, "calculator"));
  // Enter in the expression box calculates too.
  auto& typed = *ControlOf<QComboBox>(calculator, kCalculatorExpressionId).lineEdit();
  TypeInto(typed, "3*3");
  KeyClick(typed, Qt::Key_Return);
  EXPECT_EQ(Result(calculator), "9 ");

  // A new digit count or format shows the value again at once.
  EXPECT_EQ(Calculate(calculator, "2*PI"), "6.2832 ");
  TypeInto(ControlOf<QLineEdit>(calculator, kFormatDigits), "2");
  EXPECT_EQ(Result(calculator), "6.28 ");
  ClickButton(calculator, kFormatScientific);
  EXPECT_EQ(Result(calculator), "6.28E+00");
  // The format chosen is the program's calculator format.
  EXPECT_EQ(Preferences().calculator_format.code, "2E");

  // A complex value shows its imaginary part on a second line.
  EXPECT_EQ(Calculate(calculator, "SQRT(-4)+1"), "1.00E+00\ni=2.00E+00");

  // An error shows in the result area; the digit count then does not evaluate again.
  const std::string error = Calculate(calculator, "2*(3");
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(calculator.Stale());
  TypeInto(ControlOf<QLineEdit>(calculator, kFormatDigits), "5");
  EXPECT_EQ(Result(calculator), error);
  EXPECT_TRUE(SaveScreenshot(calculator, "calculator_error"));

  // The expressions that worked are offered again, most recent first, each once; the typed text
  // is kept normalised.
  EXPECT_EQ(Calculate(calculator, "1K / 8"), "1.25000E+02");
  auto& combo = ControlOf<QComboBox>(calculator, kCalculatorExpressionId);
  ASSERT_GE(combo.count(), 5);
  EXPECT_EQ(combo.itemText(0).toStdString(), LastCalculatorExpression());
  EXPECT_EQ(combo.currentText().toStdString(), LastCalculatorExpression());
  int times = 0;
  for (int i = 0; i < combo.count(); ++i) times += combo.itemText(i) == combo.itemText(0) ? 1 : 0;
  EXPECT_EQ(times, 1);

  // Close ends it; the command opens it again with the last expression typed.
  ClickButton(calculator, kCalculatorCloseId);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Calculator(), nullptr);
  ChooseMenuItem(kWindowsMenu, kCommandCalculator);
  ASSERT_NE(Calculator(), nullptr);
  EXPECT_EQ(ControlOf<QComboBox>(*Calculator(), kCalculatorExpressionId).currentText().toStdString(),
            LastCalculatorExpression());
  EXPECT_EQ(Result(*Calculator()), "");
  KeyClick(*Calculator(), Qt::Key_Escape);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Calculator(), nullptr);

  // The history is saved with the settings.
  CloseMainWindow();
  const std::string saved = ReadWhole(home_ / "config" / "qntr.dat");
  EXPECT_NE(saved.find("[Last Used Calculator Expressions]\r\nMax=10\r\nEXPRESSION_1=1K / 8\r\n"), std::string::npos)
      << saved;
}

// ---- The Tip of the Day.

std::string ShownTitle(CTipDlg& dialog) {
  const std::optional<std::string>& text = dialog.TipWindow().Text();
  return text ? std::string(TipTitle(*text)) : std::string("(none)");
}

TEST_F(ShellDialogsTest, TipsShowInTurnAtStartUpAndFromTheHelpMenu) {
  std::vector<std::string> titles;
  bool every_tip_fits = true;
  int tip_count = 0;
  // Start-up shows the first tip; Next Tip goes through all of them and back to the start.
  const std::vector<std::string> shown = Start([&](QDialog& dialog) {
    auto& tips = dynamic_cast<CTipDlg&>(dialog);
    EXPECT_TRUE(ControlOf<QCheckBox>(tips, kTipShowId).isChecked());
    titles.push_back(ShownTitle(tips));
    EXPECT_TRUE(SaveScreenshot(tips, "tip_of_the_day"));
    for (int i = 0; i < 100 && (i == 0 || ShownTitle(tips) != titles.front()); ++i) {
      ClickButton(tips, kTipNextId);
      every_tip_fits = every_tip_fits && tips.TipWindow().DrawnHeight() <= tips.TipWindow().height();
      if (ShownTitle(tips) != titles.front()) titles.push_back(ShownTitle(tips));
    }
    tip_count = static_cast<int>(titles.size());
    // Unticking the box and leaving with Esc keeps showing tips at start-up.
    ClickButton(tips, kTipShowId);
    KeyClick(tips, Qt::Key_Escape);
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"Tip of the Day"}));
  ASSERT_GT(tip_count, 10);
  EXPECT_EQ(titles[0], "Choosing components quickly");
  EXPECT_EQ(titles[1], "Engineering suffixes");
  EXPECT_TRUE(every_tip_fits);
  EXPECT_EQ(Tips().show, 1);
  EXPECT_EQ(Tips().index, 1);  // one more than the first tip shown again

  // The Help menu shows the next tip; Close takes the unticked box.
  std::string from_menu;
  ChooseMenuItem(kHelpMenu, kCommandTipOfTheDay, [&](QDialog& dialog) {
    auto& tips = dynamic_cast<CTipDlg&>(dialog);
    from_menu = ShownTitle(tips);
    ClickButton(tips, kTipShowId);
    ClickButton(tips, kTipCloseId);
  });
  EXPECT_EQ(from_menu, titles[1]);
  EXPECT_EQ(Tips().show, 0);
  EXPECT_EQ(Tips().index, 2);

  // Without the tips file the dialog says why, and where it looked.
  SetProgramDataDirectory((home_ / "data").string());
  FreeProgramDirectory();
  std::string missing;
  ChooseMenuItem(kHelpMenu, kCommandTipOfTheDay, [&](QDialog& dialog) {
    auto& tips = dynamic_cast<CTipDlg&>(dialog);
    missing = tips.TipWindow().Text().value_or("");
    EXPECT_TRUE(SaveScreenshot(tips, "tip_of_the_day_missing_file"));
    ClickButton(tips, kTipCloseId);
  });
  EXPECT_NE(missing.find("\n" + (home_ / "data" / "tip.qx6").string()), std::string::npos) << missing;
  SetProgramDataDirectory(QNTR_DATA_DIR);
  FreeProgramDirectory();

  // The settings keep the choice: the next start shows no tip.
  CloseMainWindow();
  EXPECT_NE(ReadWhole(home_ / "config" / "qntr.dat").find("[Tip]\r\nShow=No\r\nIndex=3\r\n"), std::string::npos);
  EXPECT_TRUE(Start().empty());
}

TEST_F(ShellDialogsTest, TheAboutBoxNamesTheProgram) {
  Start();
  std::string title, text;
  ChooseMenuItem(kHelpMenu, kCommandAbout, [&](QDialog& dialog) {
    title = dialog.windowTitle().toStdString();
    text = ControlText(*FindControl(dialog, kAboutTextId));
    EXPECT_TRUE(SaveScreenshot(dialog, "about_box"));
    ClickButton(dialog, kIdOk);
  });
  EXPECT_EQ(title, "About Quanterel");
  EXPECT_EQ(text, "Quanterel Version 6.00\nCircuit design and simulation");
}

// ---- The Preferences sheet's palette pages.

// Opens Preferences, clicks the tab of the page made from `page_template` and lets `act` work
// it; a colour chooser that opens meanwhile confirms `chosen`.
void OnPreferencesPage(int page_template, std::function<void(CPreferencesSheet&, QWidget&)> act,
                       QColor chosen = QColor()) {
  bool found = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    if (auto* chooser = qobject_cast<QColorDialog*>(&dialog)) {
      chooser->setCurrentColor(chosen);
      chooser->accept();
      return;
    }
    auto* sheet = dynamic_cast<CPreferencesSheet*>(&dialog);
    if (sheet == nullptr) return;
    for (int i = 0; i < sheet->PageCount(); ++i) {
      if (sheet->Page(i)->templateId != page_template) continue;
      sheet->SetActivePage(i);
      found = true;
      act(*sheet, *sheet->Page(i));
      return;
    }
  });
  QMenu* options = TheMainFrame->MenuPopupAt(kOptionsMenu);
  emit options->aboutToShow();
  TheMainFrame->FindMenuItem(kCommandPreferences)->trigger();
  SetModalDialogTestHook(nullptr);
  EXPECT_TRUE(found) << page_template;
}

TEST_F(ShellDialogsTest, TheComponentPalettesPageNamesAndShowsThePalettes) {
  Start();
  CComponentToolBar& bar = *TheMainFrame->Palette(1);
  ASSERT_GT(bar.count(), 0);
  const std::string first_name = PaletteNames()[1];
  const std::string third_name = PaletteNames()[2];
  OnPreferencesPage(kComponentPalettesTemplate, [&](CPreferencesSheet& sheet, QWidget& page) {
    EXPECT_EQ(ControlText(*FindControl(page, kFirstPaletteNameId + 1)), first_name);
    EXPECT_EQ(ControlOf<QCheckBox>(page, kFirstPaletteShowId + 1).isChecked(), bar.visible_setting != 0);
    TypeInto(ControlOf<QLineEdit>(page, kFirstPaletteNameId + 1), "My Parts");
    if (!ControlOf<QCheckBox>(page, kFirstPaletteShowId + 1).isChecked()) ClickButton(page, kFirstPaletteShowId + 1);
    // An emptied name keeps the palette's name.
    TypeInto(ControlOf<QLineEdit>(page, kFirstPaletteNameId + 2), "");
    EXPECT_TRUE(SaveScreenshot(sheet, "preferences_component_palettes"));
    ClickButton(sheet, kIdOk);
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(PaletteNames()[1], "My Parts");
  EXPECT_EQ(PaletteNames()[2], third_name);
  EXPECT_EQ(bar.windowTitle().toStdString(), "My Parts");
  EXPECT_EQ(bar.List().toolTip().toStdString(), "My Parts (Ctrl+2)");
  EXPECT_EQ(TheMainFrame->CommandStateOf(kFirstPaletteCommand + 1).text, "&2:My Parts\tCtrl+2");
  EXPECT_EQ(bar.visible_setting, 1);
  EXPECT_TRUE(bar.isVisible());

  // Cancel after Apply puts back the names and settings the page opened with.
  OnPreferencesPage(kComponentPalettesTemplate, [&](CPreferencesSheet& sheet, QWidget& page) {
    TypeInto(ControlOf<QLineEdit>(page, kFirstPaletteNameId + 1), "Renamed");
    ClickButton(page, kFirstPaletteShowId + 1);
    ClickButton(sheet, kIdApplyNow);
    EXPECT_EQ(bar.windowTitle().toStdString(), "Renamed");
    EXPECT_EQ(bar.visible_setting, 0);
    ClickButton(sheet, kIdCancel);
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(PaletteNames()[1], "My Parts");
  EXPECT_EQ(bar.windowTitle().toStdString(), "My Parts");
  EXPECT_EQ(bar.visible_setting, 1);
  EXPECT_TRUE(bar.isVisible());
}

TEST_F(ShellDialogsTest, TheColorPalettesPageChangesAColourThroughTheChooser) {
  Start();
  const uint32_t original = PaletteColor(20, true);
  const QColor chosen(10, 20, 30);
  OnPreferencesPage(
      kColorPalettesTemplate,
      [&](CPreferencesSheet& sheet, QWidget& page) {
        // Swatches for colours 16-63 only.
        EXPECT_EQ(FindControl(page, kPaletteGridFirstId + 15), nullptr);
        ASSERT_NE(FindControl(page, kPaletteGridFirstId + 63), nullptr);
        QWidget& swatch = *FindControl(page, kPaletteGridFirstId + 20);
        MouseClickAt(swatch);
        // The swatch shows the colour chosen; the palette keeps the old one until OK.
        EXPECT_EQ(swatch.grab().toImage().pixelColor(swatch.width() / 2, swatch.height() / 2), chosen);
        EXPECT_EQ(ColorRef(20), original);
        EXPECT_TRUE(SaveScreenshot(sheet, "preferences_color_palettes"));
        ClickButton(sheet, kIdOk);
      },
      chosen);
  EXPECT_EQ(PaletteColor(20, true), 10u | 20u << 8 | 30u << 16);
  EXPECT_EQ(PaletteEntryCount(), kPaletteSize);

  // Cancel after Apply brings the palette back to what it was when the sheet opened.
  OnPreferencesPage(
      kColorPalettesTemplate,
      [&](CPreferencesSheet& sheet, QWidget& page) {
        MouseClickAt(*FindControl(page, kPaletteGridFirstId + 21));
        ClickButton(sheet, kIdApplyNow);
        EXPECT_EQ(ColorRef(21), 200u | 100u << 8 | 50u << 16);
        ClickButton(sheet, kIdCancel);
      },
      QColor(200, 100, 50));
  EXPECT_EQ(PaletteColor(20, true), 10u | 20u << 8 | 30u << 16);
  EXPECT_NE(PaletteColor(21, true), 200u | 100u << 8 | 50u << 16);
  EXPECT_EQ(PaletteEntryCount(), kPaletteSize);
}

}  // namespace

TEST_F(ShellDialogsTest, TheGminSteppingBoxDecidesWhetherRunsFallBackToGminStepping) {
  Start();
  ASSERT_TRUE(GminSteppingPreference);
  // Unticked and OK: the next run finds no Gmin stepping; ticked again but cancelled: still none.
  OnPreferencesPage(kOperationalPageTemplate, [&](CPreferencesSheet& sheet, QWidget& page) {
    ASSERT_TRUE(ControlOf<QCheckBox>(page, kGminSteppingBoxId).isChecked());
    ClickButton(page, kGminSteppingBoxId);
    ClickButton(sheet, kIdOk);
  });
  QCoreApplication::processEvents();
  EXPECT_EQ(Preferences().gmin_stepping, 0);
  EXPECT_FALSE(GminSteppingPreference);
  OnPreferencesPage(kOperationalPageTemplate, [&](CPreferencesSheet& sheet, QWidget& page) {
    ClickButton(page, kGminSteppingBoxId);
    ClickButton(sheet, kIdApplyNow);
    EXPECT_TRUE(GminSteppingPreference);
    ClickButton(sheet, kIdCancel);
  });
  QCoreApplication::processEvents();
  EXPECT_FALSE(GminSteppingPreference);
  // The choice is saved and read at the next start.
  CloseMainWindow();
  EXPECT_NE(ReadWhole(home_ / "config" / "qntr.dat").find("\r\nGmin Stepping=No\r\n"), std::string::npos);
  app_.reset();
  GminSteppingPreference = true;
  Start();
  EXPECT_FALSE(GminSteppingPreference);
}
