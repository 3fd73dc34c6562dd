/*
 * Draws text, lines, rectangles and fills through one QPainter, with colours given as slot
 * numbers. Attach binds the painter to a device and must come before any drawing. The selected
 * slots and draw mode then stay in force for later calls, and the selecting methods for pen, brush
 * and mode return the former value so a caller can put it back. The last function picks the slot
 * for monochrome output that is not a display.
 */
#include "framework/ui/draw_context.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "framework/color_slots.h"
#include "framework/ui/color_slot_pens.h"

bool SixteenBitCoordinates = false;

namespace {

constexpr int kCoordinateLimit = 0x7FFF;

// Modes without a case, kDrawModeNop among them, give SourceOver, which paints; the drawing
// methods therefore test for kDrawModeNop themselves.
QPainter::CompositionMode CompositionOf(int mode) {
  switch (mode) {
    case kDrawModeXorPen:
      return QPainter::RasterOp_SourceXorDestination;
    case kDrawModeNotXorPen:
      return QPainter::RasterOp_NotSourceXorDestination;
    case kDrawModeNot:
      return QPainter::RasterOp_NotDestination;
    case kDrawModeMaskPen:
      return QPainter::RasterOp_SourceAndDestination;
    case kDrawModeMergePen:
      return QPainter::RasterOp_SourceOrDestination;
    case kDrawModeBlack:
      return QPainter::RasterOp_ClearDestination;
    case kDrawModeWhite:
      return QPainter::RasterOp_SetDestination;
    default:
      return QPainter::CompositionMode_SourceOver;
  }
}

// Moves the end outside [0, limit] on the `a` axis onto the border, recomputing its `b`
// coordinate along the segment unless `keep_other` is set. False when nothing remains.
bool ClipAxis(int& a1, int& b1, int& a2, int& b2, bool keep_other) {
  if (a1 > a2) {
    std::swap(a1, a2);
    std::swap(b1, b2);
  }
  if (a2 < 0 || a1 > kCoordinateLimit) return false;
  // False for a segment at right angles to the axis: it has no slope to follow, and dividing by da
  // would divide by zero.
  const bool moves_along = a1 != a2;
  const int da = a2 - a1;
  const int db = b2 - b1;
  if (a1 < 0) {
    // From (-10, 0) to (10, 20), b1 becomes 0 + 20 * 10 / 20 = 10, so the segment starts at (0,
    // 10). The product is taken in long long because it can exceed an int.
    if (!keep_other && moves_along) b1 = b1 + static_cast<int>(static_cast<long long>(db) * (0 - a1) / da);
    a1 = 0;
  }
  if (a2 > kCoordinateLimit) {
    if (!keep_other && moves_along) {
      b2 = b1 + static_cast<int>(static_cast<long long>(b2 - b1) * (kCoordinateLimit - a1) / (a2 - a1));
    }
    a2 = kCoordinateLimit;
  }
  // A slanted segment that only touches the border has shrunk to one point and is dropped.
  return !(moves_along && a1 == a2);
}

}  // namespace

void DrawContext::Attach(QPaintDevice* device) {
  if (device == nullptr) return;
  // QPainter refuses to begin while it is still active on another device.
  if (painter_.isActive()) painter_.end();
  painter_.begin(device);
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  painter_.setPen(ColorSlotPen(0));
  painter_.setBrush(NullBrush());
  painter_.setBackgroundMode(Qt::TransparentMode);
}

int DrawContext::SelectPenIndex(int slot) {
  const int before = pen_slot_;
  painter_.setPen(ColorSlotPen(slot));
  pen_slot_ = slot;
  return before;
}

int DrawContext::SelectBrushIndex(int slot) {
  const int before = brush_slot_;
  painter_.setBrush(ColorSlotBrush(slot));
  brush_slot_ = slot;
  return before;
}

// Only stored: DrawTextInRect puts it in the pen while it draws.
void DrawContext::SetTextColorIndex(int slot) { text_slot_ = slot; }

