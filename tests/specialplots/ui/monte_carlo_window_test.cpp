// Scripted sessions on the real program: the Monte Carlo analysis of an RC circuit whose
// resistor has a lot tolerance runs from the Analysis Limits dialog, and the Monte Carlo menu's
// "Add Histogram..." shows the output's final level over the runs. The histogram's statistics
// are those computed from the run's numeric output file; the intervals and the displayed range
// are typed into the window.
#include "specialplots/ui/monte_carlo_window.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QContextMenuEvent>
#include <QTimer>
#include <QTabBar>
#include <QTabWidget>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <gtest/gtest.h>

#include "core/number_parse.h"
#include "editors/ui/text_circuit_window.h"
#include "framework/ui/color_font_page.h"
#include "plots/ui/analysis_plot_window.h"
#include "editors/ui/txt_edit.h"
#include "framework/ui/color_slot_pens.h"
#include "platform/ui/modal_run.h"
#include "core/font_spec.h"
#include "core/string_table.h"
#include "framework/ui/draw_tool_bar.h"
#include "framework/ui/font_page.h"
#include "specialplots/perf_function_table.h"
#include "specialplots/ui/monte_carlo_sheet.h"
#include "specialplots/ui/performance_sheet.h"
#include "tests/specialplots/ui/analysis_session.h"
#include "tests/ui_support/control_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/sheet_input.h"
#include "tests/ui_support/user_input.h"

