// The shape editor's commands on the objects of the current shape: the one-step Undo (a second
// Undo redoes), Cut, Copy, Paste and Clear with the editor's own clipboard, Select All, Bring To
// Front, Send To Back, Next Object, Rotate, Flip X, Flip Y, Mirror and the fill patterns. They
// work on the editor's object list; the drawing area repaints after them.
#pragma once

#include "circuit/shape.h"

// Orientation commands and the codes they turn objects by.
constexpr int kCommandRotate = 17209;
constexpr int kCommandFlipX = 17210;
constexpr int kCommandFlipY = 17211;
constexpr int kCommandMirror = 17208;
constexpr int kCommandRotateBack = -17209;  // the inverse rotation, used only by Undo

// Each returns whether anything changed.
bool CutShapeObjects();
bool CopyShapeObjects();
bool ClearShapeObjects();
// Appends copies of the clipboard's objects moved by the offset, selected; the others are
// deselected.
bool PasteShapeObjects(ShapePoint offset);
// Where Paste puts the clipboard: at the last press in the drawing area (`press_canvas`, canvas
// pixels) while that press is pending or nothing is selected, moved 8 pixels for each paste since
// the press; else 2 units beyond the selection's top-left on the first paste since the press, and
// 8 pixels' worth of units further on each paste after it.
ShapePoint ShapePastePosition(bool press_pending, int32_t press_canvas_x, int32_t press_canvas_y);
bool SelectAllShapeObjects();
bool UndoShapeEdit();
bool BringShapeObjectToFront();
bool SendShapeObjectToBack();
bool SelectNextShapeObject();
// Rotate, Flip X, Flip Y or the inverse rotation of the selection about its centre.
bool OrientSelectedShapeObjects(int command);
// Mirrored copies of the selection beside it (horizontal: to its right) or below it.
bool MirrorSelectedShapeObjects(bool horizontal);
// Sets the pattern and applies it to the selected objects of the fillable kinds.
bool SetShapePattern(int pattern);
// The pattern rule on one object's flags.
int16_t ApplyPatternToFlags(int16_t kind, int16_t flags, int pattern);

// The selection's bounds less the margin SelectionBounds adds; false without a selection.
bool TrueSelectionBounds(ShapeRect& bounds);
