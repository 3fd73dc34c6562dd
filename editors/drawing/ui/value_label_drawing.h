// The analysis values on a schematic pane (currents, powers, conditions, built by
// editors/schematic/value_labels.h): each a boxed text at its anchor plus the user's offset, in
// the Current or the Power/Condition font; and the pointer's side of them, finding the label
// under a point and moving it there.
#pragma once

#include <vector>

#include <QPoint>
#include <QRect>
#include <QRegion>

#include "circuit/ui/shape_render.h"

class CCirDraw;
struct PanePaintParams;
struct ValueLabel;

// Whether any of the three value displays (Current, Power, Condition) is on.
bool ValueDisplaysOn(const CCirDraw& view);

// Draws the labels of the components on the pane's page when a value display is on; each
// label keeps the rectangle it was drawn in (eighths) for the hit test.
void DrawPageValueLabels(CCirDraw& view, PanePaintParams& params);

// The topmost label under a client point of a pane showing a page, or -1.
int HitTestValueLabel(CCirDraw& view, const QPoint& point);

// Moves label `index` so that its top-left corner lies `grab` eighths up and left of the client
// point (its offset changes, its anchor stays) and repaints.
void MoveValueLabel(CCirDraw& view, int index, const QPoint& point, QPoint grab = {});

// Where in label `index` (eighths from its top-left corner) the client point lies.
QPoint ValueLabelGrab(CCirDraw& view, int index, const QPoint& point);

// The current arrows of the parts' shapes while a value display is on: a part shows the current
// of its first current label (a transistor or a line, of the label nearest the arrow), the arrow
// turned round when that current is negative; no arrow without a current label.
class ValueLabelArrows final : public CurrentArrowSource {
 public:
  explicit ValueLabelArrows(CCirDraw& view) : view_(view) {}
  int CurrentArrowDirection(const SchematicItem& item, int x, int y) const override;

 private:
  CCirDraw& view_;
};

// What the erase pass of a label takes off the screen, in eighths: nothing when it was not drawn;
// with the same left, top and bottom and a text still shown, only the strip its shorter text no
// longer covers (nothing when it did not get shorter); else the whole old box, widened by 1.
QRect ValueLabelEraseRect(const QRect& old_box, const QRect& new_box);

// Shows the labels after their values changed (a step of the run animation, the Dynamic DC
// operating point after an edit). With the labels as they were last drawn (`previous`, from
// before the rebuild) the erase pass goes first: each label's old box is erased where its new
// one does not cover it, and a part whose current changed sign is drawn again, so that its arrow
// turns. Then the schematic is repainted with the labels kept out of its clip (their pixels are
// left alone) and every label is drawn over it. Without `previous` only the repaint and the
// labels.
void RedrawValueLabels(CCirDraw& view, const std::vector<ValueLabel>* previous);

// The client pixels of the labels drawn last on the pane's page (none while no value display is
// on): what a paint with the labels kept leaves alone.
QRegion ValueLabelPixels(CCirDraw& view, int pane);
