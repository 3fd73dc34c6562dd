// Scripted sessions on the real program: a circuit whose resistor is stepped opens through File
// Open, its transient analysis runs from the Analysis Limits dialog, and the Analysis menu's
// "Add Performance Window..." plots the rise time of the output against the resistance; the
// plotted points are the closed form of the RC charge, and each step is saved as a screenshot.
#include "specialplots/ui/performance_window.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTabBar>
#include <gtest/gtest.h>

#include "engine/analysis_runs.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/color_slot_pens.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/ui/limits_dialog.h"
#include "plots/ui/plot_properties_sheet.h"
#include "core/string_table.h"
#include "framework/ui/draw_tool_bar.h"
#include "specialplots/ui/performance_format_page.h"
#include "specialplots/ui/performance_sheet.h"
#include "specialplots/ui/special_plot_prompts.h"
#include "tests/specialplots/ui/analysis_session.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/sheet_input.h"
#include "tests/ui_support/test_application.h"
#include "tests/ui_support/user_input.h"

namespace {

class PerformanceWindowTest : public AnalysisSessionTest {
 protected:
  static CPMFrame* PerformanceFrame() {
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      if (auto* frame = dynamic_cast<CPMFrame*>(child)) return frame;
    }
    return nullptr;
  }
  // The stepped RC's rise time in a new window (the sheet answered with its levels and OK).
  CPMFrame* AddRiseTimeWindow() {
    SetModalDialogTestHook([](QDialog& dialog) {
      TypeIntoControl(dialog, kIdFirstArgumentEdit + 1, "0.1");
      TypeIntoControl(dialog, kIdFirstArgumentEdit + 2, "0.9");
      ClickControl(dialog, kIdOk);
    });
    RunMenuCommand(kCommandAddPerformanceWindow);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
    return PerformanceFrame();
  }
  // The window's Properties command, as the window's menu gives it.
  static std::function<void()> OpenProperties(CPMFrame& frame) {
    return [&frame] {
      TheMainFrame->MdiClient().setActiveSubWindow(&frame);
      frame.View().setFocus();
      RunMenuCommand(kCommandProperties);
    };
  }
  static int TabIndex(QWidget& sheet, const char* title) {
    for (int i = 0; i < TabCount(sheet); ++i) {
      if (TabText(sheet, i) == title) return i;
    }
    return -1;
  }
  // Pixels of a colour in the window's image.
  static int PixelsOf(CPMDraw& view, const QColor& colour) {
    const QImage& image = view.Image();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour ? 1 : 0;
    }
    return count;
  }
};

