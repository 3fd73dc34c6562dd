/*
 * Checks which handle or shape of a drawing lies under a point, for schematic items and for plot
 * objects. Handles are tried on selected objects only, and the kind of object decides which of
 * them exist. Schematic items are stored in grid steps and go through the pane's origin and zoom
 * first, whereas plot objects are given in pixels. The last test covers what follows a hit: moving
 * the object, or resizing it by the handle that was found.
 */
#include "framework/graphic_hit_test.h"

#include <vector>

#include <gtest/gtest.h>

#include "circuit/component_pins_table.h"
#include "circuit/library_component.h"
#include "circuit/schematic_item.h"
#include "core/program_state.h"

namespace {

// Selected by default, because an unselected object offers no handles. The fill colour is left
// alone, which counts as not filled.
GraphicObject Object(int kind, IntRect rect, bool selected = true) {
  GraphicObject object;
  object.style = GraphicKindBits(kind);
  object.rect = rect;
  object.attributes.objectFlags = selected ? 1 : 0;
  return object;
}

// The rectangle is in grid steps of 8 units, not in pixels.
SchematicItem* AddGraphic(ItemList<SchematicItem>& items, int kind, IntRect grid, bool selected) {
  SchematicItem* item = items.NewItem(kSchematicItemTag);
  item->kind = kItemGraphic;
  item->style = GraphicKindBits(kind);
  item->x1 = grid.left;
  item->y1 = grid.top;
  item->x2 = grid.right;
  item->y2 = grid.bottom;
  item->live = 1;
  item->fillColor = kNoFillColor;
  item->selection = selected ? kSelectedBit : 0;
  return item;
}

}  // namespace

TEST(GraphicHitTest, RectangleHandlesByMask) {
  // The tolerance of 4 is inclusive: (54, 84) is exactly 4 from the corner (50, 80) and hits,
  // while x = 55 misses.
  const IntRect r{10, 20, 50, 80};
  EXPECT_EQ(HitTestRectHandle(r, {12, 18}, 4, kHandleMaskAll), kHandleTopLeft);
  EXPECT_EQ(HitTestRectHandle(r, {30, 20}, 4, kHandleMaskAll), kHandleTop);
  EXPECT_EQ(HitTestRectHandle(r, {50, 50}, 4, kHandleMaskAll), kHandleRight);
  EXPECT_EQ(HitTestRectHandle(r, {54, 84}, 4, kHandleMaskAll), kHandleBottomRight);
  EXPECT_EQ(HitTestRectHandle(r, {55, 84}, 4, kHandleMaskAll), 0);
  // The masks choose the handles to be tried: sides have no corners, and ends have only the top
  // left and bottom right corners. The left handle sits at mid height, (20 + 80) / 2 = 50.
  EXPECT_EQ(HitTestRectHandle(r, {10, 20}, 4, kHandleMaskSides), 0);
  EXPECT_EQ(HitTestRectHandle(r, {10, 50}, 4, kHandleMaskSides), kHandleLeft);
  EXPECT_EQ(HitTestRectHandle(r, {30, 20}, 4, kHandleMaskEnds), 0);
  // A line folded onto a point: the end, tested last, wins.
  EXPECT_EQ(HitTestRectHandle({5, 5, 6, 6}, {5, 5}, 4, kHandleMaskEnds), kHandleBottomRight);
}

TEST(GraphicHitTest, SchematicItemHandlesAtZoomAndOrigin) {
  ResetProgramState();
  ItemList<SchematicItem> items;
  const PaneGeometry pane{{16, 8}, 2.0};  // grid (x, y) -> ((8x - 16) / 2, (8y - 8) / 2)
  // In pixels the line runs from (0, 0) to (32, 16), since (8 * 10 - 16) / 2 = 32 and (8 * 5 - 8)
  // / 2 = 16. The diamond spans x from 72 to 112, which puts its top handle at 92.
  SchematicItem* line = AddGraphic(items, kGraphicLine, {2, 1, 10, 5}, true);
  SchematicItem* diamond = AddGraphic(items, kGraphicDiamond, {20, 1, 30, 11}, true);
  SchematicItem* box = AddGraphic(items, kGraphicRectangle, {40, 1, 50, 11}, false);
  EXPECT_EQ(HitTestItemHandles(*line, pane, {0, 0}), kHandleTopLeft);
  EXPECT_EQ(HitTestItemHandles(*line, pane, {32, 16}), kHandleBottomRight);
  EXPECT_EQ(HitTestItemHandles(*line, pane, {32, 0}), 0);  // no corner handles on a line
  EXPECT_EQ(HitTestItemHandles(*diamond, pane, {72, 0}), 0);  // no corners on a diamond
  EXPECT_EQ(HitTestItemHandles(*diamond, pane, {92, 0}), kHandleTop);
  EXPECT_EQ(HitTestItemHandles(*box, pane, {152, 0}), 0);  // not selected
}

