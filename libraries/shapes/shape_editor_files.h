// What the shape editor does with the loaded shape files and their shapes: which shapes are in
// use, adding, renaming and deleting shapes, making a shape the one being edited (its objects
// unpacked 32 units inside the canvas, and packed back when it was changed), the question that
// saves or drops a file's changes, and adding shape files to the list.
#pragma once

#include <string>
#include <string_view>

#include "circuit/shape.h"

struct ShapeFile;

// Messages of the shape editor.
constexpr int kShapeNameUsedId = 13381;
constexpr int kSaveShapeChangesId = 13382;
constexpr int kDeleteShapeQuestionId = 13383;
constexpr int kShapeNameTakenId = 13384;
constexpr int kShapeIsRootId = 13385;
constexpr int kRemoveShapeFileId = 13386;
constexpr int kOldShapeFileId = 13629;

// Commands that add a shape file.
constexpr int kCommandNewShapeFile = 12118;
constexpr int kCommandOpenShapeFile = 12119;

// Sets each shape's used flag (Shape::included): a component of a loaded component library links
// to it, or an object of a shape of the file includes it.
void MarkUsedShapes(ShapeFile& file);
// The shape's entry in the shape list: its name, or "(name)" when nothing uses it.
std::string ShapeListText(const Shape& shape);
// Whether an object of a shape of the file includes the shape.
bool ShapeIncludedInFile(const ShapeFile& file, const Shape* shape);
// The file's shape of that name (ASCII case ignored), or null; never the AutoMacro outline.
Shape* FindEditableShape(ShapeFile& file, std::string_view name);

// Appends an empty shape of that name and marks the file changed; null when memory runs out.
Shape* AddShapeToFile(ShapeFile& file, const std::string& name);
// Clears every component link to the shape, removes it from the file and frees it.
void RemoveShapeFromFile(ShapeFile& file, Shape* shape);

// Stores a modified object list back into the current shape (the file is then changed).
void StoreCurrentShape();
// Makes the shape the one being edited (null: none): the shape being left is stored back when
// modified; with `take_copy` the shape is copied for Revert; modified and the undo record are
// cleared and the object list is built from the shape.
void MakeShapeCurrent(Shape* shape, bool take_copy);
// Revert: clears modified and puts the saved copy back into the current shape, whose objects
// are built again.
void RevertCurrentShape();

// The save question of a file at a switch or at closing (`closing`: with Cancel). Remembers the
// current shape's name in the file; without changes returns 1. Yes writes the file, No reads it
// again from the name it had when the editor opened; a file without such a name is removed.
// Returns 0 when the user cancels or the write fails (the changes are then kept), else 1.
int ConfirmSaveShapeChanges(int index, bool closing);

// Adds a shape file by name and makes it the current file. Open File reads it (and undoes the
// addition when that fails, returning -1); New File gives a name already listed the next free
// "shapeN.shp" of the data directory and adds it empty. Returns the file's index or -1.
int AddShapeFile(const std::string& name, int command);

// Removes listed file `index` (its shapes' component links cleared; the current shape is dropped
// when it belongs to it).
void RemoveEditorShapeFile(int index);

// At opening: lists the data directory's Standard.shp when no file is loaded, then records every
// file's name as the name to reload from.
void OpenShapeFileInEditor();

// Whether a shape name is free in the file for a new shape (AutoMacro never is).
bool ShapeNameFree(const ShapeFile& file, std::string_view name, const Shape* except = nullptr);
