/*
 * Finds what lies under a point, selects by box, measures a selection and copies or cuts it. The
 * functions that take a list walk it from its head and share one piece of state, the selected bit
 * in the objects' flags: hit testing reads it to decide whether handles count, the box selection
 * sets or inverts it, and the bounds and copy functions read it. ShapeObjectHitRect widens thin
 * objects alike for hits, boxes and bounds.
 */
#include "circuit/shape_selection.h"

#include <algorithm>
#include <cstdlib>

#include "circuit/shape_geometry.h"

namespace {

struct Handle {
  ShapePoint point;
  int code;
};

bool IsLineLike(int16_t kind) { return kind == kShapeLine || kind == kShapeCurrent; }

bool PointIn(const ShapeRect& r, ShapePoint p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// Tests a square around the point, not a circle; the first operand is widened to 64 bits so that
// the difference of far coordinates cannot overflow.
bool PointsNear(ShapePoint a, ShapePoint b, int tolerance) {
  return std::abs(int64_t{a.x} - b.x) <= tolerance && std::abs(int64_t{a.y} - b.y) <= tolerance;
}

ShapePoint Zoomed(ShapePoint p) { return ScaleRectToView(p, 1.0, ShapeEditorZoom); }

ShapeRect UnionOf(const ShapeRect& a, const ShapeRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// A line's body: inside its hit rectangle, and for a slanting line of some size within the
// tolerance of the line itself.
bool LineHit(const ShapeObject& object, const ShapeRect& h, ShapePoint p) {
  if (!PointIn(h, p)) return false;
  const ShapeRect& r = object.rect;
  // A vertical line would divide by zero below, and in a box this small the whole box counts as
  // the line.
  if (r.left == r.right || h.Width() <= 5 || h.Height() <= 5) return true;
  const double slope = static_cast<double>(r.Height()) / static_cast<double>(r.Width());
  // The line's y at the point's x, so the distance is measured vertically: on a line from (0, 0)
  // to (100, 50) the point (40, 22) is 2 from y 20 and hits, (40, 23) misses. The stored corners
  // are used, so a line running upward gets a negative slope.
  const int64_t y = static_cast<int64_t>(r.top + slope * (static_cast<double>(p.x) - r.left));
  return std::abs(y - p.y) <= kShapeHitTolerance;
}

}  // namespace

ShapeRect ShapeObjectHitRect(const ShapeObject& object) {
  ShapeRect r = object.rect;
  const int16_t k = object.kind;
  if (k == kShapeCurrent || k == kShapeSwitch || k == kShapeArc || k == kShapeLine) {
    // An object with neither width nor height is widened sideways alone: (10, 10, 10, 10) becomes
    // (8, 10, 12, 10).
    if (r.left == r.right) {
      r.left -= 2;
      r.right += 2;
    } else if (r.top == r.bottom) {
      r.top -= 2;
      r.bottom += 2;
    }
  }
  return NormalizeRect(r);
}

int ShapeRectHandleAt(const ShapeRect& r, ShapePoint point, int tolerance, unsigned mask) {
  const int32_t cx = r.left + r.Width() / 2;
  const int32_t cy = r.top + r.Height() / 2;
  const Handle handles[8] = {{{r.left, r.top}, 0x500},    {{cx, r.top}, 0x400},     {{r.right, r.top}, 0x600},
                             {{r.left, cy}, 0x100},       {{r.right, cy}, 0x200},   {{r.left, r.bottom}, 0x900},
                             {{cx, r.bottom}, 0x800},     {{r.right, r.bottom}, 0xA00}};
  int found = 0;
  for (unsigned bit = 0; bit < 8; ++bit) {
    if ((mask & (1u << bit)) != 0 && PointsNear(handles[bit].point, point, tolerance)) found = handles[bit].code;
  }
  return found;
}

ShapeObject* ShapeObjectAtPoint(const ShapeObjectList& list, ShapePoint point, int* hit_part) {
  if (hit_part != nullptr) *hit_part = 0;
  // Walk from the last object back: the one drawn on top is found first.
  std::vector<ShapeObject*> objects;
  for (ShapeObject* o = list.head; o != nullptr; o = o->next) objects.push_back(o);
  const ShapePoint zoomed_point = Zoomed(point);
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    ShapeObject& object = **it;
    const bool selected = (object.flags & kShapeObjectSelected) != 0;
    ShapeRect h = ShapeObjectHitRect(object);
    int part = 0;
    bool hit = false;
    // Included shapes and TEXT are hit by their body alone, so their part stays 0 even when they
    // are selected.
    if (object.kind >= 0 || object.kind == kShapeText) {
      hit = PointIn(h, point);
    } else if (IsLineLike(object.kind)) {
      // Mask 0x81 takes bits 0 and 7, the stored top left and bottom right corners, which are the
      // line's two ends. The rectangle is not normalised here, since that could move the corners
      // off the ends.
      if (selected) part = ShapeRectHandleAt(ZoomRect(object.rect), zoomed_point, kShapeHitTolerance, 0x81);
      hit = part != 0 || LineHit(object, h, point);
    } else {
      if (object.kind == kShapeBlock) h = NormalizeRect(ShapeObjectRect(object));
      if (selected && object.kind == kShapeArc) {
        const ShapePoint start{ShapeDataInt32(object.data, 16), ShapeDataInt32(object.data, 20)};
        const ShapePoint end{ShapeDataInt32(object.data, 24), ShapeDataInt32(object.data, 28)};
        // The ARC points are tried before the handles, so a point lying on a handle can still be
        // grabbed.
        if (PointsNear(Zoomed(start), zoomed_point, kShapeHitTolerance)) {
          part = kShapeHitArcStart;
        } else if (PointsNear(Zoomed(end), zoomed_point, kShapeHitTolerance)) {
          part = kShapeHitArcEnd;
        }
      }
      if (part == 0 && selected) part = ShapeRectHandleAt(ZoomRect(h), zoomed_point, kShapeHitTolerance, 0xFF);
      hit = part != 0 || PointIn(h, point);
    }
    if (hit) {
      if (hit_part != nullptr) *hit_part = part;
      return &object;
    }
  }
  return nullptr;
}

bool ShapeRectsMeet(const ShapeRect& a, const ShapeRect& b) {
  // The comparisons are strict, so touching edges do not meet: 0 to 10 and 10 to 20 share no area.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int SelectShapeObjectsInRect(ShapeObjectList& list, ShapeRect& rect, bool toggle) {
  const ShapeRect band = NormalizeRect(rect);
  int count = 0;
  ShapeRect bounds;
  for (ShapeObject* o = list.head; o != nullptr; o = o->next) {
    const ShapeRect h = ShapeObjectHitRect(*o);
    if (!ShapeRectsMeet(h, band)) continue;
    if (toggle) {
      // An inverted object counts even when this deselects it, so the result is the number of
      // objects met, not of those now selected.
      o->flags = static_cast<int16_t>(o->flags ^ kShapeObjectSelected);
    } else {
      o->flags = static_cast<int16_t>(o->flags | kShapeObjectSelected);
    }
    // The first hit replaces the start value, which would otherwise become part of the union.
    bounds = count == 0 ? h : UnionOf(bounds, h);
    ++count;
  }
  if (count > 0) rect = {bounds.left - 2, bounds.top - 2, bounds.right + 4, bounds.bottom + 4};
  return count;
}

int SelectionBounds(const ShapeObjectList& list, ShapeRect* rect, int mask) {
  ShapeRect bounds{1000, 1000, 1000, 1000};
  int count = 0;
  for (const ShapeObject* o = list.head; o != nullptr; o = o->next) {
    const bool counted = mask == 0 ? (o->flags & kShapeObjectSelected) == 0 : (o->flags & mask) != 0;
    if (!counted) continue;
    const ShapeRect h = ShapeObjectHitRect(*o);
    bounds = count == 0 ? h : UnionOf(bounds, h);
    ++count;
  }
  if (count > 0 && (mask & 1) != 0) bounds = {bounds.left - 3, bounds.top - 3, bounds.right + 4, bounds.bottom + 4};
  if (rect != nullptr) *rect = bounds;
  return count;
}

int CopySelectedShapeObjects(ShapeObjectList& target, ShapeObjectList& source, ShapePoint offset, int flags) {
  // Emptying comes first, so the source must be another list than the target, or the objects to
  // copy would be gone.
  if ((flags & kCopyEmptiesTarget) != 0) FreeShapeObjects(target);
  int copied = 0;
  for (ShapeObject* o = source.head; o != nullptr;) {
    if ((o->flags & kShapeObjectSelected) == 0) {
      o = o->next;
      continue;
    }
    const std::vector<uint8_t> data = ShapeObjectData(*o);
    // An included shape is copied from its stored position: the data holds the position of its
    // box, which NewShapeObject measures the shape from.
    if (NewShapeObject(target, data, offset, o->kind, o->flags, 0, o->includedShape) != nullptr) ++copied;
    if ((flags & kCopyDeletesSource) != 0) {
      // The successor is fetched before the delete, because the object's own link cannot be read
      // afterwards.
      ShapeObject* next = o->next;
      DeleteShapeObject(source, o);
      o = next;
    } else {
      o = o->next;
    }
  }
  return copied;
}

ShapeObject* PrevShapeObject(const ShapeObjectList& list, const ShapeObject* object) {
  ShapeObject* before = nullptr;
  for (ShapeObject* o = list.head; o != nullptr; o = o->next) {
    // Null stands for the first object as well as for one that is not in the list; a caller that
    // must tell them apart has to check the head.
    if (o == object) return before;
    before = o;
  }
  return nullptr;
}
