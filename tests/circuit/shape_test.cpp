/*
 * Checks the way between a shape's packed bytes and its list of live objects, and the geometry
 * done on that list. Ints, Poly and IncludedRecord build the byte records of single objects, and
 * BoxShape packs one into a whole shape. The tests turn records into objects with NewShapeObject
 * or ShapeDataToObjects, change or pack them, and compare rectangles and bytes.
 */
#include "circuit/shape.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Stores each value in four bytes, one after the other; four values make the box record of a line,
// rectangle or ellipse.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
  std::vector<uint8_t> data(values.size() * 4);
  size_t at = 0;
  for (int32_t v : values) {
    SetShapeDataInt32(data, at, v);
    at += 4;
  }
  return data;
}

// Builds a polygon record: the point count at 0, the bounds from 4 on, and the points after the
// header. For {0, 0, 24, 0, 8, 16} the count is 6 / 2 = 3. The bounds come last because
// PolyPointsBounds reads the count and points already stored.
std::vector<uint8_t> Poly(std::initializer_list<int32_t> points) {
  std::vector<uint8_t> data(kPolyHeaderSize, 0);
  SetShapeDataInt16(data, 0, static_cast<int16_t>(points.size() / 2));
  const std::vector<uint8_t> p = Ints(points);
  data.insert(data.end(), p.begin(), p.end());
  const ShapeRect r = PolyPointsBounds(data);
  for (int i = 0; i < 4; ++i) SetShapeDataInt32(data, 4 + 4 * i, (&r.left)[i]);
  return data;
}

// A shape of one rectangle object with the given box.
Shape BoxShape(const ShapeRect& r) {
  Shape s;
  s.name = "Box";
  s.rect = r;
  s.data.assign(2, 0);
  // Shape data begins with its object count; the packed objects follow it.
  SetShapeDataInt16(s.data, 0, 1);
  PackShapeObject(s.data, kShapeRectangle, 0, Ints({r.left, r.top, r.right, r.bottom}));
  return s;
}

// Position at 0 and 4, the number of quarter turns at 8; the remaining bytes stay zero.
std::vector<uint8_t> IncludedRecord(int32_t x, int32_t y, int16_t orientation) {
  std::vector<uint8_t> data(kIncludedDataSize, 0);
  SetShapeDataInt32(data, 0, x);
  SetShapeDataInt32(data, 4, y);
  SetShapeDataInt16(data, 8, orientation);
  return data;
}

TEST(ShapeObjectsTest, PackingStoresObjectsWithoutTheEditorOffset) {
  ShapeObjectList list;
  ASSERT_NE(NewShapeObject(list, Ints({40, 40, 56, 48}), {0, 0}, kShapeRectangle, kShapeObjectSelected, 0), nullptr);
  Shape shape;
  ShapeObjectsToData(shape, list);
  // Packing uses the list up, which lets the test unpack into the same list below.
  EXPECT_EQ(list.count, 0);
  // The editor offset is 40 - 8 = 32 in both directions, and unpacking adds it again.
  EXPECT_EQ(shape.rect, (ShapeRect{8, 8, 24, 16}));
  const std::vector<StoredShapeObject> objects = StoredShapeObjects(shape.data);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(objects[0].flags, 0);  // the selection is not stored
  EXPECT_EQ(ShapeDataInt32(objects[0].data, 0), 8);

  ShapeDataToObjects(list, shape, {kShapeEditorOffset, kShapeEditorOffset}, 0);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.head->rect, (ShapeRect{40, 40, 56, 48}));
}

TEST(ShapeObjectsTest, TurnedIncludedShapeHasItsTopLeftAtTheStoredPosition) {
  const Shape inner = BoxShape({0, 0, 32, 16});
  ShapeObjectList list;
  // With the fill bit the object is made without its own objects and is not turned.
  const ShapeObject* unturned = NewShapeObject(list, IncludedRecord(0, 0, 1), {0, 0}, kShapeIncluded, kShapeObjectFilled, 0, &inner);
  ASSERT_NE(unturned, nullptr);
  // Turned, the 32 by 16 box would be {0, 0, 16, 32} with its centre at (8, 16). The unturned box
  // keeps that centre, which gives {-8, 8, 24, 24}.
  EXPECT_EQ(unturned->rect, (ShapeRect{-8, 8, 24, 24}));
  const ShapeObject* turned = NewShapeObject(list, IncludedRecord(0, 0, 1), {0, 0}, kShapeIncluded, 0, 0, &inner);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->rect, (ShapeRect{0, 0, 16, 32}));
  ASSERT_NE(turned->objects, nullptr);
  ASSERT_EQ(turned->objects->count, 1);
  EXPECT_EQ(turned->objects->head->rect, (ShapeRect{0, 0, 16, 32}));
  EXPECT_NE(turned->objects->head->flags & kShapeObjectFromInclude, 0);
  EXPECT_EQ(ShapeObjectKindName(*turned), "Box");
}

TEST(ShapeObjectsTest, ShapeThatIncludesItselfIsNotExpanded) {
  Shape self = BoxShape({0, 0, 8, 8});
  // The count has to cover the include record packed next, or it would not be read as an object.
  SetShapeDataInt16(self.data, 0, 2);
  PackShapeObject(self.data, kShapeIncluded, 0, IncludedRecord(0, 0, 0));
  self.includes = {&self};
  ShapeObjectList list;
  ShapeDataToObjects(list, self, {0, 0}, 0);
  // Only the rectangle arrives. Following the include would lead back to the same shape without
  // end.
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.head->kind, kShapeRectangle);
}

