/*
 * Carries out the editor's commands on the object list in ShapeEditor(), using the selected flag
 * to choose what they act on. Cut, Clear, Paste, Mirror and the orientation commands leave an undo
 * record through SetShapeUndo, with whatever taking the edit back needs: an offset, the removed
 * objects or an opposite command. UndoShapeEdit mostly runs the opposite edit, which leaves its
 * own record, so a second call can redo the first. Several records act on whatever is selected, so
 * commands that add objects leave just the new ones selected.
 */
#include "libraries/shapes/shape_edit_commands.h"

#include <cmath>

#include "circuit/shape_geometry.h"
#include "circuit/shape_selection.h"
#include "libraries/shapes/shape_editor_state.h"

namespace {

int SelectedCount() {
  int n = 0;
  for (const ShapeObject* o = ShapeEditor().objects.head; o != nullptr; o = o->next) {
    if ((o->flags & kShapeObjectSelected) != 0) ++n;
  }
  return n;
}

// Moves the selected objects into the list (emptied first) so that the top-left of their true
// bounds lands at (6, 6); the stored offset puts them back.
bool MoveSelectionInto(ShapeObjectList& target) {
  ShapeEditorState& s = ShapeEditor();
  ShapeRect b;
  if (SelectionBounds(s.objects, &b, 1) == 0) return false;
  // SelectionBounds starts 3 units before the true corner. With a true left of 40, b.left is 37,
  // the offset is -34 and the objects land at 6; the stored offset is then 34, and 6 + 34 gives 40
  // again.
  CopySelectedShapeObjects(target, s.objects, {3 - b.left, 3 - b.top}, kCopyEmptiesTarget | kCopyDeletesSource);
  s.storedOffset = {b.left - 3, b.top - 3};
  return true;
}

// Shared by Cut and the Undo of a paste. The selection is counted first so that an empty one
// leaves the undo record and the clipboard as they are.
bool CutForUndo() {
  ShapeEditorState& s = ShapeEditor();
  if (SelectedCount() == 0) return false;
  SetShapeUndo(ShapeUndo::kCut);
  return MoveSelectionInto(s.clipboard);
}

// Shared by Paste and the Undo of a cut. It leaves pasteCount alone, so an Undo does not shift
// later pastes.
bool PasteAt(ShapePoint offset) {
  ShapeEditorState& s = ShapeEditor();
  if (s.clipboard.head == nullptr) return false;
  SetShapeUndo(ShapeUndo::kPaste);
  s.storedOffset = offset;
  // Deselecting the old objects leaves just the pasted ones selected, and those are what
  // CutForUndo takes out when the paste is undone.
  MarkAllShapeObjects(s.objects, 0);
  for (const ShapeObject* o = s.clipboard.head; o != nullptr; o = o->next) {
    NewShapeObject(s.objects, ShapeObjectData(*o), offset, o->kind,
                   static_cast<int16_t>(o->flags | kShapeObjectSelected), 0, o->includedShape);
  }
  return true;
}

int OrientationCode(int command) {
  switch (command) {
    case kCommandRotate: return 3;
    case kCommandRotateBack: return 1;
    case kCommandFlipX: return 4;
    case kCommandFlipY: return 6;
    default: return -1;
  }
}

// Kinds from 0 up are included shapes. Of the negative kinds, the four named here cannot be
// filled.
bool IsPatternKind(int16_t kind) {
  return !(kind >= 0 || kind == kShapePolyOpen || kind == kShapeText || kind == kShapeBlock || kind == kShapeLine);
}

}  // namespace

// Takes off a margin of 3 units at left and top and 4 at right and bottom: 37 to 64 becomes 40 to
// 60. `bounds` stays untouched without a selection.
bool TrueSelectionBounds(ShapeRect& bounds) {
  ShapeRect b;
  if (SelectionBounds(ShapeEditor().objects, &b, 1) == 0) return false;
  bounds = {b.left + 3, b.top + 3, b.right - 4, b.bottom - 4};
  return true;
}

bool CutShapeObjects() { return CutForUndo(); }

bool CopyShapeObjects() {
  ShapeEditorState& s = ShapeEditor();
  ShapeRect b;
  if (SelectionBounds(s.objects, &b, 1) == 0) return false;
  // Undo of a cut or a paste works through the clipboard, which is replaced next, so the old
  // record could no longer be carried out.
  SetShapeUndo(ShapeUndo::kNone);
  // Unlike a cut, a copy is stored with its true top-left at (0, 0), so a paste offset is also the
  // position where it appears.
  CopySelectedShapeObjects(s.clipboard, s.objects, {-b.left - 3, -b.top - 3}, kCopyEmptiesTarget);
  return true;
}

bool ClearShapeObjects() {
  ShapeEditorState& s = ShapeEditor();
  if (SelectedCount() == 0) return false;
  SetShapeUndo(ShapeUndo::kDelete);
  return MoveSelectionInto(s.undoList);
}

