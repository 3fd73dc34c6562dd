/*
 * Keeps the one program-wide band and runs the operations sent through TrackShapeRubberBand. A
 * begin stores the caller's rectangle pointer and turns the corners so that the moving ones are
 * right and bottom; a move erases the band by drawing it again, changes it and redraws it; an end
 * erases it and hands the result back. CopyBack runs before each drawing, so the caller's
 * rectangle follows the band. That rectangle, and an object set for an ARC, must stay alive while
 * operations can still reach them.
 */
#include "circuit/shape_rubber_band.h"

#include <algorithm>
#include <utility>

#include "circuit/shape_geometry.h"
#include "core/program_state.h"

namespace {

ShapeRubberBand& Band() {
  static ShapeRubberBand band;
  return band;
}

// The drawer is moved out first because assigning a fresh band would drop it; the installed
// drawing function thus outlives the reset.
const ProgramStateJoin kRubberBandReset([] {
  auto drawer = std::move(Band().drawer);
  Band() = ShapeRubberBand{};
  Band().drawer = std::move(drawer);
});

bool TracksArcPoint(int mode) { return (mode & (kBandArcStart | kBandArcEnd)) != 0; }

// The tracked rectangle gets the band, in the begin's corner order when asked.
void CopyBack(ShapeRubberBand& b) {
  if (b.tracked == nullptr) return;
  if ((b.beginWord & kBandKeepCornerOrder) == 0) {
    *b.tracked = b.band;
    return;
  }
  if (TracksArcPoint(b.mode)) return;
  ShapeRect r = b.band;
  // Undoes the swap made by Begin. With left moving, a rectangle from 10 to 50 is held as left 50,
  // right 10; a move to 20 makes right 20, and the swap here gives the caller 20 to 50.
  if ((b.mode & kBandLeft) != 0) std::swap(r.left, r.right);
  if ((b.mode & kBandTop) != 0) std::swap(r.top, r.bottom);
  *b.tracked = r;
}

void Draw(ShapeRubberBand& b) {
  if (!b.drawn) return;
  CopyBack(b);
  if (b.drawer) b.drawer(b);
}

void Begin(ShapeRubberBand& b, int word, ShapeRect* rect) {
  b.type = word & 0xF;
  b.mode = word & kBandModeBits;
  b.beginWord = word;
  b.tracked = rect;
  b.drawn = false;
  // The object is cleared here, so kBandSetObject has to follow the begin; the kind is left alone
  // and may be set before it.
  b.object = nullptr;
  b.arcSwapped = false;
  if (TracksArcPoint(b.mode) || rect == nullptr) {
    if (rect != nullptr) b.band = *rect;
    return;
  }
  // The moving edges become the band's right and bottom.
  ShapeRect r = *rect;
  if ((b.mode & kBandLeft) != 0) std::swap(r.left, r.right);
  if ((b.mode & kBandTop) != 0) std::swap(r.top, r.bottom);
  b.band = r;
}

void Move(ShapeRubberBand& b, ShapePoint p) {
  p.x = std::clamp(p.x, 0, kShapeCanvasExtent);
  p.y = std::clamp(p.y, 0, kShapeCanvasExtent);
  Draw(b);  // erases the band at its old place
  b.drawn = true;
  if ((b.mode & kBandArcStart) != 0) {
    b.arcStart = p;
  } else if ((b.mode & kBandArcEnd) != 0) {
    b.arcEnd = p;
  }
  // A rectangle never collapses to no width or height; a line's ends may share a coordinate.
  const bool line = b.kind == kShapeLine || b.kind == kShapeCurrent;
  if ((b.mode & (kBandLeft | kBandRight)) != 0 && (line || p.x != b.band.left)) b.band.right = p.x;
  if ((b.mode & (kBandTop | kBandBottom)) != 0 && (line || p.y != b.band.top)) b.band.bottom = p.y;
  Draw(b);
}

int End(ShapeRubberBand& b, ShapeRect* out) {
  // Erases the band. The CopyBack below is still needed, because Draw returns early for a band
  // that was begun but not moved.
  Draw(b);
  b.drawn = false;
  CopyBack(b);
  if (b.tracked == nullptr) return 0;
  if ((b.beginWord & kBandNormaliseAtEnd) != 0) *b.tracked = NormalizeRect(*b.tracked);
  if (out != nullptr) *out = *b.tracked;
  if (b.kind == kShapeArc && b.object != nullptr && b.object->data.size() >= kArcDataSize) {
    SetShapeDataInt32(b.object->data, 16, b.arcStart.x);
    SetShapeDataInt32(b.object->data, 20, b.arcStart.y);
    SetShapeDataInt32(b.object->data, 24, b.arcEnd.x);
    SetShapeDataInt32(b.object->data, 28, b.arcEnd.y);
  }
  const ShapeRect& t = *b.tracked;
  return t.left == t.right && t.top == t.bottom ? 0 : 1;
}

void Swap(ShapeRubberBand& b) {
  if (b.kind != kShapeArc) return;
  Draw(b);
  std::swap(b.arcStart, b.arcEnd);
  b.arcSwapped = !b.arcSwapped;
  Draw(b);
  // The point under the mouse has changed its role with the swap, so the mode changes too and the
  // next move goes on dragging the same point.
  const int point_bits = b.mode & (kBandArcStart | kBandArcEnd);
  if (point_bits == kBandArcStart) {
    b.mode = kBandArcEnd;
  } else if (point_bits == kBandArcEnd) {
    b.mode = kBandArcStart;
  }
}

}  // namespace

