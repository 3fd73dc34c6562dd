/*
 * Draws shapes through a PinPainter, for placed components and for the shape editor.
 * DrawComponentShape leads to DrawShapeData, which walks the stored objects and descends into
 * included shapes; DrawOneShapeObject and DrawShapeObjectList start from editor objects. Primitive
 * objects from both sides end in DrawShapeObject, which zooms and turns the rectangle, chooses pen
 * and brush and calls a helper for the kind. Several helpers read their points from the data
 * block, so rectangle and data must describe the same object. The drawing mode, the colour slots
 * and the editor zoom are program-wide state that the drawing reads.
 */
#include "circuit/ui/shape_render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>
#include <vector>

#include <QPainter>
#include <QPolygon>

#include "circuit/library_component.h"
#include "circuit/schematic_item.h"
#include "circuit/shape_geometry.h"
#include "core/font_spec.h"
#include "core/program_state.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "framework/ui/font_ui.h"
#include "framework/ui/style_pickers.h"
#include "models/display_devices.h"

// The reset below repeats these four values; a changed default has to be changed in both places.
int ShapeDrawingMode = kShapeModeNormal;
int ShapeObjectColor = 0;
int SelectedShapeObjectColor = 12;
int ShapeBackgroundColor = 15;

namespace {

constexpr int kBlackSlot = 0;
constexpr int kDisplayFrameSlot = 8;  // the grey outline of a display and its dark bars
constexpr int kLitSegmentSlot = 9;
constexpr int kWhiteSlot = 15;
// The digital state colours of a new circuit window (levels 0, R, F, 1, X, Z).
constexpr DigitalStateColors kDefaultDigitalStateColors = {0, 2, 2, 12, 1, 3};
// Bounds the recursion of included shapes, so that a chain that loops back ends instead of
// exhausting the stack.
constexpr int kMaxIncludeDepth = 32;

const ProgramStateJoin kShapeDrawingJoin([] {
  ShapeDrawingMode = kShapeModeNormal;
  ShapeObjectColor = 0;
  SelectedShapeObjectColor = 12;
  ShapeBackgroundColor = 15;
});

// A colour that is never the background's: black on white, white on black.
int SwapShapeBackgroundColor(int slot) {
  if (slot != ShapeBackgroundColor) return slot;
  return slot == kBlackSlot ? kWhiteSlot : kBlackSlot;
}

QPoint ToQPoint(ShapePoint p) { return {p.x, p.y}; }

ShapeRect ReadRect(std::span<const uint8_t> data, size_t offset) {
  return {ShapeDataInt32(data, offset), ShapeDataInt32(data, offset + 4), ShapeDataInt32(data, offset + 8),
          ShapeDataInt32(data, offset + 12)};
}

// Qt's outline with a one-pixel pen covers one pixel more than the size given, so the plain width
// and height are passed and the outline still reaches the right and bottom edges.
QRect QtRect(const ShapeRect& r) {
  const ShapeRect n = NormalizeRect(r);
  return {n.left, n.top, n.Width(), n.Height()};
}

bool IsFilledKind(int16_t kind) {
  return kind == kShapeSevenSegment || kind == kShapeLed || kind == kShapeCurrent || kind == kShapeSwitch;
}

bool Zooms(int flags) { return (flags & kShapeDrawNoZoom) == 0; }

// The level of a digital state code (its low three bits).
int StateLevelOf(int state) { return state & 7; }

// The angle of a point seen from the centre of a rectangle, in sixteenths of a degree,
// counter-clockwise on the screen from the positive x axis.
int ScreenAngle(const ShapeRect& r, ShapePoint p) {
  const double cx = (static_cast<double>(r.left) + r.right) / 2.0;
  const double cy = (static_cast<double>(r.top) + r.bottom) / 2.0;
  // Screen y grows downward, hence the minus sign. Qt counts arc angles in sixteenths of a degree:
  // a point straight above the centre gives 90 degrees, 1440.
  const double angle = std::atan2(-(p.y - cy), p.x - cx) * 180.0 / std::numbers::pi;
  return static_cast<int>(std::lround(angle * 16.0));
}

void DrawArc(QPainter& p, const ShapeRect& ellipse, ShapePoint start, ShapePoint end) {
  // From the right (0) to the top (1440) the span is 1440; from the top to the right it is first
  // -1440, and one full turn of 5760 makes it 4320, three quarters of the ellipse.
  const int from = ScreenAngle(ellipse, start);
  int span = ScreenAngle(ellipse, end) - from;
  // Arcs run counter-clockwise from the start direction to the end direction; equal directions
  // make the whole ellipse.
  while (span <= 0) span += 360 * 16;
  p.drawArc(QtRect(ellipse), from, span);
}

void DrawSegmentBar(QPainter& p, ShapePoint from, ShapePoint to, int t) {
  // Builds a closed hexagon of thickness t with pointed ends. From (0, 10) to (20, 10) with t 4 it
  // runs from x 1 to x 19, is full between 3 and 17, and lies between y 8 and 12.
  const int h = t / 2;
  QPolygon bar;
  if (from.y == to.y) {
    const int x1 = std::min(from.x, to.x);
    const int x2 = std::max(from.x, to.x);
    const int y = from.y;
    bar << QPoint(x1 + h - 1, y) << QPoint(x1 + t - 1, y - h) << QPoint(x2 - t + 1, y - h) << QPoint(x2 - h + 1, y)
        << QPoint(x2 - t + 1, y + h) << QPoint(x1 + t - 1, y + h) << QPoint(x1 + h - 1, y);
  } else {
    const int y1 = std::min(from.y, to.y);
    const int y2 = std::max(from.y, to.y);
    const int x = from.x;
    bar << QPoint(x, y1 + h - 1) << QPoint(x - h, y1 + t - 1) << QPoint(x - h, y2 - t + 1) << QPoint(x, y2 - h + 1)
        << QPoint(x + h, y2 - t + 1) << QPoint(x + h, y1 + t - 1) << QPoint(x, y1 + h - 1);
  }
  p.drawPolygon(bar);
}

// The bar ends of the seven segments a to g in the shrunk area (left, top, right, bottom, middle).
struct SegmentBar {
  int x1, y1, x2, y2;
};

// The live states a placed display shows: the digital states of its record's nodes in the run of
// the analysis the painter shows (a drawing in the normal mode of a placed part only). Empty
// when there are none.
std::vector<int> DisplayStates(const PinPainter& painter, int flags, bool seven_segment) {
  if ((flags & kShapeDrawCircuit) == 0 || ShapeDrawingMode != kShapeModeNormal || painter.item == nullptr ||
      painter.run == nullptr) {
    return {};
  }
  const RunContext& run = *painter.run;
  std::vector<int> states;
  if (seven_segment) {
    const SevenSegmentRecord* display = FindSevenSegmentDisplay(run, painter.item);
    if (display == nullptr) return {};
    const std::array<int, kSevenSegmentCount> segments = SevenSegmentStates(run, *display);
    states.assign(segments.begin(), segments.end());
  } else if (const DigitalLed* led = FindDigitalLed(run, painter.item)) {
    states.push_back(DigitalLedState(run, *led));
  }
  // One negative state empties the whole result, so the display shows off rather than part of a
  // digit.
  for (const int state : states) {
    if (state < 0) return {};
  }
  return states;
}

void DrawSevenSegment(PinPainter& painter, const ShapeRect& w, const ShapeRect& u, int orientation, int32_t dx,
                      int32_t dy, int flags) {
  QPainter& p = painter.context->Painter();
  const QPen pen = p.pen();
  const QBrush brush = p.brush();
  // In the other modes the caller's pen and brush stay in force, for the frame and for the bars.
  if (ShapeDrawingMode == kShapeModeNormal) {
    painter.context->SelectPenIndex(kDisplayFrameSlot);
    p.setBrush(ColorSlotBrush(kBlackSlot));
  }
  p.drawRect(QtRect(w));
  // u arrives unturned but already shifted. The shift is taken out again because TransformPoint is
  // given it with each bar end below, and it would count twice.
  const ShapeRect base = NormalizeRect({u.left - dx, u.top - dy, u.right - dx, u.bottom - dy});
  // The bar thickness doubles as the margin to the frame. An area of 64 by 96 gives the largest of
  // 4, 6 and 3, so the bars span 6 to 58 across and 6 to 90 down, with the middle at 48.
  const int t = std::max({std::abs(base.Width()) / 16, std::abs(base.Height()) / 16, 3});
  const int l = base.left + t;
  const int top = base.top + t;
  const int r = base.right - t;
  const int b = base.bottom - t;
  const int m = (top + b) / 2;
  // The order is top, upper right, lower right, bottom, lower left, upper left, middle. The states
  // are looked up by the same index, so the order cannot change alone.
  const SegmentBar bars[7] = {{l, top, r, top}, {r, top, r, m}, {r, m, r, b}, {l, b, r, b},
                              {l, m, l, b},     {l, top, l, m}, {l, m, r, m}};
  // A segment whose node is at 1 is lit; without a digital simulation's states every segment
  // shows off.
  const std::vector<int> states = DisplayStates(painter, flags, true);
  for (size_t segment = 0; segment < std::size(bars); ++segment) {
    const SegmentBar& bar = bars[segment];
    // The size test covers the empty result, which leaves each segment dark; level 3 is the state
    // 1.
    const bool lit = segment < states.size() && StateLevelOf(states[segment]) == 3;
    if (ShapeDrawingMode == kShapeModeNormal) p.setBrush(ColorSlotBrush(lit ? kLitSegmentSlot : kBlackSlot));
    // The bar is drawn in the unturned frame and turned as a whole, so its polygon stays square.
    const ShapePoint a = TransformPoint(orientation, bar.x1, bar.y1, dx, dy);
    const ShapePoint c = TransformPoint(orientation, bar.x2, bar.y2, dx, dy);
    DrawSegmentBar(p, a, c, t);
  }
  p.setPen(pen);
  p.setBrush(brush);
}

void DrawLed(PinPainter& painter, const ShapeRect& w, int flags) {
  QPainter& p = painter.context->Painter();
  const QBrush brush = p.brush();
  // The lamp shows the colour of its digital state while a simulation has one; dark otherwise.
  if (ShapeDrawingMode == kShapeModeNormal) {
    const std::vector<int> states = DisplayStates(painter, flags, false);
    int slot = kBlackSlot;
    if (!states.empty()) {
      const DigitalStateColors& colors =
          painter.digitalColors != nullptr ? *painter.digitalColors : kDefaultDigitalStateColors;
      // A node without strength floats (Z); the levels past Z show as X.
      int level = (states.front() & 0x1F8) == 0 ? 5 : StateLevelOf(states.front());
      // A state of 0x00B has a strength bit and level 3, which the default colours show in slot
      // 12; a state of 3 has no strength and takes level 5, slot 3.
      if (level > 5) level = 4;
      slot = colors[static_cast<size_t>(level)];
    }
    p.setBrush(ColorSlotBrush(slot));
  }
  p.drawRoundedRect(QtRect(w), 4, 4);
  p.setBrush(brush);
}

void DrawSwitch(PinPainter& painter, const ShapeRect& u_in, int orientation, int32_t dx, int32_t dy) {
  QPainter& p = painter.context->Painter();
  // Takes the shift out as for the seven segments: the points below go through TransformPoint,
  // which is given it again.
  const ShapeRect u = NormalizeRect({u_in.left - dx, u_in.top - dy, u_in.right - dx, u_in.bottom - dy});
  const int width = u.Width();
  const int height = u.Height();
  const int w3 = width / 3;
  const int cy = (u.top + u.bottom) / 2;
  auto at = [&](int x, int y) { return ToQPoint(TransformPoint(orientation, x, y, dx, dy)); };
  const bool closed = painter.item != nullptr && (painter.item->style & kStyleDigitalSwitchOn) != 0;
  // The lever ends at the pivot at half height and starts at the upper contact when closed, at the
  // lower one when open. In a 30 by 20 area that is (10, 0) or (10, 20) to (20, 10).
  p.drawLine(at(u.left + w3, closed ? u.top : u.bottom), at(u.right - w3, cy));
  p.drawLine(at(u.left, u.top), at(u.left + w3, u.top));
  p.drawLine(at(u.right - w3, cy), at(u.right, cy));
  p.drawLine(at(u.left, u.bottom), at(u.left + w3, u.bottom));
  // The marks beside the contacts measure a ninth of the longer side: a stroke at the upper
  // contact, a filled ellipse at the lower.
  const int m = std::max(height / 9, width / 9);
  const int c = u.left + width / 9;
  p.drawLine(at(c, u.top + 2 + m), at(c, u.top + 2));
  const QBrush brush = p.brush();
  p.setBrush(p.pen().color());
  // The term m - m / 2 keeps the full width for an odd m: 3 splits into 1 and 2. The rectangle is
  // normalised because the first corner lies below the second, and a turn can exchange the sides
  // again.
  p.drawEllipse(QRect(at(c - m / 2, u.bottom - 2), at(c + m - m / 2, u.bottom - m - 2)).normalized());
  p.setBrush(brush);
  const QPoint hinge = at(u.right - w3, cy);
  p.drawEllipse(hinge, 2, 2);
}

void DrawCurrentArrow(PinPainter& painter, const ShapeRect& w, int flags) {
  // On a schematic the arrow follows the analysis values of the part: shown while the view shows
  // them, turned round by a negative current; without values it is not drawn.
  bool reversed = false;
  if ((flags & kShapeDrawCircuit) != 0) {
    if (painter.currentArrows == nullptr || painter.item == nullptr) return;
    const int direction = painter.currentArrows->CurrentArrowDirection(*painter.item, w.right, w.top);
    if (direction == 0) return;
    reversed = direction < 0;
  }
  QPainter& p = painter.context->Painter();
  QPoint from(w.left, w.top);
  QPoint to(w.right, w.bottom);
  if (reversed) std::swap(from, to);
  p.drawLine(from, to);
  // At least 1, so that the head does not vanish when the view is zoomed far out.
  const int size = Zooms(flags) ? std::max(1, ScaleCoordinate(2, 1.0, ShapeEditorZoom)) : 2;
  DrawArrowHead(p, from, to, size * 2, true);
}

// The marks of a block pin whose stub ends at (ix, iy) beside the block: the inversion circle
// and the clock wedge its flags ask for.
void DrawBlockPinMark(QPainter& p, const ShapeRect& block, int16_t pin_flags, bool first_row, bool horizontal,
                      int32_t ix, int32_t iy, int32_t dx, int32_t dy, int orientation, bool zoom) {
  // The marks are laid out in the block's unturned coordinates and each point is transformed on
  // its own, so they follow turns, mirrors and zoom.
  auto at = [&](int x, int y) { return ToQPoint(TransformDrawPoint(x, y, dx, dy, orientation, zoom)); };
  if ((pin_flags & kBlockPinInverted) != 0) {
    // The inversion circle fills the gap between the stub and the block edge.
    const int away = first_row ? 0 : 1;
    // For a pin at x 50 and a block from 100 to 140 down, the first row's circle is (46, 92, 54,
    // 100) and the second row's (46, 141, 54, 149), one unit clear of the edge.
    ShapeRect circle;
    if (horizontal) {
      const int y0 = first_row ? block.top - 8 : block.bottom + away;
      circle = {ix - 4, y0, ix + 4, y0 + 8};
    } else {
      const int x0 = first_row ? block.left - 8 : block.right + away;
      circle = {x0, iy - 4, x0 + 8, iy + 4};
    }
    const QPoint a = at(circle.left, circle.top);
    const QPoint b = at(circle.right, circle.bottom);
    p.drawEllipse(QRect(a, b).normalized());
  }
  if ((pin_flags & kBlockPinClock) != 0) {
    // The clock wedge: from the edge four units to either side of the pin to eight units inside.
    if (horizontal) {
      const int edge = first_row ? block.top : block.bottom;
      const int tip = first_row ? edge + 8 : edge - 8;
      p.drawLine(at(ix - 4, edge), at(ix, tip));
      p.drawLine(at(ix + 4, edge), at(ix, tip));
    } else {
      const int edge = first_row ? block.left : block.right;
      const int tip = first_row ? edge + 8 : edge - 8;
      p.drawLine(at(edge, iy - 4), at(tip, iy));
      p.drawLine(at(edge, iy + 4), at(tip, iy));
    }
  }
}

void DrawBlockPin(PinPainter& painter, const ShapeRect& block, std::span<const uint8_t> entry, bool first_row,
                  bool horizontal, int32_t dx, int32_t dy, int orientation, bool zoom) {
  // An entry holds its flags at 0 and the position of the pin's outer end at 4 and 8; flags of 0
  // mark a place without a pin.
  const int16_t pin_flags = ShapeDataInt16(entry, 0);
  if (pin_flags == 0) return;
  QPainter& p = painter.context->Painter();
  const int32_t px = ShapeDataInt32(entry, 4);
  const int32_t py = ShapeDataInt32(entry, 8);
  // Eight units are left free for the inversion circle: with the block's top at 100 and a pin at
  // (50, 80), the stub ends at 92 instead of 100.
  const int h = (pin_flags & kBlockPinInverted) != 0 ? 8 : 0;
  int32_t ix = px;
  int32_t iy = py;
  if (horizontal) {
    iy = first_row ? block.top - h : block.bottom + h;
  } else {
    ix = first_row ? block.left - h : block.right + h;
  }
  p.drawLine(ToQPoint(TransformDrawPoint(ix, iy, dx, dy, orientation, zoom)),
             ToQPoint(TransformDrawPoint(px, py, dx, dy, orientation, zoom)));
  DrawBlockPinMark(p, block, pin_flags, first_row, horizontal, ix, iy, dx, dy, orientation, zoom);
}

void DrawBlock(PinPainter& painter, std::span<const uint8_t> data, int orientation, int32_t dx, int32_t dy,
               int flags) {
  const bool zoom = Zooms(flags);
  const ShapeRect block = NormalizeRect(ReadRect(data, 4));
  // Turn first, zoom second, shift last: the offset is added after the zoom and so is not scaled.
  ShapeRect drawn = TransformRectForDraw(block, orientation, 0, 0);
  if (zoom) drawn = ExtendRectByOne(ZoomRect(drawn));
  drawn = {drawn.left + dx, drawn.top + dy, drawn.right + dx, drawn.bottom + dy};
  painter.context->Painter().drawRect(QtRect(drawn));
  const int pins = std::max<int>(0, ShapeDataInt16(data, 0));
  // The rows lie above and below a block wider than high, else to its left and right.
  const bool horizontal = block.Width() >= block.Height();
  // The first half of the entries forms the top or left row and the rest the opposite one: of 5
  // pins, 0 and 1 lie in the first row, 2 to 4 in the second.
  for (int i = 0; i < pins; ++i) {
    const size_t at = kBlockHeaderSize + kBlockPinSize * static_cast<size_t>(i);
    if (at + kBlockPinSize > data.size()) break;
    DrawBlockPin(painter, block, data.subspan(at, kBlockPinSize), i < pins / 2, horizontal, dx, dy, orientation,
                 zoom);
  }
}

void DrawShapePolyline(std::span<const uint8_t> data, PinPainter& painter, int16_t kind, int16_t object_flags,
                       int orientation, int flags, int32_t dx, int32_t dy) {
  const int count = std::max<int>(0, ShapeDataInt16(data, 0));
  QPolygon points;
  for (int i = 0; i < count; ++i) {
    const size_t at = kPolyHeaderSize + 8 * static_cast<size_t>(i);
    // Points beyond the data block are dropped, so the stored count alone does not decide how much
    // is read.
    if (at + 8 > data.size()) break;
    ShapePoint point = TransformPoint(orientation, ShapeDataInt32(data, at), ShapeDataInt32(data, at + 4), dx, dy);
    if (Zooms(flags)) point = ScaleRectToView(point, 1.0, ShapeEditorZoom);
    points << ToQPoint(point);
  }
  if (points.isEmpty()) return;
  QPainter& p = painter.context->Painter();
  if (kind == kShapePolyClosed) {
    // The first point is repeated so that drawPolyline closes the outline; an unfilled figure goes
    // through it and is not touched by the brush.
    points << points.front();
    if ((object_flags & kShapeObjectFilled) != 0) {
      p.drawPolygon(points);
      return;
    }
  }
  p.drawPolyline(points);
}

void DrawShapeText(PinPainter& painter, const ShapeRect& w, std::span<const uint8_t> data, int orientation,
                   int object_flags, int flags) {
  QPainter& p = painter.context->Painter();
  // Outline and erase drawing show the box instead of the letters, so the font and the string are
  // not read for them.
  if (ShapeDrawingMode == kShapeModeOutline || ShapeDrawingMode == kShapeModeErase) {
    p.drawRect(QtRect(w));
    return;
  }
  FontSpec spec;
  spec.height = ShapeDataInt16(data, kTextFontOffset);
  spec.flags = data.size() > kTextFontOffset + 4 ? data[kTextFontOffset + 4] : 0;
  spec.colorSlot = data.size() > kTextFontOffset + 5 ? data[kTextFontOffset + 5] : 0;
  const std::string face = ShapeDataText(data, kTextFaceNameOffset, kTextFaceNameSize);
  if (!face.empty()) spec.faceIndex = FontFaceIndex(face);
  const std::string text = ShapeDataText(data, kTextStringOffset, data.size());
  if (text.empty()) return;

  // A turned text is drawn from the far side of its box, turned with the component.
  int angle = 0;
  // A mirrored component turns its text but does not mirror it: orientation 4 leaves it level, and
  // 5, 6 and 7 take the angles of 3, 2 and 1.
  switch (orientation & 7) {
    case 1:
    case 7: angle = 90; break;
    case 2:
    case 6: angle = 180; break;
    case 3:
    case 5: angle = -90; break;
    default: break;
  }
  ShapeRect box = NormalizeRect(w);
  QPoint anchor(box.left, box.top);
  const int o = orientation & 7;
  // Qt turns clockwise for a positive angle, so at 90 the text runs down and its height extends to
  // the left, which needs a start at the right edge; at -90 it runs up from the bottom. A box (10,
  // 20, 30, 80) gives (30, 20) and (10, 80).
  if (o == 1 || o == 2 || o == 6 || o == 7) anchor.rx() += box.Width();
  if (o == 3 || o == 5) anchor.ry() += box.Height();
  // At a zoom other than 1 the text is drawn level, because the rotate below is skipped under the
  // same condition, so it starts at the top left again.
  if (Zooms(flags) && ShapeEditorZoom != 1.0) anchor = QPoint(box.left, box.top);

  CFont2 font;
  ConstructFontFromSpec(font, spec);
  QFont shown = font.Font();
  // A QFont set by point size reports a pixel size of -1 and is left as it is; the floor of 1 is
  // needed because Qt does not accept a pixel size of 0.
  if (Zooms(flags) && ShapeEditorZoom != 1.0 && shown.pixelSize() > 0) {
    shown.setPixelSize(std::max(1, static_cast<int>(shown.pixelSize() * ShapeEditorZoom)));
  }
  DrawContext& context = *painter.context;
  if ((flags & kShapeDrawCircuit) == 0) {
    context.SetTextColorIndex(SwapShapeBackgroundColor((object_flags & kShapeObjectSelected) != 0 ? SelectedShapeObjectColor
                                                                                              : ShapeObjectColor));
  }
  p.save();
  p.setFont(shown);
  p.translate(anchor);
  if (!(Zooms(flags) && ShapeEditorZoom != 1.0)) p.rotate(angle);
  context.SetBackgroundOpaque(false);
  context.DrawTextInRect(text, QRect(0, 0, 4096, 4096), kDrawTextNoPrefix);
  p.restore();
}

}  // namespace

