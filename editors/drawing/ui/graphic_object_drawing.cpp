// The graphic-object layer of a schematic pane: lines with their arrow heads, ellipses,
// rectangles, diamonds, arcs and pies in their line and fill colours, and the handles of the
// selected ones.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "core/real_complex_math.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/drawing/ui/schematic_text.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/graphic_object.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "plots/open_analysis.h"

namespace {

// In eighths, like the points it is used with: the head reaches 8 back from the tip, one grid
// step, and 4 to each side of the line.
constexpr int kDrawnArrowSize = 4;

Qt::PenStyle PenStyleOf(int pattern) {
  switch (pattern) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    default: return Qt::SolidLine;
  }
}

Qt::BrushStyle HatchOf(int hatch) {
  static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  // Numbers outside 0 to 5 give a solid fill, so the table is not read past its ends.
  return hatch >= 0 && hatch < 6 ? kHatches[hatch] : Qt::SolidPattern;
}


// The two wing points of an arrow head of size a at the line's second point (the tip): they
// stand on either side of the point 2a back from the tip along the line.
std::pair<QPoint, QPoint> ComputeArrowHead(QPoint from, QPoint tip, double a) {
  // With from (0, 0), tip (80, 0) and a = 4, the point b is (72, 0), t is a quarter turn, and the
  // wings come out at (72, -4) and (72, 4).
  const double dx = tip.x() - from.x();
  const double dy = tip.y() - from.y();
  double d = std::hypot(dx, dy);
  // A line of no length would divide by zero; its numerators are 0 as well, so with the tiny
  // divisor b stays at the tip.
  if (d == 0.0) d = 1e-22;
  const double bx = tip.x() + (from.x() - tip.x()) * 2 * a / d;
  const double by = tip.y() + (from.y() - tip.y()) * 2 * a / d;
  double run = dx;
  // A vertical line would divide by zero in the slope; the tiny run makes the arctangent a quarter
  // turn, which puts both wings level with b.
  if (run == 0.0) run = from.y() - tip.y() >= 0 ? 1e-22 : -1e-22;
  const double t = std::numbers::pi / 2 - std::atan(dy / run);
  return {QPoint(RoundHalfAway(bx + a * std::cos(t)), RoundHalfAway(by - a * std::sin(t))),
          QPoint(RoundHalfAway(bx - a * std::cos(t)), RoundHalfAway(by + a * std::sin(t)))};
}

// The arrow head at the line's second point.
void DrawObjectArrowHead(QPainter& p, QPoint from, QPoint tip, bool filled) {
  const auto [wing1, wing2] = ComputeArrowHead(from, tip, kDrawnArrowSize);
  if (filled) {
    p.drawPolygon(QPolygon({tip, wing1, wing2, tip}));
  } else {
    p.drawPolyline(QPolygon({wing1, tip, wing2}));
  }
}

// The handle squares of a rectangle by mask bits (1 left-top, 8 middle-top, 32 right-top,
// 64 right-middle, 128 right-bottom, 16 middle-bottom, 4 left-bottom, 2 left-middle).
void DrawHandles(QPainter& p, QRect r, int mask, int slot) {
  // The bits 0xF000 name no handle; they ask for a normalised rectangle. Without them the corners
  // keep the order of the object's points, so bit 1 lies on the first point and bit 128 on the
  // second, whichever way the object runs.
  if ((mask & 0xF000) != 0) r = r.normalized();
  const int mx = r.left() + (r.right() - r.left()) / 2;
  const int my = r.top() + (r.bottom() - r.top()) / 2;
  const struct {
    int bit;
    int x;
    int y;
  } handles[] = {{1, r.left(), r.top()},     {8, mx, r.top()},         {32, r.right(), r.top()},
                 {64, r.right(), my},        {128, r.right(), r.bottom()}, {16, mx, r.bottom()},
                 {4, r.left(), r.bottom()},  {2, r.left(), my}};
  p.setPen(Qt::NoPen);
  p.setBrush(ColorSlotBrush(slot));
  for (const auto& handle : handles) {
    if ((mask & handle.bit) != 0) p.drawRect(QRect(QPoint(handle.x - 2, handle.y - 2), QPoint(handle.x + 3, handle.y + 3)));
  }
}

}  // namespace

