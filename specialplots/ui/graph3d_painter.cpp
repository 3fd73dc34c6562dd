// Drawing the 3D plot: the plot is fitted into the window, then the title, the numbered scales
// with the axis names, the three axis planes with their grids, and the surface's patches in a
// fixed order (later ones cover earlier ones), or in the contour view the level lines. On the
// screen each patch is filled as a convex polygon and its outline written straight into the
// image's pixels, which keeps a rotating 100 x 100 surface within a frame's time; printed pages
// draw everything through the painter.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <numbers>

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include "core/format_code.h"
#include "core/real_complex_math.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/font_ui.h"
#include "specialplots/ui/graph3d_window.h"

namespace {

// The rectangle the plot's parts take, grown point by point.
struct Bounds {
  int left = INT_MAX;
  int top = INT_MAX;
  int right = INT_MIN;
  int bottom = INT_MIN;
  void Grow(int x, int y) {
    left = std::min(left, x);
    top = std::min(top, y);
    right = std::max(right, x);
    bottom = std::max(bottom, y);
  }
  void Grow(ScreenPoint p) { Grow(p.x, p.y); }
  long long Width() const { return static_cast<long long>(right) - left; }
  long long Height() const { return static_cast<long long>(bottom) - top; }
};

// Lines written straight into the pixels of a 32-bit image, clipped to it.
class PixelLines {
 public:
  explicit PixelLines(QImage& image)
      : bits_(reinterpret_cast<uint32_t*>(image.bits())),
        stride_(image.bytesPerLine() / 4),
        width_(image.width()),
        height_(image.height()) {}

  void Line(ScreenPoint a, ScreenPoint b, uint32_t color) {
    double x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    if (!Clip(x0, y0, x1, y1)) return;
    int ix0 = static_cast<int>(x0), iy0 = static_cast<int>(y0);
    const int ix1 = static_cast<int>(x1), iy1 = static_cast<int>(y1);
    const int dx = std::abs(ix1 - ix0), sx = ix0 < ix1 ? 1 : -1;
    const int dy = -std::abs(iy1 - iy0), sy = iy0 < iy1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      if (ix0 >= 0 && ix0 < width_ && iy0 >= 0 && iy0 < height_) bits_[iy0 * stride_ + ix0] = color;
      if (ix0 == ix1 && iy0 == iy1) break;
      const int e2 = 2 * error;
      if (e2 >= dy) {
        error += dy;
        ix0 += sx;
      }
      if (e2 <= dx) {
        error += dx;
        iy0 += sy;
      }
    }
  }

 private:
  // Liang-Barsky against the image: false when nothing of the line is inside.
  bool Clip(double& x0, double& y0, double& x1, double& y1) const {
    const double dx = x1 - x0, dy = y1 - y0;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0, width_ - 1 - x0, y0, height_ - 1 - y0};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return false;
        continue;
      }
      const double t = q[i] / p[i];
      if (p[i] < 0) {
        t0 = std::max(t0, t);
      } else {
        t1 = std::min(t1, t);
      }
      if (t0 > t1) return false;
    }
    const double ox = x0, oy = y0;
    x0 = std::round(ox + t0 * dx);
    y0 = std::round(oy + t0 * dy);
    x1 = std::round(ox + t1 * dx);
    y1 = std::round(oy + t1 * dy);
    return true;
  }

  uint32_t* bits_;
  int stride_;
  int width_;
  int height_;
};

// The image a context draws on when lines may be written into its pixels directly: a screen
// image of its own, drawn without a transform.
QImage* DirectImage(DrawContext& dc) {
  if (!dc.IsDisplay()) return nullptr;
  QPainter& painter = dc.Painter();
  auto* image = dynamic_cast<QImage*>(painter.device());
  if (image == nullptr || image->format() != QImage::Format_RGB32 || image->devicePixelRatio() != 1.0 ||
      !image->isDetached() || painter.transform().type() != QTransform::TxNone) {
    return nullptr;
  }
  return image;
}

// The colour of a pen slot: on a black-and-white page every slot but white draws black.
QColor PenColor(const DrawContext& dc, int slot) {
  if (dc.IsMonochrome() && slot != 15) slot = 0;
  return ColorSlotColor(slot);
}