TEST(GraphicHitTest, AutoMacroComponentsHaveRectangleAndPinHandles) {
  ResetProgramState();
  LibraryComponent library;
  library.autoMacro = true;
  SchematicItem item;
  item.component = &library;
  item.selection = kSelectedBit;
  item.x1 = 10;
  item.y1 = 10;
  ComponentPinTable* table = AllocComponentPins(item, 2);
  ASSERT_NE(table, nullptr);
  // The rectangle and the pins are relative to the item's position (10, 10). The rectangle's top
  // left is therefore at 10 * 8 = 80 pixels, and its right handle at (14 * 8, 12 * 8) = (112, 96).
  table->rectangle = {0, 0, 4, 4};
  // Pin 0 falls at ((10 - 1) * 8, (10 + 2) * 8) = (72, 96) and pin 1 at (120, 96). A hit is
  // reported as kHandlePin plus the pin's index.
  table->pins[0].x = -1;
  table->pins[0].y = 2;
  table->pins[1].x = 5;
  table->pins[1].y = 2;
  const PaneGeometry pane{{0, 0}, 1.0};
  EXPECT_EQ(HitTestItemHandles(item, pane, {80, 80}), kHandleTopLeft);
  EXPECT_EQ(HitTestItemHandles(item, pane, {112, 96}), kHandleRight);
  EXPECT_EQ(HitTestItemHandles(item, pane, {72, 96}), kHandlePin + 0);
  EXPECT_EQ(HitTestItemHandles(item, pane, {121, 97}), kHandlePin + 1);
  item.selection = 0;
  EXPECT_EQ(HitTestItemHandles(item, pane, {80, 80}), 0);
}

TEST(GraphicHitTest, PlotObjectHandlesOfLinesTagsAndMeasures) {
  GraphicObject line = Object(kGraphicLine, {10, 10, 100, 60});
  EXPECT_EQ(HitTestPlotObjectHandles(line, {11, 9}), kHandleTopLeft);
  EXPECT_EQ(HitTestPlotObjectHandles(line, {100, 60}), kHandleBottomRight);
  EXPECT_EQ(HitTestPlotObjectHandles(line, {100, 10}), 0);

  GraphicObject tag = Object(kGraphicTag, {10, 10, 100, 60});
  EXPECT_EQ(HitTestPlotObjectHandles(tag, {10, 10}), kHandleTopLeft);
  // Locking takes away the tag's first handle but leaves the one at the other end.
  tag.style |= kGraphicLocked;
  EXPECT_EQ(HitTestPlotObjectHandles(tag, {10, 10}), 0);
  EXPECT_EQ(HitTestPlotObjectHandles(tag, {100, 60}), kHandleBottomRight);

  GraphicObject measure = Object(kGraphicVerticalMeasure, {40, 10, 40, 90});
  // The text position is handed in separately, as it is not part of the object's rectangle.
  const IntPoint text{60, 50};
  EXPECT_EQ(HitTestPlotObjectHandles(measure, {40, 90}, text), kHandleBottomRight);
  EXPECT_EQ(HitTestPlotObjectHandles(measure, {61, 52}, text), kHandleMeasureText);
  measure.style |= kGraphicLocked;  // cannot be resized, but its text moves
  EXPECT_EQ(HitTestPlotObjectHandles(measure, {40, 90}, text), 0);
  EXPECT_EQ(HitTestPlotObjectHandles(measure, {60, 50}, text), kHandleMeasureText);

  GraphicObject pie = Object(kGraphicPie, {100, 100, 20, 20});  // normalised before the test
  EXPECT_EQ(HitTestPlotObjectHandles(pie, {20, 20}), kHandleTopLeft);
  pie.attributes.objectFlags = 0;
  EXPECT_EQ(HitTestPlotObjectHandles(pie, {20, 20}), 0);
}

