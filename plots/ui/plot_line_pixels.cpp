#include "plots/ui/plot_line_pixels.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

namespace {

// The longest segment to the next pixel column whose pixels are written as two stretches of
// rows. The painter steps along such a segment row by row with a fixed-point slope: up to this
// many rows it comes to the next column only at the segment's right end (found by drawing every
// such segment), beyond it rounding may move its last rows.
constexpr int kMostRowsToNextColumn = 128;

int RowStepOf(int value) { return value > 0 ? 1 : (value < 0 ? -1 : 0); }

// The longest width or height of a segment written in a kept shape.
constexpr int kShapeReach = 40;
constexpr int kShapeSide = 2 * kShapeReach + 1;

// The pixels of the painter's aliased one-pixel line from (0, 0) to each (dx, dy) within the
// reach, as offsets from its start: the painter draws a line once into a small image, the first
// time a segment of that width and height is written. Lines between whole pixels cover the same
// pixels wherever they start, so the shape serves every segment of its width and height.
class LineShapes {
 public:
  struct Offset {
    int8_t x, y;
  };
  struct Span {
    const Offset* begin;
    const Offset* end;
  };

  static LineShapes& Shared() {
    static LineShapes shapes;
    return shapes;
  }

  Span Of(int dx, int dy) {
    const size_t index = static_cast<size_t>(dx + kShapeReach) * kShapeSide + static_cast<size_t>(dy + kShapeReach);
    if (first_[index] < 0) Draw(dx, dy, index);
    const Offset* base = offsets_.data();
    return {base + first_[index], base + first_[index] + count_[index]};
  }

 private:
  LineShapes() : first_(kShapeSide * kShapeSide, -1), count_(kShapeSide * kShapeSide, 0) {}

  void Draw(int dx, int dy, size_t index) {
    constexpr int kCentre = kShapeReach + 1;
    QImage image(kShapeSide + 2, kShapeSide + 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing, false);
      painter.setPen(QPen(Qt::black));
      painter.drawLine(kCentre, kCentre, kCentre + dx, kCentre + dy);
    }
    first_[index] = static_cast<int32_t>(offsets_.size());
    const int left = std::min(0, dx) - 1, right = std::max(0, dx) + 1;
    const int top = std::min(0, dy) - 1, bottom = std::max(0, dy) + 1;
    for (int y = top; y <= bottom; ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(kCentre + y));
      for (int x = left; x <= right; ++x) {
        if (row[kCentre + x] != qRgb(255, 255, 255)) offsets_.push_back({static_cast<int8_t>(x), static_cast<int8_t>(y)});
      }
    }
    count_[index] = static_cast<int32_t>(offsets_.size()) - first_[index];
  }

  std::vector<Offset> offsets_;
  std::vector<int32_t> first_;  // each shape's first offset, -1 before it is drawn
  std::vector<int32_t> count_;
};

// The image a painter draws into when its pixels can be written directly with the same result
// as the painter's own aliased one-pixel lines: an opaque solid pen laid over what is there,
// nothing mapped between the painter's coordinates and the image's pixels.
QImage* WritableImage(QPainter& painter, const QRect& image_rect) {
  QPaintDevice* device = painter.device();
  if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
  auto* image = static_cast<QImage*>(device);
  if (image->rect() != image_rect || image->devicePixelRatio() != 1.0) return nullptr;
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) return nullptr;
  if (painter.deviceTransform().type() != QTransform::TxNone) return nullptr;
  if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0 ||
      painter.testRenderHint(QPainter::Antialiasing)) {
    return nullptr;
  }
  const QPen& pen = painter.pen();
  if (pen.style() != Qt::SolidLine || pen.widthF() != 1.0 || pen.capStyle() != Qt::SquareCap ||
      pen.brush().style() != Qt::SolidPattern || pen.color().alpha() != 255) {
    return nullptr;
  }
  return image;
}

}  // namespace

PendingLine PendingLine::ForImage(const QRect& image_rect) {
  PendingLine line(true);
  line.runsWanted_ = true;
  line.imageRect_ = image_rect;
  return line;
}

void PendingLine::Close() {
  if (open_ && (low_ != high_ || dot_)) {
    if (runsWanted_) {
      runs_.push_back({x_, low_, high_});
    } else {
      lines_.emplace_back(x_, low_, x_, high_);
    }
  }
  open_ = false;
}

