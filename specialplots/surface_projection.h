// The arithmetic of drawing a surface (specialplots/surface_grid.h) without a window: the view
// transform that maps a point of data space to a screen pixel (a scale matrix for the plot
// rectangle, then the rotations about X, Y and Z, then the fitted window scale and offsets), the
// rotation keys, the corner drag that turns the plot, the colours of the patches, the contour
// lines, the grid lines and scale ticks along an axis, and the hit tests of the mouse. There is
// no depth sorting: the planes are painted first and the patches in a fixed order, later ones
// covering earlier ones, so every hit test searches the patches in the reverse order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "specialplots/surface_grid.h"

// The commands of the 3D view's keys: C toggles the contour view, X, Y and Z look along an
// axis, Q, W, E turn 10 degrees up about X, Y and Z, A, S, D 10 degrees down.
constexpr int kCommandContourView = 6300;
constexpr int kCommandViewAlongX = 6301;
constexpr int kCommandViewAlongY = 6302;
constexpr int kCommandViewAlongZ = 6303;
constexpr int kCommandRotateXUp = 6304;
constexpr int kCommandRotateYUp = 6305;
constexpr int kCommandRotateZUp = 6306;
constexpr int kCommandRotateXDown = 6307;
constexpr int kCommandRotateYDown = 6308;
constexpr int kCommandRotateZDown = 6309;

// Patch colour modes.
constexpr int kPatchClear = 0;     // no fill, outlines only
constexpr int kPatchSpectrum = 1;  // colour bands from red (high) to blue (low)
constexpr int kPatchGray = 2;
constexpr int kPatchBlue = 3;
constexpr int kPatchRed = 4;
constexpr int kPatchGreen = 5;

// The rotation of a new view (degrees about X, Y and Z).
constexpr std::array<double, 3> kResetRotation{30, 30, 0};

struct ScreenPoint {
  int x = 0;
  int y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

// Points are row vectors: a point p maps to p G. Composing M after G means G := G M.
struct SurfaceTransform {
  std::array<std::array<double, 4>, 4> g{};
  double sx = 1.0;
  double sy = 1.0;
  double ox = 0.0;
  double oy = 0.0;
  std::array<bool, 3> linear{true, true, true};

  void SetIdentityMatrix();
  void ScaleViewMatrix(double x, double y, double z);
  // A rotation by `degrees` about axis 0 (X), 1 (Y) or 2 (Z).
  void RotateViewMatrix(double degrees, int axis);
  // The pixel of a data point (log10 of |value| on a logarithmic axis, 0 for 0); each
  // coordinate clamped to 32-bit integers and truncated toward zero.
  ScreenPoint Project(double x, double y, double z) const;
  ScreenPoint Project(const SurfacePoint& p) const { return Project(p.x, p.y, p.z); }
};

// The identity, composed with the scale of a plot `width` wide and `height` high: W over the X
// range, minus the height over the Y range and minus W over the Z range (a range of a
// logarithmic axis in decades). The window scale and offsets stay as they are.
void SetScaleMatrix(SurfaceTransform& transform, const SurfaceGrid& surface, double width, double height);
// The rotations about X, Y and Z by the view's angles; the contour view looks from above (90
// about X, 0 about Y, the Z angle kept).
void RotateView(SurfaceTransform& transform, const std::array<double, 3>& rotation, bool contour);

// An angle below 0 becomes 360 and one above 360 becomes 0 (360 itself stays).
double WrapAngle(double degrees);
// Applies a key's command to the angles and the contour flag; false for another command. The
// view is drawn again unless every angle equals the integer part of its old value and the
// contour flag is unchanged (`redraw`).
bool ApplyRotationCommand(int command, std::array<double, 3>& rotation, bool& contour, bool& redraw);

// The direction of the screen vector (dx, dy) in whole degrees 0 to 359, counter-clockwise from
// the positive x axis with the screen's y pointing down; (0, 0) gives 0.
int VectorAngleDegrees(int dx, int dy);
// Whether p lies within one pixel (both coordinates) of a, b or c.
bool PointNearAny(ScreenPoint p, ScreenPoint a, ScreenPoint b, ScreenPoint c);
double PointDistance(ScreenPoint a, ScreenPoint b);

// ---- The corner drag. Axis 0 drags (X max, Y min, Z min), 1 (X min, Y max, Z min), 2 (X min,
// Y min, Z max).
SurfacePoint AxisEndCorner(const SurfaceGrid& surface, int axis);
// The corner within two pixels of the mouse (a 4 x 4 box, its right and bottom edges out),
// tested Z, Y, X, the last hit winning; -1 when none.
int HitAxisCorner(const SurfaceTransform& transform, const SurfaceGrid& surface, ScreenPoint mouse);
// The angles that bring the dragged corner nearest the mouse: the dragged axis's angle stays at
// its integer part, the other two are searched from 0 to 88 in steps of 4 (the first best
// winning). `scaled` holds the scale matrix and the window scale and offsets of the last paint.
std::array<double, 3> RotateToPoint(const SurfaceTransform& scaled, const SurfaceGrid& surface,
                                    const std::array<double, 3>& rotation, int axis, ScreenPoint mouse);

// ---- Patches.
struct PatchColor {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};
// Black-and-white output paints grey shades instead of the colours.
int EffectivePatchMode(int mode, bool monochrome);
// The colour of a patch whose two front corners (column and column + 1 of its row) hold y0 and
// y1, between the Y plot ends; nothing when its level lies outside the colours or the mode
// fills nothing.
std::optional<PatchColor> PatchFillColor(int mode, double y0, double y1, double y_min, double y_max);
// The four corners of the patch at (column, row), its first corner repeated.
std::array<ScreenPoint, 5> PatchPolygon(const SurfaceTransform& transform, const SurfaceGrid& surface, int column,
                                        int row);

// ---- Contours: the levels Y min + s, + 2 s, ... (s a fifth of the Y range), each a list of
// segments through the cells; each level is labelled once, at the first point of the first cell
// (in row order) with two crossings whose second edge the level crosses.
struct ContourSegment {
  SurfacePoint from;
  SurfacePoint to;
};
struct ContourLevel {
  double y = 0.0;
  std::vector<ContourSegment> segments;
  bool labelled = false;
  SurfacePoint label;
};
std::vector<ContourLevel> ContourLevels(const SurfaceGrid& surface);
// Whether the edge between grid points a and b crosses the level y; the crossing in `at`.
bool ContourCrossing(const SurfaceGrid& surface, int column_a, int row_a, int column_b, int row_b, double y,
                     SurfacePoint& at);

// ---- Grid lines and scale ticks along an axis from `from` to `to` (either order).
// A logarithmic grid: the line at `from` (unless a decade line falls on it), each decade and,
// with `minor`, every step of each decade, and the line at `to`.
std::vector<double> PlaneLogGridValues(double from, double to, bool minor);
// The ticks of a scale: six evenly spaced ones, or on a logarithmic axis each decade within the
// range and the last step before the end.
std::vector<double> ScaleTickValues(double min, double max, bool linear);

// ---- The mouse on the surface.
// Whether p lies inside the polygon (even-odd rule).
bool PointInPolygon(ScreenPoint p, std::span<const ScreenPoint> polygon);
// A cursor at the surface point under the mouse: inside the box's outline, on the topmost patch
// (searched from the last row and column down), at the row of the patch corner nearest the
// mouse, with X read along the patch's front edge. Nothing when the point is on no patch.
std::optional<SurfaceCursor> CursorAtPoint(const SurfaceTransform& transform, const SurfaceGrid& surface,
                                           ScreenPoint mouse);
