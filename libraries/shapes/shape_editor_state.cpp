/*
 * Keeps the editor's single state object, which the commands and file functions reach through
 * ShapeEditor(), and gives ProgramStateJoin a function that returns it to its starting values.
 */
#include "libraries/shapes/shape_editor_state.h"

#include "circuit/shape_library.h"
#include "core/program_state.h"

namespace {

// The function-local static is built on the first call, so it exists whenever another static
// initialiser asks for it.
ShapeEditorState& EditorState() {
  static ShapeEditorState state;
  return state;
}

// Sets every field of ShapeEditorState, so a new field needs a line here too.
const ProgramStateJoin kShapeEditorStateReset([] {
  ShapeEditorState& s = EditorState();
  FreeShapeObjects(s.objects);
  FreeShapeObjects(s.undoList);
  FreeShapeObjects(s.clipboard);
  s.currentShape = nullptr;
  s.savedCopy = Shape{};
  s.modified = false;
  s.fileChanged = false;
  s.mode = 0;
  s.previousMode = -1;
  s.pattern = kPatternTransparent;
  s.viewFlags = kViewInitial;
  s.defaultFont = FontSpec{};
  s.undo = ShapeUndo::kNone;
  s.storedOffset = {};
  s.savedRect = {};
  s.resizedObject = nullptr;
  s.undoOrientCommand = 0;
  s.pasteCount = 0;
});

}  // namespace

ShapeEditorState& ShapeEditor() { return EditorState(); }

ShapeFile* CurrentEditorFile() {
  auto& files = ShapeFiles();
  const int index = CurrentShapeFileIndex();
  if (index < 0 || static_cast<size_t>(index) >= files.size()) return nullptr;
  return files[static_cast<size_t>(index)].get();
}

// kNone leaves `modified` as it is, because forgetting how to undo an edit does not take the edit
// back.
void SetShapeUndo(ShapeUndo kind) {
  ShapeEditorState& s = EditorState();
  s.undo = kind;
  if (kind == ShapeUndo::kNone) {
    FreeShapeObjects(s.undoList);
  } else {
    s.modified = true;
  }
}
