/*
 * Turns a component's attribute texts into an ordered range, maps that range to a knob position
 * and back, and writes values as short text. ReadSliderRange comes first, because the mapping
 * functions divide by the span or clamp to the bounds and so need min below max, which its repair
 * sets up. SetSliderValue then stores the value that a drag or a step produced.
 */
#include "editors/components/value_sliders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/schematic_item.h"
#include "editors/components/component_placement.h"
#include "expr/constant_expression.h"
#include "plots/open_analysis.h"

double SliderStep(double range) {
  double d = std::fabs(range) / 50.0;
  if (d == 0.0) return 0.0;
  const int e = static_cast<int>(std::log10(d));
  // The cast truncates toward zero, so for d below 1 the exponent can be one too high; the search
  // over neighbouring decades corrects it. A range of 1 gives d = 0.02 and e = -1, and the loop
  // settles on 0.01; a range of 1000 gives d = 20 and a step of 10.
  for (int l = e - 2; l <= e + 2; ++l) {
    const double low = std::pow(10.0, l);
    if (low <= d && d < std::pow(10.0, l + 1)) {
      d = low;
      break;
    }
  }
  return range < 0.0 ? -d : d;
}

SliderRange RepairSliderRange(double min, double max, double value) {
  SliderRange range{min, max, value, false, false};
  if (range.min > range.max) {
    std::swap(range.min, range.max);
    range.minChanged = range.maxChanged = true;
  }
  if (range.min == range.max) {
    range.max = range.min + 1.0;
    range.maxChanged = true;
  }
  // Runs after the empty-range repair, so 0 to 0 with a value of 5 first becomes 0 to 1 and then 0
  // to 5.
  if (value < range.min) {
    range.min = value;
    range.minChanged = true;
  }
  if (value > range.max) {
    range.max = value;
    range.maxChanged = true;
  }
  return range;
}

int SliderKnobPosition(const SliderRange& range) {
  // Needs max above min. A value of 250 in 0 to 1000 sits at 48 x 250 / 1000 = 12.
  return static_cast<int>(kSliderLength * (range.value - range.min) / (range.max - range.min));
}

double SliderValueAt(const SliderRange& range, double fraction, bool reversed) {
  const double span = range.max - range.min;
  double t = reversed ? range.max - fraction * span : range.min + fraction * span;
  t = std::clamp(t, range.min, range.max);
  // For 0 to 1000 the step is 10, so a fraction of 0.257 gives 257 and then 250.
  const double step = SliderStep(span);
  // A tiny margin keeps a value that lies on a step (250 of 0 to 1000) from dropping below it.
  if (step != 0.0) t = std::floor(t / step + 1e-9) * step;
  return t;
}

double SteppedSliderValue(const SliderRange& range, bool up) {
  const double step = SliderStep(range.max - range.min);
  // From 995 in 0 to 1000, a step up reaches 1005 and is held at 1000.
  return std::clamp(range.value + (up ? step : -step), range.min, range.max);
}

bool SliderScaleReversed(bool vertical, int orientation) {
  if (vertical) return orientation == 1 || orientation == 2 || orientation == 4 || orientation == 5;
  return orientation == 2 || orientation == 3 || orientation == 5 || orientation == 6;
}

std::string SliderValueText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

bool ReadSliderRange(Circuit& circuit, SchematicItem& item, SliderRange& range) {
  if (!HasValueSlider(item.component)) return false;
  ComponentAttribute* min_attribute = nullptr;
  ComponentAttribute* max_attribute = nullptr;
  const double min = ParseValue(GetAttributeValue(&item, kAttrSliderMin, &min_attribute), FieldExpressionContext());
  const double max = ParseValue(GetAttributeValue(&item, kAttrSliderMax, &max_attribute), FieldExpressionContext());
  const double value = ParseValue(GetAttributeValue(&item, kAttrValue), FieldExpressionContext());
  range = RepairSliderRange(min, max, value);
  // The attribute text keeps six significant digits, while `range` goes back to the caller with
  // the full number.
  if (range.minChanged && min_attribute != nullptr) SetAttribute(circuit, item, kAttrSliderMin, SliderValueText(range.min));
  if (range.maxChanged && max_attribute != nullptr) SetAttribute(circuit, item, kAttrSliderMax, SliderValueText(range.max));
  return true;
}

bool SetSliderValue(Circuit& circuit, SchematicItem& item, double value) {
  ComponentAttribute* attribute = nullptr;
  const std::string old_text = GetAttributeValue(&item, kAttrValue, &attribute);
  const std::string text = SliderValueText(value);
  // Texts are compared, not numbers: a VALUE of 1k set to 1000 is rewritten as 1000 and counts as
  // a change.
  if (attribute == nullptr || old_text == text) return false;
  SetAttribute(circuit, item, kAttrValue, text);
  return true;
}
