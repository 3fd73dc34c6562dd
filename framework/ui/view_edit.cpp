// The Edit menu of every view: the slots' defaults and the one-step undo by the code of the last
// action. The views that edit objects or texts supply the operations each code needs.
#include "framework/ui/document_window.h"

#include "platform/ui/command_state.h"

// While this is true, SetUndoAction and SaveViewForUndo leave the recorded action alone; ClearUndo
// and UndoRedo do not look at it.
bool UndoRecordingSuspended = false;

void CDraw::EditCut(bool) {}
void CDraw::EditCopy() {}
void CDraw::EditPaste() {}
void CDraw::EditClear() {}
void CDraw::EditSelectAll() {}
int CDraw::PasteAt(int, int, bool) { return 0; }

void CDraw::UpdateEditCommand(CommandState& state) { state.Enable(false); }

void CDraw::SetUndoAction(int code) {
  if (frame != nullptr && !UndoRecordingSuspended) lastAction = code;
}

void CDraw::ClearUndo(bool marks) {
  if (marks) ClearObjectMarks();
  lastAction = kUndoNothing;
  undoObject = nullptr;
}

// ClearUndo comes first because it resets lastAction and would wipe out the code set after it.
void CDraw::SaveViewForUndo() {
  if (UndoRecordingSuspended) return;
  ClearUndo(true);
  lastAction = kUndoViewSaved;
  savedBox = box;
}

// Swapping makes the undo its own redo: after one call savedBox holds the box just replaced, and
// the next call brings it back.
void CDraw::SwapSavedView() {
  MarkModified();
  std::swap(box, savedBox);
  ClearObjectMarks();
  Redraw(0x10438);
}

void CDraw::Redraw(int) { InvalidateAll(); }

// The first switch handles actions that do not depend on ObjectUndoAllowed; the object actions
// follow once that check has passed.
void CDraw::UndoRedo() {
  if (UndoBlocked()) return;
  if (lastAction == kUndoTextTyped && TextUndo()) return;
  switch (lastAction) {
    case kUndoTextFont:
      SwapTextFont();
      return;
    case kUndoViewSaved:
      SwapSavedView();
      return;
    case kUndoPlotScales:
      SwapSavedScales();
      return;
    case kUndoValueLabel:
      SwapValueLabelOffset();
      return;
    default:
      break;
  }
  if (!ObjectUndoAllowed()) return;
  switch (lastAction) {
    case kUndoObjectsAdded:
      UndoAddedObjects();
      std::swap(box, savedBox);
      MarkModified();
      // The code flips to the opposite action, so repeated calls alternate between undo and redo.
      lastAction = kUndoObjectsDeleted;
      break;
    case kUndoObjectsDeleted:
      RestoreDeletedObjects();
      std::swap(box, savedBox);
      MarkModified();
      lastAction = kUndoObjectsAdded;
      break;
    case kUndoObjectsCut:
      PasteAt(pasteOffset.x(), pasteOffset.y(), true);
      // Set after PasteAt, so this code stands whatever the paste itself records.
      lastAction = kUndoObjectsPasted;
      break;
    case kUndoObjectsPasted:
      EditCut(true);
      lastAction = kUndoObjectsCut;
      break;
    case kUndoObjectEdited:
      SwapUndoObject();
      MarkModified();
      Redraw(0x30438);
      break;
    default:
      break;  // 0, and the codes never set (3, 4, 8, 9)
  }
}