bool PasteShapeObjects(ShapePoint offset) {
  if (!PasteAt(offset)) return false;
  ++ShapeEditor().pasteCount;
  return true;
}

ShapePoint ShapePastePosition(bool press_pending, int32_t press_canvas_x, int32_t press_canvas_y) {
  const ShapeEditorState& s = ShapeEditor();
  ShapeRect bounds;
  const bool selection = SelectionBounds(s.objects, &bounds, 1) > 0;
  if (press_pending || !selection) {
    // With a zoom of 2, a press at 100 and two pastes since, (100 + 16) / 2 gives 58.
    const int shift = 8 * s.pasteCount;
    return {static_cast<int32_t>(std::trunc((press_canvas_x + shift) / ShapeEditorZoom)),
            static_cast<int32_t>(std::trunc((press_canvas_y + shift) / ShapeEditorZoom))};
  }
  if (s.pasteCount == 0) return {bounds.left + 5, bounds.top + 5};
  const int32_t step = static_cast<int32_t>(std::trunc(8.0 / ShapeEditorZoom));
  // PasteAt left its offset in storedOffset, so each paste steps on from the one before; at a zoom
  // of 3 the step is 8 / 3, cut to 2 units.
  return {s.storedOffset.x + step, s.storedOffset.y + step};
}

bool SelectAllShapeObjects() {
  ShapeEditorState& s = ShapeEditor();
  if (MarkAllShapeObjects(s.objects, kShapeObjectSelected) == 0) return false;
  // Records such as kAdd and kMove act on the selected objects, so once everything is selected
  // Undo would delete or move the wrong ones.
  SetShapeUndo(ShapeUndo::kNone);
  return true;
}

bool UndoShapeEdit() {
  ShapeEditorState& s = ShapeEditor();
  switch (s.undo) {
    // The added objects are the selected ones. Clearing them leaves a kDelete record, whose Undo
    // adds them again.
    case ShapeUndo::kAdd: return ClearShapeObjects();
    case ShapeUndo::kDelete: {
      if (s.undoList.head == nullptr) return false;
      // The undo list is kept for a second Undo, which deletes the objects again.
      MarkAllShapeObjects(s.objects, 0);
      for (const ShapeObject* o = s.undoList.head; o != nullptr; o = o->next) {
        NewShapeObject(s.objects, ShapeObjectData(*o), s.storedOffset, o->kind,
                       static_cast<int16_t>(o->flags | kShapeObjectSelected), 0, o->includedShape);
      }
      SetShapeUndo(ShapeUndo::kAdd);
      return true;
    }
    case ShapeUndo::kMove: {
      if (SelectedCount() == 0) return false;
      for (ShapeObject* o = s.objects.head; o != nullptr; o = o->next) {
        if ((o->flags & kShapeObjectSelected) != 0) OffsetShapeObject(*o, s.storedOffset.x, s.storedOffset.y);
      }
      // The record stays kMove and only the sign changes: after an Undo by (-5, 0) the next one
      // moves by (5, 0).
      s.storedOffset = {-s.storedOffset.x, -s.storedOffset.y};
      return true;
    }
    case ShapeUndo::kResize: {
      // The resized object may have been deleted since, so the pointer is only compared until it
      // turns up in the list, and read after that.
      ShapeObject* o = s.resizedObject;
      bool listed = false;
      for (const ShapeObject* p = s.objects.head; p != nullptr; p = p->next) listed = listed || p == o;
      if (!listed) return false;
      const ShapeRect present = ShapeObjectRect(*o);
      SetShapeObjectRect(s.savedRect, *o);
      s.savedRect = present;
      return true;
    }
    case ShapeUndo::kCut: return PasteAt(s.storedOffset);
    case ShapeUndo::kPaste: return CutForUndo();
    case ShapeUndo::kOrient: {
      // Undo keeps turning back: after two rotations two Undos give the first orientation.
      const int command = s.undoOrientCommand;
      const bool done = OrientSelectedShapeObjects(command);
      // For a rotation, the call above has just stored the opposite command, which would make the
      // next Undo turn forward again.
      s.undoOrientCommand = command;
      return done;
    }
    case ShapeUndo::kText:
    case ShapeUndo::kNone: return false;
  }
  return false;
}

// Front is the tail of the list. Requiring exactly one selected object also guarantees that the
// search loop stops before the list ends.
bool BringShapeObjectToFront() {
  ShapeEditorState& s = ShapeEditor();
  if (SelectedCount() != 1) return false;
  ShapeObject* o = s.objects.head;
  while ((o->flags & kShapeObjectSelected) == 0) o = o->next;
  if (o == s.objects.tail) return false;
  s.objects.Unlink(o);
  s.objects.Link(o);
  return true;
}

