/*
 * Sends the commands of one shape editor drag through TrackShapeRubberBand and checks the shared
 * band, the result and the number of drawings. Begin starts a band on a caller's rectangle and
 * then sets its kind, MoveTo feeds mouse points, and a copy back or an end command hands the
 * result over. The band is program state, so the fixture resets it around each test.
 */
#include "circuit/shape_rubber_band.h"

#include <gtest/gtest.h>

#include "core/program_state.h"

namespace {

class ShapeRubberBandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ShapeBand().drawer = [this](const ShapeRubberBand&) { ++draws_; };
  }
  void TearDown() override {
    // The drawer holds a pointer to this fixture, so the shared band must give it up before the
    // fixture is destroyed.
    ShapeBand().drawer = nullptr;
    ResetProgramState();
  }
  static void Begin(ShapeRect& rect, int word, int16_t kind) {
    ShapeBandArgument begin;
    begin.rect = &rect;
    TrackShapeRubberBand(kBandBegin | word, begin);
    ShapeBandArgument set_kind;
    set_kind.kind = kind;
    TrackShapeRubberBand(kBandSetKind, set_kind);
  }
  static void MoveTo(int32_t x, int32_t y) {
    ShapeBandArgument move;
    move.point = {x, y};
    TrackShapeRubberBand(kBandMove, move);
  }
  int draws_ = 0;
};

TEST_F(ShapeRubberBandTest, MovingEdgesBecomeTheBandsRightAndBottomAndTheCornerOrderComesBack) {
  ShapeRect rect{10, 10, 50, 30};
  Begin(rect, kBandObjectOutline | kBandFromTrackedRect | kBandKeepCornerOrder | kBandLeft | kBandTop, kShapeRectangle);
  // Left and top are the moving edges, so the band holds the fixed corner (50, 30) first and the
  // moving corner (10, 10) last.
  EXPECT_EQ(ShapeBand().band, (ShapeRect{50, 30, 10, 10}));
  MoveTo(0, 0);
  TrackShapeRubberBand(kBandCopyBack);
  EXPECT_EQ(rect, (ShapeRect{0, 0, 50, 30}));
  // The points are clamped to the canvas.
  MoveTo(-20, 900);
  EXPECT_EQ(ShapeBand().band.right, 0);
  EXPECT_EQ(ShapeBand().band.bottom, kShapeCanvasExtent);
  EXPECT_EQ(TrackShapeRubberBand(kBandEnd), 1);
  // The first move only draws; each later move erases and draws again, the end erases.
  EXPECT_EQ(draws_, 1 + 2 + 1);
}

TEST_F(ShapeRubberBandTest, ARectangleNeverCollapsesWhileALineMayStandUpright) {
  ShapeRect rect{20, 20, 20, 20};
  Begin(rect, kBandObjectOutline | kBandFromTrackedRect | kBandNormaliseAtEnd | kBandRight | kBandBottom,
        kShapeRectangle);
  MoveTo(40, 50);
  MoveTo(20, 20);  // onto the fixed edges: the band keeps its last size
  EXPECT_EQ(ShapeBand().band, (ShapeRect{20, 20, 40, 50}));
  ShapeRect line{20, 20, 20, 20};
  Begin(line, kBandObjectOutline | kBandFromTrackedRect | kBandRight | kBandBottom, kShapeLine);
  MoveTo(20, 60);
  EXPECT_EQ(ShapeBand().band, (ShapeRect{20, 20, 20, 60}));
}

TEST_F(ShapeRubberBandTest, AnEndWhereTheBandBeganHasNoSizeAndNormalisesOnlyWhenAsked) {
  ShapeRect point{30, 30, 30, 30};
  Begin(point, kBandSelectionBox | kBandFromTrackedRect | kBandNormaliseAtEnd | kBandRight | kBandBottom, 0);
  ShapeRect out;
  ShapeBandArgument end;
  end.rect = &out;
  // No move came after the begin, so the result is 0.
  EXPECT_EQ(TrackShapeRubberBand(kBandEnd, end), 0);
  ShapeRect box{30, 30, 30, 30};
  Begin(box, kBandSelectionBox | kBandFromTrackedRect | kBandNormaliseAtEnd | kBandRight | kBandBottom, 0);
  MoveTo(10, 5);
  EXPECT_EQ(TrackShapeRubberBand(kBandEnd, end), 1);
  // The band ran from (30, 30) to (10, 5); normalising sorts each pair of edges.
  EXPECT_EQ(out, (ShapeRect{10, 5, 30, 30}));
}

TEST_F(ShapeRubberBandTest, AnArcBandMovesOnePointAndASwapHandsTheMouseTheOther) {
  ShapeObject arc;
  arc.kind = kShapeArc;
  arc.data.assign(kArcDataSize, 0);
  // The box comes first, then the start point (40, 20), then the end point (20, 0).
  const int32_t values[8] = {0, 0, 40, 40, 40, 20, 20, 0};
  for (size_t i = 0; i < 8; ++i) SetShapeDataInt32(arc.data, 4 * i, values[i]);
  ShapeRect rect{0, 0, 40, 40};
  Begin(rect, kBandObjectOutline | kBandFromTrackedRect | kBandKeepCornerOrder | kBandArcStart, kShapeArc);
  ShapeBandArgument set_object;
  set_object.object = &arc;
  TrackShapeRubberBand(kBandSetObject, set_object);
  MoveTo(0, 20);
  // The start had followed the mouse to (0, 20). The swap makes the old end (20, 0) the start and
  // leaves the mouse holding the end.
  TrackShapeRubberBand(kBandSwap);
  EXPECT_EQ(ShapeBand().mode, kBandArcEnd);
  MoveTo(20, 40);  // now the end point follows
  EXPECT_EQ(TrackShapeRubberBand(kBandEnd), 1);
  EXPECT_EQ(rect, (ShapeRect{0, 0, 40, 40}));
  EXPECT_EQ(ShapeDataInt32(arc.data, 16), 20);  // start: the swapped end (20, 0)
  EXPECT_EQ(ShapeDataInt32(arc.data, 20), 0);
  EXPECT_EQ(ShapeDataInt32(arc.data, 24), 20);  // end: where the mouse left it
  EXPECT_EQ(ShapeDataInt32(arc.data, 28), 40);
}

}  // namespace
