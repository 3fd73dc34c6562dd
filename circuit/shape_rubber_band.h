// The rubber band of the shape editor: the outline that follows the mouse while an object is
// drawn, moved or resized, or while objects are selected by a box. One band exists at a time; its
// state lives from a begin, through any number of moves, to an end.
//
// The band is a rectangle in shape units whose right and bottom always follow the mouse: a begin
// that moves the left (or top) edge swaps the rectangle's corners so that it does, and the copy
// back restores the caller's corner order when asked. An ARC band can instead move the arc's
// start or end point. Drawing goes through the drawer the drawing area installs; it draws in XOR,
// so a second draw at the same place erases the band.
#pragma once

#include <cstdint>
#include <functional>

#include "circuit/shape.h"

// Band types (low 4 bits of the begin word).
constexpr int kBandObjectOutline = 8;
constexpr int kBandSelectionBox = 4;
// Begin word bits.
constexpr int kBandKeepCornerOrder = 0x2000;
constexpr int kBandFromTrackedRect = 0x4000;
constexpr int kBandNormaliseAtEnd = 0x8000;
// Mode bits: the edges that follow the mouse, or an ARC's point.
constexpr int kBandLeft = 0x100;
constexpr int kBandRight = 0x200;
constexpr int kBandTop = 0x400;
constexpr int kBandBottom = 0x800;
constexpr int kBandArcStart = 0x10000;
constexpr int kBandArcEnd = 0x20000;
constexpr int kBandModeBits = 0x30F00;

// The canvas of the shape editor: 750 units each way. Bands stay inside it.
constexpr int32_t kShapeCanvasExtent = 750;

struct ShapeRubberBand {
  ShapeRect band;
  int type = 0;
  bool drawn = false;
  int mode = 0;
  ShapePoint arcStart;
  ShapePoint arcEnd;
  ShapeObject* object = nullptr;  // the object whose ARC points are tracked
  int beginWord = 0;
  ShapeRect* tracked = nullptr;  // the caller's rectangle being stretched
  int16_t kind = 0;              // the kind of object being drawn
  // A new ARC's band runs from its start to its end corner; after a swap the other way round.
  bool arcSwapped = false;
  // Draws the band in XOR (the drawing area's; none draws nothing).
  std::function<void(const ShapeRubberBand&)> drawer;
};

// The program-wide band.
ShapeRubberBand& ShapeBand();

// The operations of the tracker (bits 4-7 of the operation word).
constexpr int kBandBegin = 0x10;
constexpr int kBandMove = 0x20;
constexpr int kBandEnd = 0x30;
constexpr int kBandSwap = 0x40;
constexpr int kBandDraw = 0x50;
constexpr int kBandCopyBack = 0x60;
constexpr int kBandSetKind = 0x70;
constexpr int kBandArcStartOut = 0x90;
constexpr int kBandArcEndOut = 0xA0;
constexpr int kBandSetObject = 0xE0;
constexpr int kBandOffset = 0xF0;

// The arguments an operation takes (only those it names are read).
struct ShapeBandArgument {
  ShapeRect* rect = nullptr;      // begin: the rectangle tracked; end: the result (may be null)
  ShapePoint point;               // move: the mouse point; offset: (dx, dy)
  ShapePoint* pointOut = nullptr;  // the ARC point asked for
  ShapeObject* object = nullptr;  // set object
  int16_t kind = 0;               // set kind
};

// The start and end points of an ARC band: the tracked object's, else the band's corners.
void ShapeBandArcPoints(const ShapeRubberBand& band, ShapePoint& start, ShapePoint& end);

// Runs one operation. Returns 1, or 0 from the end of a band that has no size (and from an
// unknown operation).
int TrackShapeRubberBand(int word, const ShapeBandArgument& argument = {});