int HandleRadius() {
  if (ShapeEditorZoom < 1.0) return 1;
  if (ShapeEditorZoom > 8.0) return 3;
  return 2;
}

// The top corner comes twice so that a polyline closes. For (0, 0, 20, 10) the points are (10, 0),
// (20, 5), (10, 10), (0, 5) and (10, 0).
std::array<ShapePoint, 5> DiamondPoints(const ShapeRect& w) {
  const int32_t cx = (w.left + w.right) / 2;
  const int32_t cy = (w.top + w.bottom) / 2;
  return {ShapePoint{cx, w.top}, ShapePoint{w.right, cy}, ShapePoint{cx, w.bottom}, ShapePoint{w.left, cy},
          ShapePoint{cx, w.top}};
}

// A handle covers the pixels from (x - r, y - r) up to, not including, (x + 2r, y + 2r); an outline
// drawn with a one-pixel pen covers one pixel more than its rectangle's size.
void DrawHandleSquare(PinPainter& painter, int32_t x, int32_t y, int32_t r) {
  // With r 2 the size is 5, and the pen's extra pixel makes 6: from x - 2 to x + 3.
  painter.context->Painter().drawRect(QRect(x - r, y - r, 3 * r - 1, 3 * r - 1));
}

void DrawHandleCircle(PinPainter& painter, int32_t x, int32_t y, int32_t r) {
  painter.context->Painter().drawEllipse(QRect(x - r, y - r, 3 * r - 1, 3 * r - 1));
}