// Text drawn with its top-left corner at `at`, turned counter-clockwise by `degrees`.
void DrawTurnedText(QPainter& painter, const QPoint& at, int degrees, const QString& text) {
  painter.save();
  painter.translate(at);
  if (degrees != 0) painter.rotate(-degrees);
  painter.drawText(QPoint(0, painter.fontMetrics().ascent()), text);
  painter.restore();
}

// The corners of the plot box: index bit 0 X, bit 1 Y, bit 2 Z at its maximum.
struct BoxCorners {
  std::array<ScreenPoint, 8> p;
  ScreenPoint At(int x, int y, int z) const { return p[static_cast<size_t>(x + 2 * y + 4 * z)]; }
};

BoxCorners ProjectBox(const SurfaceTransform& t, const SurfaceGrid& s) {
  BoxCorners box;
  for (int k = 0; k < 8; ++k) {
    box.p[static_cast<size_t>(k)] = t.Project((k & 1) != 0 ? s.plotMax[0] : s.plotMin[0], (k & 2) != 0 ? s.plotMax[1] : s.plotMin[1],
                                              (k & 4) != 0 ? s.plotMax[2] : s.plotMin[2]);
  }
  return box;
}

// Draws or measures the plot's parts for one transform.
class SurfacePainter {
 public:
  SurfacePainter(CG3DDraw& view, DrawContext* dc, const QFont& font)
      : view_(view), s_(view.surface), w_(view.settings), t_(view.transform), dc_(dc), metrics_(font), font_(font) {
    line_ = metrics_.height() + metrics_.leading();
  }

  int LineHeight() const { return line_; }

  // The rectangle of the three planes and (with the scales) of the labels.
  Bounds GetPlotBounds() {
    Bounds b;
    DrawAxisPlanes(false, &b);
    if (w_.scales != 0) DrawScales(&b);
    return b;
  }

  void DrawTitle(const QRect& area) {
    QPainter& p = dc_->Painter();
    p.setFont(font_);
    p.setPen(PenColor(*dc_, w_.font.colorSlot));
    const int top = area.top() + std::max(line_ / 14, 1);
    p.drawText(QRect(area.left(), top, area.width(), line_ + 1), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
               QString::fromStdString(w_.title));
  }

