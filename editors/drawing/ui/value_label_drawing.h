// The analysis values on a schematic pane (currents, powers, conditions, built by
// editors/schematic/value_labels.h): each a boxed text at its anchor plus the user's offset, in
// the Current or the Power/Condition font; and the pointer's side of them, finding the label
// under a point and moving it there.
#pragma once

#include <QPoint>

class CCirDraw;
struct PanePaintParams;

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