// Draws in eighths, so the painter's mapping must be set before the call. Items come in list
// order, later ones over earlier ones, and each sets its own pen and brush because the handles of
// the one before may have changed them.
void DrawPaneGraphicObjects(CCirDraw& view, PanePaintParams& params) {
  const int background = view.backgroundSlot;
  const int select_slot = SwapIfBackgroundColor(background, view.Document().windowData.selectColor);
  const bool running = OpenAnalysisKind() != -1;
  QPainter& p = params.context->Painter();
  for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind != kItemGraphic || item->live != 1 || item->page != params.page) continue;
    if (!params.IntersectsPaintRect(view.GetDisplayBox(*item))) continue;
    // While an analysis is open, a selected object shows neither the select colour nor its
    // handles.
    const bool selected = (item->selection & kSelectedBit) != 0 && !running;
    int line = item->lineColor;
    int fill = item->fillColor;
    if (selected) {
      // A missing outline or fill stays missing, so selecting a hollow shape does not fill it.
      if (line != kNoFillColor) line = select_slot;
      if (fill != kNoFillColor) fill = select_slot;
    }
    const int kind = GraphicKind(item->style);
    // For a line the brush matters only to a filled arrow head, which thus takes the line's
    // colour.
    if (kind == kGraphicLine) fill = line;
    // Pen and brush of the drawing attributes.
    if (line == kNoFillColor) {
      p.setPen(Qt::NoPen);
    } else {
      p.setPen(CosmeticPen(line, item->lineWeight > 1 ? item->lineWeight : 0, PenStyleOf(item->linePattern)));
    }
    if (fill == kNoFillColor) {
      p.setBrush(Qt::NoBrush);
    } else if (item->fillPattern == kFillSolid) {
      p.setBrush(ColorSlotBrush(fill));
    } else {
      p.setBrush(QBrush(ColorSlotColor(fill), HatchOf(item->fillPattern)));
    }
    const QPoint first(item->x1 * 8, item->y1 * 8);
    const QPoint second(item->x2 * 8, item->y2 * 8);
    // This one keeps the order of the two points, which the handles of a line depend on; the
    // normalised extent is for Qt's shape calls.
    const QRect rect(first, second);
    const QRect extent = QRect(first, second).normalized();
    int handles = 0;
    switch (kind) {
      case kGraphicLine: {
        p.drawLine(first, second);
        const int ends = item->style & kGraphicEndStyleMask;
        if (ends != 0) DrawObjectArrowHead(p, first, second, (ends & 1) != 0);
        // 129 is 1 + 128: a handle on each end point.
        handles = 129;
        break;
      }
      case kGraphicEllipse:
        p.drawEllipse(extent);
        // 0xFF is all eight handles, 0xF000 the request to normalise.
        handles = 0xF0FF;
        break;
      case kGraphicRectangle:
        if ((item->style & kGraphicRoundCorners) != 0) {
          p.drawRoundedRect(extent, 12, 12);
        } else {
          p.drawRect(extent);
        }
        handles = 0xF0FF;
        break;
      case kGraphicDiamond: {
        const int mx = rect.left() + (rect.right() - rect.left()) / 2;
        const int my = rect.top() + (rect.bottom() - rect.top()) / 2;
        const QPolygon corners({QPoint(mx, rect.top()), QPoint(rect.right(), my), QPoint(mx, rect.bottom()),
                                QPoint(rect.left(), my), QPoint(mx, rect.top())});
        if (fill == kNoFillColor) {
          p.drawPolyline(corners);
        } else {
          p.drawPolygon(corners);
        }
        // 90 is 2 + 8 + 16 + 64, the middles of the four sides, where the diamond's corners lie.
        handles = 90;
        break;
      }
      case kGraphicArc:
      case kGraphicPie: {
        // A quarter of the ellipse through both points, counter-clockwise from the second to the first.
        const int b = std::abs(second.x() - first.x());
        const int h = std::abs(second.y() - first.y());
        const bool same_sign = ((second.x() - first.x()) >= 0) == ((second.y() - first.y()) >= 0);
        // The centre is the corner of the points' rectangle that makes the counter-clockwise sweep
        // a quarter: first (0, 0) and second (80, 40) give (0, 40), so the second point is at 0
        // degrees and the first at 90.
        const QPoint centre = same_sign ? QPoint(first.x(), second.y()) : QPoint(second.x(), first.y());
        const QRectF ellipse(centre.x() - b, centre.y() - h, 2.0 * b, 2.0 * h);
        auto angle = [&](QPoint at) {
          // Dividing by the half axes turns the ellipse into a circle, and y is negated because it
          // grows downwards while Qt's angles run counter-clockwise. The floor of 1 keeps a flat
          // object from dividing by zero.
          return std::atan2(-(at.y() - centre.y()) / std::max(1.0, double(h)), (at.x() - centre.x()) / std::max(1.0, double(b))) *
                 180.0 / std::numbers::pi;
        };
        const double start = angle(second);
        // The difference can be negative: first (80, 40) and second (0, 0) give -90 - 180 = -270,
        // which one added turn makes 90.
        double span = angle(first) - start;
        while (span <= 0) span += 360.0;
        if (kind == kGraphicArc) {
          // Qt takes angles in sixteenths of a degree, so a span of 90 is passed as 1440.
          p.drawArc(ellipse, static_cast<int>(start * 16), static_cast<int>(span * 16));
        } else {
          p.drawPie(ellipse, static_cast<int>(start * 16), static_cast<int>(span * 16));
        }
        handles = 0xF0FF;
        break;
      }
      default:
        break;  // kinds the schematic does not draw here
    }
    if (selected && handles != 0) DrawHandles(p, rect, handles, select_slot);
  }
}
