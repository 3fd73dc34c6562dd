// A plot line gathered in a PendingLine and drawn in one go must cover the pixels the painter's
// own aliased lines give its segments drawn one by one, wherever they lie: the image written
// directly (the view's image: stretches of rows, kept shapes of short segments), the painter
// given the thinned lines (a printer), and the painter given the gathered stretches and shapes
// as lines (a painter whose pixels cannot be written directly).
#include "plots/ui/plot_line_pixels.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/ui_support/test_application.h"

namespace {

constexpr int kLineImageWidth = 420;
constexpr int kLineImageHeight = 300;

// How the points of a case go: x steps of `dx_low`..`dx_high` pixels (negative: leftwards), y
// steps of up to `dy` pixels, sometimes (one in `jump_every`) a jump of up to `jump` pixels.
struct LineWalkCase {
  const char* name;
  int points;
  int dx_low, dx_high;
  int dy;
  int jump_every;
  int jump;
  QRect clip;
  QImage::Format format = QImage::Format_RGB32;
};

std::vector<QPoint> LineWalk(const LineWalkCase& c, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> step_x(c.dx_low, c.dx_high);
  std::uniform_int_distribution<int> step_y(-c.dy, c.dy);
  std::uniform_int_distribution<int> jump(-c.jump, c.jump);
  std::uniform_int_distribution<int> every(1, std::max(1, c.jump_every));
  const int start_x = c.dx_high <= 0 ? kLineImageWidth - 10 : (c.dx_low < 0 ? kLineImageWidth / 2 : 10);
  std::vector<QPoint> points{{start_x, kLineImageHeight / 2}};
  for (int i = 1; i < c.points; ++i) {
    QPoint next = points.back() + QPoint(step_x(random), step_y(random));
    if (c.jump_every > 0 && every(random) == 1) next.ry() += jump(random);
    // Back into a band a little larger than the image (points outside it are clipped).
    if (next.x() < -40 || next.x() > kLineImageWidth + 40) next.rx() = points.back().x() - (next.x() - points.back().x());
    if (next.y() < -60 || next.y() > kLineImageHeight + 60) next.ry() = kLineImageHeight / 2;
    points.push_back(next);
  }
  return points;
}

QImage BlankLineImage(QImage::Format format) {
  QImage image(kLineImageWidth, kLineImageHeight, format);
  image.fill(Qt::white);
  return image;
}

void PrepareLinePainter(QPainter& painter, const QRect& clip) {
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(QColor(0, 0, 160)));
  painter.setClipRect(clip);
}

// Each segment drawn by the painter, one by one.
QImage LineSegmentBySegment(const LineWalkCase& c, const std::vector<QPoint>& points) {
  QImage image = BlankLineImage(c.format);
  QPainter painter(&image);
  PrepareLinePainter(painter, c.clip);
  for (size_t i = 1; i < points.size(); ++i) painter.drawLine(points[i - 1], points[i]);
  return image;
}