TEST(GraphicHitTest, ShapesOutlinesAndInteriors) {
  // An unfilled shape is hit near its outline, a filled one also inside, both with a few pixels of
  // slack. (50, 30) lies on the line's diagonal, but (50, 36) is about 5.1 away and misses. Near a
  // corner of the bounding rectangle, as at (2, 2), an ellipse is not hit because its curve is far
  // off. Texts, polygons and measures are hit inside without a fill.
  struct Case {
    int kind;
    bool filled;
    IntPoint point;
    bool hit;
  };
  const IntRect r{0, 0, 100, 60};
  const Case cases[] = {
      {kGraphicLine, false, {50, 30}, true},       {kGraphicLine, false, {50, 36}, false},
      {kGraphicRectangle, false, {2, 30}, true},   {kGraphicRectangle, false, {50, 30}, false},
      {kGraphicRectangle, true, {50, 30}, true},   {kGraphicRectangle, true, {106, 30}, false},
      {kGraphicEllipse, false, {0, 30}, true},     {kGraphicEllipse, false, {2, 2}, false},
      {kGraphicEllipse, false, {50, 30}, false},   {kGraphicEllipse, true, {50, 30}, true},
      {kGraphicDiamond, false, {50, 1}, true},     {kGraphicDiamond, false, {10, 5}, false},
      {kGraphicDiamond, true, {50, 30}, true},     {kGraphicText, false, {103, 62}, true},
      {kGraphicPolygon, false, {50, 30}, true},    {kGraphicVerticalMeasure, false, {50, 30}, true},
  };
  for (const Case& c : cases) {
    GraphicObject object = Object(c.kind, r);
    if (c.filled) object.attributes.fillColor = 3;
    EXPECT_EQ(HitTestGraphicShape(object, r, c.point), c.hit) << c.kind << " " << c.point.x << "," << c.point.y;
  }
}

TEST(GraphicHitTest, LaterObjectsWinAndSearchFlagsFilter) {
  GraphicObject first = Object(kGraphicRectangle, {0, 0, 100, 100});
  first.attributes.fillColor = 1;
  // Unselected and overlapping the first object, so the same point gives different results
  // depending on the search flags.
  GraphicObject second = Object(kGraphicRectangle, {50, 50, 150, 150}, false);
  second.attributes.fillColor = 1;
  GraphicObject text = Object(kGraphicText, {60, 60, 80, 70});
  std::vector<GraphicObject*> objects{&first, &second, &text};
  // The text ends at y = 70, too far above this point to count, so the second rectangle is the
  // last object hit.
  EXPECT_EQ(HitTestPlotObjects(objects, {75, 75}, 0, false, nullptr), &second);
  EXPECT_EQ(HitTestPlotObjects(objects, {75, 75}, kSearchSelectedOnly, false, nullptr), &first);
  EXPECT_EQ(HitTestPlotObjects(objects, {65, 65}, 0, false, nullptr), &text);
  int handle = 0;
  EXPECT_EQ(HitTestPlotObjects(objects, {60, 60}, 0, true, &handle), nullptr);  // texts have no handles
  // The point is also inside the second rectangle, but only handles count in this mode and that
  // object is not selected. The handle is returned through the last argument.
  EXPECT_EQ(HitTestPlotObjects(objects, {100, 100}, 0, true, &handle), &first);
  EXPECT_EQ(handle, kHandleBottomRight);

}

TEST(GraphicHitTest, MovesAndResizes) {
  GraphicObject line = Object(kGraphicLine, {10, 10, 40, 20});
  MoveGraphicObject(line, 5, -3);
  EXPECT_EQ(line.rect.left, 15);
  EXPECT_EQ(line.rect.bottom, 17);
  ResizeByHandle(line.rect, kHandleBottomRight, {90, 70});
  EXPECT_EQ(line.rect.right, 90);
  EXPECT_EQ(line.rect.bottom, 70);
  EXPECT_EQ(line.rect.left, 15);
  // A side handle moves its own edge only: the x of 0 is ignored and the left edge stays at 15.
  ResizeByHandle(line.rect, kHandleTop, {0, 1});
  EXPECT_EQ(line.rect.top, 1);
  EXPECT_EQ(line.rect.left, 15);
}
