/*
 * Paints one pane by turning its damaged pixels into a rectangle in eighths, clipping to the
 * damage, and running the layers from the grid up to the sheet frames. InitPanePaint fills the
 * parameters from the view; the caller then adds the update rectangle and display flags before
 * PaintSchematicPane. The grid is computed directly in pixels, while the layers after it draw in
 * eighths through the painter's mapping. A global switch decides whether the analysis value labels
 * are painted with the rest, left untouched or painted alone. Painting the dots and node labels
 * also rebuilds the view's list of mark rectangles for the pane.
 */
#include "editors/drawing/ui/pane_painting.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "circuit/node_numbering.h"
#include "core/format_code.h"
#include "editors/drawing/ui/schematic_text.h"
#include "editors/drawing/ui/value_label_drawing.h"
#include "editors/schematic/ui/schematic_print.h"
#include "editors/schematic/ui/schematic_value_sliders.h"
#include "editors/schematic/ui/schematic_window.h"
#include "framework/color_slots.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"
#include "plots/open_analysis.h"

namespace {

// The grid is not drawn when zoomed out beyond two eighths per pixel.
constexpr double kGridScaleLimit = 2.0;

// Sets the painter's mapping: eighths at the pane's origin to the pane's top-left pixel.
void ApplyMapping(QPainter& p, const PanePaintParams& params) {
  // Qt applies the last call first: subtract the origin, divide by the scale, add the pane's
  // corner. With origin (800, 400), scale 2 and the pane at (10, 20), the point (880, 440) lands
  // on pixel (50, 40).
  p.resetTransform();
  p.translate(params.paneRect.topLeft());
  const double scale = params.scale == 0.0 ? 1.0 : params.scale;
  p.scale(1.0 / scale, 1.0 / scale);
  p.translate(-params.origin);
}

// The frame of a node label from (left - 1, top) to (right, bottom - 1) of its box, in the
// painter's pen and brush: a rectangle for a digital node, rounded corners for an analog one.
void DrawNodeLabelFrame(QPainter& p, const QRect& box, bool digital) {
  if (digital) {
    p.drawRect(box.adjusted(-1, 0, 0, -1));
  } else {
    p.drawRoundedRect(box.adjusted(-1, 0, 0, -1), 4, 4);
  }
}

// The pen of a node label's number: the Node Voltage colour when only the voltages are shown,
// else the Node Number colour.
void SetNodeNumberTextColor(QPainter& p, int shown, int number_slot, int voltage_slot) {
  p.setPen(ColorSlotColor(shown == kDisplayNodeVoltages ? voltage_slot : number_slot));
}

}  // namespace

// Read both for the clip and for the choice of layers, so it must not change in the middle of a
// paint. ValueLabelPaintScope sets it and puts the former value back.
ValueLabelPaint PaneValueLabelPaint = ValueLabelPaint::normal;

void PanePaintParams::ComputePaintRect(const QRect& damaged) {
  // Written back to the member, so that the grid, which divides by the scale, also sees 1.
  if (scale == 0.0) scale = 1.0;
  // The damaged part in eighths, inflated by 2 on each side.
  const QRect local = damaged.translated(-paneRect.topLeft());
  // The + 1 takes in the whole of the last pixel. With origin (800, 400), scale 2 and the pane at
  // (10, 20), pixels (50, 40) to (59, 49) become (880, 440) to (900, 460) before the inflation.
  const QRect eighths(QPoint(static_cast<int>(local.left() * scale) + origin.x(),
                             static_cast<int>(local.top() * scale) + origin.y()),
                      QPoint(static_cast<int>((local.right() + 1) * scale) + origin.x(),
                             static_cast<int>((local.bottom() + 1) * scale) + origin.y()));
  paintRect = eighths.adjusted(-2, -2, 2, 2);
}

// Leaves its pen and brush set in the painter. The dot covers 5 eighths each way, centred on the
// point.
QRect DrawConnectionDot(QPainter& p, QPoint at, int slot) {
  const QRect dot(at - QPoint(2, 2), at + QPoint(2, 2));
  p.setPen(CosmeticPen(slot));
  p.setBrush(ColorSlotBrush(slot));
  p.drawEllipse(dot);
  return dot;
}

