// Scripted sessions of the filter designers on the real main window: Design > Active Filters and
// Design > Passive Filters opened from the menu, requirements typed and chosen with the mouse, the
// response plot opened, watched as the order changes, closed and opened again, and the filter
// built with OK into a schematic window or as a macro; Cancel keeps the settings file as it was.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/quanterel_app.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "circuitfiles/plot_object_sections.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "editors/schematic/ui/schematic_window.h"
#include "filter/filter_settings_file.h"
#include "filter/plot/requirements_mask.h"
#include "filter/plot/ui/filter_plot_dialog.h"
#include "filter/ui/filter_sheet.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/input_dialogs.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/plot_object.h"
#include "plots/ui/analysis_plot_window.h"
#include "plots/ui/limits_dialog.h"
#include "plots/ui/plot_view.h"
#include "tests/ui_support/image_pixels.h"
#include "tests/ui_support/limits_run.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/sheet_input.h"
#include "tests/ui_support/test_application.h"

namespace {

namespace fs = std::filesystem;

constexpr int kDefinitionOpamp = 19;
constexpr int kDefinitionInductor = 3;
constexpr int kDefinitionMacroPart = 22;

std::string ReadTextFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class FilterDesignerSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    home_ = PrepareProgramHome("qntr_filter_");
    // The box is answered with the mouse on the button of the answer wanted (OK when it has none).
    SetMessageBoxTestHook([this](CMyMessageBoxDlg& box) {
      messages_.push_back(box.Text());
      for (const int id : {answer_, static_cast<int>(kButtonOk)}) {
        for (QPushButton* button : box.findChildren<QPushButton*>()) {
          if (button->property("qntr_button_id").toInt() != id) continue;
          ClickAt(*button, button->rect().center());
          return;
        }
      }
    });
    app_ = StartProgramForTest();
    ASSERT_NE(app_, nullptr);
    TheMainFrame->resize(1100, 800);
  }
  void TearDown() override {
    EndProgramForTest(app_, home_);
    SetMessageBoxTestHook(nullptr);
  }

  // A requirement field typed into; Tab moves on, which stores it and designs again.
  static void TypeAndTab(QWidget& sheet, int id, const char* text) {
    TypeInto(sheet, id, text);
    QWidget* field = FindControl(sheet, id);
    ASSERT_NE(field, nullptr);
    KeyClick(*field, Qt::Key_Tab);
    QApplication::processEvents();
  }

  static std::string FieldText(QWidget& sheet, int id) {
    QWidget* control = FindControl(sheet, id);
    return control != nullptr ? ControlText(*control) : std::string();
  }

  // The gain the plot shows at the end of its sweep, and the points it holds.
  static double LastGain(CFltPlotDlg& plot) {
    AnalysisData& data = plot.Plot().points;
    const StoreGraph& graph = data.Store().Graphs().front();
    return data.StoredY(0, graph.newestIndex);
  }

  static int PixelsThatDiffer(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height();
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
  }

  // The schematic window on top and how many of its parts are of a definition.
  static CCirDraw* TopSchematic() { return dynamic_cast<CCirDraw*>(GetTopDocumentView()); }
  // Whether a part of the circuit calls the macro file of that name.
  static bool CallsMacro(const Circuit& circuit, const std::string& file) {
    for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
      if (item->kind == kItemComponent && GetAttributeValue(item, kAttrValue) == file) return true;
    }
    return false;
  }
  static int CountParts(const Circuit& circuit, int definition) {
    int count = 0;
    for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
      count += item->kind == kItemComponent && item->component != nullptr && item->Definition() == definition ? 1 : 0;
    }
    return count;
  }
  static bool HasText(const Circuit& circuit, const char* text) {
    for (const GridTextItem* t = circuit.gridTexts.head; t != nullptr; t = t->next) {
      if (t->text == text) return true;
    }
    return false;
  }

  fs::path home_;
  std::unique_ptr<CQuanterelApp> app_;
  std::vector<std::string> messages_;
  int answer_ = kButtonOk;
};

}  // namespace

