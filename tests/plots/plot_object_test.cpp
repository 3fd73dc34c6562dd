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

// Bring to Front and Send to Back move the one selected object of the kind to the end or the
// start of the list and keep the others' order; with none or several selected, or the object
// already there, nothing moves. Select All selects only the kind's objects that have a kind.
TEST(PlotObjectTest, TheOneSelectedObjectMovesInTheDrawingOrderAndSelectAllKeepsToTheKind) {
  const auto make = [](int analysis, uint16_t kind, bool selected) {
    PlotObject o;
    o.analysis = analysis;
    o.kindWord = kind;
    o.state = selected ? kPlotObjectSelected : 0;
    return o;
  };
  struct Case {
    std::vector<bool> selected;  // of the four objects, all of analysis kind 0 but the third
    bool to_front;
    bool moved;
    std::vector<uint16_t> order;
  };
  const Case cases[] = {
      {{false, true, false, false}, true, true, {kPlotLine, kPlotEllipse, kPlotPie, kPlotRectangle}},
      {{false, true, false, false}, false, true, {kPlotRectangle, kPlotLine, kPlotEllipse, kPlotPie}},
      {{false, false, false, true}, true, false, {kPlotLine, kPlotRectangle, kPlotEllipse, kPlotPie}},
      {{true, false, false, false}, false, false, {kPlotLine, kPlotRectangle, kPlotEllipse, kPlotPie}},
      // The selected object of another kind does not count.
      {{false, true, true, false}, true, true, {kPlotLine, kPlotEllipse, kPlotPie, kPlotRectangle}},
      {{true, true, false, false}, true, false, {kPlotLine, kPlotRectangle, kPlotEllipse, kPlotPie}},
      {{false, false, false, false}, true, false, {kPlotLine, kPlotRectangle, kPlotEllipse, kPlotPie}},
  };
  for (const Case& c : cases) {
    std::vector<PlotObject> objects = {make(1, kPlotLine, c.selected[0]), make(1, kPlotRectangle, c.selected[1]),
                                       make(2, kPlotEllipse, c.selected[2]), make(1, kPlotPie, c.selected[3])};
    EXPECT_EQ(MoveSelectedPlotObjectToEnd(objects, 0, c.to_front), c.moved);
    std::vector<uint16_t> order;
    for (const PlotObject& o : objects) order.push_back(o.kindWord);
    EXPECT_EQ(order, c.order);
  }
  std::vector<PlotObject> objects = {make(1, kPlotLine, false), make(2, kPlotLine, false), make(1, 0, false),
                                     make(1, kPlotText, true)};
  EXPECT_TRUE(SelectAllPlotObjects(objects, 0));
  EXPECT_TRUE(objects[0].Selected());
  EXPECT_FALSE(objects[1].Selected());
  EXPECT_FALSE(objects[2].Selected());
  EXPECT_FALSE(SelectAllPlotObjects(objects, 0)) << "all were selected already";
}