QRegion PanePaintRegion(CCirDraw& view, int pane, const QRect& damaged) {
  QRegion region(damaged);
  // The result is empty when the damage lies wholly within the labels' pixels.
  if (PaneValueLabelPaint == ValueLabelPaint::kept) region -= ValueLabelPixels(view, pane);
  return region;
}

int SwapIfBackgroundColor(int background, int slot) {
  // Slots outside the table come back unchanged and are not looked up.
  if (slot < 0 || slot >= kColorSlotTableSize || background < 0 || background >= kColorSlotTableSize) return slot;
  // Colours are compared, not slot numbers, so a different slot holding the same colour is swapped
  // too. Slot 0 becomes 15 and slot 4 becomes 11; the mask brings higher slots into the first
  // sixteen.
  if (ColorSlotRgb(slot) == ColorSlotRgb(background)) return (slot ^ 15) & 15;
  return slot;
}

void InitPanePaint(CCirDraw& view, DrawContext& context, PanePaintParams& params, int pane) {
  // Clears everything first, so the update rectangle and display flags must be set after this
  // call; with the empty update left here, PaintSchematicPane draws nothing.
  params = PanePaintParams{};
  params.context = &context;
  params.pane = pane;
  params.page = view.paneCurrentPage[static_cast<size_t>(pane)];
  params.origin = view.PaneScrollPos(pane);
  view.GetPaneRect(pane, params.paneRect);
  params.scale = view.zoom;
}

void PaintSchematicPane(CCirDraw& view, PanePaintParams& params) {
  DrawContext& context = *params.context;
  if (!context.IsBound() || params.paneRect.isEmpty()) return;
  const QRect update = params.update.intersected(params.paneRect);
  if (update.isEmpty()) return;
  // Must come before the layers, which choose their items by paintRect.
  params.ComputePaintRect(update);

  QPainter& p = context.Painter();
  p.save();
  const QRegion clip = PanePaintRegion(view, params.pane, update);
  if (clip.isEmpty()) {
    p.restore();
    return;
  }
  // The clip is in client pixels and Qt reads it through the current transform, so it has to be
  // set before ApplyMapping.
  p.setClipRegion(clip);
  p.setRenderHint(QPainter::Antialiasing, false);
  context.SetBackgroundOpaque(false);
  if (PaneValueLabelPaint == ValueLabelPaint::only) {
    // The labels, and the sheets' frames that lie over them in a whole paint.
    ApplyMapping(p, params);
    DrawPageValueLabels(view, params);
    DrawPageBorders(view, params);
    p.restore();
    return;
  }
  // Drawn before the mapping is applied because it works out pixel positions itself.
  DrawGrid(view, params);
  ApplyMapping(p, params);
  DrawPaneGraphicObjects(view, params);
  DrawPaneWires(view, params);
  DrawPaneComponents(view, params);
  DrawValueSliders(view, p, params.page, params.paintRect);
  DrawGridTexts(view, params);
  DrawDotsAndNodeLabels(view, params);
  if (PaneValueLabelPaint == ValueLabelPaint::normal) DrawPageValueLabels(view, params);
  DrawPageBorders(view, params);
  p.restore();
}

void DrawGrid(CCirDraw& view, PanePaintParams& params) {
  // At the limit of 2 the dots are still 4 pixels apart.
  if ((params.displayFlags & kDisplayGrid) == 0 || params.scale > kGridScaleLimit) return;
  // The dots take the contrast of the background: each channel full where the background's is dark.
  const uint32_t background = ColorSlotRgb(view.backgroundSlot);
  // The lowest byte is red. A background of 0x800000 has red 0, green 0 and blue 128, so the dots
  // are (255, 255, 0).
  const QColor dot((background & 0xFF) < 128 ? 255 : 0, ((background >> 8) & 0xFF) < 128 ? 255 : 0,
                   ((background >> 16) & 0xFF) < 128 ? 255 : 0);
  QPainter& p = params.context->Painter();
  p.setPen(dot);
  const double scale = params.scale;
  const QRect& pane = params.paneRect;
  const QRect& paint = params.paintRect;
  // From the grid point nearest the painted part's top-left corner to its right and bottom edges.
  const int first_x = std::max(0, (paint.left() + 7) / 8 * 8);
  // Rounds up to a multiple of 8, so 437 gives 440; nothing is drawn at negative coordinates.
  const int first_y = std::max(0, (paint.top() + 7) / 8 * 8);
  const int step_pixels = static_cast<int>(8 / scale);
  if (step_pixels <= 0) return;
  for (int y = first_y; y <= paint.bottom(); y += 8) {
    // The same mapping as ApplyMapping, cut to whole pixels, so a dot stays one pixel at each
    // zoom.
    const int py = pane.top() + static_cast<int>((y - params.origin.y()) / scale);
    for (int x = first_x; x <= paint.right(); x += 8) {
      p.drawPoint(pane.left() + static_cast<int>((x - params.origin.x()) / scale), py);
    }
  }
}

