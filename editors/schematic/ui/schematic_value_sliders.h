// The value sliders of the Dynamic DC mode on a schematic: where a component's slider lies,
// drawing it, a press on it setting the component's VALUE, and the up and down keys stepping the
// VALUE of the selected components. The arithmetic is in editors/components/value_sliders.h.
#pragma once

#include <QPoint>
#include <QRect>

class CCirDraw;
class QPainter;
struct SchematicItem;

// A component's slider on its page, in eighths: the track's ends, the knob and the hit rectangle
// (the track widened by 8 across it), and whether its value grows from `trackEnd` to
// `trackStart` (a reversed scale).
struct ValueSliderPlace {
  QPoint trackStart;
  QPoint trackEnd;
  QRect knob;
  QRect hit;
  bool reversed = false;
  bool alongY = false;  // the track runs along the page's Y axis
};

// The slider of a component while sliders are shown (Dynamic DC with "Show Slider"); false for a
// component without one. Reading the range repairs its bounds in the attributes.
bool ValueSliderOf(CCirDraw& view, SchematicItem& item, ValueSliderPlace& place);

// Draws one slider: its track and its knob as a raised button face.
void DrawValueSlider(QPainter& painter, const ValueSliderPlace& place);
// Draws the sliders of the components on a page.
void DrawValueSliders(CCirDraw& view, QPainter& painter, int page, const QRect& paint_rect);

// A left press (or a drag) at a point of a page, in eighths: the slider under it sets its
// component's VALUE from the point. True when a slider was hit.
bool HitTestValueSlider(CCirDraw& view, QPoint eighths, int page);
// The component's VALUE from the point of its slider (eighths on its page): the slider's value
// there, kept for undo; the component becomes the one selected object when the value changed.
void SetValueFromSlider(CCirDraw& view, SchematicItem& item, QPoint eighths, const ValueSliderPlace& place);

// The up (true) or down key: every selected component with a slider steps its VALUE. True when
// any changed.
bool StepSelectedSliders(CCirDraw& view, bool up);