TEST_F(PerformanceWindowTest, RiseTimeOfASteppedRcPlotsAgainstR) {
  CG2DDraw* plot = OpenAndRun("rc_step_rise.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  ASSERT_EQ(plot->analysis.Store().RunCount(), 5);

  // The sheet of the new window: the X axis offers the stepped R1; the levels of the rise
  // time are typed in, and OK plots it.
  std::string x_axis_choice;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* sheet = dynamic_cast<CPMPropSheet*>(&dialog);
    ASSERT_NE(sheet, nullptr);
    auto* x_axis = qobject_cast<QComboBox*>(FindControl(dialog, kIdXAxisCombo));
    ASSERT_NE(x_axis, nullptr);
    x_axis_choice = x_axis->currentText().toStdString();
    auto* function = qobject_cast<QComboBox*>(FindControl(dialog, kIdFunctionCombo));
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->currentText().toStdString(), "Rise_Time");
    TypeIntoControl(dialog, kIdFirstArgumentEdit + 1, "0.1");
    TypeIntoControl(dialog, kIdFirstArgumentEdit + 2, "0.9");
    EXPECT_TRUE(SaveScreenshot(dialog, "performance_sheet"));
    ClickControl(dialog, kIdOk);
  });
  RunMenuCommand(kCommandAddPerformanceWindow);
  SetModalDialogTestHook(nullptr);
  QApplication::processEvents();
  EXPECT_EQ(x_axis_choice, "R1");
  CPMFrame* frame = PerformanceFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetTitle(), "Performance:Rise_Time(V(OUT),1,1,0.1,0.9) vs R1");

  // One point per resistance, its rise time within 1 % of RC ln 9.
  CPMDraw& view = frame->View();
  ASSERT_EQ(view.measured.size(), 1u);
  const std::vector<PerformancePoint>& points = view.measured[0].points;
  ASSERT_EQ(points.size(), 5u);
  for (size_t k = 0; k < points.size(); ++k) {
    const double r = 1e3 + 250.0 * static_cast<double>(k);
    EXPECT_NEAR(points[k].x, r, 1e-9 * r);
    const double closed_form = r * 1e-6 * std::log(9.0);
    EXPECT_NEAR(points[k].y, closed_form, 0.01 * closed_form) << r;
  }
  // The curve passes through the plotted points: its line colour lies at each point's pixel.
  frame->resize(900, 600);
  view.InvalidateAll();
  const QImage& image = view.Image();
  ASSERT_EQ(view.Layouts().size(), 1u);
  const QColor line = ColorSlotColor(view.points.Graphs()[0].style.lineColor);
  for (const PerformancePoint& p : points) {
    const QPoint at(view.PlotValueToPixel(0, 0, p.x), view.PlotValueToPixel(0, 1, p.y));
    int near = 0;
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) near += image.pixelColor(at + QPoint(dx, dy)) == line ? 1 : 0;
    }
    EXPECT_GT(near, 0) << p.x;
  }
  EXPECT_TRUE(SaveScreenshot(image, "performance_rise_time_vs_r"));

  // A run again rebuilds the window from the new runs.
  const std::vector<PerformancePoint> before = points;
  ASSERT_TRUE(PressRun(*plot));
  ASSERT_EQ(view.measured.size(), 1u);
  ASSERT_EQ(view.measured[0].points.size(), 5u);
  EXPECT_NEAR(view.measured[0].points[4].y, before[4].y, 1e-12);

  // File Print of the window: its curve on the page.
  const QImage page = PrintThroughFileMenu(*frame, "performance");
  ASSERT_FALSE(page.isNull()) << FirstMessage();
  EXPECT_TRUE(SaveScreenshot(page, "performance_printed"));
  EXPECT_GT(PixelsNear(page, line), 20);
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

TEST_F(PerformanceWindowTest, CancellingTheFirstSheetClosesTheWindow) {
  CG2DDraw* plot = OpenAndRun("rc_step_rise.cir");
  ASSERT_NE(plot, nullptr);
  SetModalDialogTestHook([](QDialog& dialog) { ClickControl(dialog, kIdCancel); });
  RunMenuCommand(kCommandAddPerformanceWindow);
  SetModalDialogTestHook(nullptr);
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  EXPECT_EQ(PerformanceFrame(), nullptr);
  EXPECT_TRUE(plot->dependentPlots.empty());
}

