// Selecting the objects of a shape being edited: which object and which of its handles lies
// under a point, selecting by rectangle, the bounds of the selection, and copying or cutting the
// selected objects into another list (the shape editor's clipboard and undo lists).
//
// Points and rectangles are in shape units of the editor's object list. Handles are tested in
// zoomed units (pixels of the editor's canvas), so that they stay two pixels wide at any zoom.
#pragma once

#include <cstdint>

#include "circuit/shape.h"

// Hit parts besides the edge bits of a handle (0x100 left, 0x200 right, 0x400 top, 0x800 bottom;
// a corner combines two).
constexpr int kShapeHitLeft = 0x100;
constexpr int kShapeHitRight = 0x200;
constexpr int kShapeHitTop = 0x400;
constexpr int kShapeHitBottom = 0x800;
constexpr int kShapeHitEdges = 0xF00;
constexpr int kShapeHitArcStart = 0x10000;
constexpr int kShapeHitArcEnd = 0x20000;

// The tolerance of object and handle hits, in units (handles: canvas pixels).
constexpr int kShapeHitTolerance = 2;

// The rectangle that hits and bounds use: the object's rectangle, normalised; a LINE, CURRENT,
// SWITCH or ARC without width is widened by 2 on both sides horizontally, else one without
// height vertically.
ShapeRect ShapeObjectHitRect(const ShapeObject& object);

// The handle of the rectangle (corners as given) near the point within the tolerance, among the
// handles of the mask (one bit per handle, row by row: top left, top, top right, left, right,
// bottom left, bottom, bottom right); the last one near wins; 0 for none.
int ShapeRectHandleAt(const ShapeRect& rect, ShapePoint point, int tolerance, unsigned mask);

// The topmost object under the point (the list is searched from its end) and its hit part: 0 for
// the body, the edge bits of a selected object's handle, or an ARC point. Null when none.
ShapeObject* ShapeObjectAtPoint(const ShapeObjectList& list, ShapePoint point, int* hit_part);

// Selects (or with `toggle` inverts) every object whose hit rectangle meets the rectangle. When
// any did, the rectangle becomes their union widened by 2 on the right and bottom and then by 2
// on every side. Returns how many.
int SelectShapeObjectsInRect(ShapeObjectList& list, ShapeRect& rect, bool toggle);

// Counts the objects that have a bit of the mask (mask 0: those not selected), and gives the
// union of their hit rectangles in `rect` (started at 1000, 1000, 1000, 1000); with mask bit 0
// and a count, the union is widened by 3 on every side and 1 more on the right and bottom.
int SelectionBounds(const ShapeObjectList& list, ShapeRect* rect, int mask);

// Copy flags.
constexpr int kCopyEmptiesTarget = 1;
constexpr int kCopyDeletesSource = 4;
// Copies every selected object of the source into the target in list order, moved by the offset
// and keeping its flags (the copies are selected too). Returns how many were copied.
int CopySelectedShapeObjects(ShapeObjectList& target, ShapeObjectList& source, ShapePoint offset, int flags);

// The object before this one in the list, or null.
ShapeObject* PrevShapeObject(const ShapeObjectList& list, const ShapeObject* object);

// Whether two rectangles (normalised) share an area.
bool ShapeRectsMeet(const ShapeRect& a, const ShapeRect& b);
