// The value sliders of Dynamic DC: batteries, resistors and the two SPICE sources carry a small
// slider on the schematic while the main window's Dynamic DC mode and the "Show Slider"
// preference are on. The slider's range is the component's SLIDER_MIN to SLIDER_MAX; dragging
// its knob, or the up and down keys with such components selected, set VALUE within it, and the
// operating point follows. This file holds the arithmetic of the slider and its changes to the
// attributes; the schematic view draws it and feeds it the mouse and the keys.
#pragma once

#include <string>

class Circuit;
struct SchematicItem;

// The slider's length along its track, in eighths of a grid step.
constexpr int kSliderLength = 48;

// The step of a slider over `range`: |range| / 50 brought down to a power of ten, with the sign
// of the range; 0 for an empty range.
double SliderStep(double range);

// A slider's bounds and value as read from its attributes.
struct SliderRange {
  double min = 0.0;
  double max = 1.0;
  double value = 0.0;
  bool minChanged = false;
  bool maxChanged = false;
};

// The range as the slider shows it: bounds the wrong way round are exchanged; an empty range
// gets max = min + 1; a value outside the range widens the bound it passes.
SliderRange RepairSliderRange(double min, double max, double value);

// Where the knob sits: 48 x (value - min) / (max - min), truncated toward zero.
int SliderKnobPosition(const SliderRange& range);

// The value at a fraction (0 to 1) of the track, the scale reversed or not: limited to the range
// and brought down onto a multiple of the slider's step.
double SliderValueAt(const SliderRange& range, double fraction, bool reversed);

// The value one step up or down from the present one, limited to the range (not brought onto a
// multiple of the step).
double SteppedSliderValue(const SliderRange& range, bool up);

// Whether the scale runs from max to min for a slider of the orientation code (0 to 7), vertical
// or horizontal in the component's own frame.
bool SliderScaleReversed(bool vertical, int orientation);

// The component's slider range from its SLIDER_MIN, SLIDER_MAX and VALUE, repaired; a repaired
// bound is written back as "%g" (when the attribute exists). False when the component has no
// value slider.
bool ReadSliderRange(Circuit& circuit, SchematicItem& item, SliderRange& range);

// Sets VALUE to the number as "%g" when that differs from its text; true when it changed.
bool SetSliderValue(Circuit& circuit, SchematicItem& item, double value);

// The "%g" text of a slider value.
std::string SliderValueText(double value);
