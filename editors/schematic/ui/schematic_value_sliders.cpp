/*
 * Places, draws and operates the sliders that set a component's VALUE on the schematic page.
 * Painting and hit testing both walk the circuit's item list and ask ValueSliderOf for the
 * geometry afresh, so nothing is cached between calls. A hit passes that geometry to
 * SetValueFromSlider, which turns the point into a fraction of the track and then into a value.
 * Key stepping needs no geometry and works from the range alone. Both ways of changing a value
 * compare it as text first, keep the item for undo, and then write it.
 */
#include "editors/schematic/ui/schematic_value_sliders.h"

#include <algorithm>

#include <QPainter>

#include "circuit/component_pins.h"
#include "circuit/schematic_item.h"
#include "editors/components/component_placement.h"
#include "editors/components/value_sliders.h"
#include "editors/schematic/schematic_object_lists.h"
#include "editors/schematic/ui/schematic_dynamic_dc.h"
#include "editors/schematic/ui/schematic_window.h"
#include "editors/drawing/ui/schematic_text.h"
#include "plots/open_analysis.h"

namespace {

// A point of the component's own frame (eighths from its position) on the page.
QPoint SliderPointOnPage(const SchematicItem& item, int x, int y) {
  const GridPoint turned = RotatePoint(item.orientation, x, y);
  // Only the offset is turned; the position is in grid units, eight eighths each. With x1 = 10, y1
  // = 5 and a turned offset of (16, 0) the result is (96, 40).
  return {item.x1 * 8 + turned.x, item.y1 * 8 + turned.y};
}

}  // namespace

bool ValueSliderOf(CCirDraw& view, SchematicItem& item, ValueSliderPlace& place) {
  // These tests come before the range is read, because reading can rewrite the item's attributes.
  if (!DynamicDcSlidersShown() || item.kind != kItemComponent || item.live == 0 || !HasValueSlider(item.component)) {
    return false;
  }
  SliderRange range;
  if (!ReadSliderRange(view.circuit, item, range)) return false;
  // The slider runs across the pins in the component's own frame when its first two pins are
  // stacked the other way from the one its orientation turned them to.
  const GridPoint a = PinPosition(&item, 0);
  const GridPoint b = PinPosition(&item, 1);
  const int dx = std::abs(b.x - a.x);
  const int dy = std::abs(b.y - a.y);
  // The odd orientation bit undoes the turn seen in the page positions. Pins 4 apart in y at
  // orientation 0 give true; pins 4 apart in x at orientation 1 give true as well.
  const bool vertical = (dx < dy) != ((item.orientation & 1) != 0);
  const int knob = SliderKnobPosition(range);
  QPoint k1, k2;
  if (vertical) {
    place.trackStart = SliderPointOnPage(item, 16, 0);
    place.trackEnd = SliderPointOnPage(item, 16, kSliderLength);
    // The knob spans 16 across the track, centred on it, and 8 along it. Turning may swap the
    // corners, hence the normalizing below.
    k1 = SliderPointOnPage(item, 8, knob - 4);
    k2 = SliderPointOnPage(item, 24, knob + 4);
  } else {
    place.trackStart = SliderPointOnPage(item, 0, 16);
    place.trackEnd = SliderPointOnPage(item, kSliderLength, 16);
    k1 = SliderPointOnPage(item, knob - 4, 8);
    k2 = SliderPointOnPage(item, knob + 4, 24);
  }
  place.knob = QRect(k1, k2).normalized();
  // Taken from the turned ends, so it is the page's axis, whereas `vertical` belongs to the
  // component's own frame.
  place.alongY = place.trackStart.x() == place.trackEnd.x();
  place.hit = QRect(place.trackStart, place.trackEnd).normalized();
  place.hit = place.alongY ? place.hit.adjusted(-8, 0, 8, 0) : place.hit.adjusted(0, -8, 0, 8);
  place.reversed = SliderScaleReversed(vertical, item.orientation);
  return true;
}

