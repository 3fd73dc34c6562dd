// The arithmetic of drawing a surface: the rotation keys, the projection and its corner drag,
// patch colours, contour lines, grid lines and scale ticks, and the surface point under the mouse.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "specialplots/surface_projection.h"

namespace {

// A surface over x 0..3, z 0..2 of y = x + z + offset (3 x 2 patches), its Y plot range 0 to 5.
void FillPlane(SurfaceGrid& s, double offset = 0.0) {
  s.xValues = {0, 1, 2, 3};
  s.zValues = {0, 1, 2};
  s.rows.clear();
  for (const double z : s.zValues) {
    std::vector<double> row;
    for (const double x : s.xValues) row.push_back(x + z + offset);
    s.rows.push_back(row);
  }
  s.dataMin = {0, 0, 0};
  s.dataMax = {3, 5, 2};
  s.RestoreRanges();
  s.dataBuilt = true;
}

// The transform of a paint: the scale matrix for a 300 x 200 plot, the rotation, and a window
// offset that keeps the picture on the screen.
SurfaceTransform ViewOf(const SurfaceGrid& s, const std::array<double, 3>& rotation) {
  SurfaceTransform t;
  SetScaleMatrix(t, s, 300, 200);
  RotateView(t, rotation, false);
  t.ox = 400;
  t.oy = 400;
  return t;
}

TEST(SurfaceRotationTest, KeysTurnTheViewAndWrapTheAngles) {
  std::array<double, 3> r{0, 0, 0};
  bool contour = false;
  bool redraw = false;
  for (int i = 0; i < 36; ++i) ASSERT_TRUE(ApplyRotationCommand(kCommandRotateXUp, r, contour, redraw));
  EXPECT_EQ(r[0], 360);  // 360 itself is not wrapped
  ApplyRotationCommand(kCommandRotateXUp, r, contour, redraw);
  EXPECT_EQ(r[0], 0);  // 370 wraps to 0
  ApplyRotationCommand(kCommandRotateXDown, r, contour, redraw);
  EXPECT_EQ(r[0], 360);  // -10 wraps to 360, not 350

  r = {20, 40, 70};
  contour = true;
  ApplyRotationCommand(kCommandViewAlongX, r, contour, redraw);
  EXPECT_EQ(r, (std::array<double, 3>{0, 90, 70}));
  EXPECT_FALSE(contour);
  ApplyRotationCommand(kCommandViewAlongY, r, contour, redraw);
  EXPECT_EQ(r, (std::array<double, 3>{90, 0, 70}));
  ApplyRotationCommand(kCommandViewAlongZ, r, contour, redraw);
  EXPECT_EQ(r, (std::array<double, 3>{0, 0, 70}));
  EXPECT_TRUE(redraw);
  // The same view again, with angles that were whole already: nothing to draw again.
  ApplyRotationCommand(kCommandViewAlongZ, r, contour, redraw);
  EXPECT_FALSE(redraw);
  ApplyRotationCommand(kCommandContourView, r, contour, redraw);
  EXPECT_TRUE(contour);
  EXPECT_TRUE(redraw);
  EXPECT_FALSE(ApplyRotationCommand(6310, r, contour, redraw));
}

TEST(SurfaceRotationTest, VectorAnglesAndNearPoints) {
  const struct {
    int dx, dy, degrees;
  } cases[] = {{1, 0, 0}, {0, -1, 90}, {-1, 0, 180}, {0, 1, 270}, {1, -1, 45}, {0, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(VectorAngleDegrees(c.dx, c.dy), c.degrees) << c.dx << "," << c.dy;
  EXPECT_TRUE(PointNearAny({5, 5}, {0, 0}, {6, 4}, {9, 9}));
  EXPECT_FALSE(PointNearAny({5, 5}, {0, 0}, {7, 5}, {9, 9}));
}

TEST(SurfaceProjectionTest, ScaleMatrixMapsTheBoxOntoThePlotSize) {
  SurfaceGrid s;
  FillPlane(s);
  SurfaceTransform t;
  SetScaleMatrix(t, s, 300, 200);
  // Without rotation X runs right over the plot's width, Y up over its height.
  const ScreenPoint origin = t.Project(0, 0, 0);
  EXPECT_EQ(t.Project(3, 0, 0).x - origin.x, 300);
  EXPECT_EQ(t.Project(0, 5, 0).y - origin.y, -200);
  // A logarithmic axis is projected in decades.
  s.linear[kSurfaceX] = false;
  s.plotMin[kSurfaceX] = 1;
  s.plotMax[kSurfaceX] = 1000;
  SetScaleMatrix(t, s, 300, 200);
  EXPECT_EQ(t.Project(10, 0, 0).x - t.Project(1, 0, 0).x, 100);
}

TEST(SurfaceDragTest, CornersAreHitWithinTwoPixelsAndTheXEndWins) {
  SurfaceGrid s;
  FillPlane(s);
  const SurfaceTransform t = ViewOf(s, {30, 30, 0});
  const ScreenPoint x_end = t.Project(AxisEndCorner(s, 0));
  EXPECT_EQ(HitAxisCorner(t, s, {x_end.x - 2, x_end.y - 2}), 0);
  EXPECT_EQ(HitAxisCorner(t, s, {x_end.x + 2, x_end.y}), -1);
  EXPECT_EQ(HitAxisCorner(t, s, t.Project(AxisEndCorner(s, 1))), 1);
  EXPECT_EQ(HitAxisCorner(t, s, t.Project(AxisEndCorner(s, 2))), 2);
  // Turned 135 degrees about Y the X end and the Z end fall together: the press drags the X end.
  SurfaceTransform along;
  SetScaleMatrix(along, s, 300, 200);
  along.RotateViewMatrix(135, 1);
  const ScreenPoint x_seen = along.Project(AxisEndCorner(s, 0));
  const ScreenPoint z_seen = along.Project(AxisEndCorner(s, 2));
  EXPECT_LE(std::abs(x_seen.x - z_seen.x) + std::abs(x_seen.y - z_seen.y), 1);
  EXPECT_EQ(HitAxisCorner(along, s, x_seen), 0);
}

TEST(SurfaceDragTest, DraggingACornerKeepsItsAngleAndFindsTheOthersOnAFourDegreeGrid) {
  SurfaceGrid s;
  FillPlane(s);
  SurfaceTransform scaled;
  SetScaleMatrix(scaled, s, 300, 200);
  scaled.ox = 400;
  scaled.oy = 400;
  // The mouse where the X end lies at (25.6, 48, 12): the search lands on the grid point nearest.
  SurfaceTransform target = scaled;
  RotateView(target, {25.6, 48, 12}, false);
  const ScreenPoint mouse = target.Project(AxisEndCorner(s, 0));
  const std::array<double, 3> r = RotateToPoint(scaled, s, {25.6, 10, 10}, 0, mouse);
  EXPECT_EQ(r[0], 25);
  for (const double angle : {r[1], r[2]}) {
    EXPECT_EQ(std::fmod(angle, 4.0), 0.0);
    EXPECT_LE(angle, 88);
  }
  SurfaceTransform found = scaled;
  RotateView(found, r, false);
  EXPECT_LE(PointDistance(found.Project(AxisEndCorner(s, 0)), mouse), 12.0);
}

TEST(SurfacePatchTest, ColoursFollowTheLevelOfThePatch) {
  // Spectrum: red at the top, blue at the bottom; shades brighter higher up.
  const auto top = PatchFillColor(kPatchSpectrum, 10, 10, 0, 10);
  ASSERT_TRUE(top.has_value());
  EXPECT_EQ(top->r, 255);
  EXPECT_LE(top->g, 1);  // the top level, or the one just below it
  EXPECT_EQ(top->b, 0);
  const auto bottom = PatchFillColor(kPatchSpectrum, 0, 0, 0, 10);
  ASSERT_TRUE(bottom.has_value());
  EXPECT_EQ(bottom->r, 0);
  EXPECT_EQ(bottom->b, 255);
  const auto middle = PatchFillColor(kPatchSpectrum, 4, 6, 0, 10);  // level 510: band 2, green
  ASSERT_TRUE(middle.has_value());
  EXPECT_EQ(middle->g, 255);
  EXPECT_GE(PatchFillColor(kPatchGray, 10, 10, 0, 10)->r, 254);
  EXPECT_EQ(PatchFillColor(kPatchGray, 0, 0, 0, 10)->r, 135);
  EXPECT_EQ(PatchFillColor(kPatchBlue, 0, 0, 0, 10)->b, 135);
  EXPECT_FALSE(PatchFillColor(kPatchGray, 12, 12, 0, 10).has_value());  // above the colours
  EXPECT_FALSE(PatchFillColor(kPatchClear, 5, 5, 0, 10).has_value());
  EXPECT_EQ(EffectivePatchMode(kPatchSpectrum, true), kPatchGray);
  EXPECT_EQ(EffectivePatchMode(kPatchGreen, true), kPatchGray);
  EXPECT_EQ(EffectivePatchMode(kPatchClear, true), kPatchClear);
  EXPECT_EQ(EffectivePatchMode(kPatchRed, false), kPatchRed);
}

TEST(SurfaceContourTest, LevelsCrossTheCellsAndAreLabelledOnce) {
  SurfaceGrid s;
  FillPlane(s, 0.25);  // y = x + z + 0.25 under the Y range 0 to 5: levels 1, 2, 3, 4, 5
  const std::vector<ContourLevel> levels = ContourLevels(s);
  ASSERT_EQ(levels.size(), 5u);
  EXPECT_DOUBLE_EQ(levels[0].y, 1.0);
  for (const ContourLevel& level : levels) {
    EXPECT_FALSE(level.segments.empty()) << level.y;
    for (const ContourSegment& seg : level.segments) {
      EXPECT_NEAR(seg.from.x + seg.from.z + 0.25, level.y, 1e-12);
      EXPECT_NEAR(seg.to.x + seg.to.z + 0.25, level.y, 1e-12);
    }
  }
  // Level 1 crosses only the bottom and left edges of the first cell: it gets no label.
  EXPECT_FALSE(levels[0].labelled);
  // Level 2 crosses the right edge of cell (0, 0): its label at that cell's first crossing.
  EXPECT_TRUE(levels[1].labelled);
  EXPECT_DOUBLE_EQ(levels[1].label.x, 1.0);
  EXPECT_DOUBLE_EQ(levels[1].label.z, 0.75);
  SurfacePoint at;
  EXPECT_TRUE(ContourCrossing(s, 0, 0, 1, 0, 0.5, at));
  EXPECT_DOUBLE_EQ(at.x, 0.25);
  EXPECT_FALSE(ContourCrossing(s, 0, 0, 1, 0, 1.5, at));
}

TEST(SurfaceGridLinesTest, LogarithmicLinesAndTicksFallOnDecades) {
  EXPECT_EQ(ScaleTickValues(1, 1000, false), (std::vector<double>{1, 10, 100, 1000}));
  EXPECT_EQ(ScaleTickValues(0, 10, true), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(PlaneLogGridValues(1, 1000, false), (std::vector<double>{1, 10, 100, 1000}));
  const std::vector<double> minor = PlaneLogGridValues(1, 100, true);
  ASSERT_EQ(minor.size(), 19u);  // 1..9, 10..90, 100
  EXPECT_DOUBLE_EQ(minor[1], 2.0);
  EXPECT_DOUBLE_EQ(minor[10], 20.0);
  EXPECT_EQ(PlaneLogGridValues(3, 300, false), (std::vector<double>{3, 10, 100, 300}));
}

TEST(SurfaceMouseTest, TheTopmostPatchUnderTheMouseGivesTheCursor) {
  SurfaceGrid s;
  FillPlane(s);
  SurfaceTransform t;
  SetScaleMatrix(t, s, 300, 200);
  RotateView(t, {30, 30, 0}, false);
  t.ox = 400;
  t.oy = 400;
  // The middle of patch (1, 0): the cursor's row is that of its nearest corner, its X between
  // the patch's two columns.
  const std::array<ScreenPoint, 5> patch = PatchPolygon(t, s, 1, 0);
  const ScreenPoint near_first{(3 * patch[0].x + patch[2].x) / 4, (3 * patch[0].y + patch[2].y) / 4};
  const std::optional<SurfaceCursor> k = CursorAtPoint(t, s, near_first);
  ASSERT_TRUE(k.has_value());
  EXPECT_EQ(k->column, 1);
  EXPECT_EQ(k->row, 0);
  EXPECT_GE(k->x, 1.0);
  EXPECT_LE(k->x, 2.0);
  // Far outside the box: no cursor.
  EXPECT_FALSE(CursorAtPoint(t, s, {-5000, -5000}).has_value());
  EXPECT_TRUE(PointInPolygon({1, 1}, std::vector<ScreenPoint>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
  EXPECT_FALSE(PointInPolygon({5, 1}, std::vector<ScreenPoint>{{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
}

}  // namespace
