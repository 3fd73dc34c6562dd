/*
 * Keeps the open views in a singly linked list threaded through their nextView fields, with head,
 * tail and count kept in step by Append and Remove. UpdateDocumentWindows walks that list and
 * performs the actions its flag word asks for; two short helpers call it with fixed flags.
 * FindActiveCircuitWindow asks the MDI area for its stacking order instead of using the list.
 */
#include "framework/ui/window_list.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/item_list.h"
#include "editors/schematic/schematic_object_lists.h"
#include "framework/ui/circuit_window.h"
#include "framework/ui/document_frames.h"
#include "framework/ui/document_window.h"

CDraw* WindowList::head = nullptr;
CDraw* WindowList::tail = nullptr;
int WindowList::count = 0;

void WindowList::Init() {
  head = nullptr;
  tail = nullptr;
  count = 0;
}

// The view must not be in the list already, since linking it again would overwrite its nextView
// and break the chain.
void WindowList::Append(CDraw* view) {
  if (view == nullptr) return;
  if (head == nullptr) {
    view->nextView = nullptr;
    head = tail = view;
  } else if (ListInsertOrder == kListInsertAtHead) {
    view->nextView = head;
    head = view;
  } else {
    view->nextView = nullptr;
    tail->nextView = view;
    tail = view;
  }
  ++count;
}

// Trails one step behind to find the predecessor, as there are no back links. From A, B, C,
// removing B joins A to C and returns C; removing C makes B the tail and returns null, the same
// result as for a view not found.
CDraw* WindowList::Remove(CDraw* view) {
  CDraw* before = nullptr;
  CDraw* found = head;
  while (found != nullptr && found != view) {
    before = found;
    found = found->nextView;
  }
  if (found == nullptr || view == nullptr) return nullptr;
  CDraw* after = view->nextView;
  if (before == nullptr) {
    head = after;
  } else {
    before->nextView = after;
  }
  if (tail == view) tail = before;
  view->nextView = nullptr;
  --count;
  return after;
}

// Compares addresses and never reads through the argument, so it can be asked about a view that is
// already gone.
bool WindowList::IsCircuitWindow(const CDraw* view) {
  for (const CDraw* entry = head; entry != nullptr; entry = entry->nextView) {
    if (entry == view) return true;
  }
  return false;
}

void UpdateDocumentWindows(CMDIFrame* window, int flags) {
  CDraw* view = WindowList::head;
  while (view != nullptr) {
    // Read up front, because closing the frame may take the view and its link away.
    CDraw* next = view->nextView;
    // Comes before the frame test, so schematic views without a frame are marked too.
    if ((flags & kUpdateMeasureSchematicObjects) != 0 && view->kind == kWindowSchematic) {
      if (auto* circuit_view = dynamic_cast<CCTDraw*>(view)) MarkObjectBoxesStale(circuit_view->circuit);
    }
    CMDIFrame* frame = view->frame;
    if (frame == nullptr) {
      view = next;
      continue;
    }
    // An action flag closes just the views that carry its matching bit: 512 closes a view with
    // 0x08 set, but not one with only 0x10.
    const bool close = ((flags & kUpdateCloseAtRunStart) != 0 && (view->flags & kViewCloseAtRunStart) != 0) ||
                       ((flags & kUpdateCloseAtArrange) != 0 && (view->flags & kViewCloseAtArrange) != 0) ||
                       ((flags & kUpdateCloseAtAnalysisEnd) != 0 && (view->flags & kViewCloseAtAnalysisEnd) != 0);
    if (close) {
      view->CloseFrame();
      view = next;
      continue;
    }
    if (view->kind == kWindowSchematic) {
      if ((flags & kUpdateMarkSchematicsModified) != 0) {
        if (auto* circuit_view = dynamic_cast<CCTDraw*>(view)) circuit_view->Edit(kEditSettings);
      }
      if ((flags & kUpdateRedrawSchematics) != 0) view->Redraw(0x20438);
    }
    if ((flags & kUpdateInvalidate) != 0) view->InvalidateAll();
    if ((flags & kUpdateRedrawFrameNow) != 0 && (window == nullptr || window == frame)) frame->repaint();
    if ((flags & kUpdateShow) != 0) frame->show();
    // Runs after the show step, so with both flags given the other frames end up hidden. A null
    // window hides them all.
    if ((flags & kUpdateHideOthers) != 0 && frame != window) {
      if (frame->kind == kWindowSchematic || frame->kind == kWindowTextCircuit) frame->placement = frame->GetPlacement();
      frame->hide();
    }
    view = next;
  }
}

void HideOtherDocumentWindows(CMDIFrame* window) { UpdateDocumentWindows(window, kUpdateHideOthers); }

void MarkAllSchematicObjects() {
  UpdateDocumentWindows(nullptr, kUpdateMeasureSchematicObjects | kUpdateRedrawSchematics | kUpdateInvalidate);
}

CMDIFrame* FindActiveCircuitWindow() {
  QMdiArea* area = MainDocumentArea();
  if (area == nullptr) return nullptr;
  const QList<QMdiSubWindow*> stack = area->subWindowList(QMdiArea::StackingOrder);
  // Qt lists the topmost window last in stacking order, so the walk goes backwards.
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    auto* frame = dynamic_cast<CMDIFrame*>(*it);
    if (frame != nullptr && (frame->kind == kWindowSchematic || frame->kind == kWindowTextCircuit)) return frame;
  }
  return nullptr;
}
