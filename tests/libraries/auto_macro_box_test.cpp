#include "libraries/components/auto_macro_box.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "circuit/library_component.h"

namespace {

// A 6 by 4 box at (0, 0) with a pin left of it, one right of it and one below it.
LibraryComponent BoxWithPins() {
  LibraryComponent c;
  c.autoMacro = true;
  c.autoMacroRect = {0, 0, 6, 4};
  c.pins.resize(3);
  c.pins[0].x = -2, c.pins[0].y = 1;
  c.pins[1].x = 8, c.pins[1].y = 3;
  c.pins[2].x = 3, c.pins[2].y = 6;
  c.pins[2].textX = 5, c.pins[2].textY = -2;
  return c;
}

TEST(AutoMacroBoxTest, AClickTakesTheEdgesItLiesOn) {
  const LibraryComponent c = BoxWithPins();
  struct Case {
    int x, y, handle;
  };
  // Model units: the box spans 0..48 by 0..32.
  const Case cases[] = {
      {0, 16, kBoxEdgeLeft},   {47, 10, kBoxEdgeRight},
      {20, 2, kBoxEdgeTop},    {24, 34, kBoxEdgeBottom},
      {48, 32, kBoxEdgeRight | kBoxEdgeBottom}, {-1, -2, kBoxEdgeLeft | kBoxEdgeTop},
      {24, 16, 0},  // inside
      {60, 16, 0},  // beyond the tolerance
  };
  for (const Case& k : cases) EXPECT_EQ(AutoMacroBoxHandle(c, k.x, k.y), k.handle) << k.x << "," << k.y;
  LibraryComponent shaped = c;
  shaped.autoMacro = false;
  EXPECT_EQ(AutoMacroBoxHandle(shaped, 0, 16), 0);
}

TEST(AutoMacroBoxTest, DraggingACornerMovesTheEdgesAndThePinsBeyondThem) {
  LibraryComponent c = BoxWithPins();
  const AutoMacroBoxDrag drag(c, kBoxEdgeRight | kBoxEdgeBottom);
  drag.MoveTo(c, 10, 7);
  EXPECT_EQ(c.autoMacroRect, (std::array<int16_t, 4>{0, 0, 10, 7}));
  EXPECT_EQ(c.pins[0].x, -2);  // the left pin stays
  EXPECT_EQ(c.pins[1].x, 12);  // the right pin keeps its stub of 2
  EXPECT_EQ(c.pins[2].y, 9);   // the bottom pin too, with its name offset
  EXPECT_EQ(c.pins[2].textX, 5);
  // Each step starts from the box as the drag found it; past the opposite edge it turns over.
  drag.MoveTo(c, -3, 7);
  EXPECT_EQ(c.autoMacroRect, (std::array<int16_t, 4>{-3, 0, 0, 7}));
}

TEST(AutoMacroBoxTest, APinMayStandOnlyOutsideTheBox) {
  const LibraryComponent c = BoxWithPins();
  EXPECT_TRUE(AutoMacroPinHasStub(c, -1, 2));
  EXPECT_TRUE(AutoMacroPinHasStub(c, 3, 5));
  EXPECT_FALSE(AutoMacroPinHasStub(c, 3, 2));  // inside
  EXPECT_FALSE(AutoMacroPinHasStub(c, 6, 4));  // on the outline
}

}  // namespace
