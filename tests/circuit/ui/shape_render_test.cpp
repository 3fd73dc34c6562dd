#include "circuit/ui/shape_render.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuit/schematic_item.h"
#include "circuit/shape_geometry.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/program_state.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "tests/ui_support/screenshots.h"
#include "tests/ui_support/test_application.h"

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

QImage WhiteImage(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(kWhite);
  return image;
}

// The rectangle of the pixels that are not white, within a part of the image.
QRect InkBounds(const QImage& image, const QRect& area) {
  QRect bounds;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (image.pixel(x, y) != kWhite) bounds |= QRect(x, y, 1, 1);
    }
  }
  return bounds;
}

std::string FileSafe(const std::string& name) {
  std::string safe;
  for (char c : name) safe += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return safe;
}

bool HasText(const Shape& shape) {
  for (const StoredShapeObject& object : StoredShapeObjects(shape.data)) {
    if (object.kind == kShapeText) return true;
  }
  return false;
}

class ShapeRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TestApplication();
    ResetProgramState();
    InitProgramColors();
  }
  void TearDown() override { ResetProgramState(); }

  // Draws one object at no offset into an image of the size and returns the image.
  static QImage DrawOne(int width, int height, int16_t kind, int16_t flags, const std::vector<uint8_t>& data,
                        int orientation, int32_t dx, int32_t dy, int drawing_flags) {
    QImage image = WhiteImage(width, height);
    DrawContext context(image);
    context.SelectPenIndex(0);
    PinPainter painter{&context, nullptr, nullptr, nullptr};
    const ShapeRect rect{ShapeDataInt32(data, 0), ShapeDataInt32(data, 4), ShapeDataInt32(data, 8),
                         ShapeDataInt32(data, 12)};
    DrawShapeObject(painter, rect, kind, flags, data, orientation, dx, dy, drawing_flags);
    return image;
  }

  static std::vector<uint8_t> Ints(std::initializer_list<int32_t> values) {
    std::vector<uint8_t> data(values.size() * 4);
    size_t at = 0;
    for (int32_t v : values) {
      SetShapeDataInt32(data, at, v);
      at += 4;
    }
    return data;
  }
};

// Every shape of the default library drawn as a placed component at the four quarter turns, side
// by side in one picture per shape; each turn draws something, and a turned shape's drawing is
// the unturned one's turned (its box exchanges width and height).
TEST_F(ShapeRenderTest, EveryDefaultShapeDrawsAtTheFourOrientations) {
  ShapeFile file;
  ASSERT_EQ(ReadShapeFile(file, std::string(QNTR_DATA_DIR) + "/Standard.shp"), 0);
  ASSERT_GT(file.shapes.count, 50);
  constexpr int kScale = 2;
  constexpr int kMargin = 16;
  int drawn = 0;
  for (const Shape* shape = file.shapes.head; shape != nullptr; shape = shape->next) {
    SCOPED_TRACE(shape->name);
    if (shape->data.empty()) continue;
    const int extent = std::max({shape->rect.Width(), shape->rect.Height(), 16});
    const int cell = extent * kScale + 2 * kMargin + 40;  // room for texts that run past the box
    QImage image = WhiteImage(cell * 4, cell);
    std::vector<QRect> inks;
    {
      DrawContext context(image);
      PinPainter painter{&context, nullptr, nullptr, nullptr};
      for (int orientation = 0; orientation < 4; ++orientation) {
        // The turned box's centre goes to the cell's centre.
        const GridPoint centre = RotatePoint(orientation, (shape->rect.left + shape->rect.right) / 2,
                                             (shape->rect.top + shape->rect.bottom) / 2);
        QPainter& p = context.Painter();
        p.save();
        p.translate(orientation * cell + cell / 2, cell / 2);
        p.scale(kScale, kScale);
        context.SelectPenIndex(0);
        DrawShapeData(painter, shape, orientation, -centre.x, -centre.y, kShapeDrawNoZoom | kShapeDrawObject);
        p.restore();
      }
    }
    for (int orientation = 0; orientation < 4; ++orientation) {
      inks.push_back(InkBounds(image, QRect(orientation * cell, 0, cell, cell)));
      EXPECT_FALSE(inks.back().isEmpty()) << "orientation " << orientation;
    }
    if (!HasText(*shape) && !inks[0].isEmpty() && !inks[1].isEmpty()) {
      // Lines' pixel rounding makes a turned box differ by a few pixels at most.
      EXPECT_NEAR(inks[1].width(), inks[0].height(), 4);
      EXPECT_NEAR(inks[1].height(), inks[0].width(), 4);
      EXPECT_NEAR(inks[2].width(), inks[0].width(), 4);
    }
    EXPECT_TRUE(SaveScreenshot(image, "shape_" + FileSafe(shape->name)));
    ++drawn;
  }
  EXPECT_GT(drawn, 50);
}

