// A scripted session of a schematic with displays: examples/digital_displays.cir puts 3 V on a
// digital LED and on segments b and c of a seven-segment display, and 0.5 V on the other
// segments, each through the A/D interface the build inserts on the mixed nodes. Before a run the
// displays are dark; after the Analysis menu's Transient has run, the schematic shows the LED in
// the window's colour of the level 1 and the display lit as the digit 1.
#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include "editors/schematic/ui/schematic_window.h"
#include "framework/ui/color_slot_pens.h"
#include "tests/specialplots/ui/analysis_session.h"
#include "tests/ui_support/screenshots.h"

namespace {

constexpr int kLitSegmentSlot = 9;
constexpr int kDarkSlot = 0;

class DigitalDisplaysSessionTest : public AnalysisSessionTest {
 protected:
  // The colour the schematic shows at a point given in shape units (8 a grid step).
  static QColor ShownAtUnits(CCirDraw& view, double ux, double uy) {
    const QPoint origin = view.GridToPane(QPoint(0, 0), 3) + view.PaneRect(3).topLeft();
    const QPoint step = view.GridToPane(QPoint(1, 1), 3) + view.PaneRect(3).topLeft() - origin;
    const QPoint at(origin.x() + static_cast<int>(ux * step.x() / 8.0), origin.y() + static_cast<int>(uy * step.y() / 8.0));
    return view.grab().toImage().pixelColor(at);
  }

  // The middles of the seven bars a to g of the display at grid (32, 6): its segments' frame is
  // (4, -4)-(36, 52) from its origin, bars 3 units thick inside it.
  static std::vector<QColor> Segments(CCirDraw& view) {
    const double x0 = 32 * 8, y0 = 6 * 8;
    const double l = x0 + 7, r = x0 + 33, t = y0 - 1, b = y0 + 49, m = y0 + 24, cx = x0 + 20;
    const std::pair<double, double> middles[7] = {{cx, t}, {r, (t + m) / 2}, {r, (m + b) / 2}, {cx, b},
                                                  {l, (m + b) / 2}, {l, (t + m) / 2}, {cx, m}};
    std::vector<QColor> colours;
    for (const auto& [x, y] : middles) colours.push_back(ShownAtUnits(view, x, y));
    return colours;
  }
  // The LED's lamp, (8, -8)-(24, 8) from its origin at grid (24, 8): its middle.
  static QColor Lamp(CCirDraw& view) { return ShownAtUnits(view, 24 * 8 + 16, 8 * 8); }
};

TEST_F(DigitalDisplaysSessionTest, AfterARunTheDisplaysShowTheirNodesStates) {
  const std::filesystem::path circuit = Example("digital_displays.cir");
  CMDIFrame* frame = OpenThroughFileOpen(circuit);
  ASSERT_NE(frame, nullptr) << FirstMessage();
  auto* view = dynamic_cast<CCirDraw*>(frame->view);
  ASSERT_NE(view, nullptr);
  QApplication::processEvents();
  const QColor dark = ColorSlotColor(kDarkSlot);
  const QColor lit = ColorSlotColor(kLitSegmentSlot);
  const QColor high = ColorSlotColor(view->Document().windowData.digitalStateColors[3]);
  ASSERT_NE(high, dark);
  // Nothing has run: every bar and the lamp are dark.
  EXPECT_EQ(Lamp(*view), dark);
  for (const QColor& colour : Segments(*view)) EXPECT_EQ(colour, dark);
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "digital_displays_before_run"));

  TheMainFrame->MdiClient().setActiveSubWindow(frame);
  RunMenuCommand(kCommandAnalysisTransient);
  CG2DDraw* plot = ActivePlotView();
  ASSERT_NE(plot, nullptr) << FirstMessage();
  ASSERT_NE(plot->limitsDialog, nullptr);
  ASSERT_TRUE(PressRun(*plot)) << FirstMessage();
  EXPECT_EQ(plot->lastResult, 0) << FirstMessage();

  // The schematic in front again shows the states the run left.
  TheMainFrame->MdiClient().setActiveSubWindow(frame);
  QApplication::processEvents();
  EXPECT_EQ(Lamp(*view), high);
  const std::vector<QColor> segments = Segments(*view);
  const std::vector<QColor> digit_one = {dark, lit, lit, dark, dark, dark, dark};
  for (size_t s = 0; s < segments.size(); ++s) {
    EXPECT_EQ(segments[s], digit_one[s]) << "segment " << static_cast<char>('a' + s);
  }
  EXPECT_TRUE(messages_.empty()) << FirstMessage();
  EXPECT_TRUE(SaveScreenshot(*TheMainFrame, "digital_displays_after_run"));
  plot->frame->close();
  QApplication::processEvents();
}

}  // namespace
