// A scripted session through the dialogs a user reaches from the menus: the schematic's, the
// program's settings, the editors and designers, and each analysis's Limits and tool dialogs.
// A label names its field with a mnemonic ("&Run Options"); a label without a buddy field draws
// its text as written, so its '&' shows to the user. No dialog shows such a label.
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <gtest/gtest.h>

#include "app/ui/calculator_dialog.h"
#include "app/ui/command_ids.h"
#include "app/ui/default_properties_sheet.h"
#include "app/ui/main_frame.h"
#include "app/ui/new_dialog.h"
#include "app/ui/preferences_sheet.h"
#include "app/ui/tip_dialog.h"
#include "core/message_buttons.h"
#include "editors/schematic/ui/attribute_display_dialog.h"
#include "editors/schematic/ui/circuit_properties_sheet.h"
#include "editors/schematic/ui/make_macro_command.h"
#include "editors/schematic/ui/schematic_window.h"
#include "filter/ui/filter_sheet.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/document_window.h"
#include "framework/ui/message_box.h"
#include "libraries/components/ui/component_edit_dialog.h"
#include "plots/dsp_control.h"
#include "plots/ui/analysis_menus.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/cursor_goto_sheet.h"
#include "plots/ui/monte_carlo_options_dialog.h"
#include "plots/ui/plot_view.h"
#include "plots/ui/sensitivity_dialog.h"
#include "plots/ui/state_variables_dialog.h"
#include "plots/ui/transfer_function_dialog.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

// Whether the text holds an '&' that marks a mnemonic: one not doubled ("&&" draws one '&').
bool HasMnemonicMark(const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (i + 1 < text.size() && text[i + 1] == u'&') {
      ++i;
      continue;
    }
    return true;
  }
  return false;
}

// Where a window shows a mnemonic '&' as it is: a label without a buddy. Buttons, check boxes
// and group boxes take the mark as their key and underline the letter; they are checked for
// a mark at the very end of their text, which marks nothing and shows.
std::vector<std::string> LiteralMnemonics(const QWidget& window) {
  std::vector<std::string> found;
  const std::string where = window.windowTitle().toStdString();
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (label->isHidden() || label->buddy() != nullptr || label->textFormat() == Qt::RichText) continue;
    if (HasMnemonicMark(label->text())) found.push_back(where + ": label \"" + label->text().toStdString() + "\"");
  }
  const auto ends_with_mark = [](const QString& text) { return text.endsWith(u'&') && !text.endsWith(u"&&"); };
  for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
    if (!button->isHidden() && ends_with_mark(button->text())) {
      found.push_back(where + ": button \"" + button->text().toStdString() + "\"");
    }
  }
  for (const QGroupBox* group : window.findChildren<QGroupBox*>()) {
    if (!group->isHidden() && ends_with_mark(group->title())) {
      found.push_back(where + ": group \"" + group->title().toStdString() + "\"");
    }
  }
  return found;
}

class DialogMnemonicsSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = PrepareProgramHome("qntr_mnemonics_");
    // Boxes the commands ask (warnings, "save changes?") are answered No, else OK.
    SetMessageBoxTestHook([](CMyMessageBoxDlg& box) {
      if (!box.ClickButton(kButtonNo)) box.ClickButton(kButtonOk);
    });
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
    TheMainFrame->resize(1200, 800);
  }
  void TearDown() override {
    SetModalDialogTestHook(nullptr);
    SetMessageBoxTestHook(nullptr);
    EndProgramForTest(app_, home_);
  }

  std::string Example(const std::string& name) { return CopyExample(name, home_ / "data" / name).string(); }

  void Check(const QWidget& window) {
    for (const std::string& text : LiteralMnemonics(window)) shown_.insert(text);
    seen_.insert(window.windowTitle().toStdString());
  }

  // The visible windows other than the main window.
  static std::set<QWidget*> OtherWindows() {
    std::set<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != TheMainFrame && w->isVisible()) windows.insert(w);
    }
    return windows;
  }

  // The menu item is chosen: each modal dialog it runs is checked and closed as with Esc; each
  // window it leaves open (a modeless dialog) is checked, and closed unless `keep`. Returns how
  // many dialogs and windows it showed.
  int Choose(int id, bool keep = false) {
    QAction* item = TheMainFrame->FindMenuItem(id);
    EXPECT_NE(item, nullptr) << id;
    if (item == nullptr) return 0;
    if (auto* menu = qobject_cast<QMenu*>(item->parent())) emit menu->aboutToShow();
    EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
    if (!item->isEnabled()) return 0;
    const std::set<QWidget*> before = OtherWindows();
    int shown = 0;
    SetModalDialogTestHook([&](QDialog& dialog) {
      ++shown;
      QApplication::processEvents();
      Check(dialog);
      dialog.reject();
    });
    item->trigger();
    QApplication::processEvents();
    SetModalDialogTestHook(nullptr);
    Check(*TheMainFrame);
    for (QWidget* window : OtherWindows()) {
      if (before.count(window) != 0) continue;
      ++shown;
      Check(*window);
      if (!keep) window->close();
    }
    QApplication::processEvents();
    return shown;
  }

  fs::path home_;
  std::unique_ptr<CQuanterelApp> app_;
  std::set<std::string> shown_;
  std::set<std::string> seen_;
};

