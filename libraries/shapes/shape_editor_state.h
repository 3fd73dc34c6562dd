// The working state of the shape editor. One editor exists at a time, so its state is
// program-wide; the zoom, the view settings, the pattern, the clipboard and the default text
// font last from one opening to the next.
#pragma once

#include <cstdint>

#include "circuit/shape.h"
#include "core/font_spec.h"

struct ShapeFile;

// Pattern commands.
constexpr int kPatternTransparent = 17873;
constexpr int kPatternSolid = 17874;

// View settings and paint request bits.
constexpr int kViewFullRepaint = 0x01;
constexpr int kViewGrid = 0x04;
constexpr int kViewSkipSelected = 0x08;
constexpr int kViewAllObjects = 0x10;
constexpr int kViewObjects = 0x20;
constexpr int kViewGridSnap = 0x40;
constexpr int kViewHandles = 0x80;
constexpr int kViewInitial = 0x02 | kViewGrid | kViewAllObjects | kViewObjects | kViewGridSnap | kViewHandles;

// Undo record kinds.
enum class ShapeUndo { kNone = 0, kAdd = 1, kDelete = 2, kMove = 3, kResize = 4, kCut = 5, kPaste = 6, kText = 7,
                       kOrient = 9 };

struct ShapeEditorState {
  Shape* currentShape = nullptr;
  ShapeObjectList objects;  // the current shape's objects, 32 units inside the canvas
  Shape savedCopy;          // the current shape as it was chosen (Revert)
  bool modified = false;
  bool fileChanged = false;
  int mode = 0;
  int previousMode = -1;
  int pattern = kPatternTransparent;
  int viewFlags = kViewInitial;
  FontSpec defaultFont;  // height 0 until the editor first opens

  ShapeUndo undo = ShapeUndo::kNone;
  ShapeObjectList undoList;
  ShapeObjectList clipboard;
  ShapePoint storedOffset;
  ShapeRect savedRect;
  ShapeObject* resizedObject = nullptr;
  int undoOrientCommand = 0;  // the orientation command Undo runs
  int pasteCount = 0;
};

ShapeEditorState& ShapeEditor();

// The loaded file the editor shows, or null.
ShapeFile* CurrentEditorFile();

// Sets the undo record; any record but none marks the shape modified, none empties the undo list.
void SetShapeUndo(ShapeUndo kind);
