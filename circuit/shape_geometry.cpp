/*
 * Turns, moves, zooms and snaps the coordinates used to draw and edit shapes. Rectangles go
 * through the point functions as two opposite corners, so a turned one can come back with its
 * sides swapped until NormalizeRect orders them. Scaled values come from ScaleCoordinate, and the
 * editor's functions share one zoom.
 */
#include "circuit/shape_geometry.h"

#include <algorithm>
#include <cmath>

#include "circuit/component_pins.h"
#include "core/program_state.h"

double ShapeEditorZoom = 4.0;

namespace {

const ProgramStateJoin kShapeZoomJoin([] { ShapeEditorZoom = 4.0; });

// Clamps before the cast, because converting a double outside the int32_t range is undefined.
int32_t Truncate(double v) {
  const double t = std::trunc(v);
  if (t > INT32_MAX) return INT32_MAX;
  if (t < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(t);
}

}  // namespace

ShapePoint TransformPoint(int orientation, int32_t x, int32_t y, int32_t dx, int32_t dy) {
  const GridPoint turned = RotatePoint(orientation, x, y);
  return {turned.x + dx, turned.y + dy};
}

ShapeRect TransformRectForDraw(const ShapeRect& rect, int orientation, int32_t dx, int32_t dy) {
  const ShapePoint a = TransformPoint(orientation, rect.left, rect.top, dx, dy);
  const ShapePoint b = TransformPoint(orientation, rect.right, rect.bottom, dx, dy);
  return {a.x, a.y, b.x, b.y};
}

ShapeRect PrepareDrawRect(const ShapeRect& rect, int32_t dx, int32_t dy, int orientation, bool zoom, bool extend) {
  ShapeRect r = TransformRectForDraw(rect, orientation, dx, dy);
  // Zooming after the move scales dx and dy too; TransformDrawPoint zooms first and leaves its
  // offset unscaled.
  if (zoom) r = ZoomRect(r);
  if (extend) r = ExtendRectByOne(r);
  return r;
}

ShapePoint TransformDrawPoint(int32_t x, int32_t y, int32_t dx, int32_t dy, int orientation, bool zoom) {
  if (zoom) {
    const ShapePoint zoomed = ScaleRectToView({x, y}, 1.0, ShapeEditorZoom);
    x = zoomed.x;
    y = zoomed.y;
  }
  return TransformPoint(orientation, x, y, dx, dy);
}

int32_t SnapToGrid(int32_t value, int32_t step, int32_t origin) {
  if (step == 0) return value;
  // Above the origin, the added half step rounds to the nearest line: with step 8 and origin 8, 13
  // gives 8 + 8 x (9 / 8) = 16, while 11 gives 8.
  return origin + step * ((value - origin + step / 2) / step);
}

ShapePoint SnapShapePoint(ShapePoint point, bool scaled) {
  int32_t step = kShapeGrid;
  // A small zoom could truncate the step to 0, so it is held at 1 or more.
  if (scaled) step = std::max(1, ScaleCoordinate(kShapeGrid, 1.0, ShapeEditorZoom));
  return {SnapToGrid(point.x, step, kShapeGrid), SnapToGrid(point.y, step, kShapeGrid)};
}

ShapeRect NormalizeRect(ShapeRect rect) {
  if (rect.left > rect.right) std::swap(rect.left, rect.right);
  if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
  return rect;
}

ShapeRect ExtendRectByOne(ShapeRect rect) {
  // A turned rectangle may have top greater than bottom, so the larger side is found first; when
  // they are equal, top grows.
  if (rect.top < rect.bottom) {
    ++rect.bottom;
  } else {
    ++rect.top;
  }
  if (rect.left < rect.right) {
    ++rect.right;
  } else {
    ++rect.left;
  }
  return rect;
}

int32_t ScaleCoordinate(int32_t v, double a, double b) { return Truncate(v * b / a); }

ShapePoint ScaleRectToView(ShapePoint point, double a, double b) {
  if (a == b) return point;
  return {ScaleCoordinate(point.x, a, b), ScaleCoordinate(point.y, a, b)};
}

ShapeRect ScaleRectByRatio(const ShapeRect& rect, double a, double b) {
  const ShapePoint first = ScaleRectToView({rect.left, rect.top}, a, b);
  const ShapePoint second = ScaleRectToView({rect.right, rect.bottom}, a, b);
  return {first.x, first.y, second.x, second.y};
}

ShapeRect ZoomRect(const ShapeRect& rect) { return ScaleRectByRatio(rect, 1.0, ShapeEditorZoom); }

ShapeRect PointsBounds(ShapePoint first, ShapePoint second) {
  return NormalizeRect({first.x, first.y, second.x, second.y});
}

ShapePoint IncludedShapeOrigin(const ShapeRect& r, int orientation) {
  // Each pair cancels the smallest turned x and y, so the box must be ordered and the cases must
  // match RotatePoint: (0, 0, 20, 10) in case 2 gives (20, 10).
  switch (orientation & 7) {
    case 0: return {-r.left, -r.top};
    case 1: return {r.bottom, -r.left};
    case 2: return {r.right, r.bottom};
    case 3: return {-r.top, r.right};
    case 4: return {-r.left, r.bottom};
    case 5: return {r.bottom, r.right};
    case 6: return {r.right, -r.top};
    default: return {-r.top, -r.left};
  }
}
