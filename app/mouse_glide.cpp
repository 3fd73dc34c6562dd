/*
 * Walks the longer axis in steps of varying size and derives the other coordinate from the
 * straight line between the two points.
 */
#include "app/mouse_glide.h"

#include <cstdlib>

void GlidePath(GlidePoint from, GlidePoint to, int step, const std::function<bool(GlidePoint)>& move) {
  const int dx = to.x - from.x;
  const int dy = to.y - from.y;
  const bool horizontal = std::abs(dx) >= std::abs(dy);
  const int start = horizontal ? from.x : from.y;
  const int target = horizontal ? to.x : to.y;
  const int main_distance = horizontal ? dx : dy;
  const int other_distance = horizontal ? dy : dx;
  const int other_target = horizontal ? to.y : to.x;
  // Without a distance or a step there is no move, which also keeps the loop below from standing
  // still.
  const int s = main_distance == 0 ? 0 : (main_distance > 0 ? std::abs(step) : -std::abs(step));
  if (s == 0) return;
  const int low = start < target ? start : target;
  const double length = std::abs(main_distance);
  int current = s;
  for (int p = start; s > 0 ? p <= target : p >= target; p += current) {
    const double along = p - low;
    if ((along > 0.2 * length && along < 0.4 * length) || (along > 0.6 * length && along < 0.8 * length)) {
      current = 2 * s;
    } else if (along > 0.4 * length && along < 0.6 * length) {
      current = 4 * s;
    }
    // From (0,0) to (100,50), p = 40 gives 50 + (40 - 100) * 50 / 100 = 20.
    const int other = other_target + static_cast<int>(static_cast<double>(p - target) * other_distance / main_distance);
    if (!move(horizontal ? GlidePoint{p, other} : GlidePoint{other, p})) return;
  }
}
