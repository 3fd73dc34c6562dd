// While a run goes on, the plot view notes each stored point and draws the noted segments in one
// go a few tens of times a second and at each run's end. The picture must be the one drawing
// each point as it comes gives: the same runs go into two views, one drawn after every point,
// the other only now and then, and their images are compared pixel for pixel.
#include "plots/ui/plot_view.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cmath>
#include <vector>

#include "expr/expr_opcodes.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "plots/plot_scaling.h"
#include "tests/ui_support/image_pixels.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

class LivePlotView : public CAPDraw {
 public:
  explicit LivePlotView(uint32_t options) : options_(options) {}
  uint32_t& DisplayOptions() override { return options_; }

 private:
  uint32_t options_;
};

// The run's X and Y as the graphs' expressions read them (run_y2 the second graph's Y).
double run_x = 0.0, run_y = 0.0, run_y2 = 0.0;

ExprOp ReadOf(const double* address) {
  ExprOp op;
  op.opcode = kOpValue;
  op.pushesValue = 1;
  op.operand = ExprOperand::Address(address);
  return op;
}

// Hands each stored point to both views: the first draws it at once, the second every
// `batch`-th point and at the end of the run (and draws nothing more in between).
class TwoViews : public StoredPointListener {
 public:
  TwoViews(LivePlotView& each, LivePlotView& batched, int batch) : each_(each), batched_(batched), batch_(batch) {}
  void PointStored(int graph, bool force) override {
    each_.PointStored(graph, force);
    each_.DrawNewPoints();
    batched_.PointStored(graph, force);
    if (++count_ % batch_ == 0) batched_.DrawNewPoints();
  }
  void RunEnded() override {
    each_.RunEnded();
    batched_.RunEnded();
  }

 private:
  LivePlotView& each_;
  LivePlotView& batched_;
  int batch_;
  int count_ = 0;
};

// As the plot window begins a run: the lines start anew and the layout is made (a held picture
// draws its title line when it is shown).
void BeginRunDrawing(LivePlotView& view) {
  view.BeginRunDrawing();
  DrawContext dc;
  view.GetWindowDC(dc);
  if (view.LayoutGraphs(dc) && !view.RunDrawingHeld()) view.DrawTitleLine(dc, false);
}

enum SecondGraph { kNoSecond, kSecondAnalog, kSecondDigital };

struct LiveCase {
  const char* name;
  uint32_t options;
  bool digital;
  bool repaintMidRun;  // both views are drawn afresh in the middle of the second run
  int points = 3000;   // a run's points (the plot is about 800 pixels wide)
  SecondGraph second = kNoSecond;  // a second graph whose points come in turn with the first's
  int lineWidth = 1;
  int linePattern = 0;
};

PlotGraph LiveGraph(bool digital, const char* y_text, const double* y, int color) {
  PlotGraph graph;
  graph.flags = kGraphPlot;
  graph.plotGroup = 1;
  graph.digital = digital;
  graph.xText = "T";
  graph.yText = y_text;
  graph.style.lineColor = color;
  graph.style.textColor = color;
  graph.xMin = 0.0;
  graph.xMax = 1.0;
  graph.yMin = -1.5;
  graph.yMax = 1.5;
  graph.compiledX.ops = {ReadOf(&run_x)};
  graph.compiledY.ops = {ReadOf(y)};
  return graph;
}