TEST(ShapeObjectsTest, QuarterTurnOfALineAboutItsCentre) {
  ShapeObjectList list;
  ShapeObject* line = NewShapeObject(list, Ints({0, 0, 10, 0}), {0, 0}, kShapeLine, 0, 0);
  ASSERT_NE(line, nullptr);
  // The turn is about (5, 0), the middle of the line, so the horizontal line becomes a vertical
  // one from y = -5 to 5.
  OrientShapeObjects(list, 1, 1, 5, 0);
  EXPECT_EQ(line->rect, (ShapeRect{5, -5, 5, 5}));
}

TEST(ShapeObjectsTest, FourQuarterTurnsRestoreEveryKind) {
  struct Case {
    const char* what;
    int16_t kind;
    std::vector<uint8_t> data;
  };
  std::vector<uint8_t> text = Ints({0, 0, 24, 8});
  // A text record has its box first and its zero-terminated string at a fixed offset, so the gap
  // is filled with zeros.
  text.resize(kTextStringOffset, 0);
  text.push_back('A');
  text.push_back(0);
  const std::vector<Case> cases = {
      {"line", kShapeLine, Ints({0, 0, 16, 8})},
      {"rectangle", kShapeRectangle, Ints({8, 0, 40, 16})},
      {"arc", kShapeArc, Ints({0, 0, 16, 16, 16, 8, 0, 8})},
      {"polygon", kShapePolyClosed, Poly({0, 0, 24, 0, 8, 16})},
      {"text", kShapeText, text},
      {"block", kShapeBlock, BuildBlockPoints({0, 0, 48, 16}, {}, 16, -1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShapeObjectList list;
    ShapeObject* object = NewShapeObject(list, c.data, {0, 0}, c.kind, 0, 0);
    ASSERT_NE(object, nullptr);
    const ShapeRect before = object->rect;
    const std::vector<uint8_t> data_before = ShapeObjectData(*object);
    // The centre (3, 5) is not the middle of these objects, so the shifts of the four turns must
    // cancel out as well.
    for (int i = 0; i < 4; ++i) OrientShapeObjects(list, 1, 1, 3, 5);
    EXPECT_EQ(object->rect, before);
    EXPECT_EQ(ShapeObjectData(*object), data_before);
  }
}

TEST(ShapeObjectsTest, BlockRowsSnapToTheGrid) {
  // The box is 48 wide and the spacing 16, which gives three pins in each of two rows, at x = 8,
  // 24 and 40.
  const std::vector<uint8_t> block = BuildBlockPoints({0, 0, 48, 16}, {}, 16, -1);
  ASSERT_EQ(ShapeDataInt16(block, 0), 6);
  const std::vector<std::pair<int32_t, int32_t>> expected = {{8, -8}, {24, -8}, {40, -8}, {8, 32}, {24, 32}, {40, 32}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const size_t at = kBlockHeaderSize + kBlockPinSize * i;
    EXPECT_EQ(ShapeDataInt16(block, at), kBlockPinPlain);
    EXPECT_EQ(ShapeDataInt32(block, at + 4), expected[i].first) << i;
    EXPECT_EQ(ShapeDataInt32(block, at + 8), expected[i].second) << i;
  }
  ShapeObjectList list;
  const ShapeObject* object = NewShapeObject(list, block, {0, 0}, kShapeBlock, 0, 0);
  ASSERT_NE(object, nullptr);
  // The object's rectangle takes in the pin rows at -8 and 32, while ShapeObjectRect gives the
  // body alone.
  EXPECT_EQ(object->rect, (ShapeRect{0, -8, 48, 32}));
  EXPECT_EQ(ShapeObjectRect(*object), (ShapeRect{0, 0, 48, 16}));
}

TEST(ShapeObjectsTest, MarkAllClearsAndCountsTheSelection) {
  ShapeObjectList list;
  for (int i = 0; i < 3; ++i) NewShapeObject(list, Ints({0, 0, 8, 8}), {0, 0}, kShapeEllipse, i < 2 ? kShapeObjectSelected : 0, 0);
  // Two objects were selected and are cleared, the next call finds none left to clear, and the
  // last one selects three.
  EXPECT_EQ(MarkAllShapeObjects(list, 0), 2);
  EXPECT_EQ(MarkAllShapeObjects(list, 0), 0);
  EXPECT_EQ(MarkAllShapeObjects(list, kShapeObjectSelected), 3);
}

TEST(ShapeObjectsTest, DataTooShortForItsKindMakesNoObject) {
  ShapeObjectList list;
  EXPECT_EQ(NewShapeObject(list, Ints({0, 0, 8}), {0, 0}, kShapeLine, 0, 0), nullptr);
  std::vector<uint8_t> poly = Poly({0, 0, 8, 8});
  // The header still promises two points, 16 bytes, but only 12 are left.
  poly.erase(poly.end() - 4, poly.end());
  EXPECT_EQ(NewShapeObject(list, poly, {0, 0}, kShapePolyOpen, 0, 0), nullptr);
  EXPECT_EQ(NewShapeObject(list, Ints({0, 0, 8, 8}), {0, 0}, -7, 0, 0), nullptr);
  EXPECT_EQ(list.count, 0);
}

}  // namespace