  // The three planes x = X min, y = Y min, z = Z min with their grids and the three axis lines;
  // measuring when `bounds` is given. With `outline` they are the drag's dotted XOR outline.
  void DrawAxisPlanes(bool outline, Bounds* bounds) {
    if (bounds == nullptr && !outline && w_.axes == 0 && w_.grid == 0 && w_.axisBackground == 0) return;
    const double x0 = s_.plotMin[0], x1 = s_.plotMax[0];
    const double y0 = s_.plotMin[1], y1 = s_.plotMax[1];
    const double z0 = s_.plotMin[2], z1 = s_.plotMax[2];
    QPainter* p = bounds == nullptr ? &dc_->Painter() : nullptr;
    if (p != nullptr) {
      if (outline) {
        QPen pen(Qt::white, 1, Qt::DotLine);
        p->setPen(pen);
      } else if (w_.axes != 0 || w_.grid != 0) {
        p->setPen(QPen(PenColor(*dc_, w_.gridColor), 0));
      } else {
        p->setPen(Qt::NoPen);
      }
    }
    const bool linear_x = s_.linear[0], linear_y = s_.linear[1], linear_z = s_.linear[2];
    DrawPlane({x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, w_.planeColor[0], 1, linear_z, linear_y, outline, bounds);
    DrawPlane({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}, w_.planeColor[1], 2, linear_x, linear_z, outline, bounds);
    DrawPlane({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}, w_.planeColor[2], 0, linear_y, linear_x, outline, bounds);
    if (p != nullptr && !outline && (w_.axes != 0 || w_.grid != 0)) {
      const QPoint origin = QtPointOf(t_.Project(x0, y0, z0));
      p->drawLine(origin, QtPointOf(t_.Project(x0, y1, z0)));
      p->drawLine(origin, QtPointOf(t_.Project(x0, y0, z1)));
      p->drawLine(origin, QtPointOf(t_.Project(x1, y0, z0)));
    }
  }

  void DrawScales(Bounds* bounds) {
    QPainter* p = bounds == nullptr ? &dc_->Painter() : nullptr;
    if (p != nullptr) {
      p->setFont(font_);
      p->setPen(PenColor(*dc_, w_.font.colorSlot));
    }
    const BoxCorners box = ProjectBox(t_, s_);
    const ScreenPoint p000 = box.At(0, 0, 0);
    // The planes seen edge-on.
    const bool f0 = PointNearAny(p000, box.At(0, 1, 0), box.At(1, 1, 0), box.At(1, 0, 0));
    const bool f1 = PointNearAny(p000, box.At(0, 1, 1), box.At(0, 1, 0), box.At(0, 0, 1));
    const bool f2 = PointNearAny(p000, box.At(0, 0, 1), box.At(1, 0, 0), box.At(1, 0, 1));
    const int n = f0 + f1 + f2;
    const int width_00 = metrics_.horizontalAdvance("00");
    const int width_0 = metrics_.horizontalAdvance("0");
    for (int axis = 0; axis < 3; ++axis) {
      const bool own_edge_on = axis == 0 ? f1 : axis == 1 ? f2 : f0;
      if (n == 2 && !own_edge_on) continue;  // the axis points at the viewer
      int q = axis == 1 ? -1 : 1;
      ScreenPoint anchor = axis == 0 ? box.At(0, 0, 1) : axis == 1 ? box.At(1, 0, 0) : box.At(0, 1, 0);
      const bool below_edge_on = axis == 0 ? f0 : axis == 1 ? f1 : f2;
      if (n == 2 && !below_edge_on) {
        if (axis == 0) anchor = box.At(0, 1, 0), q = -1;
        if (axis == 1) anchor = box.At(0, 0, 1), q = 1;
        if (axis == 2) anchor = box.At(1, 0, 0), q = -1;
      }
      const int a = VectorAngleDegrees(q * (p000.x - anchor.x), q * (p000.y - anchor.y));
      const double radians = a * std::numbers::pi / 180.0;
      const double cq = q * std::cos(radians);
      const double sq = q * std::sin(radians);
      const size_t ax = static_cast<size_t>(axis);
      const bool linear = s_.linear[ax];
      int widest = 0;
      for (const double v : ScaleTickValues(s_.plotMin[ax], s_.plotMax[ax], linear)) {
        const ScreenPoint tick = axis == 0   ? t_.Project(v, s_.plotMin[1], s_.plotMax[2])
                                 : axis == 1 ? t_.Project(s_.plotMax[0], v, s_.plotMin[2])
                                             : t_.Project(s_.plotMin[0], s_.plotMax[1], v);
        const QString text = QString::fromStdString(FormatWithCode(w_.axisScaleFormat[ax], v, linear));
        const int text_width = metrics_.horizontalAdvance(text);
        const int d = axis == 1 ? width_00 : text_width + width_0;
        widest = std::max(widest, text_width);
        const int dc = static_cast<int>(d * cq), ds = static_cast<int>(d * sq);
        const int lc = static_cast<int>(0.5 * line_ * cq), ls = static_cast<int>(0.5 * line_ * sq);
        QPoint at;
        if (axis == 0) at = {tick.x - q * dc, tick.y + q * ds};
        if (axis == 1) at = {tick.x + q * (dc - ls), tick.y - q * (lc + ds)};
        if (axis == 2) at = {tick.x - q * (dc + ls), tick.y + q * (ds - lc)};
        if (p != nullptr) {
          DrawTurnedText(*p, at, a, text);
        } else {
          const int e = axis == 1 ? text_width + width_00 : d + width_00;
          const int ex = tick.x - static_cast<int>(e * cq), ey = tick.y + static_cast<int>(e * sq);
          bounds->Grow(ex - width_0, ey - width_0);
          bounds->Grow(ex + width_0, ey + width_0);
        }
      }
      // The axis name along the box's edge, moved off the box like a label.
      const ScreenPoint from = axis == 0 ? box.At(0, 0, 1) : axis == 1 ? box.At(1, 1, 0) : box.At(0, 1, 1);
      const ScreenPoint to = axis == 0 ? box.At(1, 0, 1) : axis == 1 ? box.At(1, 0, 0) : box.At(0, 1, 0);
      const double length = PointDistance(from, to);
      if (length == 0) continue;
      const QString name = QString::fromStdString(s_.axisNames[ax]);
      const int name_width = metrics_.horizontalAdvance(name);
      const double along = (length - name_width) * 0.5 / length;
      const double ex = from.x + (to.x - from.x) * along, ey = from.y + (to.y - from.y) * along;
      int qn = q;
      int big_d = widest + 2 * line_;
      if (axis == 1) {
        qn = -q;
        big_d += width_00;
      }
      const QPoint at(static_cast<int>(ex) - qn * static_cast<int>(big_d * cq), static_cast<int>(ey) + qn * static_cast<int>(big_d * sq));
      if (p != nullptr) {
        DrawTurnedText(*p, at, VectorAngleDegrees(to.x - from.x, to.y - from.y), name);
      } else {
        bounds->Grow(at.x() - width_0, at.y() - width_0);
        bounds->Grow(at.x() + width_0, at.y() + width_0);
      }
    }
  }

  void Patches() {
    QPainter& p = dc_->Painter();
    const int mode = EffectivePatchMode(w_.patchColorMode, dc_->IsMonochrome());
    const bool outlined = w_.isolines != 0 && w_.contour == 0;
    const QColor outline_color = PenColor(*dc_, w_.wireGridColor);
    QImage* direct = outlined ? DirectImage(*dc_) : nullptr;
    std::optional<PixelLines> pixels;
    if (direct != nullptr) pixels.emplace(*direct);
    const uint32_t outline_rgb = outline_color.rgb();
    p.setPen(outlined && direct == nullptr ? QPen(outline_color, 0) : QPen(Qt::NoPen));
    const double y_min = s_.plotMin[kSurfaceY], y_max = s_.plotMax[kSurfaceY];
    const int columns = s_.Columns();
    const int rows = s_.RowCount();
    // The corners of one grid row projected once: each patch takes two rows of them.
    std::vector<ScreenPoint> lower(static_cast<size_t>(columns)), upper(static_cast<size_t>(columns));
    const auto project_row = [&](int row, std::vector<ScreenPoint>& out) {
      const double z = s_.zValues[static_cast<size_t>(row)];
      for (int c = 0; c < columns; ++c) out[static_cast<size_t>(c)] = t_.Project(s_.xValues[static_cast<size_t>(c)], s_.Y(c, row), z);
    };
    if (rows > 0) project_row(0, lower);
    QPoint polygon[4];
    for (int r = 0; r + 1 < rows; ++r) {
      project_row(r + 1, upper);
      for (int c = 0; c + 1 < columns; ++c) {
        const size_t k = static_cast<size_t>(c);
        const std::optional<PatchColor> fill = PatchFillColor(mode, s_.Y(c, r), s_.Y(c + 1, r), y_min, y_max);
        if (!fill.has_value() && mode != kPatchClear) continue;  // outside the colours
        const ScreenPoint corners[4] = {lower[k], lower[k + 1], upper[k + 1], upper[k]};
        if (fill.has_value()) {
          for (int i = 0; i < 4; ++i) polygon[i] = QtPointOf(corners[i]);
          p.setBrush(QColor(fill->r, fill->g, fill->b));
          p.drawConvexPolygon(polygon, 4);
        } else if (outlined && direct == nullptr) {
          for (int i = 0; i < 4; ++i) polygon[i] = QtPointOf(corners[i]);
          p.setBrush(Qt::NoBrush);
          p.drawPolygon(polygon, 4);
        }
        if (outlined && pixels.has_value()) {
          for (int i = 0; i < 4; ++i) pixels->Line(corners[i], corners[(i + 1) % 4], outline_rgb);
        }
      }
      std::swap(lower, upper);
    }
    p.setBrush(Qt::NoBrush);
  }

  void DrawContours() {
    QPainter& p = dc_->Painter();
    p.setPen(QPen(PenColor(*dc_, w_.wireGridColor), 0));
    p.setFont(font_);
    for (const ContourLevel& level : ContourLevels(s_)) {
      for (const ContourSegment& seg : level.segments) p.drawLine(QtPointOf(t_.Project(seg.from)), QtPointOf(t_.Project(seg.to)));
      if (level.labelled) {
        char text[64];
        std::snprintf(text, sizeof text, "%6.6g", level.y);
        DrawTurnedText(p, QtPointOf(t_.Project(level.label)), 0, QString(text));
      }
    }
  }

 private:
  void DrawPlane(SurfacePoint p0, SurfacePoint p1, SurfacePoint p2, SurfacePoint p3, int color, int plane, bool linear1,
             bool linear2, bool outline, Bounds* bounds) {
    if (bounds != nullptr) {
      for (const SurfacePoint& c : {p0, p1, p2, p3}) bounds->Grow(t_.Project(c));
      return;
    }
    QPainter& p = dc_->Painter();
    if (!outline) {
      if (w_.axisBackground != 0) {
        const QPoint corners[4] = {QtPointOf(t_.Project(p0)), QtPointOf(t_.Project(p1)), QtPointOf(t_.Project(p2)), QtPointOf(t_.Project(p3))};
        const QPen pen = p.pen();
        p.setPen(Qt::NoPen);
        p.setBrush(ColorSlotColor(color));
        p.drawPolygon(corners, 4);
        p.setBrush(Qt::NoBrush);
        p.setPen(pen);
      }
    }
    if (w_.grid != 0) {
      DrawPlaneGrid(p0, p1, p3, plane, 1, linear1);
      DrawPlaneGrid(p1, p2, p0, plane, 2, linear2);
    } else if (outline) {
      p.drawLine(QtPointOf(t_.Project(p0)), QtPointOf(t_.Project(p1)));
    }
  }

  // Lines parallel to `other` - `from`, placed along `from` -> `to`.
  void DrawPlaneGrid(SurfacePoint from, SurfacePoint to, SurfacePoint other, int plane, int direction, bool linear) {
    QPainter& p = dc_->Painter();
    if (linear) {
      // The first line is an edge shared with another plane on plane 2, and on plane 1 in its
      // first direction.
      const bool skip_first = plane == 2 || (plane == 1 && direction == 1);
      for (int i = skip_first ? 1 : 0; i <= 5; ++i) {
        const double f = i / 5.0;
        const SurfacePoint a{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, from.z + (to.z - from.z) * f};
        const SurfacePoint b{other.x + (to.x - from.x) * f, other.y + (to.y - from.y) * f, other.z + (to.z - from.z) * f};
        p.drawLine(QtPointOf(t_.Project(a)), QtPointOf(t_.Project(b)));
      }
      return;
    }
    const int k = to.x != from.x ? 0 : to.y != from.y ? 1 : 2;
    const auto coordinate = [k](SurfacePoint& point) -> double& { return k == 0 ? point.x : k == 1 ? point.y : point.z; };
    const bool minor = (view_.DisplayOptions() & kDisplayMinorLogGrids) != 0;
    ScreenPoint last_a{INT_MIN, INT_MIN};
    for (const double v : PlaneLogGridValues(coordinate(from), coordinate(to), minor)) {
      SurfacePoint a = from, b = other;
      coordinate(a) = v;
      coordinate(b) = v;
      const ScreenPoint pa = t_.Project(a);
      if (pa == last_a) continue;  // falls on the line before
      last_a = pa;
      p.drawLine(QtPointOf(pa), QtPointOf(t_.Project(b)));
    }
  }

  CG3DDraw& view_;
  const SurfaceGrid& s_;
  const Graph3DWindowRecord& w_;
  const SurfaceTransform& t_;
  DrawContext* dc_;
  QFontMetrics metrics_;
  QFont font_;
  int line_ = 0;
};

// Fits the plot into the target rectangle: nine passes scale the measured bounds to the
// target's size, then the offsets put the bounds' corner on the target's. The painter measures
// with `transform`.
void FitToWindow(SurfaceTransform& transform, SurfacePainter& draw, const QRect& target) {
  transform.sx = transform.sy = 1.0;
  transform.ox = transform.oy = 0.0;
  for (int pass = 0; pass < 9; ++pass) {
    const Bounds b = draw.GetPlotBounds();
    if (b.Width() > 0) transform.sx *= target.width() / static_cast<double>(b.Width());
    if (b.Height() > 0) transform.sy *= target.height() / static_cast<double>(b.Height());
  }
  const Bounds b = draw.GetPlotBounds();
  transform.ox = (target.left() - static_cast<double>(b.left)) / transform.sx;
  transform.oy = (target.top() - static_cast<double>(b.top)) / transform.sy;
}

QFont CreateViewFont(const FontSpec& spec) {
  CFont2 font;
  CreateFontFromSpec(font, spec);
  return font.Font();
}

}  // namespace

