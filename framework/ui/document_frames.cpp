/*
 * Finds document frames among the client area's subwindows, and shows, sizes and records them.
 * Lookups start at MainDocumentArea and give null when the application, its main window or the
 * area is missing. While the document host reports probing, the active subwindow counts as the top
 * one, and showing maximised turns into fitting to the client area; that state is read anew on
 * each call. GetPlacement and AdjustForFrameEdges form a pair: the second applies the kind of
 * record the first takes.
 */
#include "framework/ui/document_frames.h"

#include <QMdiArea>

#include "framework/ui/document_host.h"
#include "framework/ui/document_window.h"
#include "platform/ui/mdi_main_frame.h"
#include "platform/ui/ui_application.h"

namespace {

bool ProbeShowing() {
  const DocumentHost* host = CurrentDocumentHost();
  return host != nullptr && host->ProbeShowing();
}

QRect ClientRect(const CMDIFrame& frame) {
  const QMdiArea* area = frame.mdiArea();
  return area != nullptr ? area->viewport()->rect() : QRect();
}

IntRect ToIntRect(const QRect& rect) {
  // QRect's right and bottom are the last pixels inside, IntRect's the first outside: a 100 by 50
  // rectangle at (0, 0) has right 99 and bottom 49, and becomes {0, 0, 100, 50}.
  return IntRect{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

// An all-zero record gives a QRect of width and height 0, which AdjustForFrameEdges finds empty
// and does not apply.
QRect ToQRect(const IntRect& rect) { return QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)); }

void RestoreIfMinimized(CMDIFrame& frame) {
  if (frame.isMinimized()) frame.showNormal();
}

}  // namespace

QMdiArea* MainDocumentArea() {
  const UiApplication* application = UiApplication::Current();
  MdiMainFrame* main = application != nullptr ? application->MainWindow() : nullptr;
  return main != nullptr ? &main->MdiClient() : nullptr;
}

CMDIFrame* GetTopDocumentFrame() {
  QMdiArea* area = MainDocumentArea();
  if (area == nullptr) return nullptr;
  // This path checks neither visibility nor the view, so GetTopDocumentView can return null
  // although a frame was found.
  if (ProbeShowing()) return dynamic_cast<CMDIFrame*>(area->activeSubWindow());
  const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
  // StackingOrder lists the bottom window first, so the walk runs backwards to meet the topmost
  // one first.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    // A hidden frame (a plot window closed from its analysis menu's list) is not on top.
    if ((*it)->isHidden()) continue;
    if (CMDIFrame* frame = FindFrameByWindow(*it)) return frame;
  }
  return nullptr;
}

CDraw* GetTopDocumentView() {
  CMDIFrame* frame = GetTopDocumentFrame();
  return frame != nullptr ? frame->view : nullptr;
}

CMDIFrame* FindFrameByWindow(const QWidget* window) {
  QMdiArea* area = MainDocumentArea();
  if (area == nullptr || window == nullptr) return nullptr;
  for (QMdiSubWindow* sub_window : area->subWindowList()) {
    auto* frame = dynamic_cast<CMDIFrame*>(sub_window);
    if (frame != nullptr && frame == window && frame->view != nullptr) return frame;
  }
  return nullptr;
}

void ActivateDocumentFrame(CMDIFrame& frame) {
  QWidget* main = frame.window();
  // A frame without a parent is its own window(); it then skips the main window's steps.
  if (main != nullptr && main != &frame) {
    if (main->isMinimized()) main->showNormal();
    main->raise();
    main->activateWindow();
  }
  RestoreIfMinimized(frame);
  frame.raise();
  if (QMdiArea* area = frame.mdiArea()) area->setActiveSubWindow(&frame);
}

int ShowFrameMaximized(CMDIFrame& frame) {
  if (ProbeShowing()) {
    FitFrameToMDIClient(frame);
    frame.showNormal();
    return kShowNormal;
  }
  frame.raise();
  frame.showMaximized();
  if (QMdiArea* area = frame.mdiArea()) area->setActiveSubWindow(&frame);
  return kShowMaximized;
}

void ShowDocumentFrame(CMDIFrame& frame, int show_command) {
  switch (show_command) {
    case kShowHide:
      frame.hide();
      break;
    case kShowMinimized:
      frame.showMinimized();
      break;
    case kShowMaximized:
      frame.showMaximized();
      break;
    default:
      frame.showNormal();
      break;
  }
}

void FitFrameToMDIClient(CMDIFrame& frame) {
  RestoreIfMinimized(frame);
  if (frame.isMaximized()) frame.showNormal();
  frame.setGeometry(ClientRect(frame));
}

void FitFrameToRightHalf(CMDIFrame& frame) {
  RestoreIfMinimized(frame);
  if (frame.isMaximized()) frame.showNormal();
  const QRect client = ClientRect(frame);
  // A client area of 1000 by 600 puts the frame at x 500 with a size of 500 by 300.
  frame.setGeometry(client.width() / 2, client.top(), client.width() / 2, client.height() / 2);
}

bool OtherFrameIsZoomed(const CDraw& view) {
  if (view.frame == nullptr) return false;
  const CMDIFrame* top = GetTopDocumentFrame();
  return top != nullptr && top != view.frame && top->isMaximized();
}

// ---- The placement of a CMDIFrame

WindowPlacement CMDIFrame::GetPlacement() const {
  const CMDIFrame* top = GetTopDocumentFrame();
  // While another frame is maximised on top, both the state and the normal rectangle are taken
  // from that frame instead of this one.
  const CMDIFrame& source = top != nullptr && top != this && top->isMaximized() ? *top : *this;
  WindowPlacement result;
  result.length = kWindowPlacementLength;
  result.show_command = source.isMaximized() ? kShowMaximized : source.isMinimized() ? kShowMinimized : kShowNormal;
  const QRect normal = source.NormalRect().isValid() ? source.NormalRect() : source.geometry();
  result.normal = ToIntRect(normal);
  return result;
}

void CMDIFrame::AdjustForFrameEdges(const WindowPlacement& place) {
  // GetPlacement always fills in the length, so 0 means a record without a placement; the frame is
  // then shown maximised.
  if (place.length == 0) {
    ShowFrameMaximized(*this);
    return;
  }
  // Activated first: activation among maximised frames maximises, and the placement decides.
  raise();
  if (QMdiArea* area = mdiArea()) area->setActiveSubWindow(this);
  QRect normal = ToQRect(place.normal);
  if (!normal.isEmpty()) {
    // The frame goes back to normal before it gets the rectangle, and the recorded state is
    // applied only after that, so a maximised or minimised frame has this rectangle to return to.
    if (isMaximized() || isMinimized()) showNormal();
    if (const QMdiArea* area = mdiArea()) normal = ClampRectToArea(normal, area->viewport()->size());
    setGeometry(normal);
  }
  // A placement recorded as hidden still shows the frame, in its normal state.
  ShowDocumentFrame(*this, place.show_command == kShowHide ? kShowNormal : place.show_command);
}

void CMDIFrame::ShowMaximized() {
  WindowPlacement place = GetPlacement();
  place.show_command = kShowMaximized;
  AdjustForFrameEdges(place);
}