void DrawObjectHandles(PinPainter& painter, const ShapeRect& w, int16_t kind, std::span<const uint8_t> arc_data) {
  QPainter& p = painter.context->Painter();
  const QBrush brush = p.brush();
  p.setBrush(ColorSlotBrush(kBlackSlot));
  const int r = HandleRadius();
  // The rectangle is already in view units. A line has handles at its two ends, so its corners
  // must arrive as stored, not normalised; a text has its four corners, and other kinds add the
  // middles of the sides.
  if (kind == kShapeLine || kind == kShapeCurrent) {
    DrawHandleSquare(painter, w.left, w.top, r);
    DrawHandleSquare(painter, w.right, w.bottom, r);
  } else if (kind == kShapeText) {
    DrawHandleSquare(painter, w.left, w.top, r);
    DrawHandleSquare(painter, w.right, w.top, r);
    DrawHandleSquare(painter, w.left, w.bottom, r);
    DrawHandleSquare(painter, w.right, w.bottom, r);
  } else {
    if (kind == kShapeArc) {
      const bool zoom = true;
      // The points come straight from the data block, zoomed but neither turned nor shifted, which
      // fits editor objects, drawn at orientation 0 and offset 0.
      const ShapePoint start = TransformDrawPoint(ShapeDataInt32(arc_data, 16), ShapeDataInt32(arc_data, 20), 0, 0, 0, zoom);
      const ShapePoint end = TransformDrawPoint(ShapeDataInt32(arc_data, 24), ShapeDataInt32(arc_data, 28), 0, 0, 0, zoom);
      DrawHandleCircle(painter, start.x, start.y, r + 1);
      DrawHandleCircle(painter, end.x, end.y, r + 1);
    }
    const int32_t cx = (w.left + w.right) / 2;
    const int32_t cy = (w.top + w.bottom) / 2;
    const ShapePoint points[8] = {{w.left, w.top},  {cx, w.top},     {w.right, w.top}, {w.right, cy},
                                  {w.right, w.bottom}, {cx, w.bottom}, {w.left, w.bottom}, {w.left, cy}};
    for (const ShapePoint& point : points) DrawHandleSquare(painter, point.x, point.y, r);
  }
  p.setBrush(brush);
}