void CG3DDraw::OnDraw(DrawContext& dc) {
  flashHidden_ = false;
  outlineShown_ = false;
  drawArea_ = rect();
  PaintAll(dc);
}

void CG3DDraw::PaintAll(DrawContext& dc) {
  // While a corner is dragged only the background and the dotted outline show.
  if (dragAxis >= 0) return;
  DrawPlot(dc, rect());
  if (mode == kModeCursor && surface.HasGrid()) DrawCursor(dc, -1);
}

void CG3DDraw::DrawPlot(DrawContext& dc, const QRect& area) {
  QElapsedTimer clock;
  clock.start();
  const RunGrid grid = Grid();
  if (!surface.HasGrid() || grid.view == nullptr || grid.view->Graphs().empty() || settings.plotSpec.graphIndex < 0 ||
      settings.plotSpec.expression.empty() || surface.HasEmptyRange()) {
    return;
  }
  QPainter& painter = dc.Painter();
  painter.save();
  const QFont font = CreateViewFont(settings.font);
  SurfacePainter draw(*this, &dc, font);
  const int line = draw.LineHeight();
  drawArea_ = area;
  // The plot rectangle: its width W sets the scale of the box before the fit.
  const int width = area.width(), height = area.height();
  const int plot_left = area.left() + static_cast<int>(0.05 * width);
  const int plot_right = area.left() + static_cast<int>(0.95 * width);
  const int plot_top = area.top() + static_cast<int>(0.05 * height);
  const int plot_bottom = area.top() + static_cast<int>(0.95 * height) - 4 * line;
  SetScaleMatrix(scaleTransform, surface, plot_right - plot_left, plot_bottom - plot_top);
  transform = scaleTransform;
  RotateView(transform, settings.rotation, settings.contour != 0);

  // Fitted into the window: nine scale passes, then the offsets.
  const bool cursor_mode = mode == kModeCursor && !SourceBusy();
  const int margin = static_cast<int>(0.05 * width);
  const QRect target(area.left() + margin, area.top() + line, width - 2 * margin,
                     height - (cursor_mode ? 7 : 3) * line);
  FitToWindow(transform, draw, target);
  scaleTransform.sx = transform.sx;
  scaleTransform.sy = transform.sy;
  scaleTransform.ox = transform.ox;
  scaleTransform.oy = transform.oy;

  draw.DrawTitle(area);
  if (settings.scales != 0) draw.DrawScales(nullptr);
  if (cursor_mode) DrawCursorTable(dc, area);
  if (settings.contour == 0) draw.DrawAxisPlanes(false, nullptr);
  draw.Patches();
  if (settings.contour != 0 && settings.isolines != 0) draw.DrawContours();
  painter.restore();
  // The plot objects over the surface, with their selection marks.
  DrawPlotObjectsIn(dc, -1, 1);
  DrawPlotObjectsIn(dc, -1, 0);
  lastPaintMilliseconds = static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

void CG3DDraw::DrawDragOutline(DrawContext& dc) {
  if (!surface.HasGrid() || surface.HasEmptyRange()) return;
  QPainter& painter = dc.Painter();
  painter.save();
  const int old_mode = dc.SetDrawMode(kDrawModeXorPen);
  SurfacePainter draw(*this, &dc, CreateViewFont(settings.font));
  draw.DrawAxisPlanes(true, nullptr);
  dc.SetDrawMode(old_mode);
  painter.restore();
}