void DrawContext::SetBkColorIndex(int slot) { painter_.setBackground(ColorOfRgb(ColorRef(slot))); }

void DrawContext::SetBackgroundOpaque(bool opaque) {
  painter_.setBackgroundMode(opaque ? Qt::OpaqueMode : Qt::TransparentMode);
}

int DrawContext::SetDrawMode(int mode) {
  const int before = mode_;
  mode_ = mode;
  painter_.setCompositionMode(CompositionOf(mode));
  return before;
}

void DrawContext::DrawTextInRect(const std::string& text, const QRect& rect, int flags) {
  if (mode_ == kDrawModeNop) return;
  int qt_flags = Qt::AlignLeft | Qt::AlignTop;
  if (flags & kDrawTextWordBreak) qt_flags |= Qt::TextWordWrap;
  QString shown = QString::fromStdString(text);
  if (!(flags & kDrawTextNoPrefix)) qt_flags |= Qt::TextShowMnemonic;
  // Text takes its colour from the pen, so the selected pen is kept and put back to stay in step
  // with pen_slot_.
  const QPen pen = painter_.pen();
  painter_.setPen(ColorOfRgb(ColorRef(text_slot_)));
  if (painter_.backgroundMode() == Qt::OpaqueMode) painter_.fillRect(rect, painter_.background());
  painter_.drawText(rect, qt_flags, shown);
  painter_.setPen(pen);
}

void DrawContext::DrawLineClipped(int x1, int y1, int x2, int y2, bool as_rectangle) {
  if (mode_ == kDrawModeNop) return;
  if (SixteenBitCoordinates) {
    // The second call swaps the axes and works on the ends the first has moved. A rectangle's
    // corners are clamped without interpolation, since sliding them along the diagonal would shift
    // its other sides.
    if (!ClipAxis(x1, y1, x2, y2, as_rectangle)) return;
    if (!ClipAxis(y1, x1, y2, x2, as_rectangle)) return;
  }
  if (as_rectangle) {
    // The rectangle covers the corners' span without its right and bottom edges: its outline in
    // the pen, its inside in the brush.
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    const int width = std::abs(x2 - x1);
    const int height = std::abs(y2 - y1);
    if (width < 1 || height < 1) return;
    painter_.drawRect(QRect(left, top, width - 1, height - 1));
    return;
  }
  if (x1 == x2 && y1 == y2) return;
  // The end point is not drawn, so segments joined end to start draw each pixel once (which keeps
  // XOR polylines reversible).
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  // Stops one step short on the longer axis: (0, 0) to (10, 5) has 10 steps and ends at (9, 4).
  // The equal-ends return above keeps steps from being zero.
  const int steps = std::max(std::abs(dx), std::abs(dy));
  const int ex = x1 + static_cast<int>(static_cast<long long>(dx) * (steps - 1) / steps);
  const int ey = y1 + static_cast<int>(static_cast<long long>(dy) * (steps - 1) / steps);
  painter_.drawLine(x1, y1, ex, ey);
}

void DrawContext::FillRect(const QRect& rect, int slot) {
  if (mode_ == kDrawModeNop || slot == kNoColor) return;
  painter_.fillRect(rect, ColorSlotBrush(slot));
}

void DrawContext::ClearClip() { painter_.setClipping(false); }

void DrawContext::SetClipRect(const QRect& rect) { painter_.setClipRect(rect); }

// True means the monochrome rule applied, even when kNoColor is left as it is; on false the slot
// is untouched.
bool MapPrintColorSlot(const DrawContext& context, int& slot, bool print_background) {
  if (context.IsDisplay() || !context.IsMonochrome()) return false;
  if (slot == kNoColor) return true;
  slot = print_background && ColorSlotRgb(0) == ColorSlotRgb(kFirstSystemSlot) ? 15 : 0;
  return true;
}
