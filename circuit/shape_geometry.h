// The geometry of drawing shapes: turning and moving points and rectangles by a placed
// component's orientation and position, the shape editor's zoom, and snapping to the shape grid.
// Plain integer arithmetic, shared by the shape renderer, the shape editor and block geometry.
#pragma once

#include <cstdint>

#include "circuit/shape.h"

// The shape editor's zoom: a coordinate v shows as trunc(v x zoom). 4 at start.
extern double ShapeEditorZoom;

// (x, y) turned by the orientation (RotatePoint), then moved by (dx, dy).
ShapePoint TransformPoint(int orientation, int32_t x, int32_t y, int32_t dx, int32_t dy);
// Both corners through TransformPoint.
ShapeRect TransformRectForDraw(const ShapeRect& rect, int orientation, int32_t dx, int32_t dy);
// TransformRectForDraw, then the editor's zoom when asked, then ExtendRectByOne when asked.
ShapeRect PrepareDrawRect(const ShapeRect& rect, int32_t dx, int32_t dy, int orientation, bool zoom, bool extend);
// The editor's zoom first when asked, then TransformPoint.
ShapePoint TransformDrawPoint(int32_t x, int32_t y, int32_t dx, int32_t dy, int orientation, bool zoom);

// origin + step x ((v - origin + step / 2) / step), the divisions truncating toward zero.
int32_t SnapToGrid(int32_t value, int32_t step, int32_t origin);
// Snaps both coordinates to the 8-unit grid (origin 8); `scaled` scales the step by the zoom.
ShapePoint SnapShapePoint(ShapePoint point, bool scaled);

// Orders left <= right and top <= bottom.
ShapeRect NormalizeRect(ShapeRect rect);
// For each axis the larger of the two coordinates grows by one.
ShapeRect ExtendRectByOne(ShapeRect rect);
// trunc(v x b / a).
int32_t ScaleCoordinate(int32_t v, double a, double b);
// When a differs from b, x and y become trunc(v x b / a).
ShapePoint ScaleRectToView(ShapePoint point, double a, double b);
// Both corners with ScaleRectToView.
ShapeRect ScaleRectByRatio(const ShapeRect& rect, double a, double b);
// The editor's zoom on a rectangle (ScaleRectByRatio with 1 and the zoom).
ShapeRect ZoomRect(const ShapeRect& rect);
// The rectangle spanned by two points.
ShapeRect PointsBounds(ShapePoint first, ShapePoint second);

// The corner the box of an included shape turned by `orientation` is measured from: the offset
// that puts the turned box's top-left corner at the included shape's position.
ShapePoint IncludedShapeOrigin(const ShapeRect& rect, int orientation);
