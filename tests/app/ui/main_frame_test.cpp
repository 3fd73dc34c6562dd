#include "app/ui/main_frame.h"

#include <gtest/gtest.h>

namespace {

TEST(MainFrameTest, RectanglesAreClampedIntoTheClientArea) {
  const QSize area(800, 600);
  const struct {
    QRect rect;
    QRect clamped;
  } cases[] = {
      {QRect(100, 50, 300, 200), QRect(100, 50, 300, 200)},  // inside: unchanged
      {QRect(600, 500, 300, 200), QRect(500, 400, 300, 200)},  // moved back to end at the edge
      {QRect(-20, -10, 300, 200), QRect(-20, -10, 300, 200)},  // only the far edge is pulled in
      {QRect(100, 50, 900, 700), QRect(0, 0, 800, 600)},  // larger than the area: at 0, cut
      {QRect(850, 650, 100, 50), QRect(0, 0, 100, 50)},  // starting beyond the area: at 0
      {QRect(0, 0, 800, 600), QRect(0, 0, 800, 600)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClampRectToArea(c.rect, area), c.clamped)
        << c.rect.x() << "," << c.rect.y() << " " << c.rect.width() << "x" << c.rect.height();
  }
}

}  // namespace