void DrawPaneWires(CCirDraw& view, PanePaintParams& params) {
  const CircuitWindowData& data = view.Document().windowData;
  const int background = view.backgroundSlot;
  const int wire_slot = SwapIfBackgroundColor(background, data.wireColor);
  const int select_slot = SwapIfBackgroundColor(background, data.selectColor);
  const int path_slot = SwapIfBackgroundColor(background, data.digitalPathColor);
  const bool running = OpenAnalysisKind() != -1;
  QPainter& p = params.context->Painter();
  // The slot the pen now has; the pen is set again only when the next wire needs another.
  int selected_slot = -1;
  for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind != kItemWire || item->live != 1 || item->page != params.page) continue;
    const QRect box = GetBox(*item);
    if (!params.IntersectsPaintRect(box.adjusted(-2, -2, 2, 2))) continue;
    const bool selected = (item->selection & kSelectedBit) != 0 && !running;
    // Selection wins over the path mark. While an analysis is open selection does not count, so a
    // selected wire on a path shows the path colour.
    const int slot = selected ? select_slot : (item->selection & kPathMark) != 0 ? path_slot : wire_slot;
    if (slot != selected_slot) {
      p.setPen(CosmeticPen(slot));
      selected_slot = slot;
    }
    p.drawLine(item->x1 * 8, item->y1 * 8, item->x2 * 8, item->y2 * 8);
  }
}

QRect NodeLabelRect(CCirDraw& view, int node) {
  const NodeNumberingState& nodes = view.circuit.nodes;
  // Labels are numbered from 1; a number outside the list or an unused label gives an empty
  // rectangle.
  if (node <= 0 || node > nodes.labelCount || static_cast<size_t>(node) >= nodes.labels.size()) return {};
  const NodeLabel& label = nodes.labels[static_cast<size_t>(node)];
  if (label.domain == kLabelUnused) return {};
  const int what = view.displayFlags & (kDisplayNodeNumbers | kDisplayNodeVoltages);
  const std::string text = FormatNodeLabel(label, what, FormatCode{}, OpenAnalysisSolution());
  const QFont font = FontOfSpec(view.Document().windowData.nodeNumberFont);
  const QFontMetrics metrics(font);
  const int line = metrics.lineSpacing();
  const QPoint anchor(label.x * 8 + label.dx, label.y * 8 + label.dy);
  // A label with an interface stands a whole line above its anchor, others are centred on it: with
  // a line of 13 the top is 13 or 6 above.
  const int top = anchor.y() - (label.interface != kInterfaceNone ? line : line / 2);
  const int text_width = metrics.horizontalAdvance(QString::fromStdString(text));
  int w = text_width + 5;
  const int left = anchor.x() - w / 2;
  // An odd width puts the anchor exactly in the middle: a text of 21 gives 26, left is 13 before
  // the anchor, and 27 reaches 13 past it.
  if (w % 2 == 0) w += 1;
  return QRect(left, top, w, line + 1);
}