void DrawShapeObject(PinPainter& painter, const ShapeRect& rect, int16_t kind, int16_t object_flags,
                     std::span<const uint8_t> data, int orientation, int32_t dx, int32_t dy, int flags) {
  if (painter.context == nullptr || !painter.context->IsBound()) return;
  QPainter& p = painter.context->Painter();
  const bool zoom = Zooms(flags);
  ShapeRect w = zoom ? ZoomRect(rect) : rect;
  ShapeRect u = w;
  const bool primitive = kind < 0;
  if (primitive) {
    // u keeps the unturned rectangle for the two kinds that lay out their parts first and turn
    // each point themselves.
    if (kind == kShapeSevenSegment || kind == kShapeSwitch) u = TransformRectForDraw(w, 0, dx, dy);
    w = TransformRectForDraw(w, orientation, dx, dy);
  }
  if ((flags & kShapeDrawObject) != 0) {
    // The colour selection and the helpers below change both; they are put back at the end so that
    // the next object starts from the caller's pen and brush.
    const QPen pen = p.pen();
    const QBrush brush = p.brush();
    const int object_slot =
        SwapShapeBackgroundColor((object_flags & kShapeObjectSelected) != 0 ? SelectedShapeObjectColor : ShapeObjectColor);
    // On a circuit, and in outline mode, the caller's pen is used, so the caller has to select it
    // beforehand.
    if ((flags & kShapeDrawCircuit) == 0 && ShapeDrawingMode != kShapeModeOutline) {
      painter.context->SelectPenIndex(object_slot);
    }
    // For these the brush is left untouched; a text in erase mode on a circuit is drawn as its
    // box, filled with the caller's brush.
    const bool brushless = kind == kShapeLine || kind == kShapeArc ||
                           (kind == kShapeText && ShapeDrawingMode == kShapeModeErase && (flags & kShapeDrawCircuit) != 0);
    if (!brushless) {
      const bool filled = (object_flags & kShapeObjectFilled) != 0 || IsFilledKind(kind);
      if (!filled) {
        p.setBrush(Qt::NoBrush);
      } else if ((flags & kShapeDrawCircuit) == 0 && ShapeDrawingMode != kShapeModeOutline) {
        painter.context->SelectBrushIndex(object_slot);
      }
    }
    switch (kind) {
      case kShapeLine:
        painter.context->DrawLineClipped(w.left, w.top, w.right, w.bottom);  // without its end point
        break;
      case kShapeRectangle:
        p.drawRect(QtRect(w));
        break;
      case kShapeEllipse:
        p.drawEllipse(QtRect(w));
        break;
      case kShapeDiamond: {
        QPolygon points;
        for (const ShapePoint& point : DiamondPoints(w)) points << ToQPoint(point);
        if ((object_flags & kShapeObjectFilled) != 0) {
          p.drawPolygon(points);
        } else {
          p.drawPolyline(points);
        }
        break;
      }
      case kShapeArc: {
        // The ellipse and both points come from the data block and get the same offset,
        // orientation and zoom, since DrawArc measures the points' angles from the ellipse's
        // centre.
        const ShapeRect ellipse = PrepareDrawRect(ReadRect(data, 0), dx, dy, orientation, zoom, false);
        ShapePoint start = TransformDrawPoint(ShapeDataInt32(data, 16), ShapeDataInt32(data, 20), dx, dy, orientation, zoom);
        ShapePoint end = TransformDrawPoint(ShapeDataInt32(data, 24), ShapeDataInt32(data, 28), dx, dy, orientation, zoom);
        // A mirror reverses the drawing direction.
        if ((orientation & 4) != 0) std::swap(start, end);
        DrawArc(p, ellipse, start, end);
        break;
      }
      case kShapeBlock:
        DrawBlock(painter, data, orientation, dx, dy, flags);
        break;
      case kShapePolyOpen:
      case kShapePolyClosed:
        DrawShapePolyline(data, painter, kind, object_flags, orientation, flags, dx, dy);
        break;
      case kShapeText:
        DrawShapeText(painter, w, data, orientation, object_flags, flags);
        break;
      case kShapeSevenSegment:
        DrawSevenSegment(painter, w, u, orientation, dx, dy, flags);
        break;
      case kShapeLed:
        DrawLed(painter, w, flags);
        break;
      case kShapeSwitch:
        DrawSwitch(painter, u, orientation, dx, dy);
        break;
      case kShapeCurrent:
        DrawCurrentArrow(painter, w, flags);
        break;
      default:
        break;  // included shapes are drawn from their own data (DrawShapeData)
    }
    p.setPen(pen);
    p.setBrush(brush);
  }
  if ((flags & kShapeDrawHandles) != 0 && (object_flags & kShapeObjectSelected) != 0) {
    ShapeRect handles = w;
    // An ARC's handles sit on the ellipse of its data block, without the offset or orientation
    // that w carries.
    if (kind == kShapeArc) handles = zoom ? ZoomRect(ReadRect(data, 0)) : ReadRect(data, 0);
    if (!primitive) {
      --handles.right;
      --handles.bottom;
    }
    DrawObjectHandles(painter, handles, kind, data);
  }
}

