// A scripted session of the Default Properties For New Circuits sheet on the real main window:
// the user goes through the six window kinds' tabs, changes the colours of new schematics and
// text windows, the default title block and a plot scale format, and then sees the windows made
// afterwards start from them while the window open before keeps its own. Cancel changes nothing.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "app/new_window_defaults.h"
#include "app/preferences_settings.h"
#include "app/ui/default_properties_sheet.h"
#include "app/ui/main_frame.h"
#include "app/ui/new_dialog.h"
#include "app/ui/quanterel_app.h"
#include "core/message_buttons.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/ui/text_circuit_window.h"
#include "framework/print_settings.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/font_page.h"
#include "framework/ui/message_box.h"
#include "framework/ui/title_block_page.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/waveform_rows.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/sheet_input.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSlotBlue = 12;
constexpr int kSlotGreen = 10;
constexpr int kSlotYellow = 11;

class DefaultPropertiesSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_defaults_", QSize(1000, 760)); }

  // File New (Ctrl+N) of the kind whose radio button is given; the new window's view.
  static CDraw* FileNew(int radio_id) {
    SetModalDialogTestHook([radio_id](QDialog& dialog) {
      if (auto* radio = qobject_cast<QRadioButton*>(FindControl(dialog, radio_id))) radio->setChecked(true);
      dialog.accept();
    });
    PressKey(*TheMainFrame, Qt::Key_N, Qt::ControlModifier);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
    MdiChildFrame* frame = TheMainFrame->ChildFrames().back();
    auto* document = dynamic_cast<CMDIFrame*>(frame);
    return document != nullptr ? document->view : nullptr;
  }

  // Options > Default Properties For New Circuits..., chosen from the menu.
  static void ChooseDefaultProperties() {
    QAction* item = TheMainFrame->FindMenuItem(kCommandDefaultProperties);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "&Default Properties For New Circuits...");
    auto* menu = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
  }

  // Whether some pixel of the widget's rectangle has the colour.
  static bool Shows(QWidget& widget, const QRect& area, const QColor& color) {
    const QImage image = widget.grab().toImage();
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (image.pixelColor(x, y) == color) return true;
      }
    }
    return false;
  }

  static std::vector<std::string> TabTexts(QWidget& sheet) {
    std::vector<std::string> texts;
    for (int i = 0; i < TabCount(sheet); ++i) texts.push_back(TabText(sheet, i).toStdString());
    return texts;
  }
};

