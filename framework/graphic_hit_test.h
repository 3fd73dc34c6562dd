// Which object, handle or end point lies under the mouse in schematic and plot windows: the
// geometry of the searches, their tolerances, handle codes and tie-breaks, and the moves and
// resizes that follow a hit.
#pragma once

#include <cstdint>
#include <span>

#include "circuit/schematic_item.h"
#include "core/item_list.h"
#include "core/window_placement.h"
#include "framework/graphic_object.h"


// Handle codes: edge flags, a corner combining two.
constexpr int kHandleLeft = 0x100;
constexpr int kHandleRight = 0x200;
constexpr int kHandleTop = 0x400;
constexpr int kHandleBottom = 0x800;
constexpr int kHandleTopLeft = 0x500;
constexpr int kHandleTopRight = 0x600;
constexpr int kHandleBottomLeft = 0x900;
constexpr int kHandleBottomRight = 0xA00;
constexpr int kHandleMeasureText = 0x1000;
constexpr int kHandlePin = 0x10000000;  // + n: pin n of an AutoMacro component

// Handle masks of HitTestRectHandle: one bit per handle, row by row (top left, top, top right,
// left, right, bottom left, bottom, bottom right).
constexpr unsigned kHandleMaskEnds = 0x81;       // the two end points of a line
constexpr unsigned kHandleMaskSides = 0x5A;      // the four side midpoints (diamonds)
constexpr unsigned kHandleMaskAll = 0xFF;

constexpr int kHitTolerance = 4;

// Search flags.
constexpr int kSearchAttributeTexts = 1;
constexpr int kSearchSelectedOnly = 2;
constexpr int kSearchSkipGraphics = 4;
constexpr int kSearchComponentsOnly = 8;

// Whether two points lie within the tolerance of each other on both axes.
bool PointNear(IntPoint a, IntPoint b, int tolerance = kHitTolerance);

// The handle of the rectangle (its corners as given, not normalised) near the point, among the
// handles of the mask; 0 when none. When several are near, the one tested last wins.
int HitTestRectHandle(const IntRect& rect, IntPoint point, int tolerance, unsigned mask);

// How a schematic pane maps grid positions to its pixels: a grid value times 8, minus the
// origin, divided by the zoom factor.
struct PaneGeometry {
  IntPoint origin;  // in eighths of a grid unit
  double zoom = 1.0;
};
IntPoint LogicalToDevice(const PaneGeometry& pane, int32_t grid_x, int32_t grid_y);
// A pane-relative pixel in schematic coordinates (eighths of a grid unit).
IntPoint DeviceToLogical(const PaneGeometry& pane, IntPoint pixel);

// The handle of a selected wire, graphic item or AutoMacro component under the pane-relative
// point; 0 for none and for every other item.
int HitTestItemHandles(const SchematicItem& item, const PaneGeometry& pane, IntPoint point);
// An AutoMacro component: its eight rectangle handles, then kHandlePin + n for pin n.
int HitTestAutoMacroHandles(const SchematicItem& item, const PaneGeometry& pane, IntPoint point);

// The handle of a selected plot object (its screen rectangle in `object.rect`) under the point.
// Measures: their end points unless locked, else (or when no end is hit) their value text at
// `value_text` gives kHandleMeasureText. Tags: the start when unlocked, the end in any case.
// Lines: start and end. Other kinds: all eight handles of the normalised rectangle.
int HitTestPlotObjectHandles(const GraphicObject& object, IntPoint point, IntPoint value_text = {});

// Whether the point lies on the drawn object whose pixel rectangle is `rect`: within the
// tolerance of a line, of an outline, or inside a filled shape or a text's box.
bool HitTestGraphicShape(const GraphicObject& object, const IntRect& rect, IntPoint point);

// A search of one plot window's objects in list order; the last one hit wins. In handle mode
// only handles count (never texts) and *handle receives the code.
GraphicObject* HitTestPlotObjects(std::span<GraphicObject* const> objects, IntPoint point, int search_flags,
                                  bool handle_mode, int* handle);

// Moves an object's rectangle by (dx, dy) (a plot polygon's points are in axis units and are
// moved by its view).
void MoveGraphicObject(GraphicObject& object, int32_t dx, int32_t dy);
// Moves the edges or ends named by a handle code to the point.
void ResizeByHandle(IntRect& rect, int handle, IntPoint to);
