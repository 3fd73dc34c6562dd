/*
 * Checks hit testing, selection bounds, box selection and copying on a list of shape objects.
 * AddRect packs a rectangle into the byte record that NewShapeObject expects and returns the new
 * list entry, whose selected flag then decides what the selection functions do with it. Later
 * entries lie above earlier ones, so the order of the AddRect calls matters.
 */
#include "circuit/shape_selection.h"

#include <gtest/gtest.h>

#include <vector>

#include "circuit/shape_geometry.h"
#include "core/program_state.h"

namespace {

ShapeObject* AddRect(ShapeObjectList& list, int16_t kind, ShapeRect r, int16_t flags = 0) {
  std::vector<uint8_t> data(kRectDataSize, 0);
  SetShapeDataInt32(data, 0, r.left);
  SetShapeDataInt32(data, 4, r.top);
  SetShapeDataInt32(data, 8, r.right);
  SetShapeDataInt32(data, 12, r.bottom);
  return NewShapeObject(list, data, {0, 0}, kind, flags, 0);
}

class ShapeSelectionTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetProgramState(); }
  void TearDown() override {
    // The pointers that AddRect returned to a test end with the list here.
    FreeShapeObjects(list_);
    ResetProgramState();
  }
  ShapeObjectList list_;
};

TEST_F(ShapeSelectionTest, LinesAreHitAlongTheLineAndNarrowLinesAnywhereInTheirBox) {
  AddRect(list_, kShapeLine, {10, 10, 13, 60});  // 3 units wide: the whole box counts
  AddRect(list_, kShapeLine, {100, 100, 200, 200});  // a long diagonal
  struct Case {
    ShapePoint point;
    bool hit;
  };
  // Beside the diagonal, two units down still hits while three units up or down miss. The point
  // (13, 12) is far from the steep line itself, which is near x = 10 at that height, but lies on
  // the edge of its narrow box.
  const Case cases[] = {
      {{10, 50}, true}, {{13, 12}, true}, {{150, 150}, true}, {{150, 152}, true},
      {{150, 153}, false}, {{150, 147}, false}, {{99, 99}, false},
  };
  for (const Case& c : cases) {
    int part = -1;
    EXPECT_EQ(ShapeObjectAtPoint(list_, c.point, &part) != nullptr, c.hit) << c.point.x << "," << c.point.y;
    // The part starts at -1, so this also shows that a miss writes 0.
    EXPECT_EQ(part, 0);
  }
}

TEST_F(ShapeSelectionTest, SelectedObjectsOfferTheirHandlesAndTheTopmostObjectWins) {
  ShapeEditorZoom = 4.0;
  ShapeObject* below = AddRect(list_, kShapeRectangle, {10, 10, 50, 30});
  ShapeObject* above = AddRect(list_, kShapeRectangle, {20, 20, 60, 40}, kShapeObjectSelected);
  int part = 0;
  // The point (25, 25) lies in both boxes; the object added last is found.
  EXPECT_EQ(ShapeObjectAtPoint(list_, {25, 25}, &part), above);
  EXPECT_EQ(ShapeObjectAtPoint(list_, {12, 12}, &part), below);
  EXPECT_EQ(part, 0);  // the lower one is not selected: no handles
  EXPECT_EQ(ShapeObjectAtPoint(list_, {60, 40}, &part), above);
  EXPECT_EQ(part, kShapeHitRight | kShapeHitBottom);
  // The middle of the top edge, (20 + 60) / 2 = 40, is a handle of its own.
  EXPECT_EQ(ShapeObjectAtPoint(list_, {40, 20}, &part), above);
  EXPECT_EQ(part, kShapeHitTop);
  // A line offers only its two ends.
  ShapeObject* line = AddRect(list_, kShapeLine, {100, 100, 140, 100}, kShapeObjectSelected);
  EXPECT_EQ(ShapeObjectAtPoint(list_, {100, 100}, &part), line);
  EXPECT_EQ(part, kShapeHitLeft | kShapeHitTop);
  EXPECT_EQ(ShapeObjectAtPoint(list_, {120, 100}, &part), line);
  EXPECT_EQ(part, 0);
}

