// The path of a demonstration's mouse glide: from the last position to a target along the axis
// with the larger distance, slow at both ends and faster in the middle, as a hand moves.
#pragma once

#include <functional>

struct GlidePoint {
  int x = 0;
  int y = 0;
};

// Calls `move` for each intermediate position of a glide from `from` to `to` with `step` pixels
// per event (the sign follows the movement), ending early when `move` returns false. The final
// position (the target itself) is not among them: the caller moves there last. The step doubles
// between 20 % and 40 % and between 60 % and 80 % of the way and is four times as large between
// 40 % and 60 %; a position on a band edge keeps the step it had.
void GlidePath(GlidePoint from, GlidePoint to, int step, const std::function<bool(GlidePoint)>& move);
