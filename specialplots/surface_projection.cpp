/*
 * Turns surface data into screen geometry, and mouse positions back into view angles and cursors,
 * with functions that keep no state between calls. A transform is built by SetScaleMatrix and then
 * RotateView, in that order, because the first resets the matrix and the second multiplies onto
 * it. RotateToPoint needs the matrix from between those two steps, since it applies trial
 * rotations of its own. Patches and hit tests go through the same Project, so a hit matches the
 * picture only when the transform is the one it was painted with.
 */
#include "specialplots/surface_projection.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/number_parse.h"
#include "core/real_complex_math.h"
#include "plots/plot_axis.h"

namespace {

// The levels of the colour bands and of the shades.
constexpr int kSpectrumLevels = 1021;
constexpr int kShadeLevels = 120;

// The length by which SetScaleMatrix divides: decades on a logarithmic axis, so 1 to 1000 gives 3.
// If either end is 0 the plain difference is used, as the ratio has no usable logarithm. The
// result is negative when a linear range runs backwards.
double AxisSpan(const SurfaceGrid& surface, int axis) {
  const size_t a = static_cast<size_t>(axis);
  const double min = surface.plotMin[a];
  const double max = surface.plotMax[a];
  double span = max - min;
  if (!surface.linear[a] && min != 0 && max != 0) span = std::log10(std::fabs(max / min));
  // An empty range counts as 1 so that the scale factors never divide by zero.
  return span == 0 ? 1.0 : span;
}

}  // namespace

void SurfaceTransform::SetIdentityMatrix() {
  for (size_t i = 0; i < 4; ++i) {
    for (size_t j = 0; j < 4; ++j) g[i][j] = i == j ? 1.0 : 0.0;
  }
}

// Multiplies whole columns, which is G := G S for row vectors, so the scale acts after whatever G
// already holds.
void SurfaceTransform::ScaleViewMatrix(double x, double y, double z) {
  const double factors[4] = {x, y, z, 1.0};
  for (size_t i = 0; i < 4; ++i) {
    for (size_t j = 0; j < 4; ++j) g[i][j] *= factors[j];
  }
}

// Multiplies onto the current matrix, so repeated calls accumulate. An axis other than 1 or 2
// turns about X.
void SurfaceTransform::RotateViewMatrix(double degrees, int axis) {
  const double theta = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(theta);
  const double s = std::sin(theta);
  // The coordinate pair the rotation acts on and the sign of its sine.
  size_t a = 1, b = 2;
  double q = 1.0;
  if (axis == 1) {
    a = 0;
    b = 2;
    q = -1.0;
  } else if (axis == 2) {
    a = 0;
    b = 1;
  }
  // G := G M, with M the identity but M[a][a] = M[b][b] = c, M[a][b] = q s, M[b][a] = -q s.
  for (size_t i = 0; i < 4; ++i) {
    // Both old values are read first because each new column is mixed from both old ones. At 90
    // degrees about X, column 1 becomes minus the old column 2 and column 2 becomes the old column
    // 1.
    const double ga = g[i][a];
    const double gb = g[i][b];
    g[i][a] = ga * c - gb * q * s;
    g[i][b] = ga * q * s + gb * c;
  }
}

ScreenPoint SurfaceTransform::Project(double x, double y, double z) const {
  if (!linear[0]) x = Log10Abs(x);
  if (!linear[1]) y = Log10Abs(y);
  if (!linear[2]) z = Log10Abs(z);
  // The offset is added before the window scale, so ox and oy are in unscaled plot units. Column 2
  // of the matrix, the depth, is not computed.
  const double u = (x * g[0][0] + y * g[1][0] + z * g[2][0] + ox) * sx;
  const double v = (x * g[0][1] + y * g[1][1] + z * g[2][1] + oy) * sy;
  return {ClampToInt(u), ClampToInt(v)};
}