ShapeRubberBand& ShapeBand() { return Band(); }

void ShapeBandArcPoints(const ShapeRubberBand& b, ShapePoint& start, ShapePoint& end) {
  if (b.object != nullptr) {
    start = b.arcStart;
    end = b.arcEnd;
    return;
  }
  const ShapeRect r = b.tracked != nullptr ? *b.tracked : b.band;
  start = {r.left, r.top};
  end = {r.right, r.bottom};
  // Without an object the corners serve as the points, so an earlier swap has to be applied here;
  // an object's arcStart and arcEnd were already exchanged by Swap.
  if (b.arcSwapped) std::swap(start, end);
}

int TrackShapeRubberBand(int word, const ShapeBandArgument& argument) {
  ShapeRubberBand& b = Band();
  // Bits 4 to 7 choose the operation and a begin also reads the rest: 0x2118 begins a band of type
  // 8 whose left edge moves, with the caller's corner order kept.
  switch (word & 0xF0) {
    case kBandBegin: Begin(b, word, argument.rect); return 1;
    case kBandMove: Move(b, argument.point); return 1;
    case kBandEnd: return End(b, argument.rect);
    case kBandSwap: Swap(b); return 1;
    case kBandDraw: Draw(b); return 1;
    case kBandCopyBack: CopyBack(b); return 1;
    case kBandSetKind: b.kind = argument.kind; return 1;
    case kBandArcStartOut:
    case kBandArcEndOut: {
      ShapePoint start;
      ShapePoint end;
      ShapeBandArcPoints(b, start, end);
      if (argument.pointOut != nullptr) *argument.pointOut = (word & 0xF0) == kBandArcStartOut ? start : end;
      return 1;
    }
    case kBandSetObject:
      b.object = argument.object;
      if (b.object != nullptr && b.object->kind == kShapeArc) {
        b.arcStart = {ShapeDataInt32(b.object->data, 16), ShapeDataInt32(b.object->data, 20)};
        b.arcEnd = {ShapeDataInt32(b.object->data, 24), ShapeDataInt32(b.object->data, 28)};
      }
      return 1;
    case kBandOffset:
      b.band.right += argument.point.x;
      b.band.bottom += argument.point.y;
      return 1;
    default: return 0;
  }
}