void PendingLine::Add(int x0, int y0, int x1, int y1) {
  if (!thin_) {
    lines_.emplace_back(x0, y0, x1, y1);
    return;
  }
  const bool chained = open_ && x_ == x0 && last_ == y0;
  if (x0 == x1) {
    if (chained) {
      low_ = std::min(low_, y1);
      high_ = std::max(high_, y1);
      last_ = y1;
      return;
    }
    // A column that begins with a segment of its own (its pixels are not drawn yet).
    Close();
    open_ = true;
    dot_ = true;
    x_ = x0;
    low_ = std::min(y0, y1);
    high_ = std::max(y0, y1);
    last_ = y1;
    return;
  }
  const int rows = y1 - y0;
  if (runsWanted_ && std::abs(x1 - x0) == 1 && std::abs(rows) <= kMostRowsToNextColumn && InImage(x0, y0) &&
      InImage(x1, y1)) {
    // The left column takes the rows from its end to the right end's row (that one left out,
    // unless the two rows are next to each other), the right column the right end's row.
    if (!chained) {
      Close();
      open_ = true;
      x_ = x0;
      low_ = high_ = y0;
    }
    dot_ = true;
    const int step = RowStepOf(rows);
    if (x1 > x0) {
      if (std::abs(rows) >= 2) {
        low_ = std::min(low_, y1 - step);
        high_ = std::max(high_, y1 - step);
      }
      Close();
      open_ = true;
      x_ = x1;
      low_ = high_ = y1;
    } else {
      Close();
      open_ = true;
      x_ = x1;
      low_ = high_ = y1;
      if (std::abs(rows) >= 2) {
        low_ = std::min(y1, y0 + step);
        high_ = std::max(y1, y0 + step);
      }
    }
    last_ = y1;
    return;
  }
  Close();
  if (runsWanted_ && std::abs(x1 - x0) <= kShapeReach && std::abs(rows) <= kShapeReach && InImage(x0, y0) &&
      InImage(x1, y1)) {
    shapes_.push_back({x0, y0, x1 - x0, rows});
  } else {
    lines_.emplace_back(x0, y0, x1, y1);
  }
  // Further segments in the end's column join it.
  open_ = true;
  dot_ = false;
  x_ = x1;
  low_ = high_ = last_ = y1;
}

void PendingLine::AddDot(int x, int y) {
  Close();
  if (runsWanted_) {
    runs_.push_back({x, y, y});
  } else {
    lines_.emplace_back(x, y, x, y);
  }
}

void PendingLine::DrawRunsAsLines(QPainter& painter) {
  std::vector<QLine> strokes;
  strokes.reserve(runs_.size() + shapes_.size());
  for (const Run& run : runs_) strokes.emplace_back(run.x, run.top, run.x, run.bottom);
  for (const Shape& shape : shapes_) strokes.emplace_back(shape.x, shape.y, shape.x + shape.dx, shape.y + shape.dy);
  painter.drawLines(strokes.data(), static_cast<int>(strokes.size()));
}

void PendingLine::DrawTo(QPainter& painter, const QRect& clip) {
  Close();
  if (!runs_.empty() || !shapes_.empty()) {
    if (QImage* image = WritableImage(painter, imageRect_)) {
      const QRect bounds = clip & imageRect_;
      const auto color = static_cast<uint32_t>(painter.pen().color().rgba());
      uchar* bits = image->bits();
      const qsizetype row_bytes = image->bytesPerLine();
      for (const Run& run : runs_) {
        if (run.x < bounds.left() || run.x > bounds.right()) continue;
        const int top = std::max(run.top, bounds.top());
        const int bottom = std::min(run.bottom, bounds.bottom());
        uchar* pixel = bits + static_cast<qsizetype>(top) * row_bytes + static_cast<qsizetype>(run.x) * 4;
        for (int y = top; y <= bottom; ++y, pixel += row_bytes) *reinterpret_cast<uint32_t*>(pixel) = color;
      }
      LineShapes& shapes = LineShapes::Shared();
      // The bounds' edges compared inline (a call to QRect::contains for every pixel costs more
      // than writing it).
      const int left = bounds.left(), right = bounds.right(), top = bounds.top(), bottom = bounds.bottom();
      for (const Shape& shape : shapes_) {
        const LineShapes::Span span = shapes.Of(shape.dx, shape.dy);
        for (const LineShapes::Offset* at = span.begin; at != span.end; ++at) {
          const int x = shape.x + at->x;
          const int y = shape.y + at->y;
          if (x >= left && x <= right && y >= top && y <= bottom) {
            *reinterpret_cast<uint32_t*>(bits + static_cast<qsizetype>(y) * row_bytes + static_cast<qsizetype>(x) * 4) =
                color;
          }
        }
      }
    } else {
      DrawRunsAsLines(painter);
    }
    runs_.clear();
    shapes_.clear();
  }
  if (!lines_.empty()) {
    painter.drawLines(lines_.data(), static_cast<int>(lines_.size()));
    lines_.clear();
  }
}