namespace {

// The last value line of each run's table in a numeric output file (in volts): the output at
// the run's last time point. A run's table follows its units line ("(mSec)" and the output's
// unit); the runs after the first begin with a "Case=" heading.
std::vector<double> LastValueOfEachRun(const std::string& path) {
  std::vector<double> values;
  std::ifstream in(path);
  std::string line;
  bool in_table = false;
  bool have = false;
  double last = 0.0;
  double scale = 1.0;
  while (std::getline(in, line)) {
    if (line.find("Case=") != std::string::npos) {
      if (have) values.push_back(last);
      have = false;
      in_table = false;
      continue;
    }
    if (line.find("(mSec)") != std::string::npos) {
      in_table = true;
      scale = line.find("(mV)") != std::string::npos ? 1e-3 : 1.0;
      continue;
    }
    if (!in_table) continue;
    std::istringstream fields(line);
    double x = 0.0, y = 0.0;
    if (fields >> x >> y) {
      last = y * scale;
      have = true;
    }
  }
  if (have) values.push_back(last);
  return values;
}

class MonteCarloWindowTest : public AnalysisSessionTest {
 protected:
  static CMCFrame* HistogramFrame() {
    for (MdiChildFrame* child : TheMainFrame->ChildFrames()) {
      if (auto* frame = dynamic_cast<CMCFrame*>(child)) return frame;
    }
    return nullptr;
  }
  // A histogram of the charge each run reaches (High_Y of V(OUT)); null when it did not open.
  CMCFrame* AddHighYHistogram() {
    SetModalDialogTestHook([](QDialog& dialog) {
      auto* function = qobject_cast<QComboBox*>(FindControl(dialog, kIdFunctionCombo));
      ASSERT_NE(function, nullptr);
      function->setCurrentIndex(function->findText("High_Y"));
      ClickControl(dialog, kIdOk);
    });
    RunMenuCommand(kCommandAddHistogram);
    SetModalDialogTestHook(nullptr);
    QApplication::processEvents();
    return HistogramFrame();
  }
  // The window's Properties command.
  static std::function<void()> OpenProperties(CMCFrame& frame) {
    return [&frame] {
      TheMainFrame->MdiClient().setActiveSubWindow(&frame);
      frame.View().setFocus();
      RunMenuCommand(kCommandProperties);
    };
  }
  // A face of the Font page's list other than the one shown, typed in as the user does and left.
  static std::string ChooseAnotherFace(QWidget& sheet) {
    auto* faces = qobject_cast<QComboBox*>(FindControl(sheet, kFontFaceList));
    if (faces == nullptr) return {};
    std::string chosen;
    for (int i = 0; i < faces->count() && chosen.empty(); ++i) {
      if (faces->itemText(i) != faces->currentText()) chosen = faces->itemText(i).toStdString();
    }
    TypeInto(sheet, kFontFaceList, chosen.c_str());
    FindControl(sheet, kFontSizeList)->setFocus();
    QApplication::processEvents();
    return chosen;
  }
  // Types into a window edit and leaves it, as Tab does.
  static void TypeAndLeave(QLineEdit& edit, const char* text) {
    edit.setFocus();
    edit.selectAll();
    KeyClick(edit, Qt::Key_Backspace);
    KeyClicks(edit, text);
    KeyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
  }
};

TEST_F(MonteCarloWindowTest, HistogramStatisticsAreThoseOfTheNumericOutput) {
  CG2DDraw* plot = OpenAndRun("rc_monte_carlo.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_EQ(plot->lastResult, 0) << FirstMessage();
  ASSERT_EQ(plot->analysis.Store().RunCount(), 20);
  const std::vector<double> printed = LastValueOfEachRun(plot->numericOutputPath);
  ASSERT_EQ(printed.size(), 20u) << plot->numericOutputPath;

  // The sheet: High_Y of V(OUT), the charge each run reaches.
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* function = qobject_cast<QComboBox*>(FindControl(dialog, kIdFunctionCombo));
    ASSERT_NE(function, nullptr);
    function->setFocus();
    function->setCurrentIndex(function->findText("High_Y"));
    auto* waveform = qobject_cast<QComboBox*>(FindControl(dialog, kIdWaveformCombo));
    ASSERT_NE(waveform, nullptr);
    EXPECT_EQ(waveform->currentText().toStdString(), "V(OUT)");
    auto* temperature = FindControl(dialog, kIdTemperatureCombo);
    ASSERT_NE(temperature, nullptr);
    EXPECT_FALSE(temperature->isEnabled());  // no temperature list
    TypeIntoControl(dialog, kIdValueFormatEdit, "5");
    EXPECT_TRUE(SaveScreenshot(dialog, "monte_carlo_sheet"));
    ClickControl(dialog, kIdOk);
  });
  RunMenuCommand(kCommandAddHistogram);
  SetModalDialogTestHook(nullptr);
  QApplication::processEvents();
  CMCFrame* frame = HistogramFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetTitle(), "Monte Carlo:High_Y(V(OUT),1)");
  CMCDraw& view = frame->View();
  frame->resize(1000, 650);
  view.InvalidateAll();
  QApplication::processEvents();

  // The values are the printed ones (printed in fewer digits), the statistics theirs.
  ASSERT_EQ(view.values.values.size(), 20u);
  double mean = 0.0, low = 1e300, high = -1e300;
  for (size_t k = 0; k < 20; ++k) {
    EXPECT_NEAR(view.values.values[k], printed[k], 1e-4 * std::fabs(printed[k])) << k;
    mean += printed[k] / 20;
    low = std::min(low, printed[k]);
    high = std::max(high, printed[k]);
  }
  double squares = 0.0;
  for (double v : printed) squares += (v - mean) * (v - mean);
  const double sigma = std::sqrt(squares / 20);
  const MonteCarloStatistics shown = view.Statistics();
  EXPECT_NEAR(shown.low, low, 1e-4 * low);
  EXPECT_NEAR(shown.mean, mean, 1e-4 * mean);
  EXPECT_NEAR(shown.high, high, 1e-4 * high);
  EXPECT_NEAR(shown.sigma, sigma, 1e-2 * sigma);
  // What the window shows: the four statistics as texts and one list line per run.
  const auto shown_value = [&](int k) {
    auto* label = qobject_cast<QLabel*>(FindControl(view, kIdFirstStatisticValue + k));
    return label != nullptr ? label->text().toStdString() : std::string();
  };
  EXPECT_EQ(shown_value(1), view.FormatValue(shown.mean));
  EXPECT_NEAR(ParseNumber(shown_value(0)), low, 1e-3 * low);
  EXPECT_NEAR(ParseNumber(shown_value(2)), high, 1e-3 * high);
  EXPECT_EQ(view.valueList->count(), 20);
  ASSERT_EQ(static_cast<int>(view.counts.size()), kDefaultIntervals);
  int counted = 0;
  for (int c : view.counts) counted += c;
  EXPECT_EQ(counted, 20);
  EXPECT_NE(view.percentDisplayed->text().indexOf("100.00"), -1) << view.percentDisplayed->text().toStdString();
  EXPECT_TRUE(SaveScreenshot(view.Image(), "monte_carlo_histogram"));

  // Five intervals over the upper half of the values: fewer runs are displayed.
  TypeAndLeave(*view.intervalsEdit, "5");
  EXPECT_EQ(view.intervals, 5);
  TypeAndLeave(*view.intervalsEdit, "500");  // refused: the number stays
  EXPECT_EQ(view.intervals, 5);
  EXPECT_EQ(view.intervalsEdit->text().toStdString(), "5");
  const std::string middle = view.FormatValue((shown.low + shown.high) / 2);
  TypeAndLeave(*view.lowEdit, middle.c_str());
  view.InvalidateAll();
  ASSERT_EQ(view.counts.size(), 5u);
  EXPECT_GT(view.displayedLow, shown.low);
  EXPECT_LT(view.percentShown, 100.0);
  EXPECT_TRUE(SaveScreenshot(view.Image(), "monte_carlo_histogram_narrowed"));

  // File Print of the window: the histogram's bars on the page.
  const QImage page = PrintThroughFileMenu(*view.frame, "monte_carlo");
  ASSERT_FALSE(page.isNull()) << FirstMessage();
  EXPECT_TRUE(SaveScreenshot(page, "monte_carlo_printed"));
  EXPECT_GT(PixelsNear(page, ColorSlotColor(12)), 20);  // the bars' front colour

  // The right button's Statistics: the report beside the circuit, shown read-only, with the
  // window's statistics and one numbered line per run.
  TheMainFrame->MdiClient().setActiveSubWindow(frame);
  QTimer::singleShot(0, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      PressKey(*popup, Qt::Key_Down);
      PressKey(*popup, Qt::Key_Return);
    }
  });
  const QPoint inside = view.histogramRect().center();
  QContextMenuEvent right_click(QContextMenuEvent::Mouse, inside, view.mapToGlobal(inside));
  QApplication::sendEvent(&view, &right_click);
  QApplication::processEvents();
  const std::filesystem::path report = home_ / "data" / "rc_monte_carlo.TMC";
  ASSERT_TRUE(std::filesystem::exists(report));
  std::ifstream in(report);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // text files end lines with CR LF
    lines.push_back(line);
  }
  ASSERT_GE(lines.size(), 20u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), " " + view.title), lines.end());
  const std::string summary = " Low=" + view.FormatValue(shown.low) + " Mean=" + view.FormatValue(shown.mean);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(summary); }));
  EXPECT_EQ(lines[lines.size() - 20], " 1    " + view.FormatValue(view.values.values[0]));
  EXPECT_EQ(lines.back(), " 20   " + view.FormatValue(view.values.values[19]));
  auto* shown_report = dynamic_cast<CTxtFrame*>(TheMainFrame->ActiveChildFrame());
  ASSERT_NE(shown_report, nullptr);
  EXPECT_EQ(std::filesystem::path(shown_report->GetTitle()), report);
  EXPECT_TRUE(shown_report->TextView().Edit().IsReadOnly());
  EXPECT_TRUE(SaveScreenshot(*shown_report, "monte_carlo_report"));
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

