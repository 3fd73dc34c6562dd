/*
 * Runs the shape editor's edit commands on objects placed straight into the program-wide editor
 * state and checks the object list, the clipboard and the undo record afterwards. The helpers
 * build stored object data by hand and add it to the list, selected unless told otherwise, because
 * the commands act on the selection. Most checks compare rectangles; the broad undo test compares
 * whole snapshots of the list taken before the command, after it and after each Undo. State
 * outlives a test, so the fixture resets it on both sides.
 */
#include "libraries/shapes/shape_edit_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "circuit/shape_geometry.h"
#include "circuit/shape_selection.h"
#include "core/program_state.h"
#include "libraries/shapes/shape_editor_state.h"

namespace {

// The stored data is four 32-bit values in the order left, top, right, bottom. Passing 0 as flags
// adds an object that the commands should leave alone.
ShapeObject* AddRect(int16_t kind, ShapeRect r, int16_t flags = kShapeObjectSelected) {
  std::vector<uint8_t> data(kRectDataSize, 0);
  const int32_t values[4] = {r.left, r.top, r.right, r.bottom};
  for (size_t i = 0; i < 4; ++i) SetShapeDataInt32(data, 4 * i, values[i]);
  return NewShapeObject(ShapeEditor().objects, data, {0, 0}, kind, flags, 0);
}

// The data holds a 16-bit point count at offset 0, the bounds as four 32-bit values from offset 4,
// and then 8 bytes for each point after the header.
ShapeObject* AddPolygon(std::initializer_list<ShapePoint> points, int16_t flags = kShapeObjectSelected) {
  std::vector<uint8_t> data(kPolyHeaderSize + 8 * points.size(), 0);
  SetShapeDataInt16(data, 0, static_cast<int16_t>(points.size()));
  size_t i = 0;
  for (const ShapePoint& p : points) {
    SetShapeDataInt32(data, kPolyHeaderSize + 8 * i, p.x);
    SetShapeDataInt32(data, kPolyHeaderSize + 8 * i + 4, p.y);
    ++i;
  }
  // The bounds are computed from the stored points, so the count and the points have to be written
  // first.
  const ShapeRect b = PolyPointsBounds(data);
  const int32_t values[4] = {b.left, b.top, b.right, b.bottom};
  for (size_t k = 0; k < 4; ++k) SetShapeDataInt32(data, 4 + 4 * k, values[k]);
  return NewShapeObject(ShapeEditor().objects, data, {0, 0}, kShapePolyClosed, flags, 0);
}

// What the user sees of the list: each object's kind and stored data, in drawing order.
std::vector<std::string> Picture() {
  std::vector<std::string> picture;
  for (const ShapeObject* o = ShapeEditor().objects.head; o != nullptr; o = o->next) {
    std::string row = std::to_string(o->kind) + ":";
    // Flags are left out, so a mere change of selection does not make two pictures differ.
    for (uint8_t byte : ShapeObjectData(*o)) row += std::to_string(byte) + ",";
    picture.push_back(row);
  }
  return picture;
}

int SelectedCount() {
  int n = 0;
  // Adds bit 0 of the flags, so an object counts as 0 or 1 whatever other bits it has set.
  for (const ShapeObject* o = ShapeEditor().objects.head; o != nullptr; o = o->next) n += o->flags & 1;
  return n;
}

class ShapeEditCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    // At zoom 4 a model unit is four pixels, which the paste positions below depend on.
    ShapeEditorZoom = 4.0;
  }
  void TearDown() override { ResetProgramState(); }
};

