/*
 * Manages the loaded shape files and moves shapes between their packed form in a file and the
 * editor's object list. MakeShapeCurrent unpacks a shape and StoreCurrentShape packs it back;
 * `modified` speaks for the object list and `fileChanged` for the packed shapes.
 * ConfirmSaveShapeChanges settles both by writing the file, reading it again or removing it. The
 * editor state points straight at the current shape, so that pointer is dropped before the shape
 * or its file goes.
 */
#include "libraries/shapes/shape_editor_files.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "circuit/shape_library.h"
#include "circuit/shape_library_file.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/file_names.h"
#include "core/message_buttons.h"
#include "core/show_message.h"
#include "libraries/shapes/shape_editor_state.h"

namespace {

constexpr int kStyleYesNoCancelQuestion = 0x23;
constexpr int kStyleYesNoQuestion = 0x24;

bool LinkedByComponent(const Shape* shape) {
  for (const auto& library : ComponentLibraries()) {
    for (const LibraryComponent* c = library->components.head; c != nullptr; c = c->next) {
      if (!c->autoMacro && c->shape == shape) return true;
    }
  }
  return false;
}

// The current shape's objects are dropped when the file they belong to goes away.
void ForgetShapesOf(const ShapeFile& file) {
  ShapeEditorState& s = ShapeEditor();
  for (const Shape* shape = file.shapes.head; shape != nullptr; shape = shape->next) {
    if (shape == s.currentShape) {
      FreeShapeObjects(s.objects);
      s.currentShape = nullptr;
      s.modified = false;
      SetShapeUndo(ShapeUndo::kNone);
    }
  }
}

void RemoveFileFromList(int index) {
  auto& files = ShapeFiles();
  if (index < 0 || static_cast<size_t>(index) >= files.size()) return;
  // Has to come before the removal, since it walks the file's shapes to see whether the current
  // one is among them.
  ForgetShapesOf(*files[static_cast<size_t>(index)]);
  RemoveShapeFile(index);
  int& current = CurrentShapeFileIndex();
  // Removing the last of three files turns a current index of 2 into 1; removing the sole file
  // gives -1.
  if (current >= static_cast<int>(files.size())) current = static_cast<int>(files.size()) - 1;
}

}  // namespace

void RemoveEditorShapeFile(int index) { RemoveFileFromList(index); }

void MarkUsedShapes(ShapeFile& file) {
  // The flags are cleared in a pass of their own, because an including shape can stand before the
  // one it includes, and a single loop would then wipe the mark again.
  for (Shape* s = file.shapes.head; s != nullptr; s = s->next) s->included = 0;
  for (Shape* s = file.shapes.head; s != nullptr; s = s->next) {
    if (LinkedByComponent(s)) s->included = 1;
    for (const Shape* inner : s->includes) {
      // The included shape is looked up by address, so one that belongs to another file is left
      // unmarked.
      for (Shape* t = file.shapes.head; t != nullptr; t = t->next) {
        if (t == inner) t->included = 1;
      }
    }
  }
}

std::string ShapeListText(const Shape& shape) { return shape.included != 0 ? shape.name : "(" + shape.name + ")"; }

bool ShapeIncludedInFile(const ShapeFile& file, const Shape* shape) {
  for (const Shape* s = file.shapes.head; s != nullptr; s = s->next) {
    for (const Shape* inner : s->includes) {
      if (inner == shape) return true;
    }
  }
  // The shape being edited may include it through objects not yet stored.
  const ShapeEditorState& state = ShapeEditor();
  for (const ShapeObject* o = state.objects.head; o != nullptr; o = o->next) {
    if (o->kind >= 0 && o->includedShape == shape) return true;
  }
  return false;
}

Shape* FindEditableShape(ShapeFile& file, std::string_view name) {
  for (Shape* s = file.shapes.head; s != nullptr; s = s->next) {
    if (EqualsNoCase(s->name, name)) return s;
  }
  return nullptr;
}

