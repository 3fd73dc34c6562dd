#include "editors/drawing/ui/value_label_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include <QFontMetrics>
#include <QPainter>
#include <QRegion>
#include <QStringList>

#include "circuitfiles/circuit_document.h"
#include "editors/drawing/ui/pane_painting.h"
#include "editors/drawing/ui/schematic_text.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/schematic/value_labels.h"
#include "framework/ui/color_slot_pens.h"
#include "framework/ui/draw_context.h"

namespace {

std::vector<ValueLabel>& Labels(CCirDraw& view) { return view.Document().valueLabels; }

// The components of the circuit: a label whose component left the circuit shows nothing.
std::unordered_set<const SchematicItem*> LiveComponents(CCirDraw& view) {
  std::unordered_set<const SchematicItem*> live;
  for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
    if (item->live == 1 && item->kind == kItemComponent) live.insert(item);
  }
  return live;
}

const FontSpec& LabelFontSpec(CCirDraw& view, const ValueLabel& label) {
  const CircuitWindowData& data = view.Document().windowData;
  return (label.kind & kValueCurrent) != 0 ? data.currentFont : data.powerConditionFont;
}

// The text's box in eighths: from the anchor, as wide as its widest line plus 4, a line height
// a line.
QRect LabelBox(const QFont& font, const QStringList& lines, QPoint anchor) {
  const QFontMetrics metrics(font);
  int width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  return QRect(anchor, QSize(width + 4, metrics.lineSpacing() * static_cast<int>(lines.size())));
}

QRect RectOf(const std::array<int32_t, 4>& r) { return QRect(QPoint(r[0], r[1]), QPoint(r[2], r[3])); }

// The text a label shows now, its font and its box in eighths (empty when it shows nothing).
struct LabelLayout {
  QStringList lines;
  QFont font;
  QRect box;
};

LabelLayout LayOutLabel(CCirDraw& view, const ValueLabel& label) {
  LabelLayout layout;
  const std::string text = ValueLabelText(label, view.showCurrent != 0, view.showPower != 0, view.showCondition != 0);
  if (text.empty()) return layout;
  layout.font = FontOfSpec(LabelFontSpec(view, label));
  layout.lines = QString::fromStdString(text).split(QStringLiteral("\r\n"));
  layout.box = LabelBox(layout.font, layout.lines, QPoint(label.x + label.dx, label.y + label.dy));
  return layout;
}

// A rectangle of a pane's page in eighths as client pixels of the pane (covering every pixel it
// touches).
QRect PanePixels(const CCirDraw& view, int pane, const QRect& eighths) {
  const QPoint origin = view.PaneScrollPos(pane);
  const QPoint corner = view.PaneRect(pane).topLeft();
  const double zoom = view.zoom == 0.0 ? 1.0 : view.zoom;
  const auto down = [zoom](int v) { return static_cast<int>(std::floor(v / zoom)); };
  const auto up = [zoom](int v) { return static_cast<int>(std::ceil((v + 1) / zoom)) - 1; };
  return QRect(QPoint(down(eighths.left() - origin.x()), down(eighths.top() - origin.y())) + corner,
               QPoint(up(eighths.right() - origin.x()), up(eighths.bottom() - origin.y())) + corner);
}

// The panes that show pages: every visible one but the text area's.
std::vector<int> SchematicPanes(const CCirDraw& view) {
  std::vector<int> panes;
  for (int pane = 0; pane < kPaneCount; ++pane) {
    if (pane != view.TextPane() && view.IsPaneVisible(pane) && !view.PaneRect(pane).isEmpty()) panes.push_back(pane);
  }
  return panes;
}

// Pane-relative client pixels to eighths of the pane's page.
QPoint PaneEighths(const CCirDraw& view, const QPoint& point, int pane) {
  const QPoint origin = view.PaneScrollPos(pane);
  const QPoint local = point - view.PaneRect(pane).topLeft();
  return {static_cast<int>(local.x() * view.zoom) + origin.x(), static_cast<int>(local.y() * view.zoom) + origin.y()};
}

// One boxed value label: the box filled with the background and framed, the text lines inside it,
// frame and text in the colour of `slot`.
void DrawValueLabelBox(QPainter& p, const QRect& box, const QFont& font, const QStringList& lines, int slot,
                       int background) {
  p.setPen(CosmeticPen(slot));
  p.setBrush(ColorSlotBrush(background));
  p.drawRect(box.adjusted(0, 0, -1, -1));
  p.setFont(font);
  p.setPen(ColorSlotColor(slot));
  const QFontMetrics metrics(font);
  int y = box.top() + metrics.ascent();
  for (const QString& line : lines) {
    p.drawText(QPoint(box.left() + 2, y), line);
    y += metrics.lineSpacing();
  }
}

