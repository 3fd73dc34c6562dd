// Shapes: the named drawings a component is drawn with. A shape keeps its drawing as a compact
// data block of stored objects, which is unpacked into a list of ShapeObject records to edit or
// transform it and packed back afterwards. The thirteen drawing kinds and the included shape
// (another shape of the same library drawn in place, turned or mirrored) are plain data here;
// drawing them belongs to the windowed layer.
//
// Coordinates are integers in shape units. The shape grid is 8 units, and a component's grid
// position times 8 is its origin in shape units.
//
// The data block: an int16 object count, then per object its kind (int16), flags (int16), size
// (int32) and `size` bytes of kind data, all little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/item_list.h"

constexpr int32_t kShapeTag = 11;
constexpr int32_t kShapeObjectTag = 12;
// A shape name takes 16 bytes in a file with its terminator.
constexpr size_t kMaxShapeNameLength = 15;
constexpr int kShapeGrid = 8;
// The shape editor shows objects this many units away from the shape's own coordinates.
constexpr int kShapeEditorOffset = 32;

// Object kind codes. Codes 0 and above are included shapes (1 in current files; older files
// put the included shape's number there).
constexpr int16_t kShapeLine = -1;
constexpr int16_t kShapeRectangle = -2;
constexpr int16_t kShapeEllipse = -3;
constexpr int16_t kShapeArc = -4;
constexpr int16_t kShapeBlock = -5;
constexpr int16_t kShapeDiamond = -12;
constexpr int16_t kShapeText = -13;
constexpr int16_t kShapePolyClosed = -17;
constexpr int16_t kShapePolyOpen = -19;
constexpr int16_t kShapeSevenSegment = -22;
constexpr int16_t kShapeLed = -23;
constexpr int16_t kShapeSwitch = -24;
constexpr int16_t kShapeCurrent = -25;
constexpr int16_t kShapeIncluded = 1;

// The kinds whose data is one rectangle (line, rectangle, ellipse, diamond, seven segments, LED,
// switch, current arrow).
bool IsRectangleKind(int16_t kind);

// Object flag bits; the others are kept as they are.
constexpr int16_t kShapeObjectSelected = 0x1;
constexpr int16_t kShapeObjectFromInclude = 0x2;  // one of an included shape's own objects
constexpr int16_t kShapeObjectFilled = 0x8;       // drawn with the brush

// BLOCK pin flags.
constexpr int16_t kBlockPinClock = 0x1;
constexpr int16_t kBlockPinInverted = 0x2;
constexpr int16_t kBlockPinPlain = 0x4;

// Kind data layouts (byte offsets and sizes).
constexpr size_t kRectDataSize = 16;
constexpr size_t kArcDataSize = 32;             // ellipse rectangle, start point, end point
constexpr size_t kIncludedDataSize = 32;        // x, y, orientation, name (18 bytes), 4 spare
constexpr size_t kIncludedNameOffset = 10;
constexpr size_t kIncludedNameSize = 18;
constexpr size_t kTextFontOffset = 16;          // FontSpec: height, face index, style, colour
constexpr size_t kTextFaceNameOffset = 22;
constexpr size_t kTextFaceNameSize = 32;
constexpr size_t kTextStringOffset = 54;        // the terminated text
constexpr size_t kTextStringOffsetNoFace = 22;  // older files: no face name
constexpr size_t kPolyHeaderSize = 20;          // count, 2 spare, bounding rectangle
constexpr size_t kBlockHeaderSize = 20;         // pin count, 0, block rectangle
constexpr size_t kBlockPinSize = 12;            // flags, 2 spare, x, y
constexpr size_t kStoredObjectHeaderSize = 8;   // kind, flags, size

// The distance between two coordinates, held within the int32 range: a damaged file may hold any
// values, and a span must never overflow.
inline int32_t CoordinateSpan(int32_t from, int32_t to) {
  const int64_t span = int64_t{to} - int64_t{from};
  if (span > INT32_MAX) return INT32_MAX;
  if (span < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(span);
}

struct ShapeRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return CoordinateSpan(left, right); }
  int32_t Height() const { return CoordinateSpan(top, bottom); }
  friend bool operator==(const ShapeRect&, const ShapeRect&) = default;
};

struct ShapePoint {
  int32_t x = 0;
  int32_t y = 0;
};

struct Shape : ItemNode<Shape> {
  std::vector<uint8_t> data;  // the data block; empty for an empty shape
  // The shape editor's used flag: a component links to the shape or another shape of the same
  // file includes it. Never read from or written to a file.
  int32_t included = 0;
  std::string name;
  ShapeRect rect;  // the bounding box of the shape's objects
  // The shapes of this shape's included objects, in the order they stand in the data block
  // (null where the named shape is missing). A file stores only their names.
  std::vector<const Shape*> includes;
};

// The objects of a shape being edited or drawn (and of an included shape).
struct ShapeObjectList;

struct ShapeObject : ItemNode<ShapeObject> {
  std::vector<uint8_t> data;  // kind data of TEXT, BLOCK, the polygons and ARC; else empty
  ShapeRect rect;             // for LINE and CURRENT the two end points in drawing order
  int16_t kind = 0;
  int16_t reserved = 1;
  int16_t flags = 0;
  // An included shape: its own objects, its orientation (0 to 7) and the shape.
  std::unique_ptr<ShapeObjectList> objects;
  uint16_t orientation = 0;
  const Shape* includedShape = nullptr;
};