// The active designer from the menu: Mode 2, the response plot opened beside the sheet; the
// order raised from 2 to 4 redesigns at once and the plot follows (its last point from -80 to
// -160 dB, its picture changes); Esc closes the plot and Plot opens it again where and as large as
// it was; Phase adds the phase curve at once. OK builds a new schematic of two Sallen-Key stages
// and writes Active.flt.
TEST_F(FilterDesignerSessionTest, ActiveDesignPlotOrderChangeAndCircuit) {
  bool seen = false;
  ASSERT_TRUE(AnswerSheet<CActiveFilterSheet>([] { ChooseMainMenuItem(kCommandActiveFilters); },
                                              [&](CActiveFilterSheet& sheet) {
    seen = true;
    EXPECT_EQ(sheet.windowTitle().toStdString(), "Active Filter Designer");
    ASSERT_EQ(TabCount(sheet), 3);
    EXPECT_EQ(TabText(sheet, 0).toStdString(), "Design");
    EXPECT_EQ(TabText(sheet, 1).toStdString(), "Implementation");
    EXPECT_EQ(TabText(sheet, 2).toStdString(), "Options");
    // The default low-pass from 1 kHz to 2 kHz at 20 dB: the orders each response needs.
    EXPECT_EQ(FieldText(sheet, kFilterOrderLabel + kResponseButterworth), "4");
    EXPECT_EQ(FieldText(sheet, kFilterOrderLabel + kResponseBessel), "2");
    EXPECT_EQ(FieldText(sheet, 16241), "3.0103");
    EXPECT_FALSE(FindControl(sheet, 16241)->isEnabled());

    ClickControlAsUser(sheet, kFilterMode2Radio);
    EXPECT_TRUE(FindControl(sheet, kLowHighOrderField)->isVisible());
    EXPECT_FALSE(FindControl(sheet, kLowPassPassbandField)->isVisible());
    EXPECT_EQ(FieldText(sheet, kLowHighOrderField), "2");
    EXPECT_EQ(sheet.designPage.Grid().topLevelItemCount(), 1);

    ClickControlAsUser(sheet, kFilterPlotButton);
    CFltPlotDlg* plot = sheet.PlotDialog();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->windowTitle().toStdString(), "Plot");
    // Plot pressed again brings the open plot forward.
    ClickControlAsUser(sheet, kFilterPlotButton);
    EXPECT_EQ(sheet.PlotDialog(), plot);
    EXPECT_NEAR(LastGain(*plot), -80, 0.01);
    // The plot opens beside the sheet, as wide as the sheet is high where the screen allows.
    EXPECT_EQ(plot->size(), PlotDialogRect(sheet.frameGeometry(), GetWorkArea(), QSize()).size());
    const QImage second_order = plot->Plot().Image().copy();
    EXPECT_TRUE(SaveScreenshot(sheet, "filter_active_design"));
    EXPECT_TRUE(SaveScreenshot(*plot, "filter_active_plot_order2"));

    TypeAndTab(sheet, kLowHighOrderField, "4");
    EXPECT_EQ(sheet.Spec.LowHighMode2.Order, 4);
    EXPECT_EQ(sheet.designPage.Grid().topLevelItemCount(), 2);
    ASSERT_EQ(sheet.PlotDialog(), plot);
    EXPECT_NEAR(LastGain(*plot), -160, 0.01);
    EXPECT_GT(PixelsThatDiffer(second_order, plot->Plot().Image()), 200);
    EXPECT_TRUE(SaveScreenshot(*plot, "filter_active_plot_order4"));

    // Esc closes the plot; Plot opens it again at its place and size.
    plot->resize(420, 330);
    plot->move(40, 60);
    QApplication::processEvents();
    PressKey(plot->Plot(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(sheet.PlotDialog(), nullptr);
    ClickControlAsUser(sheet, kFilterPlotButton);
    plot = sheet.PlotDialog();
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->size(), QSize(420, 330));
    EXPECT_EQ(plot->pos(), QPoint(40, 60));
    EXPECT_NEAR(LastGain(*plot), -160, 0.01);

    // The implementation: two Sallen-Key stages, the ideal opamp.
    ClickTab(sheet, 1);
    CFLTEditGrid& stages = sheet.implementationPage.Grid();
    ASSERT_EQ(stages.topLevelItemCount(), 2);
    EXPECT_EQ(stages.GetCellText(0, 1), "Sallen-Key");
    EXPECT_EQ(stages.GetCellText(1, 1), "Sallen-Key");
    auto* opamp = qobject_cast<QComboBox*>(FindControl(sheet, kOpampModelCombo));
    ASSERT_NE(opamp, nullptr);
    EXPECT_EQ(opamp->currentText().toStdString(), "$IDEAL");
    EXPECT_TRUE(SaveScreenshot(sheet, "filter_active_implementation"));

    // Phase ticked: the open plot shows the phase under the gain at once.
    ClickTab(sheet, 2);
    ClickControlAsUser(sheet, kPlotPhaseCheck);
    ASSERT_NE(sheet.PlotDialog(), nullptr);
    EXPECT_EQ(sheet.PlotDialog()->Plot().points.PlottedGraphCount(), 2);
    EXPECT_TRUE(SaveScreenshot(*sheet.PlotDialog(), "filter_active_plot_gain_phase"));
    ClickControlAsUser(sheet, kCreateCircuitRadio);
    EXPECT_FALSE(FindControl(sheet, kMacroNameField)->isEnabled());
    EXPECT_FALSE(FindControl(sheet, kAutoMacroNameCheck)->isEnabled());
    ClickControlAsUser(sheet, kIdOk);
  }));
  EXPECT_TRUE(seen);
  QApplication::processEvents();
  EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_.front());

  CCirDraw* view = TopSchematic();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(CountParts(view->circuit, kDefinitionOpamp), 2);
  EXPECT_TRUE(HasText(view->circuit, "Out"));
  EXPECT_TRUE(view->IsModified());
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "filter_active_schematic"));

  const std::string flt = ReadTextFile(FltFilePath(FilterSheetKind::Active));
  EXPECT_NE(flt.find("FileType=Active.flt"), std::string::npos);
  EXPECT_NE(flt.find("Low-Pass mode=2"), std::string::npos);
  EXPECT_NE(flt.find("Order=4"), std::string::npos);
  EXPECT_NE(flt.find("Save As=Circuit"), std::string::npos);
}