// One label of a component on the pane's page: laid out anew (its box kept in eighths for the hit
// test and the next erase), and drawn when it touches the painted part, in its font's colour or,
// for a selected component, in `select_slot`.
void DrawValueLabel(CCirDraw& view, PanePaintParams& params, ValueLabel& label, int select_slot) {
  label.textRect = {};
  const LabelLayout layout = LayOutLabel(view, label);
  if (layout.box.isEmpty()) return;
  const QRect box = layout.box;
  label.textRect = {box.left(), box.top(), box.right(), box.bottom()};
  label.signState = label.value >= 0.0 ? 1 : 0;
  if (!params.IntersectsPaintRect(box)) return;
  // A selected component's labels take the Select Color.
  const int background = view.backgroundSlot;
  const bool selected = (label.item->selection & kSelectedBit) != 0;
  const int slot = selected ? select_slot : SwapIfBackgroundColor(background, LabelFontSpec(view, label).colorSlot);
  DrawValueLabelBox(params.context->Painter(), box, layout.font, layout.lines, slot, background);
}

// Every label over every pane that shows a page (the text pane left out), nothing else drawn.
void DrawValueLabelsInPanes(CCirDraw& view, DrawContext& context) {
  const ValueLabelPaintScope only(ValueLabelPaint::only);
  for (const int pane : SchematicPanes(view)) {
    PanePaintParams params;
    InitPanePaint(view, context, params, pane);
    params.displayFlags = view.displayFlags;
    params.pageCount = view.PageCount();
    params.update = view.PaneRect(pane);
    PaintSchematicPane(view, params);
  }
}

}  // namespace

bool ValueDisplaysOn(const CCirDraw& view) { return view.showCurrent != 0 || view.showPower != 0 || view.showCondition != 0; }

void DrawPageValueLabels(CCirDraw& view, PanePaintParams& params) {
  if (!ValueDisplaysOn(view) || Labels(view).empty()) return;
  const int select_slot = SwapIfBackgroundColor(view.backgroundSlot, view.Document().windowData.selectColor);
  const auto live = LiveComponents(view);
  for (ValueLabel& label : Labels(view)) {
    if (live.count(label.item) == 0 || label.item->page != params.page) continue;
    DrawValueLabel(view, params, label, select_slot);
  }
}

int HitTestValueLabel(CCirDraw& view, const QPoint& point) {
  const int pane = view.PaneFromPoint(point, nullptr);
  std::vector<ValueLabel>& labels = Labels(view);
  if (pane < 0 || pane == view.TextPane() || !ValueDisplaysOn(view) || labels.empty()) return -1;
  const QPoint at = PaneEighths(view, point, pane);
  const int page = view.paneCurrentPage[static_cast<size_t>(pane)];
  const auto live = LiveComponents(view);
  for (int i = static_cast<int>(labels.size()) - 1; i >= 0; --i) {
    const ValueLabel& label = labels[static_cast<size_t>(i)];
    if (live.count(label.item) == 0 || label.item->page != page) continue;
    const QRect box(QPoint(label.textRect[0], label.textRect[1]), QPoint(label.textRect[2], label.textRect[3]));
    if (!box.isEmpty() && box.contains(at)) return i;
  }
  return -1;
}

QPoint ValueLabelGrab(CCirDraw& view, int index, const QPoint& point) {
  std::vector<ValueLabel>& labels = Labels(view);
  const int pane = view.PaneFromPoint(point, nullptr);
  if (pane < 0 || index < 0 || static_cast<size_t>(index) >= labels.size()) return {};
  const ValueLabel& label = labels[static_cast<size_t>(index)];
  return PaneEighths(view, point, pane) - QPoint(label.x + label.dx, label.y + label.dy);
}

void MoveValueLabel(CCirDraw& view, int index, const QPoint& point, QPoint grab) {
  std::vector<ValueLabel>& labels = Labels(view);
  const int pane = view.PaneFromPoint(point, nullptr);
  if (pane < 0 || pane == view.TextPane() || !ValueDisplaysOn(view) || index < 0 ||
      static_cast<size_t>(index) >= labels.size()) {
    return;
  }
  ValueLabel& label = labels[static_cast<size_t>(index)];
  const QPoint at = PaneEighths(view, point, pane) - grab;
  label.dx = at.x() - label.x;
  label.dy = at.y() - label.y;
  view.InvalidateAll();
}

