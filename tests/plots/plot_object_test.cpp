#include "plots/plot_object.h"

#include <gtest/gtest.h>

#include <vector>

// Deleting the objects of one analysis kind keeps the other kinds' objects and drops the ones
// that belong to no kind or have no kind word.
TEST(PlotObjectTest, DeletingOneKindsObjectsKeepsTheOthers) {
  const auto make = [](int analysis, uint16_t kind) {
    PlotObject o;
    o.analysis = analysis;
    o.kindWord = kind;
    return o;
  };
  const std::vector<PlotObject> all = {make(1, kPlotText), make(2, kPlotLine), make(3, kPlotPointTag),
                                       make(0, kPlotText), make(2, 0)};
  struct Case {
    int kind;
    std::vector<int> kept;  // the analysis of each object left
  };
  const Case cases[] = {{0, {2, 3}}, {1, {1, 3}}, {2, {1, 2}}, {-1, {1, 2, 3}}};
  for (const Case& c : cases) {
    std::vector<PlotObject> objects = all;
    EXPECT_EQ(DeletePlotObjects(objects, c.kind), static_cast<int>(all.size() - c.kept.size())) << c.kind;
    std::vector<int> kept;
    for (const PlotObject& o : objects) kept.push_back(o.analysis);
    EXPECT_EQ(kept, c.kept) << c.kind;
  }
  std::vector<PlotObject> background = {make(1, kPlotRectangle)};
  EXPECT_FALSE(HasBackgroundPlotObjects(background, 0));
  background[0].layer = 1;
  EXPECT_TRUE(HasBackgroundPlotObjects(background, 0));
  EXPECT_FALSE(HasBackgroundPlotObjects(background, 1));
}