// The Format page of the window's sheet: the Y axis of the curve set by hand (Auto Scale off, a
// range typed in) and a value format, kept by the curve and drawn with that range.
TEST_F(PerformanceWindowTest, FormatPageSetsTheCurvesYRangeAndFormat) {
  CG2DDraw* plot = OpenAndRun("rc_step_rise.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  CPMFrame* frame = AddRiseTimeWindow();
  ASSERT_NE(frame, nullptr);
  CPMDraw& view = frame->View();
  ASSERT_EQ(view.curves.size(), 1u);
  ASSERT_EQ(view.curves[0].autoScale[1], 1);

  bool shown = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    int format = -1;
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->tabText(i) == "Format") format = i;
    }
    ASSERT_GE(format, 0);
    ClickAt(*tabs->tabBar(), tabs->tabBar()->tabRect(format).center());
    QApplication::processEvents();
    auto* list = qobject_cast<QListWidget*>(FindControl(dialog, kIdFormatPlotsList));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);
    auto* auto_y = qobject_cast<QCheckBox*>(FindControl(dialog, kIdFormatAutoScaleY));
    ASSERT_NE(auto_y, nullptr);
    EXPECT_TRUE(auto_y->isChecked());
    ClickAt(*auto_y, auto_y->rect().center());
    EXPECT_FALSE(auto_y->isChecked());
    const auto type_and_leave = [&](int id, const char* text) {
      auto* field = qobject_cast<QLineEdit*>(FindControl(dialog, id));
      ASSERT_NE(field, nullptr) << id;
      field->setFocus();
      TypeIntoControl(dialog, id, text);
      PressKey(*field, Qt::Key_Tab);  // leaving the field takes the text
    };
    type_and_leave(kIdFormatRangeLowY, "2m");
    type_and_leave(kIdFormatRangeHighY, "5m");
    type_and_leave(kIdFormatValueY, "5");
    EXPECT_TRUE(SaveScreenshot(dialog, "performance_format_page"));
    shown = true;
    ClickControl(dialog, kIdOk);
  });
  TheMainFrame->MdiClient().setActiveSubWindow(frame);
  view.setFocus();
  RunMenuCommand(kCommandProperties);
  SetModalDialogTestHook(nullptr);
  QApplication::processEvents();
  ASSERT_TRUE(shown);
  const PlotSpec& curve = view.curves[0];
  EXPECT_EQ(curve.autoScale[1], 0);
  EXPECT_DOUBLE_EQ(curve.rangeMin[1], 2e-3);
  EXPECT_DOUBLE_EQ(curve.rangeMax[1], 5e-3);
  EXPECT_EQ(curve.valueFormat[1].code, "5");
  ASSERT_EQ(view.points.Graphs().size(), 1u);
  EXPECT_DOUBLE_EQ(view.points.Graphs()[0].yMin, 2e-3);
  EXPECT_DOUBLE_EQ(view.points.Graphs()[0].yMax, 5e-3);
  ASSERT_EQ(view.measured[0].points.size(), 5u);
  frame->resize(900, 600);
  view.InvalidateAll();
  EXPECT_TRUE(SaveScreenshot(view.Image(), "performance_format_y_range"));
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