// `except` lets a shape keep its own name, for instance when only the letter case changes.
bool ShapeNameFree(const ShapeFile& file, std::string_view name, const Shape* except) {
  if (EqualsNoCase(name, kAutoMacroShapeName)) return false;
  for (const Shape* s = file.shapes.head; s != nullptr; s = s->next) {
    if (s != except && EqualsNoCase(s->name, name)) return false;
  }
  return true;
}

Shape* AddShapeToFile(ShapeFile& file, const std::string& name) {
  Shape* shape = file.shapes.NewItem(kShapeTag);
  if (shape == nullptr) return nullptr;
  try {
    shape->name = name.substr(0, kMaxShapeNameLength);
  } catch (const std::bad_alloc&) {
    // A shape whose name could not be stored is taken out again, so a failure does not leave a
    // nameless entry.
    file.shapes.Delete(shape);
    return nullptr;
  }
  ShapeEditor().fileChanged = true;
  return shape;
}

void RemoveShapeFromFile(ShapeFile& file, Shape* shape) {
  ShapeEditorState& s = ShapeEditor();
  // With no current shape StoreCurrentShape does nothing, so the object list cannot later be
  // packed into the freed shape.
  if (shape == s.currentShape) {
    FreeShapeObjects(s.objects);
    s.currentShape = nullptr;
  }
  // Component links are cleared while the shape still exists; after the deletion they would point
  // at freed memory.
  ClearShapeLinks(shape);
  file.shapes.Delete(shape);
  s.fileChanged = true;
}

void StoreCurrentShape() {
  ShapeEditorState& s = ShapeEditor();
  if (s.currentShape == nullptr || !s.modified) return;
  ShapeObjectsToData(*s.currentShape, s.objects);
  s.modified = false;
  s.fileChanged = true;
}

void MakeShapeCurrent(Shape* shape, bool take_copy) {
  ShapeEditorState& s = ShapeEditor();
  // Packs the old objects while currentShape still names their shape. Coming before the copy, it
  // also makes the copy include the latest edits when the same shape is chosen again.
  StoreCurrentShape();
  if (take_copy && shape != nullptr) {
    s.savedCopy.name = shape->name;
    s.savedCopy.data = shape->data;
    s.savedCopy.rect = shape->rect;
    s.savedCopy.includes = shape->includes;
  }
  s.currentShape = shape;
  s.modified = false;
  // The record may point to an object of the list that is about to be freed, as a resize does.
  SetShapeUndo(ShapeUndo::kNone);
  FreeShapeObjects(s.objects);
  if (shape != nullptr) ShapeDataToObjects(s.objects, *shape, {kShapeEditorOffset, kShapeEditorOffset}, 0);
}

void RevertCurrentShape() {
  ShapeEditorState& s = ShapeEditor();
  if (s.currentShape == nullptr) return;
  // Cleared first, or StoreCurrentShape inside MakeShapeCurrent would pack the emptied object list
  // over the restored data.
  s.modified = false;
  FreeShapeObjects(s.objects);
  Shape& shape = *s.currentShape;
  shape.name = s.savedCopy.name;
  shape.data = s.savedCopy.data;
  shape.rect = s.savedCopy.rect;
  shape.includes = s.savedCopy.includes;
  // No new copy is taken: the saved one stays as it is and serves another Revert.
  MakeShapeCurrent(&shape, false);
}