// The passive designer: only Butterworth and Chebyshev and no Delay; an order typed and Cancel
// writes no settings file, so the next opening shows the defaults again; then a fifth-order Dual
// ladder is built with OK and Passive.flt keeps it.
TEST_F(FilterDesignerSessionTest, PassiveCancelWritesNothingAndOkBuildsADualLadder) {
  const fs::path flt_path = FltFilePath(FilterSheetKind::Passive);
  ASSERT_TRUE(AnswerSheet<CPassiveFilterSheet>([] { ChooseMainMenuItem(kCommandPassiveFilters); },
                                               [&](CPassiveFilterSheet& sheet) {
    EXPECT_EQ(sheet.windowTitle().toStdString(), "Passive Filter Designer");
    for (const int id : {kFilterResponseRadio + kResponseBessel, kFilterResponseRadio + kResponseElliptic,
                         kFilterResponseRadio + kResponseInverseChebyshev, kFilterTypeRadio + kFilterDelay}) {
      EXPECT_FALSE(FindControl(sheet, id)->isVisible()) << id;
    }
    EXPECT_EQ(FieldText(sheet, kFilterOrderLabel + kResponseElliptic), "");
    ClickControlAsUser(sheet, kFilterMode2Radio);
    TypeAndTab(sheet, kLowHighOrderField, "3");
    EXPECT_EQ(sheet.designPage.Grid().topLevelItemCount(), 2);
    ClickControlAsUser(sheet, kIdCancel);
  }));
  QApplication::processEvents();
  EXPECT_FALSE(fs::exists(flt_path));

  ASSERT_TRUE(AnswerSheet<CPassiveFilterSheet>([] { ChooseMainMenuItem(kCommandPassiveFilters); },
                                               [&](CPassiveFilterSheet& sheet) {
    // Nothing of the cancelled session was kept.
    EXPECT_TRUE(static_cast<QAbstractButton*>(FindControl(sheet, kFilterMode1Radio))->isChecked());
    ClickControlAsUser(sheet, kFilterMode2Radio);
    EXPECT_EQ(FieldText(sheet, kLowHighOrderField), "2");
    TypeAndTab(sheet, kLowHighOrderField, "5");
    EXPECT_EQ(sheet.Spec.LowHighMode2.Order, 5);
    ClickTab(sheet, 1);
    ClickControlAsUser(sheet, kDualLadderRadio);
    EXPECT_TRUE(SaveScreenshot(sheet, "filter_passive_implementation"));
    ClickTab(sheet, 2);
    ClickControlAsUser(sheet, kCreateCircuitRadio);
    ClickControlAsUser(sheet, kIdOk);
  }));
  QApplication::processEvents();
  EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_.front());
  CCirDraw* view = TopSchematic();
  ASSERT_NE(view, nullptr);
  EXPECT_GE(CountParts(view->circuit, kDefinitionInductor), 2);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "filter_passive_schematic"));
  const std::string flt = ReadTextFile(flt_path);
  EXPECT_NE(flt.find("FileType=Passive.flt"), std::string::npos);
  EXPECT_NE(flt.find("Circuit=Dual"), std::string::npos);
  EXPECT_NE(flt.find("Order=5"), std::string::npos);
  EXPECT_EQ(flt.find("Opamp Model"), std::string::npos);

  // While an analysis is set up (here the AC analysis of the new ladder, which builds with the
  // model statements the generation wrote), the designers are disabled and do nothing when sent.
  ChooseMainMenuItem(kCommandAnalysisAc);
  ASSERT_NE(ActivePlotView(), nullptr) << (messages_.empty() ? "" : messages_.front());
  bool opened = false;
  SetModalDialogTestHook([&](QDialog&) { opened = true; });
  for (const int id : {kCommandActiveFilters, kCommandPassiveFilters}) EXPECT_FALSE(TheMainFrame->OnCommand(id)) << id;
  SetModalDialogTestHook(nullptr);
  EXPECT_FALSE(opened);
}