bool SendShapeObjectToBack() {
  ShapeEditorState& s = ShapeEditor();
  if (SelectedCount() != 1) return false;
  ShapeObject* o = s.objects.head;
  while ((o->flags & kShapeObjectSelected) == 0) o = o->next;
  if (o == s.objects.head) return false;
  s.objects.Unlink(o);
  // The object was not the head, so another one follows it and the tail needs no change here. The
  // count is raised by hand because this insertion does not go through Link.
  o->next = s.objects.head;
  s.objects.head = o;
  ++s.objects.count;
  return true;
}

// Steps through overlapping objects: it takes the next one whose hit rectangle meets that of the
// last selected object. The search runs to the tail, or from the head if the last selected object
// is the tail; without a match the head is selected.
bool SelectNextShapeObject() {
  ShapeEditorState& s = ShapeEditor();
  if (s.objects.head == nullptr) return false;
  ShapeObject* last = nullptr;
  for (ShapeObject* o = s.objects.head; o != nullptr; o = o->next) {
    if ((o->flags & kShapeObjectSelected) != 0) last = o;
  }
  ShapeObject* found = nullptr;
  if (last != nullptr) {
    const ShapeRect own = ShapeObjectHitRect(*last);
    ShapeObject* o = last->next != nullptr ? last->next : s.objects.head;
    for (; o != nullptr && o != last; o = o->next) {
      if (ShapeRectsMeet(ShapeObjectHitRect(*o), own)) {
        found = o;
        break;
      }
    }
  }
  if (found == nullptr) found = s.objects.head;
  MarkAllShapeObjects(s.objects, 0);
  found->flags = static_cast<int16_t>(found->flags | kShapeObjectSelected);
  return true;
}

bool OrientSelectedShapeObjects(int command) {
  ShapeEditorState& s = ShapeEditor();
  const int code = OrientationCode(command);
  ShapeRect b;
  if (code < 0 || !TrueSelectionBounds(b)) return false;
  // Bounds of 10 and 21 give 15.5: adding in double keeps the half and avoids integer overflow.
  const double cx = (static_cast<double>(b.left) + b.right) * 0.5;
  const double cy = (static_cast<double>(b.top) + b.bottom) * 0.5;
  OrientShapeObjects(s.objects, code, 0, cx, cy);
  SetShapeUndo(ShapeUndo::kOrient);
  s.undoOrientCommand = command == kCommandRotate ? kCommandRotateBack
                        : command == kCommandRotateBack ? kCommandRotate
                                                        : command;
  return true;
}

bool MirrorSelectedShapeObjects(bool horizontal) {
  ShapeEditorState& s = ShapeEditor();
  ShapeRect b;
  if (!TrueSelectionBounds(b)) return false;
  const ShapePoint shift = horizontal ? ShapePoint{b.Width(), 0} : ShapePoint{0, b.Height()};
  // Copies are appended with the selected flag set, so without this stop at the old tail the loop
  // would go on to copy the copies.
  const ShapeObject* last_before = s.objects.tail;
  int made = 0;
  for (ShapeObject* o = s.objects.head; o != nullptr; o = o->next) {
    if ((o->flags & kShapeObjectSelected) != 0) {
      if (NewShapeObject(s.objects, ShapeObjectData(*o), shift, o->kind, o->flags, 0, o->includedShape) != nullptr) {
        ++made;
      }
      o->flags = static_cast<int16_t>(o->flags & ~kShapeObjectSelected);
    }
    if (o == last_before) break;
  }
  if (made == 0) return false;
  // Now only the copies are selected: turn them about the middle of the shifted bounds.
  const double cx = (static_cast<double>(b.left) + b.right) * 0.5 + shift.x;
  const double cy = (static_cast<double>(b.top) + b.bottom) * 0.5 + shift.y;
  OrientShapeObjects(s.objects, horizontal ? 6 : 4, 0, cx, cy);
  SetShapeUndo(ShapeUndo::kAdd);
  return true;
}

int16_t ApplyPatternToFlags(int16_t kind, int16_t flags, int pattern) {
  if (!IsPatternKind(kind)) return flags;
  if (pattern == kPatternSolid) return static_cast<int16_t>(flags | kShapeObjectFilled);
  return static_cast<int16_t>(flags & ~kShapeObjectFilled);
}

bool SetShapePattern(int pattern) {
  ShapeEditorState& s = ShapeEditor();
  // Stored even with nothing selected; the return value tells only whether there was a selected
  // object.
  s.pattern = pattern;
  bool any = false;
  for (ShapeObject* o = s.objects.head; o != nullptr; o = o->next) {
    if ((o->flags & kShapeObjectSelected) == 0) continue;
    o->flags = ApplyPatternToFlags(o->kind, o->flags, pattern);
    any = true;
  }
  if (any) s.modified = true;
  return any;
}
