// The new segments of one analog plot line, gathered before they are drawn in one go.
//
// A solid line one pixel wide is thinned to the pixels: a chain of segments within one pixel
// column becomes one vertical stroke from its lowest to its highest pixel (the same pixels), so
// that a run of many points a column draws at most two lines a column. A wider or patterned line
// keeps every segment (a merged stroke would end or dash differently).
//
// Drawn into a view's own image (PendingLine::ForImage), a thin line goes further: a segment to
// the next pixel column covers one unbroken stretch of rows in each of the two columns, so every
// column the line passes becomes one stretch of rows, written straight into the image's pixels,
// the very pixels the painter's aliased line drawing gives those segments. A short segment over
// several columns is written in the shape the painter gives a line of its width and height (the
// painter draws each such shape once, and it is kept). Only long segments (or segments that
// leave the image) go to the painter as lines.
#pragma once

#include <vector>

#include <QLine>
#include <QRect>

class QPainter;

class PendingLine {
 public:
  // A line for any painter: thinned when `thin` (a solid line one pixel wide), lines only.
  explicit PendingLine(bool thin = false) : thin_(thin) {}
  // A thin line drawn by DrawTo into a painter on an image of `image_rect` (the image's whole
  // rectangle); whether the painter's state allows writing its pixels is checked when drawn.
  static PendingLine ForImage(const QRect& image_rect);

  void SetThin(bool thin) { thin_ = thin; }

  // The segment from (x0, y0) to (x1, y1).
  void Add(int x0, int y0, int x1, int y1);
  // The single pixel of a line of one point.
  void AddDot(int x, int y);
  bool Empty() const { return lines_.empty() && runs_.empty() && shapes_.empty() && !open_; }

  // Draws what waits in the painter's pen, clipped to `clip` (the painter's clip rectangle), and
  // starts empty again.
  void DrawTo(QPainter& painter, const QRect& clip);

 private:
  // The rows top..bottom of pixel column x.
  struct Run {
    int x, top, bottom;
  };
  // A short segment from (x, y) to (x + dx, y + dy).
  struct Shape {
    int x, y, dx, dy;
  };

  void Close();
  bool InImage(int x, int y) const {
    return x >= imageRect_.left() && x <= imageRect_.right() && y >= imageRect_.top() && y <= imageRect_.bottom();
  }
  // Runs and shapes as the painter's lines (its pixels are not written directly).
  void DrawRunsAsLines(QPainter& painter);

  std::vector<QLine> lines_;
  std::vector<Run> runs_;
  std::vector<Shape> shapes_;
  bool thin_ = false;
  bool runsWanted_ = false;  // thin, and the rows of each column gathered (ForImage)
  QRect imageRect_;
  bool open_ = false;  // a column is being gathered
  bool dot_ = false;   // the column's pixels are drawn by none of the lines
  int x_ = 0, low_ = 0, high_ = 0, last_ = 0;
};