void DrawOneShapeObject(PinPainter& painter, const ShapeObject& object, int flags) {
  const std::vector<uint8_t> data = ShapeObjectData(object);
  DrawShapeObject(painter, object.rect, object.kind, object.flags, data, 0, 0, 0, flags);
}

void DrawShapeObjectList(PinPainter& painter, const ShapeObjectList& list, int flags, bool use_fill, int flag_word) {
  for (const ShapeObject* object = list.head; object != nullptr; object = object->next) {
    if ((flags & kShapeDrawSkipSelected) != 0 && (object->flags & kShapeObjectSelected) != 0) continue;
    if (object->kind >= 0 && object->objects) {
      // An included shape: its own objects, drawn with the included shape's selection.
      DrawShapeObjectList(painter, *object->objects, flags & 0x7F, true, object->flags);
      if ((flags & kShapeDrawHandles) != 0 && (object->flags & kShapeObjectSelected) != 0) {
        // These handles belong to the included shape as a whole; its kind is not negative, so it
        // is no ARC and the empty data is not read.
        DrawObjectHandles(painter, ZoomRect(object->rect), object->kind, {});
      }
      continue;
    }
    // Inside an included shape an object adds just its own filled bit to the flag word it is
    // given.
    const int16_t object_flags =
        use_fill ? static_cast<int16_t>(flag_word | (object->flags & kShapeObjectFilled)) : object->flags;
    const std::vector<uint8_t> data = ShapeObjectData(*object);
    DrawShapeObject(painter, object->rect, object->kind, object_flags, data, 0, 0, 0, flags);
  }
}