void SetScaleMatrix(SurfaceTransform& transform, const SurfaceGrid& surface, double width, double height) {
  // Project takes logarithms by these flags, and they must agree with the ones AxisSpan used, or
  // decades would be scaled as plain values.
  transform.linear = surface.linear;
  transform.SetIdentityMatrix();
  // The height is negated because screen y grows downward. Only the Z span loses its sign, so a
  // reversed linear X or Y range mirrors the plot while a reversed Z range does not.
  transform.ScaleViewMatrix(width / AxisSpan(surface, kSurfaceX), -height / AxisSpan(surface, kSurfaceY),
                  -width / std::fabs(AxisSpan(surface, kSurfaceZ)));
}

// Rotations do not commute: the order X, Y, Z must stay the same as in RotateToPoint, or a dragged
// corner would leave the mouse.
void RotateView(SurfaceTransform& transform, const std::array<double, 3>& rotation, bool contour) {
  if (contour) {
    // A quarter turn about X moves data Y into the unused depth column and data Z into the
    // vertical screen column.
    transform.RotateViewMatrix(90, 0);
    transform.RotateViewMatrix(0, 1);
  } else {
    transform.RotateViewMatrix(rotation[0], 0);
    transform.RotateViewMatrix(rotation[1], 1);
  }
  transform.RotateViewMatrix(rotation[2], 2);
}

// Jumps to the other end instead of taking a remainder: 5 degrees turned down by 10 is -5 and
// becomes 360, not 355.
double WrapAngle(double degrees) {
  if (degrees < 0) return 360;
  if (degrees > 360) return 0;
  return degrees;
}

bool ApplyRotationCommand(int command, std::array<double, 3>& rotation, bool& contour, bool& redraw) {
  // The range test relies on the command numbers being consecutive. A refused command leaves all
  // three references untouched.
  if (command < kCommandContourView || command > kCommandRotateZDown) return false;
  const std::array<double, 3> before = rotation;
  const bool contour_before = contour;
  switch (command) {
    case kCommandContourView: contour = !contour; break;
    case kCommandViewAlongX:
      rotation[0] = 0;
      rotation[1] = 90;
      contour = false;
      break;
    case kCommandViewAlongY:
      rotation[0] = 90;
      rotation[1] = 0;
      contour = false;
      break;
    case kCommandViewAlongZ:
      rotation[0] = 0;
      rotation[1] = 0;
      contour = false;
      break;
    default: {
      // The remainder picks the axis and the half picks the direction: command 6308 gives k = 4,
      // so axis 1 turns by -10.
      const int k = command - kCommandRotateXUp;  // 0 to 5
      rotation[static_cast<size_t>(k % 3)] += k < 3 ? 10 : -10;
      break;
    }
  }
  for (double& angle : rotation) angle = WrapAngle(angle);
  bool unchanged = contour == contour_before;
  // The old angle is truncated but the new one is not, so an angle left at 12.5 differs from 12
  // and still asks for a redraw.
  for (size_t a = 0; a < 3; ++a) unchanged = unchanged && rotation[a] == std::trunc(before[a]);
  redraw = !unchanged;
  return true;
}

int VectorAngleDegrees(int dx, int dy) {
  if (dx == 0 && dy == 0) return 0;
  // Negating dy makes upward on the screen positive. A vector pointing straight down comes out as
  // minus a quarter turn and is lifted to three quarters by the next step.
  double angle = std::atan2(static_cast<double>(-dy), static_cast<double>(dx));
  if (angle < 0) angle += 2 * std::numbers::pi;
  const int degrees = static_cast<int>(angle * 180.0 / std::numbers::pi);
  return degrees >= 360 ? 0 : degrees;
}

bool PointNearAny(ScreenPoint p, ScreenPoint a, ScreenPoint b, ScreenPoint c) {
  for (const ScreenPoint q : {a, b, c}) {
    if (std::abs(p.x - q.x) <= 1 && std::abs(p.y - q.y) <= 1) return true;
  }
  return false;
}

