#include "editors/drawing/ui/value_label_drawing.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_set>
#include <vector>

#include <QFontMetrics>
#include <QPainter>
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
  return (label.kind & kValueCurrent) != 0 ? data.currentFont : data.powerFont;
}

// The text's box in eighths: from the anchor, as wide as its widest line plus 4, a line height
// a line.
QRect LabelBox(const QFont& font, const QStringList& lines, QPoint anchor) {
  const QFontMetrics metrics(font);
  int width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  return QRect(anchor, QSize(width + 4, metrics.lineSpacing() * static_cast<int>(lines.size())));
}

// Pane-relative client pixels to eighths of the pane's page.
QPoint PaneEighths(const CCirDraw& view, const QPoint& point, int pane) {
  const QPoint origin = view.PaneScrollPos(pane);
  const QPoint local = point - view.PaneRect(pane).topLeft();
  return {static_cast<int>(local.x() * view.zoom) + origin.x(), static_cast<int>(local.y() * view.zoom) + origin.y()};
}

}  // namespace

bool ValueDisplaysOn(const CCirDraw& view) { return view.showCurrent != 0 || view.showPower != 0 || view.showCondition != 0; }

void DrawPageValueLabels(CCirDraw& view, PanePaintParams& params) {
  if (!ValueDisplaysOn(view) || Labels(view).empty()) return;
  const CircuitWindowData& data = view.Document().windowData;
  const int background = view.backgroundSlot;
  const int select_slot = SwapIfBackgroundColor(background, data.selectColor);
  const auto live = LiveComponents(view);
  QPainter& p = params.context->Painter();
  for (ValueLabel& label : Labels(view)) {
    if (live.count(label.item) == 0 || label.item->page != params.page) continue;
    label.textRect = {};
    const std::string text =
        ValueLabelText(label, view.showCurrent != 0, view.showPower != 0, view.showCondition != 0);
    if (text.empty()) continue;
    const QFont& font = FontOfSpec(LabelFontSpec(view, label));
    const QStringList lines = QString::fromStdString(text).split(QStringLiteral("\r\n"));
    const QRect box = LabelBox(font, lines, QPoint(label.x + label.dx, label.y + label.dy));
    label.textRect = {box.left(), box.top(), box.right(), box.bottom()};
    label.signState = label.value >= 0.0 ? 1 : 0;
    if (!box.intersects(params.paintRect)) continue;
    // A selected component's labels take the Select Color.
    const bool selected = (label.item->selection & kSelectedBit) != 0;
    const int slot = selected ? select_slot : SwapIfBackgroundColor(background, LabelFontSpec(view, label).colorSlot);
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