TEST(PlotViewLiveDrawing, SegmentsDrawnInBatchesGiveThePixelsOfSegmentsDrawnOneByOne) {
  TestApplication();
  InitProgramColors();
  const LiveCase cases[] = {
      {"lines", kDisplayXGrid | kDisplayYGrid, false, false},
      {"data_points", kDisplayDataPoints, false, false},
      {"tokens", kDisplayTokens, false, false},
      {"digital", 0, true, false},
      {"repaint_mid_run", kDisplayXGrid | kDisplayYGrid, false, true},
      // Many points a pixel column, the points of two curves in turn: a batch thins each
      // curve's columns.
      {"two_lines_dense", kDisplayXGrid | kDisplayYGrid, false, false, 15000, kSecondAnalog},
      // A digital graph's levels drawn between an analog line's batched segments.
      {"analog_beside_digital", 0, false, false, 5000, kSecondDigital},
      // A wide dashed line keeps each segment.
      {"wide_dashed_dense", 0, false, false, 9000, kSecondAnalog, 2, 1},
  };
  constexpr int kRuns = 3;
  for (const LiveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int points = c.points;
    AnalysisData data;
    std::vector<PlotGraph> graphs{LiveGraph(c.digital, c.digital ? "D(OUT)" : "V(OUT)", &run_y, 12)};
    if (c.second != kNoSecond) {
      // In a band of its own: a batch draws each curve's segments in one go, so where two curves
      // in one band cross, which is on top may differ from drawing point by point.
      graphs.push_back(LiveGraph(c.second == kSecondDigital, "V(IN)", &run_y2, 10));
      graphs.back().plotGroup = 2;
    }
    for (PlotGraph& graph : graphs) {
      graph.style.lineWidth = c.lineWidth;
      graph.style.linePattern = c.linePattern;
    }
    const int plotted = static_cast<int>(graphs.size());
    ASSERT_EQ(data.AdoptGraphs(std::move(graphs), plotted, kKindTransient), 0);
    for (PlotGraph& graph : data.MutableGraphs()) graph.rangeMode = {kRangeSettled, kRangeSettled};

    LivePlotView each(c.options), batched(c.options);
    for (LivePlotView* view : {&each, &batched}) {
      view->data = &data;
      view->resize(900, 500);
      view->running = true;
      view->RedrawAll();
    }
    TwoViews both(each, batched, 97);
    data.pointListener = &both;
    for (int run = 0; run < kRuns; ++run) {
      data.BeginRun(kKindTransient, 27.0);
      BeginRunDrawing(each);
      BeginRunDrawing(batched);
      for (int i = 0; i < points; ++i) {
        run_x = static_cast<double>(i) / (points - 1);
        const double wave = std::sin(2.0 * M_PI * 7.0 * run_x + run) * (1.0 - 0.2 * run);
        run_y = c.digital ? (wave > 0.0 ? 1.0 : 0.0) : wave + 0.05 * std::sin(1.7 * i);
        const double wave2 = std::cos(2.0 * M_PI * 3.0 * run_x - run);
        run_y2 = c.second == kSecondDigital ? (wave2 > 0.0 ? 1.0 : 0.0) : wave2 + 0.2 * std::sin(0.9 * i);
        data.AcceptPoint(run_x);
        if (c.repaintMidRun && run == 1 && i == points / 2) {
          each.InvalidateAll();
          batched.InvalidateAll();
        }
      }
      data.EndRun(0);
      ASSERT_EQ(each.Image().size(), batched.Image().size());
      EXPECT_TRUE(each.Image() == batched.Image()) << "after run " << run;
    }
    data.pointListener = nullptr;
    // The curve reaches the last run's last point (a later run of a waveform is drawn in a
    // colour of its own: any ink there counts).
    if (!c.digital) {
      const QPoint last(batched.PlotValueToPixel(0, 0, run_x), batched.PlotValueToPixel(0, 1, run_y));
      const QRect around(last - QPoint(2, 2), last + QPoint(2, 2));
      const QColor background = ColorSlotColor(batched.GetPlotBackgroundSlot());
      EXPECT_LT(CountPixelsOf(batched.Image(), around, background), around.width() * around.height());
    }
    EXPECT_TRUE(SaveScreenshot(batched.Image(), std::string("plot_live_batched_") + c.name));
  }
}