void DrawValueSlider(QPainter& painter, const ValueSliderPlace& place) {
  painter.setPen(CosmeticPen(0));
  painter.drawLine(place.trackStart, place.trackEnd);
  // The knob as a raised button face.
  painter.setBrush(QColor(192, 192, 192));
  painter.drawRect(place.knob);
  // White goes over two sides of the outline just drawn, so this must follow the rectangle.
  painter.setPen(QColor(255, 255, 255));
  painter.drawLine(place.knob.topLeft(), place.knob.topRight());
  painter.drawLine(place.knob.topLeft(), place.knob.bottomLeft());
}

void DrawValueSliders(CCirDraw& view, QPainter& painter, int page, const QRect& paint_rect) {
  if (!DynamicDcSlidersShown()) return;
  for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
    if (item->page != page) continue;
    ValueSliderPlace place;
    if (ValueSliderOf(view, *item, place) && place.hit.intersects(paint_rect)) DrawValueSlider(painter, place);
  }
}

bool HitTestValueSlider(CCirDraw& view, QPoint eighths, int page) {
  if (!DynamicDcSlidersShown() || OpenAnalysisKind() != -1) return false;
  bool hit = false;
  for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
    if (item->page != page) continue;
    ValueSliderPlace place;
    if (!ValueSliderOf(view, *item, place) || !place.hit.contains(eighths)) continue;
    // The search goes on after a hit: where sliders overlap, each one under the point is set. A
    // hit counts even if the value stays the same.
    hit = true;
    SetValueFromSlider(view, *item, eighths, place);
  }
  return hit;
}

// `place` must come from a successful ValueSliderOf for this item, as the result of reading the
// range is not checked here.
void SetValueFromSlider(CCirDraw& view, SchematicItem& item, QPoint eighths, const ValueSliderPlace& place) {
  SliderRange range;
  ReadSliderRange(view.circuit, item, range);
  // The fraction of the track from its start (its low end on the page).
  const QRect track = QRect(place.trackStart, place.trackEnd).normalized();
  // A QRect built from two points includes both, so its height is one more than their distance.
  // For a track from y 80 down to 112, y 88 gives 8 / 32 = 0.25. The maximum with 1 prevents
  // division by zero.
  double fraction = place.alongY ? double(eighths.y() - track.top()) / std::max(1, track.height() - 1)
                                 : double(eighths.x() - track.left()) / std::max(1, track.width() - 1);
  // A point beyond either end gives the value at that end.
  fraction = std::clamp(fraction, 0.0, 1.0);
  const double value = SliderValueAt(range, fraction, place.reversed);
  const std::string old_value = SliderValueText(range.value);
  // Movements too small to alter the written value leave undo, selection and circuit untouched.
  if (SliderValueText(value) == old_value) return;
  view.KeepForUndo(EditUndo::kObject, &item);
  if (SetSliderValue(view.circuit, item, value)) {
    item.boxStale = 1;
    // The loop also clears this item, so its own bit is set afterwards; other selection bits
    // survive.
    for (SchematicItem* other = view.circuit.items.head; other != nullptr; other = other->next) other->selection &= ~kSelectedBit;
    item.selection |= kSelectedBit;
    view.Edit(kEditCircuit);
    view.Redraw(kRedrawPaint | kRedrawRangeAll | kRedrawErase);
  }
}

bool StepSelectedSliders(CCirDraw& view, bool up) {
  // Requires only the mode itself, so the keys also work while the sliders are hidden.
  if (!DynamicDcOn() || OpenAnalysisKind() != -1) return false;
  bool changed = false;
  for (SchematicItem* item = view.circuit.items.head; item != nullptr; item = item->next) {
    if (item->kind != kItemComponent || item->live == 0 || (item->selection & kSelectedBit) == 0) continue;
    SliderRange range;
    if (!ReadSliderRange(view.circuit, *item, range)) continue;
    const double value = SteppedSliderValue(range, up);
    if (SliderValueText(value) == SliderValueText(range.value)) continue;
    view.KeepForUndo(EditUndo::kObject, item);
    if (SetSliderValue(view.circuit, *item, value)) {
      item->boxStale = 1;
      changed = true;
    }
  }
  // One edit notice and one repaint serve all the stepped components.
  if (changed) {
    view.Edit(kEditCircuit);
    view.Redraw(kRedrawPaint | kRedrawRangeAll | kRedrawErase);
  }
  return changed;
}