TEST_F(DefaultPropertiesSessionTest, NewWindowsStartFromTheDefaultsTheUserSetsAndOpenOnesKeepTheirOwn) {
  auto* before = dynamic_cast<CCirDraw*>(FileNew(kNewSchematicId));
  ASSERT_NE(before, nullptr);
  const int before_background = before->Document().windowData.backgroundColor;
  const FormatCode z_scale = Preferences().scale_formats[6];

  ASSERT_TRUE(AnswerSheet<CPreferencesDefaultSheet>(ChooseDefaultProperties, [&](CPreferencesDefaultSheet& sheet) {
    EXPECT_EQ(sheet.windowTitle(), "Default Properties For New Circuits");
    EXPECT_EQ(TabTexts(sheet), (std::vector<std::string>{"Schematics", "SPICE Files", "Analysis Plots", "3D Plots",
                                                         "Monte Carlo Histograms", "Performance Plots"}));
    EXPECT_FALSE(FindControl(sheet, kIdApplyNow)->isVisible()) << "changes take effect with OK only";

    // Schematics: the background of new schematics yellow, their title block's first line typed.
    ClickTab(sheet, 0);
    CDefaultMDISheet& schematics = *sheet.schematics.innerSheet;
    EXPECT_EQ(TabTexts(schematics), (std::vector<std::string>{"Color/Font", "Title Block", "Tool Bar"}));
    EXPECT_EQ(ListTexts(schematics).front(), "Circuit Text Area");
    ClickListItem(schematics, "Circuit Background");
    PressSwatch(schematics, kColorFontColorGrid + kSlotYellow);
    EXPECT_TRUE(SaveScreenshot(sheet, "default_properties_1_schematics"));
    ClickTab(schematics, 1);
    TypeInto(schematics, kTitleBlockFirstField, "Lab bench $name");
    EXPECT_TRUE(SaveScreenshot(sheet, "default_properties_2_title_block"));

    // SPICE files have no title block; their background becomes green.
    ClickTab(sheet, 1);
    CDefaultMDISheet& texts = *sheet.spiceFiles.innerSheet;
    EXPECT_EQ(TabTexts(texts), (std::vector<std::string>{"Color/Font", "Tool Bar"}));
    EXPECT_EQ(ListTexts(texts), (std::vector<std::string>{"Circuit Text Area", "Circuit Text Area Comment",
                                                          "Circuit Text Area Background"}));
    ClickListItem(texts, "Circuit Text Area Background");
    PressSwatch(texts, kColorFontColorGrid + kSlotGreen);

    // Analysis plots: 20 digits typed into the X scale format become 16 on leaving the field.
    ClickTab(sheet, 2);
    CDefaultMDISheet& plots = *sheet.analysisPlots.innerSheet;
    EXPECT_EQ(TabTexts(plots), (std::vector<std::string>{"Color/Font", "Scales and Formats", "Tool Bar"}));
    ClickListItem(plots, "Analysis Graph Background");
    PressSwatch(plots, kColorFontColorGrid + kSlotYellow);
    ClickTab(plots, 1);
    TypeInto(plots, kIdDefaultScaleFormatX, "20");
    FindControl(plots, kIdDefaultScaleFormatY)->setFocus();
    EXPECT_EQ(ControlText(*FindControl(plots, kIdDefaultScaleFormatX)), "16");
    EXPECT_TRUE(FindControl(plots, kIdDefaultSlopeCombo)->isVisible());
    EXPECT_TRUE(FindControl(plots, kIdDefaultSameYScale)->isVisible());
    EXPECT_TRUE(SaveScreenshot(sheet, "default_properties_3_plot_scales"));

    // 3D plots have a Z axis and no Same Y Scale; visiting them and pressing OK changes nothing.
    ClickTab(sheet, 3);
    CDefaultMDISheet& plots3d = *sheet.plots3D.innerSheet;
    EXPECT_EQ(TabTexts(plots3d), (std::vector<std::string>{"Color", "Font", "Scales and Formats", "Tool Bar"}));
    ClickTab(plots3d, 2);
    EXPECT_NE(FindControl(plots3d, kIdDefaultScaleFormatZ), nullptr);
    EXPECT_EQ(FindControl(plots3d, kIdDefaultSameYScale), nullptr);

    ClickTab(sheet, 4);
    EXPECT_EQ(TabTexts(*sheet.monteCarlo.innerSheet), (std::vector<std::string>{"Color", "Font", "Tool Bar"}));
    EXPECT_TRUE(SaveScreenshot(sheet, "default_properties_4_monte_carlo"));

    // Performance plots measure no slopes.
    ClickTab(sheet, 5);
    CDefaultMDISheet& performance = *sheet.performancePlots.innerSheet;
    ClickTab(performance, 1);
    EXPECT_FALSE(FindControl(performance, kIdDefaultSlopeCombo)->isVisible());
    EXPECT_TRUE(FindControl(performance, kIdDefaultSameYScale)->isVisible());
    ClickControlAsUser(sheet, kIdOk);
  }));

  const ProgramPreferences& p = Preferences();
  EXPECT_EQ(p.default_elements[kElementCircuitBackground].colorSlot, kSlotYellow);
  EXPECT_EQ(p.default_elements[kElementTextAreaBackground].colorSlot, kSlotGreen);
  EXPECT_EQ(p.default_elements[kElementAnalysisGraphBackground].colorSlot, kSlotYellow);
  EXPECT_EQ(p.scale_formats[0].code, "16");
  EXPECT_EQ(p.scale_formats[6].code, z_scale.code);
  EXPECT_EQ(ProgramPrintSettings().titleBlockFields[0], "Lab bench $name");
  // New plots take the format and the colour: a graph added to a plot gets the default formats.
  EXPECT_EQ(CurrentWaveformDefaults().xScaleFormat.code, "16");
  {
    CG2DDraw new_plot;
    EXPECT_EQ(new_plot.graphBackgroundSlot, kSlotYellow);
  }

  // The schematic open before keeps its background; a new one starts yellow, with the title.
  EXPECT_EQ(before->Document().windowData.backgroundColor, before_background);
  auto* after = dynamic_cast<CCirDraw*>(FileNew(kNewSchematicId));
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->Document().windowData.backgroundColor, kSlotYellow);
  EXPECT_EQ(after->Document().windowData.titleBlockFields[0], "Lab bench $name");
  const QRect middle(after->rect().center() - QPoint(4, 4), QSize(8, 8));
  EXPECT_TRUE(Shows(*after, middle, ColorSlotColor(kSlotYellow)));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "default_properties_5_new_schematic"));

  // A new text window's area is green.
  auto* text = dynamic_cast<CTxtDraw*>(FileNew(kNewTextId));
  ASSERT_NE(text, nullptr);
  QWidget& area = *text->textArea->viewport();
  EXPECT_TRUE(Shows(area, QRect(area.rect().center() - QPoint(4, 4), QSize(8, 8)), ColorSlotColor(kSlotGreen)));
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "default_properties_6_new_text"));

  // Cancel after a change leaves the defaults as they were.
  ASSERT_TRUE(AnswerSheet<CPreferencesDefaultSheet>(ChooseDefaultProperties, [&](CPreferencesDefaultSheet& sheet) {
    ClickTab(sheet, 0);
    CDefaultMDISheet& schematics = *sheet.schematics.innerSheet;
    ClickTab(schematics, 0);
    ClickListItem(schematics, "Circuit Background");
    PressSwatch(schematics, kColorFontColorGrid + kSlotBlue);
    ClickControlAsUser(sheet, kIdCancel);
  }));
  EXPECT_EQ(Preferences().default_elements[kElementCircuitBackground].colorSlot, kSlotYellow);
  auto* third = dynamic_cast<CCirDraw*>(FileNew(kNewSchematicId));
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->Document().windowData.backgroundColor, kSlotYellow);
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
