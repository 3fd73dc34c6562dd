#include "circuit/shape_geometry.h"

#include <gtest/gtest.h>

#include "core/program_state.h"

namespace {

TEST(ShapeGeometryTest, SnappingFollowsTheTruncatingDivision) {
  const int cases[][2] = {{3, 8}, {0, 8}, {-5, 0}, {11, 8}, {12, 16}, {-12, -8}};
  for (const auto& c : cases) EXPECT_EQ(SnapToGrid(c[0], 8, 8), c[1]) << c[0];
  ResetProgramState();
  EXPECT_EQ(SnapShapePoint({11, -5}, false).x, 8);
  EXPECT_EQ(SnapShapePoint({11, -5}, true).x, 32 * ((11 - 8 + 16) / 32) + 8) << "the step scaled by zoom 4";
}

TEST(ShapeGeometryTest, RectanglesGrowOrderAndScale) {
  EXPECT_EQ(ExtendRectByOne({0, 5, 3, 1}), (ShapeRect{0, 6, 4, 1}));
  EXPECT_EQ(NormalizeRect({5, 9, 1, 2}), (ShapeRect{1, 2, 5, 9}));
  EXPECT_EQ(ScaleRectByRatio({3, -3, 7, 10}, 1.0, 2.5), (ShapeRect{7, -7, 17, 25})) << "truncated toward zero";
  EXPECT_EQ(ScaleRectByRatio({3, -3, 7, 10}, 2.0, 2.0), (ShapeRect{3, -3, 7, 10}));
  EXPECT_EQ(PointsBounds({4, 1}, {0, 6}), (ShapeRect{0, 1, 4, 6}));
}

TEST(ShapeGeometryTest, TurnsMoveAndZoomPoints) {
  ResetProgramState();
  const ShapePoint turned = TransformPoint(1, 10, 2, 100, 200);
  EXPECT_EQ(turned.x, 98);
  EXPECT_EQ(turned.y, 210);
  const ShapePoint zoomed = TransformDrawPoint(3, 1, 0, 0, 2, true);
  EXPECT_EQ(zoomed.x, -12) << "zoom 4 first, then the half turn";
  EXPECT_EQ(zoomed.y, -4);
  EXPECT_EQ(PrepareDrawRect({0, 0, 2, 1}, 5, 5, 0, true, true), (ShapeRect{20, 20, 29, 25}))
      << "moved, then zoomed, then extended";
}

TEST(ShapeGeometryTest, AnIncludedShapesTurnedBoxStartsAtItsPosition) {
  // For every orientation, the included shape's turned box moved by its origin offset has its
  // top-left corner at (0, 0).
  const ShapeRect box{-8, -4, 16, 12};
  for (int k = 0; k < 8; ++k) {
    const ShapePoint origin = IncludedShapeOrigin(box, k);
    const ShapeRect turned = NormalizeRect(TransformRectForDraw(box, k, 0, 0));
    // The offset is given in the included shape's frame before the outer turn; with no outer
    // turn it moves the turned box to the origin.
    EXPECT_EQ(turned.left + origin.x, 0) << k;
    EXPECT_EQ(turned.top + origin.y, 0) << k;
  }
}

}  // namespace