// A macro with the automatic name. The name is built again at OK from the requirements as they
// are then (the options page had shown the name of the passband before it changed). The first
// build finds the user's library copy unwritable: the failure is shown and the macro is still
// made. The next build writes the part into the user's copy of the default library, never into
// the program's own; a third asks before writing over the macro file, and No leaves it alone.
// The AC analysis chosen in the new window then builds the macro part and takes the requirements.
TEST_F(FilterDesignerSessionTest, MacroWithAutomaticNameAndTheLibraryItsPartGoesTo) {
  const fs::path data = home_ / "data";
  const fs::path program_library = ProgramFilePath("Standard.cmp");
  const std::string program_bytes = ReadTextFile(program_library);
  // A folder where the user's library copy would be written: the write fails.
  fs::create_directories(data / "Standard.cmp");

  // The sheet opens with the passband of the last OK, and its automatic name.
  const auto build_macro = [&](const char* opening, const char* passband) {
    ASSERT_TRUE(AnswerSheet<CActiveFilterSheet>([] { ChooseMainMenuItem(kCommandActiveFilters); },
                                                [&](CActiveFilterSheet& sheet) {
      ClickTab(sheet, 2);
      EXPECT_TRUE(static_cast<QAbstractButton*>(FindControl(sheet, kCreateMacroRadio))->isChecked());
      EXPECT_TRUE(static_cast<QAbstractButton*>(FindControl(sheet, kAutoMacroNameCheck))->isChecked());
      EXPECT_EQ(FieldText(sheet, kMacroNameField), (data / ("L_B_S_" + std::string(opening) + "_2000.MAC")).string());
      ClickTab(sheet, 0);
      TypeAndTab(sheet, kLowPassPassbandField, passband);
      ClickControlAsUser(sheet, kIdOk);
    }));
    QApplication::processEvents();
  };

  build_macro("1000", "500");
  const fs::path first = data / "L_B_S_500_2000.MAC";
  EXPECT_TRUE(fs::exists(first));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_.front().find((data / "Standard.cmp").string()), std::string::npos) << messages_.front();
  EXPECT_NE(FindComponent("L_B_S_500_2000"), nullptr);
  messages_.clear();
  fs::remove_all(data / "Standard.cmp");

  build_macro("500", "400");
  const fs::path second = data / "L_B_S_400_2000.MAC";
  EXPECT_TRUE(fs::exists(second));
  EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_.front());
  // The main window holds the macro's part; the macro's own window its stages.
  CCirDraw* main = nullptr;
  CCirDraw* macro = nullptr;
  for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
    auto* frame = dynamic_cast<CCirFrame*>(child);
    auto* view = frame != nullptr ? dynamic_cast<CCirDraw*>(frame->view) : nullptr;
    if (view == nullptr) continue;
    if (fs::path(frame->GetTitle()) == second) macro = view;
    if (CountParts(view->circuit, kDefinitionMacroPart) == 1 && HasText(view->circuit, "In") &&
        CallsMacro(view->circuit, second.filename().string())) {
      main = view;
    }
  }
  ASSERT_NE(macro, nullptr);
  ASSERT_NE(main, nullptr);
  // From 400 Hz to 2 kHz the second order is enough: one stage.
  EXPECT_EQ(CountParts(macro->circuit, kDefinitionOpamp), 1);
  EXPECT_FALSE(macro->IsModified());
  // The macro file keeps the model statements of its parts.
  EXPECT_NE(ReadTextFile(second).find("RM1 RES"), std::string::npos);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "filter_macro"));
  const std::string user_copy = ReadTextFile(data / "Standard.cmp");
  EXPECT_NE(user_copy.find("L_B_S_400_2000"), std::string::npos);
  EXPECT_EQ(ReadTextFile(program_library), program_bytes);

  // Designed from its bands, the circuit's AC plot shows the requirements behind the response:
  // the macro file keeps them, and so does the main window, whose analysis plot takes them.
  EXPECT_NE(ReadTextFile(second).find("Layer=1"), std::string::npos);
  const std::vector<PlotObject> objects = DocumentPlotObjects(main->Document());
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].Kind(), kPlotPolygon);
  EXPECT_EQ(objects[0].layer, 1);
  EXPECT_EQ(objects[0].fillColor, kRequirementsMaskFillSlot);

  // The same name again: the question names the file, and No (clicked on the box) keeps it as it
  // is and makes no window; the new main window stays on top.
  const auto written = fs::last_write_time(second);
  const size_t windows = TheMainFrame->ChildFrames().size();
  answer_ = kButtonNo;
  build_macro("400", "400");
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_.front().rfind("The macro file " + second.string() + " already exists.\nDo you want to overwrite it?", 0),
            0u)
      << messages_.front();
  EXPECT_EQ(fs::last_write_time(second), written);
  EXPECT_EQ(TheMainFrame->ChildFrames().size(), windows);
  ASSERT_EQ(GetTopDocumentView(), main);

  // The AC analysis chosen in the new window builds its macro part (whose definitions stand once
  // in the macro file) and runs: the response and the ideal response the window's text defines
  // are drawn over the requirements mask.
  messages_.clear();
  answer_ = kButtonOk;
  ChooseMainMenuItem(kCommandAnalysisAc);
  QApplication::processEvents();
  EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_.front());
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr);
  ASSERT_NE(plot->limitsDialog, nullptr);
  ASSERT_EQ(plot->plotObjects.size(), 1u);
  const PlotObject& mask = plot->plotObjects[0];
  EXPECT_EQ(mask.Kind(), kPlotPolygon);
  EXPECT_EQ(mask.fillColor, kRequirementsMaskFillSlot);
  ASSERT_TRUE(ClickLimitsRun(*plot)) << "no run ended";
  EXPECT_TRUE(messages_.empty()) << (messages_.empty() ? "" : messages_.front());
  EXPECT_EQ(plot->lastResult, 0);
  ASSERT_EQ(plot->analysis.Graphs().size(), 2u);
  EXPECT_EQ(plot->analysis.Graphs()[1].yText, "DB(LP)");
  const QImage& image = plot->Image();
  const GraphLayout& layout = plot->Layouts()[0];
  QPolygon polygon;
  for (const CPointPoly& point : mask.points) polygon << plot->PolygonPointToScreen(mask, point);
  const QColor fill = ColorSlotColor(kRequirementsMaskFillSlot);
  int inside = 0;
  for (int y = layout.plot.top() + 2; y < layout.plot.bottom() - 1; ++y) {
    for (int x = layout.plot.left() + 2; x < layout.plot.right() - 1; ++x) {
      inside += image.pixelColor(x, y) == fill && polygon.containsPoint(QPoint(x, y), Qt::OddEvenFill) ? 1 : 0;
    }
  }
  EXPECT_GT(inside, 100);
  // The two curves lie within a tenth of a dB of each other: together they cross the plot.
  int curve = 0;
  for (const PlotGraph& graph : plot->analysis.Graphs()) {
    curve += CountPixelsOf(image, layout.plot, ColorSlotColor(graph.style.lineColor));
  }
  EXPECT_GT(curve, layout.plot.width() / 2);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "filter_macro_ac"));
  EXPECT_TRUE(SaveScreenshot(image, "filter_macro_ac_plot"));
}