QImage GatheredLine(const LineWalkCase& c, const std::vector<QPoint>& points, PendingLine line, int drawn_every) {
  QImage image = BlankLineImage(c.format);
  QPainter painter(&image);
  PrepareLinePainter(painter, c.clip);
  for (size_t i = 1; i < points.size(); ++i) {
    line.Add(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
    if (drawn_every > 0 && i % static_cast<size_t>(drawn_every) == 0) line.DrawTo(painter, c.clip);
  }
  line.DrawTo(painter, c.clip);
  EXPECT_TRUE(line.Empty());
  return image;
}

int LinePixelsApart(const QImage& a, const QImage& b) {
  int count = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return count;
}

TEST(PlotLinePixels, AGatheredLineCoversThePixelsOfItsSegmentsDrawnOneByOne) {
  TestApplication();
  const QRect whole(0, 0, kLineImageWidth + 1, kLineImageHeight + 1);
  const QRect plot(30, 20, 351, 241);
  const LineWalkCase cases[] = {
      // Many points a column: the columns' stretches and the segments to the next column.
      {"dense", 4000, 0, 1, 3, 0, 0, whole},
      {"dense_clipped", 4000, 0, 1, 3, 0, 0, plot},
      // Steep segments to the next column, some longer than the stretches written directly.
      {"steep", 1500, 0, 1, 2, 4, 260, plot},
      // Right to left, and back and forth (a curve of Y against another value).
      {"leftwards", 3000, -1, 0, 4, 6, 150, whole},
      {"back_and_forth", 3000, -1, 1, 5, 5, 180, plot},
      // Sparse points: segments over several columns, written in the painter's shapes of lines
      // or, when long, drawn as lines by the painter.
      {"sparse", 150, 1, 7, 25, 4, 200, plot},
      {"short_segments_every_way", 1500, -30, 30, 36, 6, 120, plot},
      // An image the pixels are not written into directly: the stretches go as lines.
      {"other_format", 3000, -1, 1, 4, 5, 180, plot, QImage::Format_RGB16},
  };
  for (const LineWalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (unsigned seed = 1; seed <= 3; ++seed) {
      const std::vector<QPoint> points = LineWalk(c, seed);
      const QImage reference = LineSegmentBySegment(c, points);
      const QImage written = GatheredLine(c, points, PendingLine::ForImage(QRect(0, 0, kLineImageWidth, kLineImageHeight)), 0);
      EXPECT_EQ(LinePixelsApart(reference, written), 0) << "written directly, seed " << seed;
      // Drawn a few times during the line (as a run's passes of events draw it).
      const QImage in_parts = GatheredLine(c, points, PendingLine::ForImage(QRect(0, 0, kLineImageWidth, kLineImageHeight)), 97);
      EXPECT_EQ(LinePixelsApart(reference, in_parts), 0) << "written in parts, seed " << seed;
      const QImage as_lines = GatheredLine(c, points, PendingLine(true), 0);
      EXPECT_EQ(LinePixelsApart(reference, as_lines), 0) << "thinned lines, seed " << seed;
      // The line was drawn at all.
      EXPECT_GT(LinePixelsApart(reference, BlankLineImage(c.format)), 0);
    }
  }
}

// A line of one point is one pixel; a painter whose state keeps its pixels from being written
// directly (here, half opacity) draws the gathered line itself, as its segments drawn one by one.
TEST(PlotLinePixels, ADotAndAPainterThatBlendsAreDrawnAsThePainterDrawsThem) {
  TestApplication();
  const QRect clip(0, 0, kLineImageWidth + 1, kLineImageHeight + 1);
  QImage dot = BlankLineImage(QImage::Format_RGB32);
  {
    QPainter painter(&dot);
    PrepareLinePainter(painter, clip);
    PendingLine line = PendingLine::ForImage(dot.rect());
    line.AddDot(40, 50);
    line.DrawTo(painter, clip);
  }
  EXPECT_EQ(dot.pixelColor(40, 50), QColor(0, 0, 160));
  EXPECT_EQ(LinePixelsApart(dot, BlankLineImage(QImage::Format_RGB32)), 1);

  const LineWalkCase c{"blended", 2000, -1, 1, 4, 5, 120, clip};
  const std::vector<QPoint> points = LineWalk(c, 7);
  QImage reference = BlankLineImage(QImage::Format_RGB32);
  QImage gathered = BlankLineImage(QImage::Format_RGB32);
  {
    QPainter painter(&reference);
    PrepareLinePainter(painter, clip);
    painter.setOpacity(0.5);
    // Each pixel once: the blended colour of a pixel drawn twice would differ.
    QImage mask = LineSegmentBySegment(c, points);
    for (int y = 0; y < kLineImageHeight; ++y) {
      for (int x = 0; x < kLineImageWidth; ++x) {
        if (mask.pixel(x, y) != qRgb(255, 255, 255)) painter.drawPoint(x, y);
      }
    }
  }
  {
    QPainter painter(&gathered);
    PrepareLinePainter(painter, clip);
    painter.setOpacity(0.5);
    PendingLine line = PendingLine::ForImage(gathered.rect());
    for (size_t i = 1; i < points.size(); ++i) line.Add(points[i - 1].x(), points[i - 1].y(), points[i].x(), points[i].y());
    line.DrawTo(painter, clip);
  }
  // The same pixels are inked (a stretch and a line may both cover a pixel, blending it twice).
  int inked_apart = 0;
  for (int y = 0; y < kLineImageHeight; ++y) {
    for (int x = 0; x < kLineImageWidth; ++x) {
      inked_apart += (reference.pixel(x, y) == qRgb(255, 255, 255)) != (gathered.pixel(x, y) == qRgb(255, 255, 255));
    }
  }
  EXPECT_EQ(inked_apart, 0);
}

}  // namespace
