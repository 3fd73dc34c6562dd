/*
 * Turns the packed bytes of a shape into a list of editable objects and back, and moves, scales
 * and turns those objects. Reading goes from StoredShapeObjects through ShapeDataToObjects to
 * NewShapeObject, which calls ShapeDataToObjects again for an included shape; writing goes through
 * ShapeObjectData and PackShapeObject. Polygons, blocks, arcs and texts hold their coordinates
 * both in `rect` and in their data bytes, so each change must update the two together. The chain
 * of shapes being expanded is shared by these calls and stops a shape from including itself.
 */
#include "circuit/shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "core/number_parse.h"

namespace {

// Included shapes nest; a chain deeper than this is not expanded (a file that includes a shape
// in itself is refused when read, so only hand-made data can come near it).
constexpr size_t kMaxShapeNesting = 32;

// The shapes whose objects are being made, outermost first: an included shape already on this
// chain would include itself.
std::vector<const Shape*>& ExpandingShapes() {
  static std::vector<const Shape*> chain;
  return chain;
}

// Indexed by the change and then by the orientation it is applied to. A change of 1 on orientation
// 3 gives 0, a full turn. The order matters: 1 on 4 gives 7, but 4 on 1 gives 5.
constexpr int kOrientationTable[8][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 0, 7, 4, 5, 6}, {2, 3, 0, 1, 6, 7, 4, 5},
    {3, 0, 1, 2, 5, 6, 7, 4}, {4, 5, 6, 7, 0, 1, 2, 3}, {5, 6, 7, 4, 3, 0, 1, 2},
    {6, 7, 4, 5, 2, 3, 0, 1}, {7, 4, 5, 6, 1, 2, 3, 0},
};

bool IsPolygon(int16_t kind) { return kind == kShapePolyClosed || kind == kShapePolyOpen; }

ShapeRect ReadRect(std::span<const uint8_t> bytes, size_t offset) {
  return {ShapeDataInt32(bytes, offset), ShapeDataInt32(bytes, offset + 4), ShapeDataInt32(bytes, offset + 8),
          ShapeDataInt32(bytes, offset + 12)};
}

void WriteRect(std::span<uint8_t> bytes, size_t offset, const ShapeRect& r) {
  SetShapeDataInt32(bytes, offset, r.left);
  SetShapeDataInt32(bytes, offset + 4, r.top);
  SetShapeDataInt32(bytes, offset + 8, r.right);
  SetShapeDataInt32(bytes, offset + 12, r.bottom);
}