void DrawDotsAndNodeLabels(CCirDraw& view, PanePaintParams& params) {
  const CircuitWindowData& data = view.Document().windowData;
  const NodeNumberingState& nodes = view.circuit.nodes;
  const int background = view.backgroundSlot;
  const int pin_slot = SwapIfBackgroundColor(background, data.pinColor);
  QPainter& p = params.context->Painter();
  std::vector<QRect>& marks = view.paneMarks[static_cast<size_t>(params.pane)];
  // Rebuilt for the whole page at each call, whatever part is damaged; hence marks are added below
  // before the test against paintRect.
  marks.clear();
  const bool labels_shown = (params.displayFlags & (kDisplayNodeNumbers | kDisplayNodeVoltages)) != 0;
  auto label_at = [&](int x, int y) {
    for (int i = 1; i <= nodes.labelCount && static_cast<size_t>(i) < nodes.labels.size(); ++i) {
      const NodeLabel& label = nodes.labels[static_cast<size_t>(i)];
      if (label.page == params.page && label.x == x && label.y == y && label.domain != kLabelUnused) return true;
    }
    return false;
  };
  p.setPen(CosmeticPen(pin_slot));
  p.setBrush(ColorSlotBrush(pin_slot));
  for (const ConnectionMark& mark : nodes.marks) {
    if (mark.page != params.page) continue;
    // Junctions show regardless of the flags; points and node names each depend on their own.
    const bool shown = mark.kind == kMarkJunction ||
                       (mark.kind == kMarkPoint && (params.displayFlags & kDisplayPinConnections) != 0) ||
                       (mark.kind == kMarkNodeName && (params.displayFlags & kDisplayGridText) != 0);
    // A label standing on the same grid point replaces the dot, which then gets no mark either.
    if (!shown || (labels_shown && label_at(mark.x, mark.y))) continue;
    const QPoint at(mark.x * 8, mark.y * 8);
    marks.push_back(QRect(at - QPoint(2, 2), at + QPoint(2, 2)));
    // Testing the centre is enough: paintRect is inflated by 2, just as far as the dot reaches.
    if (params.paintRect.contains(at)) DrawConnectionDot(p, at, pin_slot);
  }
  if (!labels_shown) return;
  const int number_slot = SwapIfBackgroundColor(background, data.nodeNumberFont.colorSlot);
  const int voltage_slot = SwapIfBackgroundColor(background, data.nodeVoltageColor);
  const QFont font = FontOfSpec(data.nodeNumberFont);
  const QFontMetrics metrics(font);
  p.setFont(font);
  const int what = params.displayFlags & (kDisplayNodeNumbers | kDisplayNodeVoltages);
  for (int node = 1; node <= nodes.labelCount && static_cast<size_t>(node) < nodes.labels.size(); ++node) {
    const NodeLabel& label = nodes.labels[static_cast<size_t>(node)];
    if (label.page != params.page || label.domain == kLabelUnused) continue;
    const QRect box = NodeLabelRect(view, node);
    // One wider on each side than the box, since the frame starts one to its left.
    marks.push_back(box.adjusted(-1, 0, 1, 0));
    if (!params.IntersectsPaintRect(box)) continue;
    p.setPen(CosmeticPen(number_slot));
    // Filling with the background hides the wires and parts under the label.
    p.setBrush(ColorSlotBrush(background));
    DrawNodeLabelFrame(p, box, label.domain == kLabelDigital);
    // The number in the node-number colour, from a colon on the value in the voltage colour.
    const std::string text = FormatNodeLabel(label, what, FormatCode{}, OpenAnalysisSolution());
    const size_t colon = text.find(':');
    // Without a colon substr takes the whole text and the rest stays empty; "5:1.2" splits into
    // "5" and ":1.2".
    const QString number = QString::fromStdString(text.substr(0, colon));
    const QString rest = colon == std::string::npos ? QString() : QString::fromStdString(text.substr(colon));
    // Both pieces are centred as one text, so the second can start where the first ends.
    const int left = box.left() + (box.width() - metrics.horizontalAdvance(number) - metrics.horizontalAdvance(rest)) / 2;
    const int baseline = box.top() + metrics.ascent();
    SetNodeNumberTextColor(p, what, number_slot, voltage_slot);
    p.drawText(QPoint(left, baseline), number);
    if (!rest.isEmpty()) {
      p.setPen(ColorSlotColor(voltage_slot));
      p.drawText(QPoint(left + metrics.horizontalAdvance(number), baseline), rest);
    }
  }
}

void DrawPageBorders(CCirDraw& view, PanePaintParams& params) {
  const bool border = (params.displayFlags & kDisplayBorder) != 0;
  const bool title = (params.displayFlags & kDisplayTitle) != 0;
  // Either flag brings up the sheets; only the title flag is passed on, to tell whether title
  // blocks are wanted.
  if (!border && !title) return;
  DrawPageSheets(view, params.context->Painter(), params.page, params.paintRect, params.scale, title);
}