// A run's picture held from the analysis's beginning (nothing drawn until it is to be seen) is
// drawn afresh when it is first shown, by the run's pass of events or by a paint of the view,
// and point by point from then on: from that moment on it must be the picture of a view that
// drew every point as it came. The held view notes far more points than it keeps (a full
// repaint takes only each graph's newest), so a dense case reaches that limit just before it is
// shown.
TEST(PlotViewLiveDrawing, AHeldRunPictureFirstShownIsThePictureDrawnPointByPoint) {
  TestApplication();
  InitProgramColors();
  struct HeldCase {
    const char* name;
    uint32_t options;
    bool digital;
    SecondGraph second;
    int points;
    int shownRun;    // the run during which the picture is first shown
    int shownPoint;  // and the point after which
    bool byPaint;    // shown by a paint of the view (else by the run's pass of events)
  };
  const HeldCase cases[] = {
      {"lines", kDisplayXGrid | kDisplayYGrid, false, kNoSecond, 3000, 1, 1500, false},
      {"lines_painted", kDisplayXGrid | kDisplayYGrid, false, kNoSecond, 3000, 0, 2000, true},
      {"data_points", kDisplayDataPoints, false, kNoSecond, 3000, 1, 700, false},
      {"tokens", kDisplayTokens, false, kNoSecond, 3000, 2, 1100, false},
      {"digital", 0, true, kNoSecond, 3000, 1, 1500, true},
      {"analog_beside_digital", 0, false, kSecondDigital, 5000, 1, 2500, false},
      // Two graphs' 32,768 points each reach the limit of noted points just before the picture
      // is shown: only each graph's newest is kept.
      {"two_lines_at_the_limit", kDisplayXGrid | kDisplayYGrid, false, kSecondAnalog, 34000, 0, 32768, false},
      {"shown_at_a_runs_start", kDisplayXGrid | kDisplayYGrid, false, kSecondAnalog, 2000, 2, 0, false},
  };
  constexpr int kRuns = 3;
  for (const HeldCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisData data;
    std::vector<PlotGraph> graphs{LiveGraph(c.digital, c.digital ? "D(OUT)" : "V(OUT)", &run_y, 12)};
    if (c.second != kNoSecond) {
      graphs.push_back(LiveGraph(c.second == kSecondDigital, "V(IN)", &run_y2, 10));
      graphs.back().plotGroup = 2;
    }
    const int plotted = static_cast<int>(graphs.size());
    ASSERT_EQ(data.AdoptGraphs(std::move(graphs), plotted, kKindTransient), 0);
    for (PlotGraph& graph : data.MutableGraphs()) graph.rangeMode = {kRangeSettled, kRangeSettled};

    LivePlotView each(c.options), held(c.options);
    for (LivePlotView* view : {&each, &held}) {
      view->data = &data;
      view->resize(900, 500);
      view->running = true;
      view->show();
    }
    // Shown and painted once, as a plot window is before its analysis.
    QApplication::processEvents();
    each.RedrawAll();
    // What the held view showed before: its picture must not be seen again.
    held.RedrawAll();
    held.HoldRunDrawing();
    TwoViews both(each, held, 97);
    data.pointListener = &both;
    bool shown = false;
    const auto show = [&] {
      ASSERT_TRUE(held.RunDrawingHeld());
      if (c.byPaint) {
        held.repaint();
        const QImage painted = held.grab().toImage().convertToFormat(each.Image().format());
        EXPECT_TRUE(painted == each.Image()) << "as painted";
      } else {
        held.ShowNewPoints();
      }
      EXPECT_FALSE(held.RunDrawingHeld());
      EXPECT_TRUE(held.Image() == each.Image()) << "when first shown";
      shown = true;
    };
    for (int run = 0; run < kRuns; ++run) {
      data.BeginRun(kKindTransient, 27.0);
      BeginRunDrawing(each);
      BeginRunDrawing(held);
      for (int i = 0; i < c.points; ++i) {
        if (run == c.shownRun && i == c.shownPoint) show();
        run_x = static_cast<double>(i) / (c.points - 1);
        const double wave = std::sin(2.0 * M_PI * 7.0 * run_x + run) * (1.0 - 0.2 * run);
        run_y = c.digital ? (wave > 0.0 ? 1.0 : 0.0) : wave + 0.05 * std::sin(1.7 * i);
        const double wave2 = std::cos(2.0 * M_PI * 3.0 * run_x - run);
        run_y2 = c.second == kSecondDigital ? (wave2 > 0.0 ? 1.0 : 0.0) : wave2 + 0.2 * std::sin(0.9 * i);
        data.AcceptPoint(run_x);
      }
      data.EndRun(0);
      if (shown) EXPECT_TRUE(held.Image() == each.Image()) << "after run " << run;
    }
    data.pointListener = nullptr;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(SaveScreenshot(held.Image(), std::string("plot_live_held_") + c.name));
  }
}

}  // namespace