// Orders the sides, so {10, 0, 4, 8} becomes {4, 0, 10, 8}. A line must not be stored this way,
// because the order of its corners is its direction.
ShapeRect Normalised(ShapeRect r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

ShapeRect Moved(ShapeRect r, int32_t dx, int32_t dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// `r` must already be a real rectangle or point with ordered sides; starting from a zero rectangle
// would pull the origin into the result.
void Include(ShapeRect& r, int32_t x, int32_t y) {
  r.left = std::min(r.left, x);
  r.top = std::min(r.top, y);
  r.right = std::max(r.right, x);
  r.bottom = std::max(r.bottom, y);
}

ShapeRect Union(const ShapeRect& a, const ShapeRect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// A negative stored count is taken as 0, here and for polygons, so loops over pins or points do
// not run.
int BlockPinCount(std::span<const uint8_t> data) { return std::max<int>(0, ShapeDataInt16(data, 0)); }
int PolyPointCount(std::span<const uint8_t> data) { return std::max<int>(0, ShapeDataInt16(data, 0)); }

// A block's rectangle widened to take in its pins' outer ends.
ShapeRect BlockObjectRect(std::span<const uint8_t> data) {
  // A block's data has the pin count at 0, the body rectangle at 4 and then the pin entries, each
  // with its flags at 0, x at 4 and y at 8.
  ShapeRect r = Normalised(ReadRect(data, 4));
  const int pins = BlockPinCount(data);
  for (int i = 0; i < pins; ++i) {
    const size_t entry = kBlockHeaderSize + kBlockPinSize * static_cast<size_t>(i);
    Include(r, ShapeDataInt32(data, entry + 4), ShapeDataInt32(data, entry + 8));
  }
  return r;
}

// The fewest bytes a kind's data needs to be made into an object.
bool DataFitsKind(int16_t kind, std::span<const uint8_t> data) {
  if (IsRectangleKind(kind)) return data.size() >= kRectDataSize;
  if (kind == kShapeArc) return data.size() >= kArcDataSize;
  if (kind == kShapeText) return data.size() >= kRectDataSize;
  if (IsPolygon(kind)) {
    // The sign is tested on the raw count, because PolyPointCount would turn a negative one into 0
    // and let it pass. Three points need 24 bytes after the header.
    return ShapeDataInt16(data, 0) >= 0 &&
           data.size() >= kPolyHeaderSize + 8 * static_cast<size_t>(PolyPointCount(data));
  }
  if (kind == kShapeBlock) {
    return ShapeDataInt16(data, 0) >= 0 &&
           data.size() >= kBlockHeaderSize + kBlockPinSize * static_cast<size_t>(BlockPinCount(data));
  }
  // A kind of 0 or more is an included shape. Its position and orientation are enough here, as the
  // shape itself is handed over as a pointer and not looked up by the stored name.
  if (kind >= 0) return data.size() >= kIncludedNameOffset;
  return false;
}

// The centre of a rectangle as half sums.
void Centre(const ShapeRect& r, double& x, double& y) {
  // The conversion to double comes before the addition, so large coordinates do not overflow and
  // an odd sum keeps its half: 0 and 5 give 2.5.
  x = (static_cast<double>(r.left) + r.right) / 2.0;
  y = (static_cast<double>(r.top) + r.bottom) / 2.0;
}

// Maps points of an object turned from rectangle `o` to rectangle `n`.
ShapePoint OrientPoint(ShapePoint p, const ShapeRect& n, const ShapeRect& o, int change) {
  const int32_t x = p.x;
  const int32_t y = p.y;
  switch (change) {
    case 1: return {o.top + n.right - y, x + n.bottom - o.right};
    case 2: return {o.right + n.left - x, n.bottom + o.top - y};
    case 3: return {y + n.left - o.top, n.top + o.right - x};
    case 4: return {x, o.top + n.bottom - y};
    case 5: return {o.bottom + n.left - y, n.bottom + o.left - x};
    case 6: return {o.right + n.left - x, y};
    case 7: return {y + n.left - o.top, x + n.top - o.left};
    default: return p;
  }
}

// Maps `count` stored points (x and y int32 at `first`, then every `stride` bytes) of an object
// turned from rectangle `o` to rectangle `n`.
void OrientPoints(std::vector<uint8_t>& data, size_t first, size_t stride, int count, const ShapeRect& n,
                  const ShapeRect& o, int change) {
  for (int i = 0; i < count; ++i) {
    // The stride lets one loop serve polygons, whose points follow each other directly, and
    // blocks, whose points are separated by the other fields of a pin entry.
    const size_t at = first + stride * static_cast<size_t>(i);
    const ShapePoint p = OrientPoint({ShapeDataInt32(data, at), ShapeDataInt32(data, at + 4)}, n, o, change);
    SetShapeDataInt32(data, at, p.x);
    SetShapeDataInt32(data, at + 4, p.y);
  }
}

// A line's end points turned about their new centre; w and h keep their signs, so the line
// keeps its direction.
ShapeRect OrientLine(const ShapeRect& o, int change, double x, double y) {
  // Width and height may be negative here. A line from (0, 0) to (10, 4) turned by 1 about its
  // centre (5, 2) gets right 3 and bottom 7, then left 3 + 4 = 7 and top 7 - 10 = -3, so it runs
  // from (7, -3) to (3, 7).
  const int32_t w = o.Width();
  const int32_t h = o.Height();
  const ShapeRect n = OrientedRect(o, change, x, y);
  ShapeRect r = n;
  // One end is placed from the centre and the other is reached by the full span. Halving the span
  // for both ends would lose a unit on odd lengths.
  auto at = [](double v) { return ClampToInt(v); };
  // A coordinate plus or minus a span, held within the int32 range.
  auto plus = [](int32_t v, int32_t d) { return ClampToInt(static_cast<double>(v) + d); };
  auto minus = [](int32_t v, int32_t d) { return ClampToInt(static_cast<double>(v) - d); };
  switch (change) {
    case 1:
      r.right = at(x - h / 2);
      r.bottom = at(y + w / 2);
      r.left = plus(r.right, h);
      r.top = minus(r.bottom, w);
      break;
    case 2: r = {n.right, n.bottom, n.left, n.top}; break;
    case 3:
      r.right = at(x + h / 2);
      r.top = at(y + w / 2);
      r.left = minus(r.right, h);
      r.bottom = minus(r.top, w);
      break;
    case 4: r = {n.left, n.bottom, n.right, n.top}; break;
    case 5:
      r.right = at(x - h / 2);
      r.left = plus(r.right, h);
      r.top = at(y + w / 2);
      r.bottom = minus(r.top, w);
      break;
    case 6: r = {n.right, n.top, n.left, n.bottom}; break;
    case 7:
      r.right = at(x + h / 2);
      r.left = minus(r.right, h);
      r.bottom = at(y + w / 2);
      r.top = minus(r.bottom, w);
      break;
    default: break;
  }
  return r;
}

// Puts a block's pin entries into the order the turned block reads them in.
void ReorderBlockPins(std::vector<uint8_t>& data, int change, bool horizontal, int count) {
  // The first half of the entries is one row of pins and the second half the row on the opposite
  // side, so the two rows have equal length.
  const int per_row = count / 2;
  if (per_row <= 0) return;
  auto entry = [&](int i) { return data.begin() + static_cast<std::ptrdiff_t>(kBlockHeaderSize + kBlockPinSize * i); };
  auto reverse = [&](int first, int n) {
    // Whole entries are exchanged, so a pin's flags travel with its coordinates.
    for (int a = first, b = first + n - 1; a < b; ++a, --b) std::swap_ranges(entry(a), entry(a + 1), entry(b));
  };
  auto swap_rows = [&] { std::swap_ranges(entry(0), entry(per_row), entry(per_row)); };
  auto reverse_rows = [&] {
    reverse(0, per_row);
    reverse(per_row, per_row);
  };
  // `horizontal` describes the block after the turn. Under change 4, which flips top and bottom,
  // rows lying above and below the body trade places, while rows running down its sides are each
  // reversed.
  switch (change) {
    case 2:
    // Reversing the entire range both exchanges the rows and reverses each of them.
    case 5: reverse(0, 2 * per_row); break;
    case 3:
    case 4: horizontal ? swap_rows() : reverse_rows(); break;
    case 1:
    case 6: horizontal ? reverse_rows() : swap_rows(); break;
    default: break;
  }
}

// A coordinate snapped to the shape grid, whose lines run through 8: the truncating division
// decides the values near 0 (0 and 3 go to 8, -5 to 0).
int32_t SnapShapeCoordinate(int32_t v) {
  const int64_t step = kShapeGrid;
  // The sum is formed in 64 bits, so values near the int32 limits do not overflow on the way.
  // Further from 0 the result is the nearest line: 11 goes to 8 and 12 to 16.
  return static_cast<int32_t>(step + step * ((static_cast<int64_t>(v) - step + step / 2) / step));
}

}  // namespace

// These are the kinds whose stored data is a single rectangle. The result decides the size check,
// the way the object is made and the way it is written back, so a kind added here changes all
// three.
bool IsRectangleKind(int16_t kind) {
  switch (kind) {
    case kShapeLine:
    case kShapeRectangle:
    case kShapeEllipse:
    case kShapeDiamond:
    case kShapeSevenSegment:
    case kShapeLed:
    case kShapeSwitch:
    case kShapeCurrent:
      return true;
    default:
      return false;
  }
}

int16_t ShapeDataInt16(std::span<const uint8_t> bytes, size_t offset) {
  // The offset is compared first, so the subtraction cannot wrap around. Data that is too short
  // reads as 0, which callers such as the count readers rely on.
  if (offset > bytes.size() || bytes.size() - offset < 2) return 0;
  return static_cast<int16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

int32_t ShapeDataInt32(std::span<const uint8_t> bytes, size_t offset) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return 0;
  uint32_t v = 0;
  // Starts with the highest byte, as the lowest is stored first, and collects the bits unsigned so
  // that the shifts do not touch a sign bit.
  for (int i = 3; i >= 0; --i) v = (v << 8) | bytes[offset + static_cast<size_t>(i)];
  return static_cast<int32_t>(v);
}

void SetShapeDataInt16(std::span<uint8_t> bytes, size_t offset, int16_t value) {
  // A value that does not fit completely is not written; the bytes are never extended here.
  if (offset > bytes.size() || bytes.size() - offset < 2) return;
  const auto u = static_cast<uint16_t>(value);
  bytes[offset] = static_cast<uint8_t>(u & 0xFF);
  bytes[offset + 1] = static_cast<uint8_t>(u >> 8);
}

void SetShapeDataInt32(std::span<uint8_t> bytes, size_t offset, int32_t value) {
  if (offset > bytes.size() || bytes.size() - offset < 4) return;
  const auto u = static_cast<uint32_t>(value);
  for (size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>((u >> (8 * i)) & 0xFF);
}

std::string ShapeDataText(std::span<const uint8_t> bytes, size_t offset, size_t size) {
  if (offset >= bytes.size()) return {};
  const size_t n = std::min(size, bytes.size() - offset);
  const auto* first = reinterpret_cast<const char*>(bytes.data() + offset);
  // The length is bounded by the field, so a text that fills it without a closing zero is still
  // read correctly.
  return std::string(first, strnlen(first, n));
}

// The block is an int16 count and then, per object, its kind, flags, data size and data. Reading
// stops at the first object that does not fit; those before it are still returned, and `complete`
// tells the difference.
std::vector<StoredShapeObject> StoredShapeObjects(std::span<const uint8_t> block, bool* complete) {
  std::vector<StoredShapeObject> objects;
  const int count = ShapeDataInt16(block, 0);
  size_t at = 2;
  bool whole = count >= 0 && (block.size() >= 2 || count == 0);
  for (int i = 0; whole && i < count; ++i) {
    // `at` never passes the end of the block, because each accepted size was checked against what
    // is left, so this subtraction does not wrap.
    if (block.size() - at < kStoredObjectHeaderSize) {
      whole = false;
      break;
    }
    const int32_t size = ShapeDataInt32(block, at + 4);
    const size_t data_at = at + kStoredObjectHeaderSize;
    if (size < 0 || static_cast<size_t>(size) > block.size() - data_at) {
      whole = false;
      break;
    }
    // The entry holds a view into `block`, not a copy, so the block must outlive the result and
    // must not be resized meanwhile.
    objects.push_back({ShapeDataInt16(block, at), ShapeDataInt16(block, at + 2), data_at,
                       block.subspan(data_at, static_cast<size_t>(size))});
    at = data_at + static_cast<size_t>(size);
  }
  if (complete != nullptr) *complete = whole;
  return objects;
}

void PackShapeObject(std::vector<uint8_t>& block, int16_t kind, int16_t flags,
                             std::span<const uint8_t> data) {
  // Kept as an offset, since growing the vector can move its bytes. `data` must not be a part of
  // `block` for the same reason.
  const size_t at = block.size();
  block.resize(at + kStoredObjectHeaderSize);
  SetShapeDataInt16(block, at, kind);
  SetShapeDataInt16(block, at + 2, flags);
  SetShapeDataInt32(block, at + 4, static_cast<int32_t>(data.size()));
  block.insert(block.end(), data.begin(), data.end());
}

std::string ShapeObjectKindName(const ShapeObject& object) {
  switch (object.kind) {
    case kShapeLine: return "LINE";
    case kShapeRectangle: return "RECTANGLE";
    case kShapeEllipse: return "ELLIPSE";
    case kShapeArc: return "ARC";
    case kShapeBlock: return "BLOCK";
    case kShapeDiamond: return "DIAMOND";
    case kShapeText: return "TEXT";
    case kShapePolyClosed: return "POLY CLOSED";
    case kShapePolyOpen: return "POLY OPEN";
    case kShapeSevenSegment: return "SEVEN SEGMENT";
    case kShapeLed: return "LED";
    case kShapeSwitch: return "SWITCH";
    case kShapeCurrent: return "CURRENT";
    default: break;
  }
  // Reached by included shapes, which show the name of the shape they include, and by unknown
  // negative kinds, which get an empty name.
  if (object.kind >= 0) return object.includedShape == nullptr ? "Shape not Found" : object.includedShape->name;
  return {};
}

// Adds one object to `list`, which owns it, or returns null when the kind is unknown, the data too
// short, the included shape missing or already being expanded, or memory short. ShapeDataToObjects
// ignores a null, so one bad object does not keep the others from being made.
ShapeObject* NewShapeObject(ShapeObjectList& list, std::span<const uint8_t> data, ShapePoint offset,
                            int16_t kind, int16_t flags, int extra, const Shape* included) {
  const bool known = IsRectangleKind(kind) || kind == kShapeArc || kind == kShapeText || IsPolygon(kind) ||
                     kind == kShapeBlock || kind >= 0;
  if (!known || !DataFitsKind(kind, data)) return nullptr;
  std::vector<const Shape*>& chain = ExpandingShapes();
  // The check on the chain catches a shape that includes itself directly or through others; the
  // depth limit ends chains of distinct shapes.
  if (kind >= 0 && (included == nullptr || chain.size() >= kMaxShapeNesting ||
                    std::find(chain.begin(), chain.end(), included) != chain.end())) {
    return nullptr;
  }
  ShapeObject* object = list.NewItem(kShapeObjectTag);
  if (object == nullptr) return nullptr;
  object->reserved = 1;
  object->kind = kind;
  object->flags = flags;
  const bool may_belong = IsRectangleKind(kind) || kind == kShapeArc || kind >= 0;
  if ((extra & 1) != 0 && may_belong) object->flags |= kShapeObjectFromInclude;
  try {
    if (IsRectangleKind(kind)) {
      // These kinds keep no data bytes: the rectangle is all there is, and ShapeObjectData writes
      // the bytes from it again.
      object->rect = Moved(ReadRect(data, 0), offset.x, offset.y);
    } else if (kind == kShapeText || IsPolygon(kind) || kind == kShapeBlock || kind == kShapeArc) {
      object->data.assign(data.begin(), data.end());
      if (kind == kShapeText) object->rect = ReadRect(data, 0);
      if (IsPolygon(kind)) object->rect = ReadRect(data, 4);
      if (kind == kShapeBlock) object->rect = BlockObjectRect(data);
      if (kind == kShapeArc) object->rect = Normalised(ReadRect(data, 0));
      // Both the rectangle and the copied bytes were read in stored coordinates, and this moves
      // the two together.
      OffsetShapeObject(*object, offset.x, offset.y);
    } else {
      const ShapeRect& r = included->rect;
      const int orientation = ShapeDataInt16(data, 8) & 7;
      // The shift that brings the included shape's top left corner to the stored position. With a
      // stored (40, 20), no offset and a shape starting at (8, 8), it is (32, 12).
      ShapePoint at{ShapeDataInt32(data, 0) + offset.x - r.left, ShapeDataInt32(data, 4) + offset.y - r.top};
      if ((orientation & 1) != 0) {
        // The stored corner belongs to the turned rectangle, whose sides are exchanged. For a
        // shape 20 wide and 10 high, half is 5, and moving by -5 and +5 puts the unturned
        // rectangle on the same centre, ready for the turn below.
        const int32_t half = (r.Width() - r.Height()) / 2;
        at.x -= half;
        at.y += half;
      }
      object->rect = Moved(r, at.x, at.y);
      object->orientation = static_cast<uint16_t>(orientation);
      object->includedShape = included;
      // An included shape with the filled flag gets no object list of its own, so code using
      // `objects` has to allow for null.
      if ((flags & kShapeObjectFilled) == 0) {
        object->objects = std::make_unique<ShapeObjectList>();
        // The shape goes on the chain before its contents are made, so an object inside that
        // includes it again is refused. Bit 0 of the 3 passed next marks the objects as coming
        // from an include.
        chain.push_back(included);
        ShapeDataToObjects(*object->objects, *included, at, 3);
        chain.pop_back();
        if (orientation != 0) {
          double cx = 0;
          double cy = 0;
          // The centre is taken once, before anything turns, so contents and outline turn about
          // the same point and stay aligned.
          Centre(object->rect, cx, cy);
          OrientShapeObjects(*object->objects, orientation, 1, cx, cy);
          OrientShapeObject(*object, orientation, cx, cy, cx, cy);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    // Takes the half-made object out of the list again, together with contents made so far.
    DeleteShapeObject(list, object);
    return nullptr;
  }
  return object;
}

void ShapeDataToObjects(ShapeObjectList& list, const Shape& shape, ShapePoint offset, int extra) {
  FreeShapeObjects(list);
  std::vector<const Shape*>& chain = ExpandingShapes();
  // Only the outermost call enters its own shape; for a nested call NewShapeObject has already
  // done it.
  const bool outermost = chain.empty();
  if (outermost) chain.push_back(&shape);
  size_t included_index = 0;
  for (const StoredShapeObject& stored : StoredShapeObjects(shape.data)) {
    const Shape* included = nullptr;
    if (stored.kind >= 0) {
      if (included_index < shape.includes.size()) included = shape.includes[included_index];
      // Counted even when the list of includes is too short or the object is refused, so that
      // later included objects still meet their own entry.
      ++included_index;
    }
    NewShapeObject(list, stored.data, offset, stored.kind, stored.flags, extra, included);
  }
  if (outermost) chain.pop_back();
}

// Uses up the list: the objects are shifted while being written and freed at the end, so the
// caller must not keep pointers to them.
void ShapeObjectsToData(Shape& shape, ShapeObjectList& list) {
  // Clears the selected bit first, because the flags are written out as they stand.
  MarkAllShapeObjects(list, 0);
  int count = 0;
  size_t length = 0;
  for (const ShapeObject* o = list.head; o != nullptr; o = o->next) {
    // The first pass gives the count for the block's head and a length used for the reservation
    // and the test for emptiness. Objects of size 0 are not counted, and the loop below skips them
    // too, so the count matches what is packed.
    length += ShapeObjectDataSize(o->kind, &count, o->data);
  }
  std::vector<uint8_t> block;
  std::vector<const Shape*> includes;
  ShapeRect rect;
  if (length != 0) {
    try {
      block.reserve(length + 2);
      block.resize(2);
      SetShapeDataInt16(block, 0, static_cast<int16_t>(count));
      bool first = true;
      for (ShapeObject* o = list.head; o != nullptr; o = o->next) {
        OffsetShapeObject(*o, -kShapeEditorOffset, -kShapeEditorOffset);
        const ShapeRect r = Normalised(o->rect);
        rect = first ? r : Union(rect, r);
        first = false;
        const std::vector<uint8_t> data = ShapeObjectData(*o);
        if (ShapeObjectDataSize(o->kind, nullptr, data) == 0) continue;
        PackShapeObject(block, o->kind, o->flags, data);
        // The pointers are collected in the order of the included objects, which is how
        // ShapeDataToObjects pairs them up again.
        if (o->kind >= 0) includes.push_back(o->includedShape);
      }
    } catch (const std::bad_alloc&) {
      block.clear();
      includes.clear();
      rect = {};
    }
  }
  if (block.empty()) rect = {};
  shape.data = std::move(block);
  shape.includes = std::move(includes);
  if (!shape.data.empty()) {
    // A shape with contents is at least one unit wide and high: a single vertical line with left
    // and right at 5 gets right 6.
    if (rect.Width() == 0) ++rect.right;
    if (rect.Height() == 0) ++rect.bottom;
  }
  shape.rect = rect;
  FreeShapeObjects(list);
}

std::vector<uint8_t> ShapeObjectData(const ShapeObject& object) {
  std::vector<uint8_t> data;
  if (IsRectangleKind(object.kind)) {
    data.resize(kRectDataSize);
    WriteRect(data, 0, object.rect);
  } else if (object.kind >= 0) {
    // Filled with zeros first, so bytes the name does not use read as its end.
    data.assign(kIncludedDataSize, 0);
    SetShapeDataInt32(data, 0, object.rect.left);
    SetShapeDataInt32(data, 4, object.rect.top);
    SetShapeDataInt16(data, 8, static_cast<int16_t>(object.orientation & 7));
    if (object.includedShape != nullptr) {
      const std::string& name = object.includedShape->name;
      std::memcpy(data.data() + kIncludedNameOffset, name.data(), std::min(name.size(), kMaxShapeNameLength));
    }
  } else {
    data = object.data;
  }
  return data;
}

size_t ShapeObjectDataSize(int16_t kind, int* counter, std::span<const uint8_t> data) {
  size_t size = 0;
  if (IsRectangleKind(kind)) {
    size = kRectDataSize;
  } else if (kind == kShapeArc || kind >= 0) {
    size = kArcDataSize;
  } else if (kind == kShapeText || kind == kShapeBlock || IsPolygon(kind)) {
    size = data.size();
  }
  // With a counter the result includes the object's header and the object is counted; without one
  // it is the data size alone, and 0 means the kind cannot be stored.
  if (counter != nullptr && size != 0) {
    ++*counter;
    return size + kStoredObjectHeaderSize;
  }
  return size;
}

void FreeShapeObjects(ShapeObjectList& list) {
  for (ShapeObject* o = list.head; o != nullptr; o = o->next) {
    // Contents of included shapes can hold further lists, so these are emptied from the inside
    // before the list itself.
    if (o->objects != nullptr) FreeShapeObjects(*o->objects);
  }
  list.FreeAll();
}

void DeleteShapeObject(ShapeObjectList& list, ShapeObject* object) {
  if (object == nullptr) return;
  if (object->objects != nullptr) FreeShapeObjects(*object->objects);
  list.Delete(object);
}

ShapeRect ShapeObjectRect(const ShapeObject& object) {
  // The body alone, as stored in the data. `rect` also takes in the outer pin ends, and turning a
  // block by that would shift its body.
  if (object.kind == kShapeBlock) return ReadRect(object.data, 4);
  return object.rect;
}

int ShapeObjectPointCount(int16_t kind, std::span<const uint8_t> data) {
  if (kind >= 0) return 1;
  if (kind == kShapeBlock || IsPolygon(kind)) return ShapeDataInt16(data, 0);
  // Two corners for each of the arc's two stored rectangles.
  if (kind == kShapeArc) return 4;
  return 2;
}

size_t BlockPinEntry(const ShapeObject& object, int index) {
  // The result is an offset into the object's data, with npos for another kind or an index without
  // a pin.
  if (object.kind != kShapeBlock || index < 0 || index >= BlockPinCount(object.data)) return std::string::npos;
  return kBlockHeaderSize + kBlockPinSize * static_cast<size_t>(index);
}

int MarkAllShapeObjects(ShapeObjectList& list, int16_t bits) {
  int changed = 0;
  for (ShapeObject* o = list.head; o != nullptr; o = o->next) {
    // Zero clears the selected bit alone. Other values are set only on objects that have none of
    // the bits yet; an object that already has one of several is left as it is and not counted.
    if (bits == 0) {
      if ((o->flags & kShapeObjectSelected) != 0) ++changed;
      o->flags = static_cast<int16_t>(o->flags & ~kShapeObjectSelected);
    } else if ((o->flags & bits) == 0) {
      o->flags = static_cast<int16_t>(o->flags | bits);
      ++changed;
    }
  }
  return changed;
}

void OffsetShapeObject(ShapeObject& object, int32_t dx, int32_t dy) {
  object.rect = Moved(object.rect, dx, dy);
  std::vector<uint8_t>& d = object.data;
  if (object.objects != nullptr) {
    // The contents of an included shape have absolute coordinates of their own and must follow its
    // rectangle.
    for (ShapeObject* o = object.objects->head; o != nullptr; o = o->next) OffsetShapeObject(*o, dx, dy);
  }
  if (IsPolygon(object.kind)) {
    OffsetPolyPoints(d, dx, dy);
  } else if (object.kind == kShapeText) {
    WriteRect(d, 0, Moved(ReadRect(d, 0), dx, dy));
  } else if (object.kind == kShapeBlock) {
    WriteRect(d, 4, Moved(ReadRect(d, 4), dx, dy));
    const int pins = BlockPinCount(d);
    for (int i = 0; i < pins; ++i) {
      const size_t entry = kBlockHeaderSize + kBlockPinSize * static_cast<size_t>(i);
      SetShapeDataInt32(d, entry + 4, ShapeDataInt32(d, entry + 4) + dx);
      SetShapeDataInt32(d, entry + 8, ShapeDataInt32(d, entry + 8) + dy);
    }
  } else if (object.kind == kShapeArc) {
    WriteRect(d, 0, Moved(ReadRect(d, 0), dx, dy));
    // The arc's second rectangle, which holds its two points, has to move with the first.
    WriteRect(d, 16, Moved(ReadRect(d, 16), dx, dy));
  }
}

// On false the object is unchanged: both failing paths return before anything is stored in it.
bool SetShapeObjectRect(const ShapeRect& rect, ShapeObject& object) {
  if (IsPolygon(object.kind)) {
    if (!ScalePolyPoints(object.data, rect)) return false;
    object.rect = rect;
    return true;
  }
  if (object.kind == kShapeBlock) {
    // A resized block gets newly placed pins, 16 units apart and as many as fit; -1 asks for the
    // number to be worked out.
    std::vector<uint8_t> block = BuildBlockPoints(rect, object.data, 16, -1);
    if (block.empty()) return false;
    object.data = std::move(block);
    object.rect = BlockObjectRect(object.data);
    return true;
  }
  object.rect = rect;
  if (object.kind == kShapeArc) {
    WriteRect(object.data, 0, rect);
    // The data keeps the corners in the order given, while the object's rectangle has its sides
    // ordered.
    object.rect = Normalised(rect);
  } else if (object.kind == kShapeText) {
    WriteRect(object.data, 0, rect);
  }
  return true;
}

// Bit 0 of `flags` takes all objects, otherwise just the selected ones. Bit 1 is passed on and
// makes included shapes update their stored orientation.
void OrientShapeObjects(ShapeObjectList& list, int change, int flags, double pivot_x, double pivot_y) {
  for (ShapeObject* o = list.head; o != nullptr; o = o->next) {
    if ((flags & 1) == 0 && (o->flags & kShapeObjectSelected) == 0) continue;
    // Contents are turned with bit 0 set, since they carry no selection of their own that should
    // decide it. They use the same pivot as the outer object.
    if (o->kind >= 0) OrientIncludedShape(*o, change, flags | 1, pivot_x, pivot_y);
    double x = 0;
    double y = 0;
    OrientPointInRect(ShapeObjectRect(*o), change, pivot_x, pivot_y, x, y);
    OrientShapeObject(*o, change, x, y, pivot_x, pivot_y);
  }
}

void OrientIncludedShape(ShapeObject& object, int change, int flags, double pivot_x, double pivot_y) {
  if (object.objects != nullptr) OrientShapeObjects(*object.objects, change, flags, pivot_x, pivot_y);
  // Without bit 1 the orientation stays as it is. NewShapeObject depends on that: it turns fresh
  // contents whose orientation was already read from the data.
  if ((flags & 2) != 0) object.orientation = static_cast<uint16_t>(ComposeOrientation(change, object.orientation));
}

void OrientShapeObject(ShapeObject& object, int change, double x, double y, double pivot_x, double pivot_y) {
  change &= 7;
  const ShapeRect o = ShapeObjectRect(object);
  // Old and new rectangle are both worked out before a byte is written, because the point mapping
  // needs the two.
  const ShapeRect n = OrientedRect(o, change, x, y);
  std::vector<uint8_t>& d = object.data;
  if (IsPolygon(object.kind)) {
    OrientPoints(d, kPolyHeaderSize, 8, PolyPointCount(d), n, o, change);
    object.rect = n;
    WriteRect(d, 4, n);
  } else if (object.kind == kShapeBlock) {
    WriteRect(d, 4, n);
    const int pins = BlockPinCount(d);
    OrientPoints(d, kBlockHeaderSize + 4, kBlockPinSize, pins, n, o, change);
    object.rect = BlockObjectRect(d);
    // After the points have moved, the entries are put back into the row order that
    // BuildBlockPoints also uses, so flags can later be carried over by index.
    ReorderBlockPins(d, change, n.Width() > n.Height(), pins);
  } else if (object.kind == kShapeArc) {
    WriteRect(d, 0, OrientedRect(ReadRect(d, 0), change, x, y));
    object.rect = Normalised(ReadRect(d, 0));
    ShapeRect points = ReadRect(d, 16);
    double px = 0;
    double py = 0;
    // The arc's points have a centre of their own, different from that of the arc's rectangle, so
    // it is turned about the pivot separately.
    OrientPointInRect(points, change, pivot_x, pivot_y, px, py);
    if (change == 4 || change == 6) points = {points.right, points.bottom, points.left, points.top};
    WriteRect(d, 16, OrientLine(points, change, px, py));
  } else if (object.kind == kShapeLine || object.kind == kShapeCurrent) {
    // A plain turned rectangle would lose which end is the start, so lines and currents take the
    // signed version.
    object.rect = OrientLine(o, change, x, y);
  } else {
    SetShapeObjectRect(n, object);
  }
}

int ComposeOrientation(int a, int k) { return kOrientationTable[a & 7][k & 7]; }

// Gives the place of the rectangle's centre after a turn about (px, py). With the pivot at (0, 0),
// change 1 takes a centre at (10, 0) to (0, 10). Changes 4 and 6 mirror, leaving x or y alone, and
// 0 returns the centre unmoved.
void OrientPointInRect(const ShapeRect& rect, int change, double px, double py, double& x, double& y) {
  double cx = 0;
  double cy = 0;
  Centre(rect, cx, cy);
  switch (change & 7) {
    case 1: x = px - (cy - py); y = py + (cx - px); break;
    case 2: x = px - (cx - px); y = py - (cy - py); break;
    case 3: x = px + (cy - py); y = py - (cx - px); break;
    case 4: x = cx; y = py - (cy - py); break;
    case 5: x = px - (cy - py); y = py - (cx - px); break;
    case 6: x = px - (cx - px); y = cy; break;
    case 7: x = px + (cy - py); y = py + (cx - px); break;
    default: x = cx; y = cy; break;
  }
}

ShapeRect OrientedRect(const ShapeRect& rect, int change, double x, double y) {
  int32_t w = rect.Width();
  int32_t h = rect.Height();
  // An odd change lays the rectangle on its side, so a 10 by 4 rectangle about (5, 2) becomes {3,
  // -3, 7, 7}.
  if ((change & 1) != 0) std::swap(w, h);
  ShapeRect r;
  r.left = ClampToInt(x - w / 2.0);
  r.top = ClampToInt(y - h / 2.0);
  // Added to the already converted left side, so the width stays exact even where half of it is
  // not a whole number.
  r.right = ClampToInt(static_cast<double>(r.left) + w);
  r.bottom = ClampToInt(static_cast<double>(r.top) + h);
  return r;
}

ShapeRect PolyPointsBounds(std::span<const uint8_t> poly) {
  const int points = PolyPointCount(poly);
  if (points == 0) return {};
  const int32_t x0 = ShapeDataInt32(poly, kPolyHeaderSize);
  const int32_t y0 = ShapeDataInt32(poly, kPolyHeaderSize + 4);
  // Starts from the first point, not from zeros, so the origin does not enter the bounds.
  ShapeRect r{x0, y0, x0, y0};
  for (int i = 1; i < points; ++i) {
    const size_t at = kPolyHeaderSize + 8 * static_cast<size_t>(i);
    Include(r, ShapeDataInt32(poly, at), ShapeDataInt32(poly, at + 4));
  }
  return r;
}

bool ScalePolyPoints(std::vector<uint8_t>& poly, const ShapeRect& rect) {
  if (rect.Width() == 0 || rect.Height() == 0) return false;
  const ShapeRect old = ReadRect(poly, 4);
  // An axis the old outline has no extent along keeps its coordinates.
  auto map = [](int32_t v, int32_t old_start, int32_t old_size, int32_t new_start, int32_t new_size) {
    if (old_size == 0) return v;
    // Multiplies in 64 bits before dividing, to keep precision. With an old side from 10 to 20 and
    // a new one from 0 to 5, 15 becomes 5 * 5 / 10 = 2, cut down from 2.5.
    return static_cast<int32_t>(static_cast<int64_t>(v - old_start) * new_size / old_size + new_start);
  };
  const int points = PolyPointCount(poly);
  for (int i = 0; i < points; ++i) {
    const size_t at = kPolyHeaderSize + 8 * static_cast<size_t>(i);
    SetShapeDataInt32(poly, at, map(ShapeDataInt32(poly, at), old.left, old.Width(), rect.left, rect.Width()));
    SetShapeDataInt32(poly, at + 4, map(ShapeDataInt32(poly, at + 4), old.top, old.Height(), rect.top, rect.Height()));
  }
  // The stored outline is the reference for the next scaling, so it has to change along with the
  // points.
  WriteRect(poly, 4, rect);
  return true;
}

void OffsetPolyPoints(std::vector<uint8_t>& poly, int32_t dx, int32_t dy) {
  WriteRect(poly, 4, Moved(ReadRect(poly, 4), dx, dy));
  const int points = PolyPointCount(poly);
  for (int i = 0; i < points; ++i) {
    const size_t at = kPolyHeaderSize + 8 * static_cast<size_t>(i);
    SetShapeDataInt32(poly, at, ShapeDataInt32(poly, at) + dx);
    SetShapeDataInt32(poly, at + 4, ShapeDataInt32(poly, at + 4) + dy);
  }
}

// `start1` is the first pin of the first row. `start2` serves two purposes: on a horizontal block
// its y is the second row and its x the end of the row length; on a vertical one the roles are
// exchanged.
void BlockPinStart(const ShapeRect& rect, ShapePoint& start1, ShapePoint& start2) {
  const bool horizontal = rect.Width() > rect.Height();
  const int32_t a = horizontal ? 12 : -12;
  start1 = {rect.left - 1 + a, rect.top - 1 - a};
  start2 = horizontal ? ShapePoint{rect.right + 4, rect.bottom + 12} : ShapePoint{rect.right + 12, rect.bottom + 4};
  for (ShapePoint* p : {&start1, &start2}) {
    p->x = SnapShapeCoordinate(p->x);
    p->y = SnapShapeCoordinate(p->y);
    // Values from -3 to 11 snap to 8, which could put a pin on or inside a body starting there, so
    // it goes to 0. For the body {16, 16, 80, 48}, start1 (27, 3) snaps to (24, 8) and becomes
    // (24, 0), and start2 ends at (88, 64).
    if (p->x == 8 && p->x <= rect.left) p->x = 0;
    if (p->y == 8 && p->y <= rect.top) p->y = 0;
  }
}

std::vector<uint8_t> BuildBlockPoints(const ShapeRect& rect, std::span<const uint8_t> old_data, int step,
                                      int count) {
  const bool horizontal = rect.Width() > rect.Height();
  ShapePoint start1;
  ShapePoint start2;
  BlockPinStart(rect, start1, start2);
  if (step <= 0) return {};
  // For that body and a step of 16, the row holds (88 - 24) / 16 = 4 pins, at x 24, 40, 56 and 72.
  if (count < 0) count = horizontal ? (start2.x - start1.x) / step : (start2.y - start1.y) / step;
  // The limit of 16383 per row keeps the total, at most 32766, inside the int16 it is stored in.
  // An empty result tells the caller that no block can be built.
  if (count <= 0 || count > 0x3FFF) return {};
  const int old_per_row = old_data.empty() ? -1 : BlockPinCount(old_data) / 2;
  std::vector<uint8_t> block(kBlockHeaderSize + kBlockPinSize * 2 * static_cast<size_t>(count), 0);
  SetShapeDataInt16(block, 0, static_cast<int16_t>(2 * count));
  WriteRect(block, 4, rect);
  for (int row = 0; row < 2; ++row) {
    ShapePoint p = start1;
    if (row == 1) p = horizontal ? ShapePoint{start1.x, start2.y} : ShapePoint{start2.x, start1.y};
    for (int k = 0; k < count; ++k) {
      const int index = row * count + k;
      const size_t at = kBlockHeaderSize + kBlockPinSize * static_cast<size_t>(index);
      int16_t flags = kBlockPinPlain;
      // Flags are carried over only if the rows have the same length as before, since otherwise an
      // index would mean a different pin.
      if (old_per_row == count) flags = ShapeDataInt16(old_data, at);
      SetShapeDataInt16(block, at, flags);
      SetShapeDataInt32(block, at + 4, p.x + (horizontal ? k * step : 0));
      SetShapeDataInt32(block, at + 8, p.y + (horizontal ? 0 : k * step));
    }
  }
  return block;
}
