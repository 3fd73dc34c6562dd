/*
 * Finds what lies under the mouse by comparing distances in pixels. Schematic items are first
 * mapped from grid units through the pane's origin and zoom, while plot objects already hold pixel
 * rectangles. Handle searches turn a rectangle into eight points and return the code of the one
 * hit; shape searches measure the distance to a segment, an outline or a box. The code found can
 * then be passed to ResizeByHandle, whose edge bits say which sides follow the mouse.
 */
#include "framework/graphic_hit_test.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "circuit/component_pins.h"
#include "circuit/component_pins_table.h"
#include "circuit/library_component.h"
#include "circuit/schematic_item.h"

namespace {

// The handle points of a rectangle in mask-bit order, with their codes.
struct HandlePoint {
  IntPoint point;
  int code;
};

// The array order must match the bits of the handle masks, since HitTestRectHandle uses the index
// as the bit number. Corners are taken as given, so a line drawn from right to left still has its
// start at the top left code.
std::array<HandlePoint, 8> HandlePoints(const IntRect& r) {
  const int32_t mx = r.left + (r.right - r.left) / 2;
  const int32_t my = r.top + (r.bottom - r.top) / 2;
  return {{{{r.left, r.top}, kHandleTopLeft},
           {{mx, r.top}, kHandleTop},
           {{r.right, r.top}, kHandleTopRight},
           {{r.left, my}, kHandleLeft},
           {{r.right, my}, kHandleRight},
           {{r.left, r.bottom}, kHandleBottomLeft},
           {{mx, r.bottom}, kHandleBottom},
           {{r.right, r.bottom}, kHandleBottomRight}}};
}

IntRect NormalisedGraphicHit(IntRect r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

// Both borders count: with a left edge of 10 and a widening of 4, x = 6 is inside and x = 5 is
// not.
bool InsideWidened(const IntRect& rect, IntPoint p, int by) {
  const IntRect r = NormalisedGraphicHit(rect);
  return p.x >= r.left - by && p.x <= r.right + by && p.y >= r.top - by && p.y <= r.bottom + by;
}

double SegmentDistance(IntPoint a, IntPoint b, IntPoint p) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // A segment of zero length is treated as its start point, which avoids a division by zero.
  double t = length2 == 0.0 ? 0.0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2;
  // Clamping keeps the nearest point on the segment. For (0,0) to (10,0) and the point (13,4), t
  // falls from 1.3 to 1 and the distance is 5, a miss at tolerance 4; the endless line would give
  // 4, a hit.
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// A shape given by a "radius" function that is 1 on its outline (an ellipse or a diamond):
// hit inside the outline widened by the tolerance and, unless filled, outside it shrunk by it.
template <typename Radius>
bool HitRoundShape(const IntRect& rect, IntPoint p, bool filled, Radius radius) {
  const IntRect r = NormalisedGraphicHit(rect);
  const double cx = (r.left + r.right) / 2.0;
  const double cy = (r.top + r.bottom) / 2.0;
  const double a = (r.right - r.left) / 2.0;
  const double b = (r.bottom - r.top) / 2.0;
  const double dx = p.x - cx;
  const double dy = p.y - cy;
  // For a box 100 by 60 the half axes are 50 and 30, widened here to 54 and 34. A point 47 right
  // of the centre passes this test and, at 47 / 46, also lies outside the shrunk outline below, so
  // it hits. A point 40 right of the centre hits only when the shape is filled.
  if (radius(dx, dy, a + kHitTolerance, b + kHitTolerance) > 1.0) return false;
  if (filled) return true;
  const double ia = a - kHitTolerance;
  const double ib = b - kHitTolerance;
  // A shape at most 8 pixels wide or high has no hole left once shrunk, so all of it counts as
  // outline. This also keeps zero and negative axes out of the radius functions.
  if (ia <= 0.0 || ib <= 0.0) return true;
  return radius(dx, dy, ia, ib) >= 1.0;
}

double EllipseRadius(double dx, double dy, double a, double b) { return (dx * dx) / (a * a) + (dy * dy) / (b * b); }
double DiamondRadius(double dx, double dy, double a, double b) { return std::fabs(dx) / a + std::fabs(dy) / b; }

// A component shows handles only when it is an AutoMacro; the null test must come before its flag
// is read.
bool ItemHasHandles(const SchematicItem& item) {
  if ((item.selection & kSelectedBit) == 0) return false;
  if (item.kind == kItemWire || item.kind == kItemGraphic) return true;
  return item.component != nullptr && item.component->autoMacro;
}

IntPoint EighthsToPanePixel(const PaneGeometry& pane, int32_t x, int32_t y) {
  return {static_cast<int32_t>(std::lround((x - pane.origin.x) / pane.zoom)),
          static_cast<int32_t>(std::lround((y - pane.origin.y) / pane.zoom))};
}

// The corners stay in item order, unsorted, so that the end handles of a wire or line keep naming
// its start and end.
IntRect ItemPixelRect(const SchematicItem& item, const PaneGeometry& pane) {
  const IntPoint a = LogicalToDevice(pane, item.x1, item.y1);
  const IntPoint b = LogicalToDevice(pane, item.x2, item.y2);
  return {a.x, a.y, b.x, b.y};
}

}  // namespace

// The area is a square, not a circle: at tolerance 4 a point 4 away on both axes is still near.
bool PointNear(IntPoint a, IntPoint b, int tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

int HitTestRectHandle(const IntRect& rect, IntPoint point, int tolerance, unsigned mask) {
  int found = 0;
  const auto handles = HandlePoints(rect);
  for (size_t bit = 0; bit < handles.size(); ++bit) {
    // There is no early exit, so on a tiny rectangle, where all eight points are near, the bottom
    // right handle wins.
    if ((mask & (1u << bit)) && PointNear(handles[bit].point, point, tolerance)) found = handles[bit].code;
  }
  return found;
}

// With origin 16 and zoom 2, grid 10 becomes 80 eighths and then pixel (80 - 16) / 2 = 32.
// DeviceToLogical takes 32 back to 80 eighths, not to grid 10.
IntPoint LogicalToDevice(const PaneGeometry& pane, int32_t grid_x, int32_t grid_y) {
  return EighthsToPanePixel(pane, grid_x * 8, grid_y * 8);
}

IntPoint DeviceToLogical(const PaneGeometry& pane, IntPoint pixel) {
  return {pane.origin.x + static_cast<int32_t>(std::lround(pixel.x * pane.zoom)),
          pane.origin.y + static_cast<int32_t>(std::lround(pixel.y * pane.zoom))};
}

int HitTestAutoMacroHandles(const SchematicItem& item, const PaneGeometry& pane, IntPoint point) {
  const IntRect r = GetComponentRect(item, false);
  const IntPoint a = EighthsToPanePixel(pane, r.left, r.top);
  const IntPoint b = EighthsToPanePixel(pane, r.right, r.bottom);
  // The component's rectangle is already in eighths, hence no factor of 8 above. Its handles are
  // tried before the pins, so a pin lying on a corner yields the corner's code.
  if (int code = HitTestRectHandle({a.x, a.y, b.x, b.y}, point, kHitTolerance, kHandleMaskAll)) return code;
  const std::vector<LibraryPin>& pins = item.PinTable();
  for (size_t n = 0; n < pins.size(); ++n) {
    // Pin offsets are stored unturned and must follow the item's orientation before its position
    // is added. Among pins close together the first in the table wins, unlike the rectangle
    // handles.
    const GridPoint turned = RotatePoint(item.orientation, pins[n].x, pins[n].y);
    if (PointNear(LogicalToDevice(pane, item.x1 + turned.x, item.y1 + turned.y), point)) {
      return kHandlePin + static_cast<int>(n);
    }
  }
  return 0;
}

int HitTestItemHandles(const SchematicItem& item, const PaneGeometry& pane, IntPoint point) {
  if (!ItemHasHandles(item)) return 0;
  if (item.kind == kItemComponent) return HitTestAutoMacroHandles(item, pane, point);
  unsigned mask = kHandleMaskAll;
  const int kind = GraphicKind(item.style);
  // A wire is recognised by its item kind, whatever its style word holds.
  if (item.kind == kItemWire || kind == kGraphicLine) mask = kHandleMaskEnds;
  if (item.kind == kItemGraphic && kind == kGraphicDiamond) mask = kHandleMaskSides;
  return HitTestRectHandle(ItemPixelRect(item, pane), point, kHitTolerance, mask);
}

int HitTestPlotObjectHandles(const GraphicObject& object, IntPoint point, IntPoint value_text) {
  if (!object.Selected()) return 0;
  const int kind = object.Kind();
  const IntRect& raw = object.rect;
  if (kind == kGraphicVerticalMeasure || kind == kGraphicHorizontalMeasure) {
    if (!object.Locked()) {
      // The raw rectangle keeps start and end apart here; sorting its corners could swap them.
      if (int code = HitTestRectHandle(raw, point, kHitTolerance, kHandleMaskEnds)) return code;
    }
    return PointNear(value_text, point) ? kHandleMeasureText : 0;
  }
  if (kind == kGraphicTag || kind == kGraphicLine) {
    int code = 0;
    if (kind == kGraphicLine || !object.Locked()) {
      if (PointNear({raw.left, raw.top}, point)) code = kHandleTopLeft;
    }
    // Tested after the start, so when a line is short enough for both ends to be near, the end
    // wins.
    if (PointNear({raw.right, raw.bottom}, point)) code = kHandleBottomRight;
    return code;
  }
  // Sorting the corners first makes a code such as kHandleLeft name the edge seen on the left,
  // even if the object was drawn from right to left.
  return HitTestRectHandle(NormalisedGraphicHit(raw), point, kHitTolerance, kHandleMaskAll);
}

// Arcs and pies are tested against the whole ellipse of their rectangle. The fill colour alone
// decides whether the interior counts; the fill pattern is not consulted.
bool HitTestGraphicShape(const GraphicObject& object, const IntRect& rect, IntPoint point) {
  const bool filled = object.attributes.fillColor != kNoFillColor;
  switch (object.Kind()) {
    case kGraphicLine:
    case kGraphicVerticalMeasure:
    case kGraphicHorizontalMeasure:
    case kGraphicTag:
      return SegmentDistance({rect.left, rect.top}, {rect.right, rect.bottom}, point) <= kHitTolerance;
    case kGraphicEllipse:
    case kGraphicArc:
    case kGraphicPie:
      return HitRoundShape(rect, point, filled, EllipseRadius);
    case kGraphicDiamond:
      return HitRoundShape(rect, point, filled, DiamondRadius);
    case kGraphicRectangle: {
      if (!InsideWidened(rect, point, kHitTolerance)) return false;
      if (filled) return true;
      const IntRect r = NormalisedGraphicHit(rect);
      if (r.right - r.left <= 2 * kHitTolerance || r.bottom - r.top <= 2 * kHitTolerance) return true;
      // The hole's bounds are strict: in an unfilled box from 0 to 100 on both axes, (4,50) still
      // hits and (5,50) does not.
      return !(point.x > r.left + kHitTolerance && point.x < r.right - kHitTolerance &&
               point.y > r.top + kHitTolerance && point.y < r.bottom - kHitTolerance);
    }
    default:  // polygons and texts by their boxes
      return InsideWidened(rect, point, kHitTolerance);
  }
}

// Of the search flags only kSearchSelectedOnly is read here. *handle is written only on a hit, so
// the caller must set it beforehand if it reads it after a null result.
GraphicObject* HitTestPlotObjects(std::span<GraphicObject* const> objects, IntPoint point, int search_flags,
                                  bool handle_mode, int* handle) {
  GraphicObject* found = nullptr;
  for (GraphicObject* object : objects) {
    if (object == nullptr) continue;
    const bool skip_unselected = (search_flags & kSearchSelectedOnly) && !object->Selected();
    if (object->Kind() == kGraphicText) {
      if (handle_mode || skip_unselected) continue;
      if (InsideWidened(object->rect, point, kHitTolerance)) found = object;
      continue;
    }
    if (handle_mode) {
      // No test of the selection flag is needed in this mode, because an unselected object returns
      // 0 for its handles.
      if (int code = HitTestPlotObjectHandles(*object, point)) {
        found = object;
        if (handle != nullptr) *handle = code;
      }
      continue;
    }
    if (skip_unselected) continue;
    if (HitTestGraphicShape(*object, object->rect, point)) found = object;
  }
  return found;
}

void MoveGraphicObject(GraphicObject& object, int32_t dx, int32_t dy) {
  object.rect.left += dx;
  object.rect.right += dx;
  object.rect.top += dy;
  object.rect.bottom += dy;
}

// A corner code carries two edge bits, so 0xA00 moves right and bottom together. Edges may cross
// and are not sorted here. The value text's code has no edge bits and leaves the rectangle alone.
void ResizeByHandle(IntRect& rect, int handle, IntPoint to) {
  if (handle & kHandleLeft) rect.left = to.x;
  if (handle & kHandleRight) rect.right = to.x;
  if (handle & kHandleTop) rect.top = to.y;
  if (handle & kHandleBottom) rect.bottom = to.y;
}