// A run from the plot window leaves its points to the window's passes of events: a run's end and
// the next run's beginning draw nothing, and the points of several runs are drawn together, each
// in its own run's colour. At each pass the picture must be the one drawing every point as it
// comes gives; at the analysis's end the picture made final from what the runs drew must be the
// picture drawn afresh, where the lines are plain analog ones (otherwise it is left to be drawn
// afresh).
TEST(PlotViewLiveDrawing, PointsLeftToTheEventPassesGiveThePictureDrawnPointByPointAndAtTheEndDrawnAfresh) {
  TestApplication();
  InitProgramColors();
  struct PassCase {
    const char* name;
    uint32_t options;
    SecondGraph second;
    bool secondInSameBand;
    int points;
    int pass;          // the points between two passes of events
    bool keptAtTheEnd;  // the final picture is the one the runs drew
  };
  const PassCase cases[] = {
      // Runs shorter than a pass: each pass draws the ends of one run and the starts of the next.
      {"short_runs", kDisplayXGrid | kDisplayYGrid, kNoSecond, false, 300, 450, true},
      {"two_bands", kDisplayXGrid | kDisplayYGrid, kSecondAnalog, false, 4000, 1500, true},
      {"analog_beside_digital", 0, kSecondDigital, false, 2000, 900, false},
      {"data_points", kDisplayDataPoints, kNoSecond, false, 2000, 900, false},
      // Their runs drawn pass by pass, the two lines cross in the order the passes came.
      {"two_lines_in_one_band", kDisplayXGrid | kDisplayYGrid, kSecondAnalog, true, 2000, 900, true},
  };
  constexpr int kRuns = 4;
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    AnalysisData data;
    std::vector<PlotGraph> graphs{LiveGraph(false, "V(OUT)", &run_y, 12)};
    if (c.second != kNoSecond) {
      graphs.push_back(LiveGraph(c.second == kSecondDigital, "V(IN)", &run_y2, 10));
      graphs.back().plotGroup = c.secondInSameBand ? 1 : 2;
    }
    const int plotted = static_cast<int>(graphs.size());
    ASSERT_EQ(data.AdoptGraphs(std::move(graphs), plotted, kKindTransient), 0);
    for (PlotGraph& graph : data.MutableGraphs()) graph.rangeMode = {kRangeSettled, kRangeSettled};

    LivePlotView each(c.options), passes(c.options);
    for (LivePlotView* view : {&each, &passes}) {
      view->data = &data;
      view->resize(900, 500);
      view->running = true;
      view->RedrawAll();
    }
    passes.drawAtEventPasses = true;
    // The second view draws only at the passes.
    TwoViews both(each, passes, 1 << 30);
    data.pointListener = &both;
    int count = 0;
    int compared = 0;
    for (int run = 0; run < kRuns; ++run) {
      data.BeginRun(kKindTransient, 27.0);
      BeginRunDrawing(each);
      {
        DrawContext dc;
        passes.GetWindowDC(dc);
        if (passes.LayoutGraphsForRun(dc)) passes.DrawRunTitleLine(dc);
      }
      for (int i = 0; i < c.points; ++i) {
        run_x = static_cast<double>(i) / (c.points - 1);
        const double wave = std::sin(2.0 * M_PI * 5.0 * run_x + run) * (1.0 - 0.15 * run);
        run_y = wave + 0.05 * std::sin(1.3 * i);
        const double wave2 = std::cos(2.0 * M_PI * 3.0 * run_x - run);
        run_y2 = c.second == kSecondDigital ? (wave2 > 0.0 ? 1.0 : 0.0) : wave2 + 0.2 * std::sin(0.9 * i);
        data.AcceptPoint(run_x);
        if (++count % c.pass == 0) {
          passes.ShowNewPoints();
          if (!c.secondInSameBand) {
            EXPECT_TRUE(passes.Image() == each.Image()) << "at the pass after point " << i << " of run " << run;
            ++compared;
          }
        }
      }
      data.EndRun(0);
    }
    data.pointListener = nullptr;
    if (!c.secondInSameBand) {
      EXPECT_GE(compared, 2);
    }
    // The analysis's end: the picture made final, or drawn afresh, against the picture drawn
    // afresh.
    const std::vector<GraphLayout> run_layouts = passes.Layouts();
    for (LivePlotView* view : {&each, &passes}) view->running = false;
    passes.drawAtEventPasses = false;
    const bool kept = passes.FinishRunPicture(run_layouts);
    EXPECT_EQ(kept, c.keptAtTheEnd);
    if (!kept) passes.InvalidateAll();
    each.InvalidateAll();
    EXPECT_TRUE(passes.Image() == each.Image()) << "at the end";
    EXPECT_TRUE(SaveScreenshot(passes.Image(), std::string("plot_live_passes_") + c.name));
  }
}