struct ShapeObjectList : ItemList<ShapeObject> {};

// Little-endian fields of a kind data or data block; reads outside the bytes give 0 and writes
// outside change nothing.
int16_t ShapeDataInt16(std::span<const uint8_t> bytes, size_t offset);
int32_t ShapeDataInt32(std::span<const uint8_t> bytes, size_t offset);
void SetShapeDataInt16(std::span<uint8_t> bytes, size_t offset, int16_t value);
void SetShapeDataInt32(std::span<uint8_t> bytes, size_t offset, int32_t value);
// A terminated text of at most `size` bytes at the offset.
std::string ShapeDataText(std::span<const uint8_t> bytes, size_t offset, size_t size);

// One stored object of a data block, as a view into the block.
struct StoredShapeObject {
  int16_t kind = 0;
  int16_t flags = 0;
  size_t offset = 0;  // of the kind data in the block
  std::span<const uint8_t> data;
};

// The stored objects of a data block in order. A block whose objects run past its end gives
// only those that fit, and `complete` false.
std::vector<StoredShapeObject> StoredShapeObjects(std::span<const uint8_t> block, bool* complete = nullptr);

// Appends one stored object to a data block under construction (its count is the caller's).
void PackShapeObject(std::vector<uint8_t>& block, int16_t kind, int16_t flags, std::span<const uint8_t> data);

// The names of the kinds; an included shape gives its shape's name, or "Shape not Found".
std::string ShapeObjectKindName(const ShapeObject& object);

// Appends a new object made from stored kind data, moved by `offset`. Extra bit 0 marks it as
// one of an included shape's objects. `included` is the included shape's Shape. Null for a code
// not in the kind table, an included shape whose shape is null or that would include itself,
// data too short for the kind, or when memory runs out.
ShapeObject* NewShapeObject(ShapeObjectList& list, std::span<const uint8_t> data, ShapePoint offset,
                            int16_t kind, int16_t flags, int extra, const Shape* included = nullptr);
// Empties the list, then makes an object of every stored object of the shape.
void ShapeDataToObjects(ShapeObjectList& list, const Shape& shape, ShapePoint offset, int extra);
// Packs the list into the shape's data block (objects moved back by the editor's offset), sets
// the shape's rectangle and included shapes, and empties the list.
void ShapeObjectsToData(Shape& shape, ShapeObjectList& list);

// The object's stored kind data.
std::vector<uint8_t> ShapeObjectData(const ShapeObject& object);
// The stored size of a kind's data (0 for an unknown kind or missing variable data); with a
// counter, a non-zero size counts one object and includes its stored header.
size_t ShapeObjectDataSize(int16_t kind, int* counter, std::span<const uint8_t> data);

void FreeShapeObjects(ShapeObjectList& list);
void DeleteShapeObject(ShapeObjectList& list, ShapeObject* object);

// The block rectangle of a BLOCK, else the object's rectangle.
ShapeRect ShapeObjectRect(const ShapeObject& object);
int ShapeObjectPointCount(int16_t kind, std::span<const uint8_t> data);
// The byte offset of a BLOCK's pin entry in its data; npos for other kinds or an index outside.
size_t BlockPinEntry(const ShapeObject& object, int index);

// 0: clears the selection and returns how many were selected; otherwise sets the bits on every
// object that has none of them and returns how many changed.
int MarkAllShapeObjects(ShapeObjectList& list, int16_t bits);

void OffsetShapeObject(ShapeObject& object, int32_t dx, int32_t dy);
// Gives the object a new rectangle; false when it cannot be applied (a polygon or block without
// width or height).
bool SetShapeObjectRect(const ShapeRect& rect, ShapeObject& object);

// Orientation changes (0 to 7: quarter turns, 4 and up mirrored). With flag bit 0 every object
// of the list turns, otherwise the selected ones.
void OrientShapeObjects(ShapeObjectList& list, int change, int flags, double pivot_x, double pivot_y);
void OrientIncludedShape(ShapeObject& object, int change, int flags, double pivot_x, double pivot_y);
void OrientShapeObject(ShapeObject& object, int change, double centre_x, double centre_y,
                       double pivot_x, double pivot_y);
// The orientation an object in orientation `k` takes under change `a`.
int ComposeOrientation(int a, int k);
void OrientPointInRect(const ShapeRect& rect, int change, double pivot_x, double pivot_y, double& x,
                       double& y);
ShapeRect OrientedRect(const ShapeRect& rect, int change, double centre_x, double centre_y);

ShapeRect PolyPointsBounds(std::span<const uint8_t> poly);
bool ScalePolyPoints(std::vector<uint8_t>& poly, const ShapeRect& rect);
void OffsetPolyPoints(std::vector<uint8_t>& poly, int32_t dx, int32_t dy);
// The first pin of each of a block's two rows (the rows lie above and below a block wider than
// high, else left and right of it), snapped to the shape grid.
void BlockPinStart(const ShapeRect& rect, ShapePoint& start1, ShapePoint& start2);
// Two rows of pins for a block rectangle, `step` units apart, `count` pins a row (-1: as many as
// fit); pin flags kept from the old data where it had as many pins. Empty when none fit.
std::vector<uint8_t> BuildBlockPoints(const ShapeRect& rect, std::span<const uint8_t> old_data, int step,
                                      int count);