// The window's own tool bar, and its sheet's Colors page: the grid colour and the curve's line
// colour and width chosen and applied are drawn at once, Cancel takes them back (the window is
// drawn as before), and chosen again with OK they stay and the circuit file keeps them. The
// sheet's hint line shows the prompts of its controls and of the colour list's entries.
TEST_F(PerformanceWindowTest, ColorsPageAppliesCancelTakesBackAndTheCircuitKeepsTheColors) {
  CG2DDraw* plot = OpenAndRun("rc_step_rise.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  CPMFrame* frame = AddRiseTimeWindow();
  ASSERT_NE(frame, nullptr);
  CPMDraw& view = frame->View();
  frame->resize(900, 600);
  view.InvalidateAll();
  QApplication::processEvents();

  // The window's own bar: the performance plot's buttons, Properties among them.
  ASSERT_NE(view.toolBar, nullptr);
  EXPECT_TRUE(view.toolBar->isVisible());
  EXPECT_TRUE(std::any_of(view.toolBar->Records().begin(), view.toolBar->Records().end(),
                          [](const ButtonRecord& r) { return r.command == kCommandProperties; }));
  EXPECT_TRUE(SaveScreenshot(*frame, "performance_tool_bar"));

  const int grid_before = view.gridSlot;
  const WaveformStyle style_before = view.curves[0].style;
  const int pixels_before = PixelsOf(view, ColorSlotColor(style_before.lineColor));
  // Two colours nothing else in the window is drawn in.
  constexpr int kGrid = 37;
  constexpr int kLine = 22;
  ASSERT_NE(grid_before, kGrid);
  ASSERT_NE(style_before.lineColor, kLine);
  ASSERT_NE(style_before.lineWidth, 3);

  const bool answered = AnswerSheet<CPMPropSheet>(OpenProperties(*frame), [&](CPMPropSheet& sheet) {
    // The hint line under the pages shows the prompt of the control under the mouse.
    ASSERT_TRUE(sheet.hintLine.IsShown());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(FindControl(sheet, kIdAddCurve), &enter);
    EXPECT_EQ(sheet.hintLine.text().toStdString(), "Add a new performance plot.");
    const int colors = TabIndex(sheet, "Colors");
    ASSERT_GE(colors, 0);
    ClickTab(sheet, colors);
    EXPECT_EQ(ListTexts(sheet, kIdColorObjects),
              (std::vector<std::string>{"General Text", "Grid", "Graph Background", "Window Background", "Select",
                                        "Select Box", "Initial Object", "Rise_Time(V(OUT))"}));
    ClickListItem(sheet, "Grid", kIdColorObjects);
    auto* list = qobject_cast<QListWidget*>(FindControl(sheet, kIdColorObjects));
    const QList<QListWidgetItem*> grid = list->findItems("Grid", Qt::MatchExactly);
    SendMouseEvent(*list->viewport(), QEvent::MouseMove, list->visualItemRect(grid.front()).center(), Qt::NoButton,
                   Qt::NoButton);
    EXPECT_EQ(sheet.hintLine.text().toStdString(), StringText(kPromptGridColor));
    PressSwatch(sheet, kIdColorGrid + kGrid);
    ClickListItem(sheet, "Rise_Time(V(OUT))", kIdColorObjects);
    PressSwatch(sheet, kIdLineColorGrid + kLine);
    QWidget* width = FindControl(sheet, kIdColorWidth);
    ASSERT_NE(width, nullptr);
    ASSERT_TRUE(width->isEnabled());
    width->setFocus();
    PressKey(*width, Qt::Key_Down);
    PressKey(*width, Qt::Key_Down);
    EXPECT_TRUE(SaveScreenshot(sheet, "performance_colors_page"));
    ClickControlAsUser(sheet, kIdApplyNow);

    // Applied: the window draws with the new colours while the sheet is open.
    EXPECT_EQ(view.gridSlot, kGrid);
    ASSERT_EQ(view.curves.size(), 1u);
    EXPECT_EQ(view.curves[0].style.lineColor, kLine);
    EXPECT_EQ(view.curves[0].style.lineWidth, 3);
    EXPECT_GT(PixelsOf(view, ColorSlotColor(kLine)), 20);
    EXPECT_GT(PixelsOf(view, ColorSlotColor(kGrid)), 20);
    EXPECT_TRUE(SaveScreenshot(view.Image(), "performance_colors_applied"));
    ClickControlAsUser(sheet, kIdCancel);
  });
  ASSERT_TRUE(answered);
  QApplication::processEvents();
  EXPECT_EQ(view.gridSlot, grid_before);
  EXPECT_EQ(view.curves[0].style.lineColor, style_before.lineColor);
  EXPECT_EQ(view.curves[0].style.lineWidth, style_before.lineWidth);
  EXPECT_EQ(PixelsOf(view, ColorSlotColor(kLine)), 0);
  EXPECT_EQ(PixelsOf(view, ColorSlotColor(style_before.lineColor)), pixels_before);

  // Chosen again with OK, the grid colour stays and the circuit file keeps it.
  ASSERT_TRUE(AnswerSheet<CPMPropSheet>(OpenProperties(*frame), [&](CPMPropSheet& sheet) {
    ClickTab(sheet, TabIndex(sheet, "Colors"));
    ClickListItem(sheet, "Grid", kIdColorObjects);
    PressSwatch(sheet, kIdColorGrid + kGrid);
    ClickControlAsUser(sheet, kIdOk);
  }));
  EXPECT_EQ(view.gridSlot, kGrid);
  CMDIFrame* circuit_frame = plot->circuitView->frame;
  // A circuit whose analysis is set up is not saved: Exit Analysis (F3) comes first.
  PressKey(*plot, Qt::Key_F3);
  QApplication::processEvents();
  TheMainFrame->MdiClient().setActiveSubWindow(circuit_frame);
  PressKey(*circuit_frame->view, Qt::Key_S, Qt::ControlModifier);
  QApplication::processEvents();
  std::ifstream in(home_ / "data" / "rc_step_rise.cir", std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  const std::string text = saved.str();
  const size_t section = text.find("[Performance]");
  ASSERT_NE(section, std::string::npos);
  EXPECT_NE(text.find("Grid Color=" + std::to_string(kGrid) + "\r\n", section), std::string::npos);
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

}  // namespace
