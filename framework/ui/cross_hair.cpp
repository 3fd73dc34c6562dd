#include "framework/ui/cross_hair.h"

#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/program_state.h"
#include "framework/color_slots.h"
#include "framework/ui/dialog_host.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/document_window.h"
#include "framework/ui/draw_context.h"

namespace {

constexpr int kBlackSlotCrossHair = 0;
constexpr int kWhiteSlotCrossHair = 15;

CDraw* showing_view = nullptr;
bool suspended = false;
bool blocked = false;

const ProgramStateJoin kCrossHairReset([] {
  showing_view = nullptr;
  suspended = false;
  blocked = false;
});

// The two lines across the pane through the point.
void DrawLines(DrawContext& context, const QRect& pane, const QPoint& point) {
  const int pen_slot = ColorSlotRgb(kBlackSlotCrossHair) == ColorSlotRgb(kWindowBackgroundSlot) ? kWhiteSlotCrossHair
                                                                                       : kWindowBackgroundSlot;
  const int old_mode = context.SetDrawMode(kDrawModeXorPen);
  const int old_pen = context.SelectPenIndex(pen_slot);
  context.DrawLineClipped(pane.left(), point.y(), pane.right() + 1, point.y());
  context.DrawLineClipped(point.x(), pane.top(), point.x(), pane.bottom() + 1);
  if (old_pen >= 0) context.SelectPenIndex(old_pen);
  context.SetDrawMode(old_mode);
}

// Runs a drawing on the view's own image and shows it.
template <class Draw>
void OnViewImage(CDraw& view, Draw draw) {
  DrawContext context;
  view.GetWindowDC(context);
  draw(context);
  context.Painter().end();
  view.ShowDrawing();
}

// The circuit window on top of the others, or null.
CDraw* FindActiveCircuitView() {
  QMdiArea* area = MainDocumentArea();
  if (area == nullptr) return nullptr;
  const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    auto* frame = dynamic_cast<CMDIFrame*>(*it);
    if (frame != nullptr && frame->view != nullptr &&
        (frame->kind == kWindowSchematic || frame->kind == kWindowTextCircuit)) {
      return frame->view;
    }
  }
  return nullptr;
}

}  // namespace

void DrawCrossHair(CDraw& view, DrawContext& context, const QPoint* point, bool erase) {
  CrossHairState* state = view.CrossHair();
  if (suspended || blocked || state == nullptr || !state->enabled || !context.IsBound()) return;
  if (erase) {
    if (state->Drawn()) DrawLines(context, state->pane, state->point);
    return;
  }
  if (point == nullptr) return;
  QRect pane;
  const int index = view.PaneFromPoint(*point, &pane);
  if (index < 0 || index == view.CrossHairExcludedPane() || pane.isEmpty()) return;
  DrawLines(context, pane, *point);
  state->point = *point;
  state->pane = pane;
  showing_view = &view;
}

void EraseCrossHair(CDraw& view, DrawContext& context) {
  if (&view != showing_view) return;
  DrawCrossHair(view, context, nullptr, true);
  if (CrossHairState* state = view.CrossHair()) state->pane = QRect();
  showing_view = nullptr;
}

void HideCrossHair(CDraw& view) {
  if (&view != showing_view) return;
  OnViewImage(view, [&](DrawContext& context) { EraseCrossHair(view, context); });
}

void ShowCrossHairAtFocus(CDraw& view) {
  CrossHairState* state = view.CrossHair();
  if (state == nullptr || !state->enabled || !view.hasFocus() || state->Drawn()) return;
  const QPoint point = state->point;
  OnViewImage(view, [&](DrawContext& context) { DrawCrossHair(view, context, &point, false); });
}

void TrackCrossHair(CDraw& view, const QPoint& point) {
  CrossHairState* state = view.CrossHair();
  if (state == nullptr || suspended || state->suspendCount > 0 || !state->enabled || !view.hasFocus()) return;
  QRect pane;
  if (view.PaneFromPoint(point, &pane) < 0) return;
  const QPoint on_grid = view.SnapToGrid(point);
  // The one shown (here or in another view) goes first, so XOR lines never pile up.
  if (showing_view != nullptr && showing_view != &view) HideCrossHair(*showing_view);
  OnViewImage(view, [&](DrawContext& context) {
    EraseCrossHair(view, context);
    DrawCrossHair(view, context, &on_grid, false);
  });
}

void SuspendCrossHair(CDraw& view, bool hide) {
  CrossHairState* state = view.CrossHair();
  if (state == nullptr || !state->enabled) return;
  if (state->suspendCount == 0) {
    if (hide && showing_view != nullptr) HideCrossHair(*showing_view);
    // Anything still drawn is left to the drawing that follows: the view no longer keeps it.
    state->pane = QRect();
    if (showing_view == &view) showing_view = nullptr;
    suspended = true;
  }
  ++state->suspendCount;
}

void ResumeCrossHair(CDraw& view) {
  CrossHairState* state = view.CrossHair();
  if (state == nullptr || !state->enabled || state->suspendCount == 0) return;
  if (--state->suspendCount == 0 && suspended) {
    suspended = false;
    // The cursor set where it is makes a mouse move, which draws the cross-hair again.
    QCursor::setPos(QCursor::pos());
  }
}

void ResumeCrossHairFully(CDraw& view) {
  CrossHairState* state = view.CrossHair();
  while (state != nullptr && state->enabled && state->suspendCount > 0) ResumeCrossHair(view);
}

CDraw* CrossHairView() { return showing_view; }

bool CrossHairBlocked() { return blocked; }

void ForgetCrossHair(const CDraw& view) {
  if (showing_view == &view) showing_view = nullptr;
}

void RestoreCrossHairAfterRedraw(CDraw& view, DrawContext& context) {
  const CrossHairState* state = view.CrossHair();
  if (&view == showing_view && state != nullptr && state->Drawn() && !suspended && !blocked) {
    DrawLines(context, state->pane, state->point);
  }
}

// ---- What the dialogs do to the cross-hair (dialog_host.h)

void HideCrossHairForDialog() {
  if (showing_view != nullptr) HideCrossHair(*showing_view);
  blocked = true;
}

void RefreshActiveSchematic() {
  // The block goes whatever window is on top: a dialog that closes never leaves the cross-hair
  // blocked for a schematic that comes to the top later.
  blocked = false;
  CDraw* view = FindActiveCircuitView();
  const CrossHairState* state = view != nullptr ? view->CrossHair() : nullptr;
  if (view != nullptr && view->kind == kWindowSchematic && state != nullptr && state->enabled) view->repaint();
}
