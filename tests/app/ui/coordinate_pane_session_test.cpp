// A user moves the mouse over a schematic or a plot and types in a circuit text or a schematic's
// text area: the main status bar's coordinate pane follows on every idle pass, and the
// Preferences' Track box takes it away.
#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QMdiArea>
#include <gtest/gtest.h>

#include "app/ui/main_frame.h"
#include "app/ui/main_status_bar.h"
#include "app/ui/preferences_sheet.h"
#include "app/ui/quanterel_app.h"
#include "circuit/schematic_item.h"
#include "core/message_buttons.h"
#include "core/number_parse.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/circuit_text_area.h"
#include "framework/ui/message_box.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/modal_run.h"
#include "plots/ui/analysis_menus.h"
#include "plots/ui/analysis_plot_window.h"
#include "tests/ui_support/limits_run.h"
#include "tests/ui_support/menu_input.h"
#include "tests/ui_support/mouse_input.h"
#include "tests/ui_support/program_home.h"
#include "tests/ui_support/program_session.h"
#include "tests/ui_support/recorded_program_session.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace coordinate_pane_session {

namespace fs = std::filesystem;

constexpr int kTrackBox = 18417;

class CoordinatePaneSessionTest : public RecordedProgramSession {
 protected:
  void SetUp() override { StartProgram("qntr_coords_", QSize(1000, 760)); }

  CMDIFrame* OpenExample(const std::string& name) {
    CMDIFrame* frame = OpenThroughFileOpen(Example(name));
    QApplication::processEvents();
    return frame;
  }
  // The RC filter's schematic opened: its view, or null.
  CCirDraw* OpenRcFilterSchematic() {
    CMDIFrame* frame = OpenExample("rc_filter.cir");
    return frame != nullptr ? dynamic_cast<CCirDraw*>(frame->view) : nullptr;
  }

  // The mouse goes to a point of a widget (the cursor with it), then the program goes idle.
  void HoverAt(QWidget& widget, QPoint point) {
    QCursor::setPos(widget.mapToGlobal(point));
    SendMouseEvent(widget, QEvent::MouseMove, point, Qt::NoButton, Qt::NoButton);
    GoIdle();
  }
  void GoIdle() {
    QApplication::processEvents();
    app_->RunIdlePass();
  }

  // What the coordinate pane shows; nothing when the bar has no such pane.
  static std::optional<std::string> CoordinateText() {
    CMyStatusBar* bar = TheMainFrame->StatusBar();
    const int index = bar->PaneIndex(kPaneCoordinates);
    if (index < 0) return std::nullopt;
    return bar->PaneText(index);
  }

  // Every pane's text, to see that none shows coordinates.
  static std::vector<std::string> PaneTexts() {
    CMyStatusBar* bar = TheMainFrame->StatusBar();
    std::vector<std::string> texts;
    for (size_t i = 0; i < bar->PaneIds().size(); ++i) texts.push_back(bar->PaneText(static_cast<int>(i)));
    return texts;
  }
};

TEST_F(CoordinatePaneSessionTest, ThePaneShowsTheGridPointUnderTheMouseAndTheCaretOfACircuitText) {
  CCirDraw* view = OpenRcFilterSchematic();
  ASSERT_NE(view, nullptr) << FirstMessage();
  ASSERT_TRUE(TheMainFrame->show_coordinates) << "the pane is on by default";
  EXPECT_EQ(CoordinateText(), "");

  // Over the grid point of each component's position the pane names that point.
  const int pane = view->GetMainPane();
  int hovered = 0;
  for (SchematicItem* item = view->circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind != kItemComponent || item->page != view->paneCurrentPage[static_cast<size_t>(pane)]) continue;
    const QPoint at = view->PaneRect(pane).topLeft() + view->GridToPane(QPoint(item->x1, item->y1), pane);
    if (!view->PaneRect(pane).contains(at)) continue;
    HoverAt(*view, at);
    EXPECT_EQ(CoordinateText(), std::to_string(item->x1) + "," + std::to_string(item->y1));
    ++hovered;
  }
  ASSERT_GE(hovered, 2);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "coordinate_pane_schematic"));

  // Off the schematic (over the status bar) nothing names a point any more.
  HoverAt(*TheMainFrame->StatusBar(), QPoint(5, 5));
  EXPECT_EQ(CoordinateText(), "");

  // A circuit text on top shows its caret's line and column instead.
  CMDIFrame* text_frame = OpenExample("rc_filter.ckt");
  ASSERT_NE(text_frame, nullptr);
  auto* text_view = dynamic_cast<CCTDraw*>(text_frame->view);
  ASSERT_NE(text_view, nullptr);
  ASSERT_NE(text_view->textArea, nullptr);
  CircuitTextArea& text = *text_view->textArea;
  // A click inside the text gives it the keyboard focus.
  ClickAt(*text.viewport(), QPoint(5, 5));
  PressKey(text, Qt::Key_Home, Qt::ControlModifier);
  GoIdle();
  EXPECT_EQ(CoordinateText(), "Ln 1,Col 1");
  PressKey(text, Qt::Key_Down);
  PressKey(text, Qt::Key_Down);
  for (int i = 0; i < 4; ++i) PressKey(text, Qt::Key_Right);
  GoIdle();
  EXPECT_EQ(CoordinateText(), "Ln 3,Col 5");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "coordinate_pane_text"));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(CoordinatePaneSessionTest, OverAPlotThePaneShowsTheValuesUnderTheMouse) {
  CCirDraw* schematic = OpenRcFilterSchematic();
  ASSERT_NE(schematic, nullptr) << FirstMessage();
  TheMainFrame->MdiClient().setActiveSubWindow(schematic->frame);
  ChooseMainMenuItem(kCommandAnalysisTransient);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr);
  ASSERT_TRUE(ClickLimitsRun(*plot)) << AllMessages();
  ASSERT_EQ(plot->lastResult, 0) << AllMessages();
  TheMainFrame->MdiClient().setActiveSubWindow(plot->frame);
  GoIdle();

  // Points a quarter and three quarters across each axis of the first graph, placed by the
  // plot's own scale: the pane reads back the X and Y of each within a pixel's worth.
  const PlotGraph& graph = plot->analysis.Graphs()[0];
  const QRect area = plot->Layouts()[0].plot;
  ASSERT_FALSE(area.isEmpty());
  const double x_pixel = (graph.xMax - graph.xMin) / area.width();
  const double y_pixel = (graph.yMax - graph.yMin) / area.height();
  ASSERT_GT(x_pixel, 0.0);
  ASSERT_GT(y_pixel, 0.0);
  for (const double fraction : {0.25, 0.75}) {
    const double x = graph.xMin + fraction * (graph.xMax - graph.xMin);
    const double y = graph.yMin + (1.0 - fraction) * (graph.yMax - graph.yMin);
    const QPoint at(plot->PlotValueToPixel(0, 0, x), plot->PlotValueToPixel(0, 1, y));
    ASSERT_TRUE(area.contains(at)) << fraction;
    HoverAt(*plot, at);
    const std::optional<std::string> shown = CoordinateText();
    ASSERT_TRUE(shown.has_value());
    const size_t comma = shown->find(',');
    ASSERT_NE(comma, std::string::npos) << *shown;
    EXPECT_NEAR(ParseNumber(shown->substr(0, comma)), x, 1.5 * x_pixel) << *shown;
    EXPECT_NEAR(ParseNumber(shown->substr(comma + 1)), y, 1.5 * y_pixel) << *shown;
  }
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "coordinate_pane_plot"));

  // Away from every graph (over the title line above them) the pane is empty.
  HoverAt(*plot, QPoint(area.center().x(), std::max(0, area.top() - 2 * plot->lineHeight)));
  EXPECT_EQ(CoordinateText(), "");
  EXPECT_TRUE(messages_.empty()) << AllMessages();
}