double PointDistance(ScreenPoint a, ScreenPoint b) {
  // Widened before subtracting, because Project can return coordinates clamped to the integer
  // limits, whose difference would overflow an int.
  const double dx = static_cast<double>(a.x) - b.x;
  const double dy = static_cast<double>(a.y) - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

SurfacePoint AxisEndCorner(const SurfaceGrid& surface, int axis) {
  SurfacePoint p{surface.plotMin[0], surface.plotMin[1], surface.plotMin[2]};
  if (axis == 0) p.x = surface.plotMax[0];
  if (axis == 1) p.y = surface.plotMax[1];
  if (axis == 2) p.z = surface.plotMax[2];
  return p;
}

int HitAxisCorner(const SurfaceTransform& transform, const SurfaceGrid& surface, ScreenPoint mouse) {
  int hit = -1;
  for (const int axis : {2, 1, 0}) {
    const ScreenPoint c = transform.Project(AxisEndCorner(surface, axis));
    // The box is half open: a corner at x = 100 takes the mouse from 98 to 101. The loop runs on
    // after a hit, so X wins over Y and Y over Z where corners overlap.
    if (mouse.x >= c.x - 2 && mouse.x < c.x + 2 && mouse.y >= c.y - 2 && mouse.y < c.y + 2) hit = axis;
  }
  return hit;
}

// Tries a fixed set of angles instead of solving for them: 23 values for each free axis, so 529
// projections for a valid axis on every call.
std::array<double, 3> RotateToPoint(const SurfaceTransform& scaled, const SurfaceGrid& surface,
                                    const std::array<double, 3>& rotation, int axis, ScreenPoint mouse) {
  const SurfacePoint corner = AxisEndCorner(surface, axis);
  std::array<double, 3> best = rotation;
  best[static_cast<size_t>(axis)] = std::trunc(rotation[static_cast<size_t>(axis)]);
  // Larger than ordinary screen distances. If no candidate comes below it, the incoming angles are
  // returned with only the dragged one truncated.
  int best_distance = 88888;
  // The dragged axis's angle is the only value of its loop.
  const auto range_of = [&](int a) {
    return a == axis ? std::pair{static_cast<int>(best[static_cast<size_t>(a)]), static_cast<int>(best[static_cast<size_t>(a)])}
                     : std::pair{0, 88};
  };
  const auto [a0, a1] = range_of(0);
  const auto [b0, b1] = range_of(1);
  const auto [c0, c1] = range_of(2);
  for (int alpha = a0; alpha <= a1; alpha += 4) {
    for (int beta = b0; beta <= b1; beta += 4) {
      for (int gamma = c0; gamma <= c1; gamma += 4) {
        // Each candidate starts from a fresh copy of the unrotated matrix, otherwise the trial
        // rotations would add up.
        SurfaceTransform t = scaled;
        t.RotateViewMatrix(alpha, 0);
        t.RotateViewMatrix(beta, 1);
        t.RotateViewMatrix(gamma, 2);
        // Whole pixels are compared, so 12.1 and 12.9 tie and the earlier, smaller angles are
        // kept.
        const int distance = static_cast<int>(PointDistance(t.Project(corner), mouse));
        if (distance < best_distance) {
          best_distance = distance;
          best = {static_cast<double>(alpha), static_cast<double>(beta), static_cast<double>(gamma)};
        }
      }
    }
  }
  return best;
}

// The clear mode passes through unchanged, so monochrome output does not start filling patches
// that had outlines only.
int EffectivePatchMode(int mode, bool monochrome) {
  if (monochrome && (mode == kPatchSpectrum || mode == kPatchBlue || mode == kPatchRed || mode == kPatchGreen)) {
    return kPatchGray;
  }
  return mode;
}

std::optional<PatchColor> PatchFillColor(int mode, double y0, double y1, double y_min, double y_max) {
  if (mode < kPatchSpectrum || mode > kPatchGreen) return std::nullopt;
  const int levels = mode == kPatchSpectrum ? kSpectrumLevels : kShadeLevels;
  const double h = (y_max - y_min) / levels;
  // Written as a negation so that a NaN range is refused along with an empty or reversed one.
  if (!(h > 0)) return std::nullopt;
  const double ym = y0 + (y1 - y0) * 0.5;
  const double level_value = std::trunc((ym - y_min) / h);
  // Bounds the value before the cast to int, which is undefined for numbers out of range; NaN
  // fails here too.
  if (!(std::fabs(level_value) < 1e9)) return std::nullopt;
  // Counts down from the top. With Y from 0 to 120 in a shade mode, a mean height of 60 gives c =
  // 60 and a brightness of 195.
  const int c = levels - static_cast<int>(level_value);
  if (mode == kPatchSpectrum) {
    const int band = c / 255;
    // Negative c needs its own test, because division truncates toward zero and would put -1 in
    // band 0.
    if (c < 0 || band > 4) return std::nullopt;
    // The remainder is 0 to 254, and one of the two ramps continues the colour from band to band:
    // c = 254 gives (255, 254, 0) and c = 255 gives (255, 255, 0).
    const uint8_t r = static_cast<uint8_t>(c % 255);
    const uint8_t up = r;
    const uint8_t down = static_cast<uint8_t>(255 - r);
    // Red at the top through yellow, green and cyan to blue at the bottom.
    switch (band) {
      case 0: return PatchColor{255, up, 0};
      case 1: return PatchColor{down, 255, 0};
      case 2: return PatchColor{0, 255, up};
      case 3: return PatchColor{0, down, 255};
      default: return PatchColor{0, up, 255};
    }
  }
  // Heights inside the range give c from 0 to 120, so brightness 255 down to 135; darker shades
  // appear only for heights below the plot's minimum.
  if (c < 0 || c > 255) return std::nullopt;
  const uint8_t v = static_cast<uint8_t>(255 - c);
  switch (mode) {
    case kPatchGray: return PatchColor{v, v, v};
    case kPatchBlue: return PatchColor{0, 0, v};
    case kPatchRed: return PatchColor{v, 0, 0};
    default: return PatchColor{0, v, 0};
  }
}

// The corners run around the patch, with the front edge first; CursorAtPoint depends on this
// order. The column and row must have a neighbour at + 1.
std::array<ScreenPoint, 5> PatchPolygon(const SurfaceTransform& transform, const SurfaceGrid& surface, int column,
                                        int row) {
  const auto corner = [&](int c, int r) {
    return transform.Project(surface.xValues[static_cast<size_t>(c)], surface.Y(c, r), surface.zValues[static_cast<size_t>(r)]);
  };
  const ScreenPoint p0 = corner(column, row);
  return {p0, corner(column + 1, row), corner(column + 1, row + 1), corner(column, row + 1), p0};
}

bool ContourCrossing(const SurfaceGrid& surface, int column_a, int row_a, int column_b, int row_b, double y,
                     SurfacePoint& at) {
  const double ya = surface.Y(column_a, row_a);
  const double yb = surface.Y(column_b, row_b);
  // Both ends are included, so a level passing exactly through a grid point is found on every edge
  // that meets there. A NaN height crosses nothing.
  if (!((ya <= y && y <= yb) || (yb <= y && y <= ya))) return false;
  const double xa = surface.xValues[static_cast<size_t>(column_a)];
  const double za = surface.zValues[static_cast<size_t>(row_a)];
  at = {xa, y, za};
  // A flat edge lying on the level would divide by zero, so its crossing stays at point a.
  // Otherwise heights 2 and 6 with level 3 give t = 0.25.
  if (ya != yb) {
    const double t = (y - ya) / (yb - ya);
    at.x = xa + (surface.xValues[static_cast<size_t>(column_b)] - xa) * t;
    at.z = za + (surface.zValues[static_cast<size_t>(row_b)] - za) * t;
  }
  return true;
}

std::vector<ContourLevel> ContourLevels(const SurfaceGrid& surface) {
  std::vector<ContourLevel> levels;
  if (!surface.HasGrid()) return levels;
  const double y_min = surface.plotMin[kSurfaceY];
  const double y_max = surface.plotMax[kSurfaceY];
  const double s = (y_max - y_min) / 5;
  // Without a positive step the loop below would never pass y_max and never end.
  if (!(s > 0)) return levels;
  const int columns = surface.Columns();
  const int rows = surface.RowCount();
  // Starts at 1, so the minimum itself gets no level: a range of 0 to 10 gives 2, 4, 6, 8 and 10.
  for (int k = 1;; ++k) {
    const double y = y_min + k * s;
    if (y > y_max) break;
    ContourLevel level;
    level.y = y;
    for (int r = 0; r + 1 < rows; ++r) {
      for (int c = 0; c + 1 < columns; ++c) {
        // The four edges in order; the second one is the cell's right edge.
        const int edges[4][4] = {{c, r, c + 1, r}, {c + 1, r, c + 1, r + 1}, {c + 1, r + 1, c, r + 1}, {c, r + 1, c, r}};
        SurfacePoint found[4];
        int count = 0;
        bool second_edge = false;
        for (int e = 0; e < 4; ++e) {
          // The next free slot is passed and kept only on success, so the crossings stay packed in
          // edge order.
          if (ContourCrossing(surface, edges[e][0], edges[e][1], edges[e][2], edges[e][3], y, found[count])) {
            if (e == 1) second_edge = true;
            ++count;
          }
        }
        // A level that only touches one corner also counts two crossings, both at that corner, and
        // yields a segment of no length.
        if (count == 2) {
          level.segments.push_back({found[0], found[1]});
          if (second_edge && !level.labelled) {
            level.labelled = true;
            level.label = found[0];
          }
        } else if (count == 3) {
          // Three crossings arise when the level meets a corner or runs along an edge, and some of
          // the points may coincide; joining them in order still draws the line.
          level.segments.push_back({found[0], found[1]});
          level.segments.push_back({found[1], found[2]});
        } else if (count == 4) {
          // All four edges are crossed, so each index is also the edge number and opposite edges
          // are joined, giving two lines that cross.
          level.segments.push_back({found[0], found[2]});
          level.segments.push_back({found[1], found[3]});
        }
      }
    }
    levels.push_back(std::move(level));
  }
  return levels;
}

std::vector<double> PlaneLogGridValues(double from, double to, bool minor) {
  const double s = std::min(from, to);
  const double e = std::max(from, to);
  std::vector<double> values;
  for (const double v : LogGridValues(s, e, minor)) {
    if (v >= s * 0.999999) values.push_back(v);
  }
  // With no grid lines and a start that is not positive there is nothing to place on a logarithmic
  // axis.
  if (values.empty() && !(s > 0)) return values;
  // The line at the start unless a decade line falls on it, and the line at the end.
  if (values.empty() || values.front() > s * (1 + 1e-9)) values.insert(values.begin(), s);
  // The list cannot be empty here, as the step above inserts the start. When both ends are equal,
  // the line is not added twice.
  if (values.back() < e * (1 - 1e-9)) values.push_back(e);
  return values;
}

std::vector<double> ScaleTickValues(double min, double max, bool linear) {
  std::vector<double> ticks;
  // A logarithmic axis with an end at or below zero falls back to evenly spaced ticks.
  if (linear || !(min > 0) || !(max > 0)) {
    const double step = (max - min) / 5;
    for (int i = 0; i <= 5; ++i) ticks.push_back(min + i * step);
    return ticks;
  }
  for (const double v : LogGridValues(min, max, false)) {
    // The small margins keep a decade that rounding has put just outside an end.
    if (v >= min * 0.999999 && v <= max * 1.000001) ticks.push_back(v);
  }
  return ticks;
}

bool PointInPolygon(ScreenPoint p, std::span<const ScreenPoint> polygon) {
  bool inside = false;
  const size_t n = polygon.size();
  // Starting j at the last vertex closes the polygon, so the first point need not be repeated. An
  // empty polygon never enters the loop.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const ScreenPoint a = polygon[i];
    const ScreenPoint b = polygon[j];
    // Counting only one end of an edge keeps a shared vertex from being counted twice, and skips
    // horizontal edges, which would divide by zero below.
    if ((a.y > p.y) != (b.y > p.y)) {
      const double x = a.x + static_cast<double>(b.x - a.x) * (p.y - a.y) / static_cast<double>(b.y - a.y);
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

std::optional<SurfaceCursor> CursorAtPoint(const SurfaceTransform& transform, const SurfaceGrid& surface,
                                           ScreenPoint mouse) {
  if (!surface.HasGrid() || surface.Columns() < 2 || surface.RowCount() < 2) return std::nullopt;
  const double x0 = surface.plotMin[0], x1 = surface.plotMax[0];
  const double y0 = surface.plotMin[1], y1 = surface.plotMax[1];
  const double z0 = surface.plotMin[2], z1 = surface.plotMax[2];
  // Six of the box's corners in an order where neighbours differ in one coordinate; the
  // all-minimum and all-maximum corners are left out.
  const std::array<ScreenPoint, 6> outline{transform.Project(x0, y0, z1), transform.Project(x0, y1, z1),
                                           transform.Project(x0, y1, z0), transform.Project(x1, y1, z0),
                                           transform.Project(x1, y0, z0), transform.Project(x1, y0, z1)};
  if (!PointInPolygon(mouse, outline)) return std::nullopt;
  for (int r = surface.RowCount() - 2; r >= 0; --r) {
    for (int c = surface.Columns() - 2; c >= 0; --c) {
      const std::array<ScreenPoint, 5> patch = PatchPolygon(transform, surface, c, r);
      // Only the four distinct corners are passed, as the fifth repeats the first.
      if (!PointInPolygon(mouse, std::span<const ScreenPoint>(patch.data(), 4))) continue;
      // The nearest corner, a later one winning only when strictly nearer.
      const int corners[4][2] = {{c, r}, {c + 1, r}, {c, r + 1}, {c + 1, r + 1}};
      // Reorders the polygon's points to match the corners table, where the third entry is (c, r +
      // 1).
      const ScreenPoint at[4] = {patch[0], patch[1], patch[3], patch[2]};
      int nearest = 0;
      int best = static_cast<int>(PointDistance(at[0], mouse));
      for (int k = 1; k < 4; ++k) {
        const int d = static_cast<int>(PointDistance(at[k], mouse));
        if (d < best) {
          best = d;
          nearest = k;
        }
      }
      const double xa = surface.xValues[static_cast<size_t>(c)];
      const double xb = surface.xValues[static_cast<size_t>(c) + 1];
      // Along the patch's front edge; an edge seen end-on gives the column's X.
      const int width = patch[1].x - patch[0].x;
      // A front edge from pixel 100 to 140 with X from 2 to 4 and the mouse at 110 gives 2.5. A
      // negative width works too, since both differences change sign.
      double x = width == 0 ? xa : xa + (xb - xa) * (mouse.x - patch[0].x) / static_cast<double>(width);
      // The mouse can be inside the patch yet beyond the ends of its front edge, so X is held to
      // the cell; the min and max allow descending X values.
      x = std::clamp(x, std::min(xa, xb), std::max(xa, xb));
      // The column stays c even when the nearest corner belongs to c + 1, because X lies between
      // those two; only the row follows the corner.
      return SurfaceCursor{c, corners[nearest][1], x, true};
    }
  }
  return std::nullopt;
}