namespace {

int DrawShapeDataAtDepth(PinPainter& painter, const Shape* shape, int orientation, int32_t x, int32_t y, int flags,
                         int depth) {
  if (shape == nullptr || shape->data.empty()) return 0;
  // Counts the included shapes met so far. Stored includes and the includes list are matched by
  // position, so the count has to advance even when a shape is skipped.
  size_t included = 0;
  for (const StoredShapeObject& object : StoredShapeObjects(shape->data)) {
    if (object.kind < 0) {
      DrawShapeObject(painter, ReadRect(object.data, 0), object.kind, object.flags, object.data, orientation, x, y,
                      flags);
      continue;
    }
    const Shape* inner = included < shape->includes.size() ? shape->includes[included] : nullptr;
    ++included;
    // An include without a linked shape, or one nested too deep, is left out and the rest of the
    // shape is still drawn.
    if (inner == nullptr || depth >= kMaxIncludeDepth) continue;
    const int32_t px = ShapeDataInt32(object.data, 0);
    const int32_t py = ShapeDataInt32(object.data, 4);
    const int k = ShapeDataInt16(object.data, 8) & 7;
    const ShapePoint origin = IncludedShapeOrigin(inner->rect, k);
    // The inner position is turned with the outer shape but not shifted here; x and y are added in
    // the call below, so the offset builds up level by level.
    const ShapePoint turned = TransformPoint(orientation, px + origin.x, py + origin.y, 0, 0);
    DrawShapeDataAtDepth(painter, inner, ComposeOrientation(orientation, k), x + turned.x, y + turned.y, flags,
                         depth + 1);
  }
  return 1;
}

}  // namespace

int DrawShapeData(PinPainter& painter, const Shape* shape, int orientation, int32_t x, int32_t y, int flags) {
  return DrawShapeDataAtDepth(painter, shape, orientation, x, y, flags, 0);
}

void DrawComponentShape(PinPainter& painter, const SchematicItem& item) {
  // Has to be set before drawing, because the switch, the displays and the current arrow read the
  // part's state through it. The painter keeps the pointer after the call, so the item must live
  // as long as the painter is used with it.
  painter.item = &item;
  const LibraryComponent* component = item.component;
  if (component == nullptr || component->autoMacro) return;  // AutoMacro: the schematic's pin drawing
  DrawShapeData(painter, component->shape, item.orientation, item.x1 * kShapeGrid, item.y1 * kShapeGrid,
                kShapeDrawPlacedComponent);
}