TEST_F(ShapeRenderTest, APlacedComponentIsDrawnFromItsShapeAtItsGridPositionAndTurn) {
  // A shape of one line from (0, 0) to (48, 0), like a two-terminal part.
  Shape shape;
  const std::vector<uint8_t> line = Ints({0, 0, 48, 0});
  shape.data.resize(2);
  SetShapeDataInt16(shape.data, 0, 1);
  PackShapeObject(shape.data, kShapeLine, 0, line);
  shape.rect = {0, 0, 48, 0};
  LibraryComponent component;
  component.shape = &shape;
  SchematicItem item;
  item.component = &component;
  item.x1 = 4;  // 32 pixels
  item.y1 = 2;  // 16 pixels
  item.orientation = 1;
  QImage image = WhiteImage(80, 80);
  {
    DrawContext context(image);
    context.SelectPenIndex(0);  // the schematic selects the part's colour
    PinPainter painter{&context, nullptr, nullptr, nullptr};
    DrawComponentShape(painter, item);
    EXPECT_EQ(painter.item, &item);
  }
  // A quarter turn puts the line downwards from (32, 16).
  EXPECT_EQ(InkBounds(image, image.rect()), QRect(32, 16, 1, 48));
}

TEST_F(ShapeRenderTest, ADiamondRunsThroughTheMiddlesOfItsEdges) {
  const std::array<ShapePoint, 5> points = DiamondPoints({0, 0, 10, 7});
  const int expected[5][2] = {{5, 0}, {10, 3}, {5, 7}, {0, 3}, {5, 0}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(points[static_cast<size_t>(i)].x, expected[i][0]) << i;
    EXPECT_EQ(points[static_cast<size_t>(i)].y, expected[i][1]) << i;
  }
}

TEST_F(ShapeRenderTest, AnUnfilledClosedPolygonIsAClosedOutline) {
  // Three points and the first again; the inside stays white unless the polygon is filled.
  std::vector<uint8_t> poly(kPolyHeaderSize + 3 * 8, 0);
  SetShapeDataInt16(poly, 0, 3);
  const int32_t points[3][2] = {{10, 10}, {50, 10}, {10, 50}};
  for (int i = 0; i < 3; ++i) {
    SetShapeDataInt32(poly, kPolyHeaderSize + 8 * static_cast<size_t>(i), points[i][0]);
    SetShapeDataInt32(poly, kPolyHeaderSize + 8 * static_cast<size_t>(i) + 4, points[i][1]);
  }
  const int flags = kShapeDrawNoZoom | kShapeDrawObject;
  const QImage outline = DrawOne(64, 64, kShapePolyClosed, 0, poly, 0, 0, 0, flags);
  EXPECT_NE(outline.pixel(30, 30), kWhite) << "the edge from (50, 10) to (10, 50)";
  EXPECT_NE(outline.pixel(10, 30), kWhite) << "the closing edge from (10, 50) back to (10, 10)";
  EXPECT_EQ(outline.pixel(20, 20), kWhite);
  const QImage filled = DrawOne(64, 64, kShapePolyClosed, kShapeObjectFilled, poly, 0, 0, 0, flags);
  EXPECT_NE(filled.pixel(20, 20), kWhite);
}

TEST_F(ShapeRenderTest, AMirroredArcRunsFromItsEndPointToItsStartPoint) {
  // A quarter of the circle in (0, 0)-(40, 40) around (20, 20): from the right to the top.
  const std::vector<uint8_t> arc = Ints({-20, -20, 20, 20, 20, 0, 0, -20});
  const int flags = kShapeDrawNoZoom | kShapeDrawObject;
  const QImage plain = DrawOne(64, 64, kShapeArc, 0, arc, 0, 32, 32, flags);
  EXPECT_FALSE(InkBounds(plain, QRect(33, 8, 24, 20)).isEmpty()) << "upper right quarter";
  EXPECT_TRUE(InkBounds(plain, QRect(8, 34, 20, 24)).isEmpty()) << "nothing lower left";
  // Mirrored, the quarter lies lower right, and only that quarter is drawn.
  const QImage mirrored = DrawOne(64, 64, kShapeArc, 0, arc, 4, 32, 32, flags);
  EXPECT_FALSE(InkBounds(mirrored, QRect(33, 36, 24, 20)).isEmpty());
  EXPECT_TRUE(InkBounds(mirrored, QRect(8, 8, 20, 20)).isEmpty());
  EXPECT_TRUE(InkBounds(mirrored, QRect(8, 36, 20, 20)).isEmpty());
}

TEST_F(ShapeRenderTest, HandlesGrowWithTheEditorsZoom) {
  struct Case {
    double zoom;
    int width;
  };
  for (const Case c : {Case{0.5, 3}, Case{4.0, 6}, Case{10.0, 9}}) {
    SCOPED_TRACE(c.zoom);
    ShapeEditorZoom = c.zoom;
    // A selected line drawn as handles only: two squares at its ends.
    const std::vector<uint8_t> line = Ints({2, 2, 40, 2});
    const QImage image = DrawOne(80, 40, kShapeLine, kShapeObjectSelected, line, 0, 0, 0, kShapeDrawHandles);
    const QPoint first = QPoint(ScaleCoordinate(2, 1.0, c.zoom), ScaleCoordinate(2, 1.0, c.zoom));
    const QRect ink = InkBounds(image, QRect(0, 0, first.x() + 2 * 3 + 1, 40));
    EXPECT_EQ(ink.width(), c.width);
    EXPECT_EQ(ink.height(), c.width);
  }
}

}  // namespace
