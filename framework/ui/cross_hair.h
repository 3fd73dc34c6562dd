// The full-window cross-hair of circuit views: two XOR lines across the pane under the mouse,
// so drawing them again erases them. Only one view shows a cross-hair at a time. It is erased
// before anything else draws in the view (SuspendCrossHair ... ResumeCrossHair, which nest) and
// blocked while a dialog is open.
#pragma once

#include <QPoint>
#include <QRect>

class CDraw;
class DrawContext;

// The cross-hair of one view.
struct CrossHairState {
  bool enabled = false;  // the view's display option
  int suspendCount = 0;
  QRect pane;            // the pane it was drawn across; empty while none is drawn
  QPoint point;          // where it was drawn last
  bool Drawn() const { return !pane.isEmpty(); }
};

// Draws the cross-hair at a point (or with `erase`, draws the one shown again, which removes
// it). Does nothing while suspended or blocked, or when the view's option is off.
void DrawCrossHair(CDraw& view, DrawContext& context, const QPoint* point, bool erase);
// Removes the cross-hair of the view that shows it (when that is this view).
void EraseCrossHair(CDraw& view, DrawContext& context);
void HideCrossHair(CDraw& view);
// Draws the cross-hair at its last point when the view has the focus.
void ShowCrossHairAtFocus(CDraw& view);
// Moves the cross-hair to the mouse point, on the view's grid.
void TrackCrossHair(CDraw& view, const QPoint& point);
void SuspendCrossHair(CDraw& view, bool hide);
void ResumeCrossHair(CDraw& view);
void ResumeCrossHairFully(CDraw& view);

// The view that shows a cross-hair now, or null.
CDraw* CrossHairView();
// Whether a dialog blocks the cross-hair.
bool CrossHairBlocked();

// A view goes: it no longer shows a cross-hair.
void ForgetCrossHair(const CDraw& view);
// A view's image was drawn afresh: its cross-hair, if it shows one, is drawn on it again.
void RestoreCrossHairAfterRedraw(CDraw& view, DrawContext& context);