TEST_F(CoordinatePaneSessionTest, ASchematicsTextAreaWithTheFocusShowsItsCaret) {
  CCirDraw* view = OpenRcFilterSchematic();
  ASSERT_NE(view, nullptr) << FirstMessage();
  ASSERT_NE(view->textArea, nullptr);
  TheMainFrame->activateWindow();
  QApplication::processEvents();

  // Ctrl+G shows the text area; with the keyboard focus in it the pane follows its caret.
  PressKey(*view, Qt::Key_G, Qt::ControlModifier);
  CircuitTextArea& text = *view->textArea;
  ASSERT_TRUE(text.isVisible());
  // A click inside the text gives it the keyboard focus.
  ClickAt(*text.viewport(), QPoint(5, 5));
  QApplication::processEvents();
  ASSERT_TRUE(text.hasFocus());
  PressKey(text, Qt::Key_Home, Qt::ControlModifier);
  GoIdle();
  EXPECT_EQ(CoordinateText(), "Ln 1,Col 1");
  PressKey(text, Qt::Key_Down);
  for (int i = 0; i < 3; ++i) PressKey(text, Qt::Key_Right);
  GoIdle();
  EXPECT_EQ(CoordinateText(), "Ln 2,Col 4");
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "coordinate_pane_schematic_text"));

  // Ctrl+G again: the drawing is back with the keyboard focus, and the caret no longer shows.
  PressKey(text, Qt::Key_G, Qt::ControlModifier);
  ASSERT_FALSE(text.isVisible());
  EXPECT_FALSE(text.hasFocus());
  EXPECT_TRUE(view->hasFocus());
  HoverAt(*TheMainFrame->StatusBar(), QPoint(5, 5));
  EXPECT_EQ(CoordinateText(), "");
  EXPECT_TRUE(messages_.empty()) << AllMessages();
}

TEST_F(CoordinatePaneSessionTest, TheTrackBoxOfThePreferencesTurnsThePaneOff) {
  CCirDraw* view = OpenRcFilterSchematic();
  ASSERT_NE(view, nullptr) << FirstMessage();
  const QPoint middle = view->PaneRect(view->GetMainPane()).center();

  SetModalDialogTestHook([](QDialog& dialog) {
    auto& sheet = dynamic_cast<CPreferencesSheet&>(dialog);
    for (int page = 0; page < sheet.PageCount(); ++page) sheet.SetActivePage(page);
    auto* track = static_cast<QCheckBox*>(FindControl(sheet, kTrackBox));
    ASSERT_TRUE(track->isChecked());
    track->click();
    sheet.OnOK();
  });
  ASSERT_TRUE(TheMainFrame->OnCommand(kCommandPreferences));
  SetModalDialogTestHook(nullptr);
  EXPECT_FALSE(TheMainFrame->show_coordinates);

  HoverAt(*view, middle);
  EXPECT_EQ(CoordinateText(), std::nullopt) << "the bar has no coordinate pane";
  const std::regex coordinates("-?[0-9]+,-?[0-9]+");
  for (const std::string& shown : PaneTexts()) EXPECT_FALSE(std::regex_match(shown, coordinates)) << shown;
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "coordinate_pane_off"));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace coordinate_pane_session