TEST_F(ShapeEditCommandsTest, EveryCommandIsUndoneAndASecondUndoRedoesIt) {
  struct Case {
    const char* name;
    std::function<bool()> command;
    bool redoes = true;  // a rotation's second Undo turns back once more
  };
  const Case cases[] = {
      {"cut", [] { return CutShapeObjects(); }},
      {"clear", [] { return ClearShapeObjects(); }},
      {"rotate", [] { return OrientSelectedShapeObjects(kCommandRotate); }, false},
      {"flip x", [] { return OrientSelectedShapeObjects(kCommandFlipX); }},
      {"flip y", [] { return OrientSelectedShapeObjects(kCommandFlipY); }},
      {"mirror", [] { return MirrorSelectedShapeObjects(true); }},
      {"paste",
       [] {
         // Paste needs a filled clipboard, and the reset before each case has emptied it.
         CopyShapeObjects();
         return PasteShapeObjects({100, 100});
       }},
      {"move",
       [] {
         // The end of a drag: the objects moved, the record keeps the way back.
         for (ShapeObject* o = ShapeEditor().objects.head; o != nullptr; o = o->next) {
           if (o->flags & kShapeObjectSelected) OffsetShapeObject(*o, 16, 8);
         }
         // Undo applies this offset, so it is the reverse of the move: (16, 8) forward, (-16, -8)
         // back.
         ShapeEditor().storedOffset = {-16, -8};
         SetShapeUndo(ShapeUndo::kMove);
         return true;
       }},
      {"resize",
       [] {
         ShapeObject* o = ShapeEditor().objects.head;
         // The old rectangle must be saved before SetShapeObjectRect overwrites it, or Undo would
         // have nothing to return to.
         ShapeEditor().savedRect = ShapeObjectRect(*o);
         ShapeEditor().resizedObject = o;
         SetShapeObjectRect({40, 40, 90, 70}, *o);
         SetShapeUndo(ShapeUndo::kResize);
         return true;
       }},
  };
  for (const Case& c : cases) {
    // Each case starts afresh, so no undo record, clipboard or object from the previous command
    // can affect it.
    ResetProgramState();
    AddRect(kShapeRectangle, {40, 40, 80, 60});
    // The only unselected object; it shows up in the pictures, so a command that wrongly changed
    // it and did not restore it would be caught.
    AddRect(kShapeEllipse, {100, 40, 120, 50}, 0);
    AddPolygon({{50, 70}, {70, 70}, {60, 90}});
    AddRect(kShapeLine, {40, 100, 80, 110});
    const std::vector<std::string> before = Picture();
    ASSERT_TRUE(c.command()) << c.name;
    const std::vector<std::string> changed = Picture();
    EXPECT_NE(changed, before) << c.name;
    EXPECT_TRUE(ShapeEditor().modified) << c.name;
    ASSERT_TRUE(UndoShapeEdit()) << c.name;
    std::vector<std::string> undone = Picture();
    std::vector<std::string> expected = before;
    // Cut and Clear put the objects back at the end of the list, where Paste puts them.
    std::sort(undone.begin(), undone.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(undone, expected) << c.name;
    ASSERT_TRUE(UndoShapeEdit()) << c.name;
    // A rotation's second Undo must still succeed, but its result differs from the changed
    // picture, so the comparison is skipped.
    if (!c.redoes) continue;
    // Both sides are sorted here too, so only the objects' contents count and not their places in
    // the list.
    std::vector<std::string> redone = Picture();
    std::vector<std::string> again = changed;
    std::sort(redone.begin(), redone.end());
    std::sort(again.begin(), again.end());
    EXPECT_EQ(redone, again) << c.name;
  }
}

TEST_F(ShapeEditCommandsTest, CutPutsTheTrueBoundsAtSixAndUndoPutsThemBackExactly) {
  AddRect(kShapeRectangle, {40, 40, 80, 60});
  ASSERT_TRUE(CutShapeObjects());
  EXPECT_EQ(ShapeEditor().objects.count, 0);
  ASSERT_EQ(ShapeEditor().clipboard.count, 1);
  // The cut moves the rectangle by -34 both ways: 40 becomes 6, 80 becomes 46 and 60 becomes 26.
  // Undo must therefore recover the original place and not just the clipboard's copy.
  EXPECT_EQ(ShapeEditor().clipboard.head->rect, (ShapeRect{6, 6, 46, 26}));
  ASSERT_TRUE(UndoShapeEdit());
  ASSERT_EQ(ShapeEditor().objects.count, 1);
  EXPECT_EQ(ShapeEditor().objects.head->rect, (ShapeRect{40, 40, 80, 60}));
}

TEST_F(ShapeEditCommandsTest, PastePositionsFollowThePressOrTheSelection) {
  AddRect(kShapeRectangle, {40, 40, 80, 60});
  ASSERT_TRUE(CopyShapeObjects());
  // Copy puts the corner at 0, unlike Cut, so pasting at (42, 42) gives exactly {42, 42, 82, 62}.
  EXPECT_EQ(ShapeEditor().clipboard.head->rect, (ShapeRect{0, 0, 40, 20}));
  // After Copy with the copies' originals still selected: 2 units beyond their true bounds.
  ShapePoint at = ShapePastePosition(false, 0, 0);
  EXPECT_EQ(at.x, 42);
  EXPECT_EQ(at.y, 42);
  ASSERT_TRUE(PasteShapeObjects(at));
  EXPECT_EQ(ShapeEditor().objects.tail->rect, (ShapeRect{42, 42, 82, 62}));
  at = ShapePastePosition(false, 0, 0);  // the next paste: 8 pixels further, 2 units at zoom 4
  EXPECT_EQ(at.x, 44);
  ASSERT_TRUE(PasteShapeObjects(at));
  // A pending press (a right click, say) puts the copies at the clicked point.
  ShapeEditor().pasteCount = 0;
  // The press is given in pixels and divided by the zoom of 4: 400 / 4 = 100 and 200 / 4 = 50.
  at = ShapePastePosition(true, 400, 200);
  EXPECT_EQ(at.x, 100);
  EXPECT_EQ(at.y, 50);
}

TEST_F(ShapeEditCommandsTest, RotatingTwiceAndUndoingTwiceReturnsToTheFirstOrientation) {
  AddRect(kShapeRectangle, {40, 40, 80, 60});
  const std::vector<std::string> first = Picture();
  ASSERT_TRUE(OrientSelectedShapeObjects(kCommandRotate));
  // The turn is about the centre (60, 50). The 40 by 20 box becomes 20 by 40, so it runs from 50
  // to 70 across and from 30 to 70 down.
  EXPECT_EQ(ShapeEditor().objects.head->rect, (ShapeRect{50, 30, 70, 70}));
  ASSERT_TRUE(OrientSelectedShapeObjects(kCommandRotate));
  // After two turns each Undo takes one quarter turn back, so the first returns to the upright box
  // and the second to the start. An Undo that only swapped two states would not get there.
  ASSERT_TRUE(UndoShapeEdit());
  EXPECT_EQ(ShapeEditor().objects.head->rect, (ShapeRect{50, 30, 70, 70}));
  ASSERT_TRUE(UndoShapeEdit());
  EXPECT_EQ(Picture(), first);
}

TEST_F(ShapeEditCommandsTest, MirrorPutsCopiesBesideTheSelectionAndUndoRemovesOnlyThem) {
  AddRect(kShapeLine, {40, 40, 80, 60});  // 40 units wide
  ASSERT_TRUE(MirrorSelectedShapeObjects(true));
  ASSERT_EQ(ShapeEditor().objects.count, 2);
  const ShapeObject* copy = ShapeEditor().objects.tail;
  // The line is reflected about its right edge x = 80, so x becomes 160 - x: 40 goes to 120 and 80
  // stays. The stored left is then greater than the right, which is why the rectangle is
  // normalized before comparing.
  EXPECT_EQ(NormalizeRect(copy->rect), (ShapeRect{80, 40, 120, 60}));  // shares the right edge
  EXPECT_EQ(copy->rect.left, 120);  // mirrored: the line now runs from the right
  EXPECT_FALSE(ShapeEditor().objects.head->flags & kShapeObjectSelected);
  ASSERT_TRUE(UndoShapeEdit());
  ASSERT_EQ(ShapeEditor().objects.count, 1);
  EXPECT_EQ(ShapeEditor().objects.head->rect, (ShapeRect{40, 40, 80, 60}));
}

TEST_F(ShapeEditCommandsTest, OrderCommandsNeedExactlyOneSelectedObject) {
  ShapeObject* a = AddRect(kShapeRectangle, {10, 10, 20, 20});
  ShapeObject* b = AddRect(kShapeRectangle, {15, 15, 30, 30});
  EXPECT_FALSE(BringShapeObjectToFront());  // two selected
  // Clearing the flags deselects b and leaves a as the single selected object.
  b->flags = 0;
  EXPECT_TRUE(BringShapeObjectToFront());
  // Front means the tail, since the list is in drawing order and the last object is drawn on top.
  EXPECT_EQ(ShapeEditor().objects.tail, a);
  EXPECT_FALSE(BringShapeObjectToFront());  // last already
  EXPECT_TRUE(SendShapeObjectToBack());
  EXPECT_EQ(ShapeEditor().objects.head, a);
  EXPECT_EQ(ShapeEditor().objects.count, 2);
  // Next Object: the next object meeting the selected one, round the list.
  EXPECT_TRUE(SelectNextShapeObject());
  EXPECT_TRUE(b->flags & kShapeObjectSelected);
  EXPECT_EQ(SelectedCount(), 1);
  EXPECT_TRUE(SelectNextShapeObject());
  EXPECT_TRUE(a->flags & kShapeObjectSelected);
}

TEST_F(ShapeEditCommandsTest, NextObjectWithASingleObjectSelectsItAgain) {
  ShapeObject* only = AddRect(kShapeEllipse, {10, 10, 20, 20}, 0);
  // The first call starts with nothing selected; the second starts from the only object and comes
  // round to it again.
  EXPECT_TRUE(SelectNextShapeObject());
  EXPECT_TRUE(only->flags & kShapeObjectSelected);
  EXPECT_TRUE(SelectNextShapeObject());
  EXPECT_TRUE(only->flags & kShapeObjectSelected);
}

TEST_F(ShapeEditCommandsTest, PatternsFillOnlyTheFillableKinds) {
  ShapeObject* rect = AddRect(kShapeRectangle, {10, 10, 20, 20});
  ShapeObject* line = AddRect(kShapeLine, {10, 10, 20, 20});
  ShapeObject* open = AddPolygon({{1, 1}, {5, 5}});
  // AddPolygon makes a closed polygon. The open kind uses the same data here, so changing the kind
  // is enough to get an unfillable one.
  open->kind = kShapePolyOpen;
  // The command succeeds as long as something is fillable, even though the line and the open
  // polygon are selected too.
  EXPECT_TRUE(SetShapePattern(kPatternSolid));
  EXPECT_TRUE(rect->flags & kShapeObjectFilled);
  EXPECT_FALSE(line->flags & kShapeObjectFilled);
  EXPECT_FALSE(open->flags & kShapeObjectFilled);
  EXPECT_EQ(ShapeEditor().undo, ShapeUndo::kNone);  // no undo record
  EXPECT_TRUE(SetShapePattern(kPatternTransparent));
  EXPECT_FALSE(rect->flags & kShapeObjectFilled);
}

}  // namespace