int ValueLabelArrows::CurrentArrowDirection(const SchematicItem& item, int x, int y) const {
  if (!ValueDisplaysOn(view_)) return 0;
  // Transistors, transformers and lines carry a current at each terminal: the arrow shows the
  // one labelled nearest its corner.
  static constexpr int kManyTerminals[] = {6, 7, 8, 9, 10, 15, 24, 25, 36, 38, 48};
  const int definition = item.Definition();
  const bool many = std::find(std::begin(kManyTerminals), std::end(kManyTerminals), definition) != std::end(kManyTerminals);
  const ValueLabel* chosen = nullptr;
  int best = 0;
  for (const ValueLabel& label : Labels(view_)) {
    if (label.item != &item || (label.kind & kValueCurrent) == 0) continue;
    if (!many) {
      chosen = &label;
      break;
    }
    const int distance = std::abs(label.x - x) + std::abs(label.y - y);
    if (chosen == nullptr || distance < best) {
      chosen = &label;
      best = distance;
    }
  }
  if (chosen == nullptr) return 0;
  return chosen->value < 0.0 ? -1 : 1;
}

QRect ValueLabelEraseRect(const QRect& old_box, const QRect& new_box) {
  if (old_box.isEmpty()) return {};
  if (!new_box.isEmpty() && new_box.left() == old_box.left() && new_box.top() == old_box.top() &&
      new_box.bottom() == old_box.bottom()) {
    // The new text covers the box up to its own right edge.
    if (new_box.right() >= old_box.right()) return {};
    return QRect(QPoint(new_box.right() + 1, old_box.top() - 1), QPoint(old_box.right() + 1, old_box.bottom() + 1));
  }
  return old_box.adjusted(-1, -1, 1, 1);
}

void RedrawValueLabels(CCirDraw& view, const std::vector<ValueLabel>* previous) {
  DrawContext context;
  view.GetWindowDC(context);
  if (!context.IsBound()) return;
  std::vector<ValueLabel>& labels = Labels(view);
  const auto live = LiveComponents(view);
  const std::vector<int> panes = SchematicPanes(view);
  const bool shown = ValueDisplaysOn(view);
  if (previous != nullptr) {
    // The erase pass: what the old labels covered and the new ones leave bare.
    QRegion erased;
    for (size_t i = 0; i < previous->size(); ++i) {
      const ValueLabel& old = (*previous)[i];
      const bool alive = live.count(old.item) != 0;
      ValueLabel* now = i < labels.size() && labels[i].item == old.item && labels[i].kind == old.kind ? &labels[i] : nullptr;
      const QRect new_box = now != nullptr && alive && shown ? LayOutLabel(view, *now).box : QRect();
      const QRect erase = ValueLabelEraseRect(RectOf(old.textRect), new_box);
      // The label takes its new box: the repaint keeps out of it.
      if (now != nullptr) {
        now->textRect = new_box.isEmpty() ? std::array<int32_t, 4>{}
                                          : std::array<int32_t, 4>{new_box.left(), new_box.top(), new_box.right(), new_box.bottom()};
      }
      if (erase.isEmpty()) continue;
      for (const int pane : panes) {
        // A label of a part gone from the circuit is erased wherever it may stand.
        if (alive && old.item->page != view.paneCurrentPage[static_cast<size_t>(pane)]) continue;
        erased += PanePixels(view, pane, erase).intersected(view.PaneRect(pane));
      }
    }
    for (const QRect& r : erased) context.FillRect(r, view.backgroundSlot);
  }
  // The schematic again with the labels kept out of its clip: every part is drawn anew, so one
  // whose current turned shows its arrow the other way. Then the labels over it.
  {
    const ValueLabelPaintScope kept(ValueLabelPaint::kept);
    view.PaintPanesInto(context, view.rect());
  }
  if (shown) DrawValueLabelsInPanes(view, context);
  view.update();
}

QRegion ValueLabelPixels(CCirDraw& view, int pane) {
  QRegion region;
  if (!ValueDisplaysOn(view)) return region;
  const int page = view.paneCurrentPage[static_cast<size_t>(pane)];
  const auto live = LiveComponents(view);
  const QPoint origin = view.PaneScrollPos(pane);
  const QPoint corner = view.PaneRect(pane).topLeft();
  const double zoom = view.zoom == 0.0 ? 1.0 : view.zoom;
  // Only the pixels wholly inside a label: one its frame or a neighbour shares is painted anew
  // and the label drawn over it again.
  const auto in_from = [zoom](int v) { return static_cast<int>(std::ceil(v / zoom)) + 1; };
  const auto in_to = [zoom](int v) { return static_cast<int>(std::floor((v + 1) / zoom)) - 2; };
  for (const ValueLabel& label : Labels(view)) {
    const QRect box = RectOf(label.textRect);
    if (box.isEmpty() || live.count(label.item) == 0 || label.item->page != page) continue;
    const QRect inside(QPoint(in_from(box.left() - origin.x()), in_from(box.top() - origin.y())) + corner,
                       QPoint(in_to(box.right() - origin.x()), in_to(box.bottom() - origin.y())) + corner);
    if (!inside.isEmpty()) region += inside;
  }
  return region;
}