TEST_F(DialogMnemonicsSessionTest, NoDialogReachedFromTheMenusShowsAMnemonicAmpersand) {
  CMDIFrame* frame = OpenThroughFileOpen(Example("rc_filter.cir"));
  ASSERT_NE(frame, nullptr);
  auto* view = dynamic_cast<CCirDraw*>(frame->view);
  ASSERT_NE(view, nullptr);
  QApplication::processEvents();
  // The program's own dialogs and those of the schematic.
  const int program_dialogs[] = {kCommandNew,
                                 kCommandPreferences,
                                 kCommandDefaultProperties,
                                 kCommandGlobalSettings,
                                 kCommandCircuitProperties,
                                 kCommandAttributeDisplay,
                                 kCommandFind,
                                 kCommandTransferFunction,
                                 kCommandSensitivity,
                                 kCommandActiveFilters,
                                 kCommandPassiveFilters,
                                 kComponentEditorCommand,
                                 kCommandShapeEditor,
                                 kCommandCalculator,
                                 kCommandTipOfTheDay,
                                 kCommandAbout};
  for (const int id : program_dialogs) {
    SCOPED_TRACE(id);
    EXPECT_GT(Choose(id), 0) << "command " << id << " showed no dialog";
  }
  // With the whole schematic in a box (Select mode, a drag over the view): its colour, the box
  // stepped and mirrored, and a macro made of it.
  view->setFocus();
  PressKey(*view, Qt::Key_E, Qt::ControlModifier);
  const QRect drawing = view->PaneRect(3);
  DragFromTo(*view, drawing.topLeft() + QPoint(4, 4), drawing.bottomRight() - QPoint(24, 24));
  for (const int id : {kModeColor, kCommandStepBox, kCommandMirrorBox, kCommandMakeMacro}) {
    SCOPED_TRACE(id);
    EXPECT_GT(Choose(id), 0) << "command " << id << " showed no dialog";
  }
  // Each analysis: its Limits dialog, then the dialogs of its Analysis menu; F3 ends it.
  for (const int analysis : {kCommandAnalysisTransient, kCommandAnalysisAc, kCommandAnalysisDc}) {
    SCOPED_TRACE(analysis);
    EXPECT_GT(Choose(analysis, true), 0) << "analysis " << analysis << " opened no window";
    ASSERT_NE(ActivePlotView(), nullptr);
    const int analysis_dialogs[] = {kCommandStepping, kCommandStateVariables, kCommandDspParameters,
                                    kCommandMonteCarloOptions, kCommandReduceDataPoints};
    for (const int id : analysis_dialogs) {
      SCOPED_TRACE(id);
      EXPECT_GT(Choose(id), 0) << "command " << id << " showed no dialog";
    }
    Choose(kCommandExitAnalysis);
    ASSERT_EQ(ActivePlotView(), nullptr);
  }
  EXPECT_GT(seen_.size(), 20u);
  EXPECT_EQ(shown_, std::set<std::string>{});
  std::string titles;
  for (const std::string& title : seen_) titles += "\n  " + title;
  RecordProperty("dialogs", titles);
}

}  // namespace