TEST_F(ShapeSelectionTest, SelectionBoundsAddTheirMarginOnlyWithASelection) {
  ShapeRect bounds;
  AddRect(list_, kShapeRectangle, {40, 40, 80, 80});
  EXPECT_EQ(SelectionBounds(list_, &bounds, 1), 0);
  // With nothing selected the rectangle is a fixed 1000 on each side, so a caller has to look at
  // the count before using it.
  EXPECT_EQ(bounds, (ShapeRect{1000, 1000, 1000, 1000}));
  AddRect(list_, kShapeLine, {10, 10, 30, 10}, kShapeObjectSelected);
  EXPECT_EQ(SelectionBounds(list_, &bounds, 1), 1);
  // The line's box {10, 10, 30, 10} grows by 3 left, 5 up, 4 right and 6 down.
  EXPECT_EQ(bounds, (ShapeRect{7, 5, 34, 16}));
  EXPECT_EQ(SelectionBounds(list_, &bounds, 0), 1);  // the unselected rectangle
  EXPECT_EQ(bounds, (ShapeRect{40, 40, 80, 80}));
}

TEST_F(ShapeSelectionTest, ABoxSelectsOrTogglesWhatItMeetsAndGrowsToTheirUnion) {
  ShapeObject* a = AddRect(list_, kShapeRectangle, {10, 10, 20, 20});
  ShapeObject* b = AddRect(list_, kShapeEllipse, {30, 10, 40, 20}, kShapeObjectSelected);
  ShapeObject* far = AddRect(list_, kShapeRectangle, {100, 100, 120, 120});
  ShapeRect band{15, 5, 35, 25};
  EXPECT_EQ(SelectShapeObjectsInRect(list_, band, false), 2);
  // The union of both boxes is {10, 10, 40, 20}; it grows by 2 left and up and by 4 right and
  // down. The band is both input and output.
  EXPECT_EQ(band, (ShapeRect{8, 8, 44, 24}));
  EXPECT_TRUE(a->flags & kShapeObjectSelected);
  EXPECT_TRUE(b->flags & kShapeObjectSelected);
  EXPECT_FALSE(far->flags & kShapeObjectSelected);
  // This band reaches only the ellipse, which was selected and is now cleared.
  ShapeRect toggle{35, 5, 36, 25};
  EXPECT_EQ(SelectShapeObjectsInRect(list_, toggle, true), 1);
  EXPECT_FALSE(b->flags & kShapeObjectSelected);
  ShapeRect empty{200, 200, 210, 210};
  EXPECT_EQ(SelectShapeObjectsInRect(list_, empty, false), 0);
  // A band that meets nothing keeps its own rectangle.
  EXPECT_EQ(empty, (ShapeRect{200, 200, 210, 210}));
}

TEST_F(ShapeSelectionTest, CopyingAndCuttingTakeTheSelectedObjectsInOrder) {
  AddRect(list_, kShapeRectangle, {10, 10, 20, 20}, kShapeObjectSelected);
  AddRect(list_, kShapeEllipse, {30, 10, 40, 20});
  AddRect(list_, kShapeLine, {50, 10, 60, 20}, kShapeObjectSelected);
  ShapeObjectList target;
  AddRect(target, kShapeDiamond, {0, 0, 5, 5});
  // Emptying the target first drops the diamond, so two objects remain and not three. The offset
  // (1, 2) is added to each copy.
  EXPECT_EQ(CopySelectedShapeObjects(target, list_, {1, 2}, kCopyEmptiesTarget), 2);
  ASSERT_EQ(target.count, 2);
  EXPECT_EQ(target.head->kind, kShapeRectangle);
  EXPECT_EQ(target.head->rect, (ShapeRect{11, 12, 21, 22}));
  EXPECT_TRUE(target.tail->flags & kShapeObjectSelected);
  EXPECT_EQ(list_.count, 3);
  EXPECT_EQ(CopySelectedShapeObjects(target, list_, {0, 0}, kCopyEmptiesTarget | kCopyDeletesSource), 2);
  ASSERT_EQ(list_.count, 1);
  EXPECT_EQ(list_.head->kind, kShapeEllipse);
  // Both ends of the list were cut out, so the remaining object must have lost its link to the old
  // head.
  EXPECT_EQ(PrevShapeObject(list_, list_.head), nullptr);
  EXPECT_EQ(PrevShapeObject(target, target.tail), target.head);
  // This list is local to the test, so TearDown does not free it.
  FreeShapeObjects(target);
}

}  // namespace