int ConfirmSaveShapeChanges(int index, bool closing) {
  ShapeEditorState& s = ShapeEditor();
  auto& files = ShapeFiles();
  if (index < 0 || static_cast<size_t>(index) >= files.size()) return 1;
  ShapeFile* file = files[static_cast<size_t>(index)].get();
  const bool current_file = CurrentEditorFile() == file;
  if (current_file && s.currentShape != nullptr) file->currentShapeName = s.currentShape->name;
  // The object list belongs to the current file alone, so `modified` says nothing about another
  // file.
  const bool shape_changed = current_file && s.modified;
  if (!s.fileChanged && !shape_changed) return 1;
  const int answer = ShowMessage("SE", closing ? kStyleYesNoCancelQuestion : kStyleYesNoQuestion, kSaveShapeChangesId,
                                 file->fileName);
  if (closing && answer == kButtonCancel) return 0;
  // Runs only once Cancel is ruled out, so cancelling leaves the shape and both flags alone.
  if (current_file) StoreCurrentShape();
  if (answer == kButtonYes) {
    if (file->fileName.empty()) {
      RemoveFileFromList(index);
    } else if (WriteShapeFile(*file) != 0) {
      // The changes stay in memory and marked, so that they can still be saved elsewhere.
      s.fileChanged = true;
      return 0;
    }
  } else if (file->savedFileName.empty()) {
    RemoveFileFromList(index);
  } else {
    // The name is copied out and the object list dropped before the reading, because the shape has
    // to be found afresh by name afterwards. If the saved file has no shape of that name, none is
    // current.
    const std::string current_name = file->currentShapeName;
    if (current_file) {
      FreeShapeObjects(s.objects);
      s.currentShape = nullptr;
    }
    if (ReadShapeFile(*file, file->savedFileName) == 0 && current_file) {
      Shape* again = FindEditableShape(*file, current_name);
      s.currentShape = again;
      if (again != nullptr) ShapeDataToObjects(s.objects, *again, {kShapeEditorOffset, kShapeEditorOffset}, 0);
    }
    if (!closing) WarnMissingShapes();
  }
  s.modified = false;
  s.fileChanged = false;
  return 1;
}

int AddShapeFile(const std::string& name, int command) {
  if (name.empty()) return -1;
  auto& files = ShapeFiles();
  int& current = CurrentShapeFileIndex();
  const int previous = current;
  const size_t count_before = files.size();
  int index = FindOrAddShapeFile(name);
  if (index < 0) {
    ShowMessage("E", kErrorOutOfMemory);
    return -1;
  }
  // A listed name gets an index too, so only the growth of the list tells a new entry from a found
  // one.
  const bool added = files.size() > count_before;
  // Opening a file that is already listed just makes it current; it is not read again, so changes
  // held in memory stay.
  if (command == kCommandOpenShapeFile) {
    if (added) {
      const int error = ReadShapeFile(*files[static_cast<size_t>(index)], name);
      if (error != 0) {
        ShowMessage("E", error);
        RemoveShapeFile(index);
        current = previous;
        return -1;
      }
    }
  } else if (!added) {
    // A new file never takes the place of a listed one: it gets the next free numbered name.
    for (int n = 1;; ++n) {
      const std::string numbered = DataDirectory() + "shape" + std::to_string(n) + ".shp";
      const size_t before = files.size();
      // One call both tests and adds a name: with shape1.shp listed, the first try leaves the size
      // alone and the second adds shape2.shp.
      index = FindOrAddShapeFile(numbered);
      if (index < 0) return -1;
      if (files.size() > before) break;
    }
  }
  current = index;
  // Gives ConfirmSaveShapeChanges a name to read from when the answer is No; a file without one
  // would be removed.
  files[static_cast<size_t>(index)]->savedFileName = files[static_cast<size_t>(index)]->fileName;
  return index;
}

void OpenShapeFileInEditor() {
  auto& files = ShapeFiles();
  if (files.empty()) {
    const std::string path = DataDirectory() + std::string(kDefaultShapeLibraryFile);
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
      // A failed copy is not reported here, but shows when AddShapeFile tries to read the file.
      std::filesystem::copy_file(DefaultShapeLibraryName(), path, error);
    }
    AddShapeFile(path, kCommandOpenShapeFile);
  }
  // The program's own data folder is never written: its files are saved as copies of the same
  // name in the data directory.
  const std::string program_folder = ProgramFilePath("");
  for (auto& file : files) {
    // Recorded before fileName changes, so that No reads the program folder's file again while Yes
    // writes the copy in the data directory.
    file->savedFileName = file->fileName;
    if (!program_folder.empty() && file->fileName.starts_with(program_folder)) {
      file->fileName = DataDirectory() + file->fileName.substr(program_folder.size());
      file->fileTime = 0;
    }
  }
  int& current = CurrentShapeFileIndex();
  // An index outside the list moves to the first file, or to -1 when there is still no file.
  if (current < 0 || current >= static_cast<int>(files.size())) current = files.empty() ? -1 : 0;
}