// The sheet's Color page: the bars' front colour chosen from the swatches is the colour the bars
// are drawn in, and the circuit file keeps it.
TEST_F(MonteCarloWindowTest, ColorPageColoursTheBarsAndTheCircuitKeepsIt) {
  CG2DDraw* plot = OpenAndRun("rc_monte_carlo.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  CMCFrame* frame = AddHighYHistogram();
  ASSERT_NE(frame, nullptr);
  CMCDraw& view = frame->View();
  constexpr int kGreen = 10;
  ASSERT_NE(view.record.foreColor, kGreen);

  bool chosen = false;
  SetModalDialogTestHook([&](QDialog& dialog) {
    auto* tabs = dialog.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->tabText(i) == "Color") ClickAt(*tabs->tabBar(), tabs->tabBar()->tabRect(i).center());
    }
    QApplication::processEvents();
    auto* list = qobject_cast<QListWidget*>(FindControl(dialog, kIdMonteCarloColorObjects));
    ASSERT_NE(list, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < list->count(); ++i) names.push_back(list->item(i)->text().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"Font Color", "Grid Color", "Bar Front Color", "Bar Top/Side Color",
                                                "Graph Background Color", "Window Background Color", "Select Color",
                                                "Select Box Color", "Default Object"}));
    const QList<QListWidgetItem*> found = list->findItems("Bar Front Color", Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1);
    ClickAt(*list->viewport(), list->visualItemRect(found.front()).center());
    QWidget* swatch = FindControl(dialog, kIdColorGrid + kGreen);
    ASSERT_NE(swatch, nullptr);
    ClickAt(*swatch, swatch->rect().center());
    EXPECT_TRUE(SaveScreenshot(dialog, "monte_carlo_color_page"));
    chosen = true;
    ClickControl(dialog, kIdOk);
  });
  TheMainFrame->MdiClient().setActiveSubWindow(frame);
  view.setFocus();
  RunMenuCommand(kCommandProperties);
  SetModalDialogTestHook(nullptr);
  QApplication::processEvents();
  ASSERT_TRUE(chosen);
  EXPECT_EQ(view.record.foreColor, kGreen);
  frame->resize(1000, 650);
  view.InvalidateAll();
  QApplication::processEvents();
  const QImage image = view.Image();
  int green = 0;
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) green += image.pixelColor(x, y) == ColorSlotColor(kGreen) ? 1 : 0;
  }
  EXPECT_GT(green, 100);
  EXPECT_TRUE(SaveScreenshot(image, "monte_carlo_green_bars"));

  // Saved with the circuit.
  CMDIFrame* circuit_frame = plot->circuitView->frame;
  // A circuit whose analysis is set up is not saved: Exit Analysis (F3) comes first.
  PressKey(*plot, Qt::Key_F3);
  QApplication::processEvents();
  TheMainFrame->MdiClient().setActiveSubWindow(circuit_frame);
  PressKey(*circuit_frame->view, Qt::Key_S, Qt::ControlModifier);
  QApplication::processEvents();
  std::ifstream in(home_ / "data" / "rc_monte_carlo.cir", std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_NE(saved.str().find("Fore Color=10\r\n"), std::string::npos);
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

// The window's own tool bar and its sheet's pages: Apply measures and draws what the Plot, Font
// and Color pages chose while the sheet stays open, Cancel puts all of it back; the Font page's
// face and the Color page's colour of the same font both stay after OK; the hint line under the
// pages shows the prompts of the controls under the mouse.
TEST_F(MonteCarloWindowTest, ApplyShowsThePagesChoicesAndCancelPutsThemBack) {
  CG2DDraw* plot = OpenAndRun("rc_monte_carlo.cir");
  ASSERT_NE(plot, nullptr) << FirstMessage();
  CMCFrame* frame = AddHighYHistogram();
  ASSERT_NE(frame, nullptr);
  CMCDraw& view = frame->View();
  frame->resize(1000, 650);
  view.InvalidateAll();
  QApplication::processEvents();

  // The window's own bar: Properties and Statistics among its buttons.
  ASSERT_NE(view.toolBar, nullptr);
  EXPECT_TRUE(view.toolBar->isVisible());
  const auto on_bar = [&](int command) {
    const std::vector<ButtonRecord>& records = view.toolBar->Records();
    return std::any_of(records.begin(), records.end(), [&](const ButtonRecord& r) { return r.command == command; });
  };
  EXPECT_TRUE(on_bar(kCommandProperties));
  EXPECT_TRUE(on_bar(kCommandMonteCarloStatistics));
  EXPECT_TRUE(SaveScreenshot(*frame, "monte_carlo_tool_bar"));

  const std::vector<double> high_values = view.values.values;
  const std::string title_before = view.title;
  const FontSpec font_before = view.record.font;
  const int32_t fore_before = view.record.foreColor;
  constexpr int kGreen = 10;
  ASSERT_NE(fore_before, kGreen);
  ASSERT_FALSE(high_values.empty());

  std::string face;
  const bool answered = AnswerSheet<CMCGetSheet>(OpenProperties(*frame), [&](CMCGetSheet& sheet) {
    ASSERT_TRUE(sheet.hintLine.IsShown());
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(FindControl(sheet, kIdAutoTitle), &enter);
    EXPECT_EQ(sheet.hintLine.text().toStdString(), StringText(kPromptAutoTitle));
    QApplication::sendEvent(FindControl(sheet, kIdFunctionCombo), &enter);
    EXPECT_EQ(sheet.hintLine.text().toStdString(), "Performance function to use.");
    // The charge each run has at 2 ms instead of its highest.
    auto* function = qobject_cast<QComboBox*>(FindControl(sheet, kIdFunctionCombo));
    function->setFocus();
    function->setCurrentIndex(function->findText("Y_Level"));
    TypeInto(sheet, kIdFirstArgumentEdit + 1, "2m");
    FindControl(sheet, kIdBooleanEdit)->setFocus();
    ClickTab(sheet, 1);
    face = ChooseAnotherFace(sheet);
    ASSERT_FALSE(face.empty());
    ClickTab(sheet, 2);
    EXPECT_EQ(ListTexts(sheet, kIdMonteCarloColorObjects),
              (std::vector<std::string>{"Font Color", "Grid Color", "Bar Front Color", "Bar Top/Side Color",
                                        "Graph Background Color", "Window Background Color", "Select Color",
                                        "Select Box Color", "Default Object"}));
    ClickListItem(sheet, "Bar Front Color", kIdMonteCarloColorObjects);
    PressSwatch(sheet, kIdColorGrid + kGreen);
    EXPECT_EQ(TabText(sheet, 3), "Tool Bar");
    ClickControlAsUser(sheet, kIdApplyNow);

    // Applied while the sheet is open: each run's charge at 2 ms, below its highest, in green
    // bars, with the title in the chosen face.
    EXPECT_EQ(view.spec.perfFunction, FindPerfFunction("Y_Level"));
    ASSERT_EQ(view.values.values.size(), high_values.size());
    for (size_t k = 0; k < high_values.size(); ++k) EXPECT_LT(view.values.values[k], 0.9 * high_values[k]) << k;
    EXPECT_EQ(view.record.foreColor, kGreen);
    const QImage& applied = view.Image();
    int green = 0;
    for (int y = 0; y < applied.height(); y += 2) {
      for (int x = 0; x < applied.width(); x += 2) green += applied.pixelColor(x, y) == ColorSlotColor(kGreen) ? 1 : 0;
    }
    EXPECT_GT(green, 100);
    EXPECT_EQ(FaceName(view.record.font.faceIndex), face);
    EXPECT_EQ(view.HistogramFont(600).family().toStdString(), face);
    EXPECT_TRUE(SaveScreenshot(view.Image(), "monte_carlo_applied"));
    ClickControlAsUser(sheet, kIdCancel);
  });
  ASSERT_TRUE(answered);
  QApplication::processEvents();
  EXPECT_EQ(view.spec.perfFunction, FindPerfFunction("High_Y"));
  EXPECT_EQ(view.values.values, high_values);
  EXPECT_EQ(view.title, title_before);
  EXPECT_EQ(view.record.foreColor, fore_before);
  EXPECT_FALSE(FontSpec::Differs(view.record.font, font_before));

  // OK with a face on the Font page and a colour for that font on the Color page: both stay.
  constexpr int kRed = 9;
  std::string second_face;
  ASSERT_TRUE(AnswerSheet<CMCGetSheet>(OpenProperties(*frame), [&](CMCGetSheet& sheet) {
    ClickTab(sheet, 1);
    second_face = ChooseAnotherFace(sheet);
    ClickTab(sheet, 2);
    ClickListItem(sheet, "Font Color", kIdMonteCarloColorObjects);
    PressSwatch(sheet, kIdColorGrid + kRed);
    ClickControlAsUser(sheet, kIdOk);
  }));
  EXPECT_EQ(FaceName(view.record.font.faceIndex), second_face);
  EXPECT_EQ(view.record.font.colorSlot, kRed);
  view.InvalidateAll();
  EXPECT_TRUE(SaveScreenshot(view.Image(), "monte_carlo_font_and_colour"));
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
}

}  // namespace
