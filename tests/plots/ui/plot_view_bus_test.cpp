// A bus (a digital graph whose Y expression asks for a radix) is drawn as sections, each with the
// value it held written in it when the text fits.
#include "plots/ui/plot_view.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <cstdlib>

#include "expr/expr_classes.h"
#include "framework/ui/color_slot_pens.h"
#include "plots/plot_scaling.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

class BusPlotView : public CAPDraw {
 public:
  uint32_t& DisplayOptions() override { return options_; }

 private:
  uint32_t options_ = 0;
};

// Pixels of the colour, or (text is smoothed at its edges) within 60 of it in each channel.
int CountBusPixels(const QImage& image, const QRect& rect, QColor color) {
  int count = 0;
  const QRect r = rect.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      const bool near = std::abs(c.red() - color.red()) < 60 && std::abs(c.green() - color.green()) < 60 &&
                        std::abs(c.blue() - color.blue()) < 60;
      count += near ? 1 : 0;
    }
  }
  return count;
}

TEST(PlotViewBus, EachSectionShowsTheValueItHeldWhenItFits) {
  TestApplication();
  InitProgramColors();
  AnalysisData data;
  PlotGraph graph;
  graph.flags = kGraphPlot;
  graph.plotGroup = 1;
  graph.digital = true;
  graph.xText = "T";
  graph.yText = "HEX(D7,D6,D5,D4,D3,D2,D1,D0)";
  graph.compiledY.featureFlags = kExprFlagHexRadix;
  graph.style.lineColor = 12;
  graph.style.textColor = 9;
  graph.xMin = 0.0;
  graph.xMax = 10.0;
  graph.yMin = 0.0;
  graph.yMax = 20.0;
  std::vector<PlotGraph> graphs{graph};
  ASSERT_EQ(data.AdoptGraphs(std::move(graphs), 1, kKindTransient), 0);
  // 0x1A from 0 to 4, 0xFF from 4 to 4.05 (too short for its text), 0x3C from 4.05 to the end.
  WaveformStore& store = data.Store();
  store.BeginRun({});
  const StoreGraph& stored = store.Graphs().front();
  const double points[][2] = {{0.0, 0x1A}, {4.0, 0xFF}, {4.05, 0x3C}};
  for (int i = 0; i < 3; ++i) {
    store.AddRunPoint(0);
    store.SetValue(stored.rows[kStoreRowX], i, points[i][0]);
    store.SetValue(stored.rows[kStoreRowY], i, points[i][1]);
  }
  data.MutableGraphs().front().rangeMode = {kRangeSettled, kRangeSettled};
  BusPlotView view;
  view.data = &data;
  view.resize(800, 300);
  view.InvalidateAll();
  const QImage& image = view.Image();
  ASSERT_EQ(view.Layouts().size(), 1u);
  const GraphLayout& layout = view.Layouts().front();
  const int top = layout.digitalHigh + 1;
  const int bottom = layout.digitalLow - 1;
  ASSERT_GT(bottom - top, 4);
  const int middle = top + (bottom - top) / 2;
  const QColor text = ColorSlotColor(9);
  const QColor line = ColorSlotColor(12);
  const int x4 = view.PlotValueToPixel(0, 0, 4.0);
  const int x405 = view.PlotValueToPixel(0, 0, 4.05);
  // The first section: its value in the text colour between its ends, its outline on top and
  // bottom, and the crossing at its end in the middle.
  EXPECT_GT(CountBusPixels(image, QRect(QPoint(layout.plot.left() + 4, top + 1), QPoint(x4 - 4, bottom - 1)), text), 10);
  EXPECT_GT(CountBusPixels(image, QRect(QPoint(layout.plot.left() + 20, top), QPoint(x4 - 20, top)), line), x4 - layout.plot.left() - 60);
  EXPECT_GT(CountBusPixels(image, QRect(QPoint(layout.plot.left() + 20, bottom), QPoint(x4 - 20, bottom)), line), x4 - layout.plot.left() - 60);
  EXPECT_GT(CountBusPixels(image, QRect(QPoint(x4 - 1, middle - 1), QPoint(x4 + 1, middle + 1)), line), 0);
  // The short section holds no text; the last one, to the plot's end, holds 3c.
  EXPECT_EQ(CountBusPixels(image, QRect(QPoint(x4 + 1, top + 1), QPoint(x405 - 1, bottom - 1)), text), 0);
  EXPECT_GT(CountBusPixels(image, QRect(QPoint(x405 + 4, top + 1), QPoint(layout.plot.right() - 4, bottom - 1)), text), 10);
  EXPECT_TRUE(SaveScreenshot(image, "plot_bus_sections"));
}

}  // namespace
