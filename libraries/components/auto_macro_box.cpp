#include "libraries/components/auto_macro_box.h"

#include <algorithm>
#include <cstdlib>

#include "circuit/library_component.h"
#include "libraries/components/pin_placement.h"

int AutoMacroBoxHandle(const LibraryComponent& component, int x, int y) {
  if (!component.autoMacro) return 0;
  const auto& box = component.autoMacroRect;
  const int left = std::min(box[0], box[2]) * kGridModelUnits;
  const int right = std::max(box[0], box[2]) * kGridModelUnits;
  const int top = std::min(box[1], box[3]) * kGridModelUnits;
  const int bottom = std::max(box[1], box[3]) * kGridModelUnits;
  const int t = kBoxEdgeTolerance;
  if (x < left - t || x > right + t || y < top - t || y > bottom + t) return 0;
  int handle = 0;
  if (std::abs(x - left) <= t) handle |= kBoxEdgeLeft;
  else if (std::abs(x - right) <= t) handle |= kBoxEdgeRight;
  if (std::abs(y - top) <= t) handle |= kBoxEdgeTop;
  else if (std::abs(y - bottom) <= t) handle |= kBoxEdgeBottom;
  return handle;
}

AutoMacroBoxDrag::AutoMacroBoxDrag(const LibraryComponent& component, int handle)
    : handle_(handle), start_box_(component.autoMacroRect), start_pins_(component.pins) {
  // The drag works on the normalised box, so that the handle's edges are the ones shown.
  if (start_box_[0] > start_box_[2]) std::swap(start_box_[0], start_box_[2]);
  if (start_box_[1] > start_box_[3]) std::swap(start_box_[1], start_box_[3]);
}

void AutoMacroBoxDrag::MoveTo(LibraryComponent& component, int grid_x, int grid_y) const {
  std::array<int, 4> box = {start_box_[0], start_box_[1], start_box_[2], start_box_[3]};
  if ((handle_ & kBoxEdgeLeft) != 0) box[0] = grid_x;
  if ((handle_ & kBoxEdgeRight) != 0) box[2] = grid_x;
  if ((handle_ & kBoxEdgeTop) != 0) box[1] = grid_y;
  if ((handle_ & kBoxEdgeBottom) != 0) box[3] = grid_y;
  const int d_left = box[0] - start_box_[0];
  const int d_top = box[1] - start_box_[1];
  const int d_right = box[2] - start_box_[2];
  const int d_bottom = box[3] - start_box_[3];
  // Pins stand outside the box; the ones beyond a moved edge go with it.
  const size_t count = std::min(start_pins_.size(), component.pins.size());
  for (size_t i = 0; i < count; ++i) {
    const LibraryPin& from = start_pins_[i];
    LibraryPin& to = component.pins[i];
    int x = from.x;
    int y = from.y;
    if (from.x < start_box_[0]) x += d_left;
    else if (from.x > start_box_[2]) x += d_right;
    else if (from.y < start_box_[1]) y += d_top;
    else if (from.y > start_box_[3]) y += d_bottom;
    // A pin beside the box slides along with the edges it lies between.
    if ((from.x < start_box_[0] || from.x > start_box_[2]) && from.y >= start_box_[1] && from.y <= start_box_[3]) {
      y = std::clamp(y, std::min(box[1], box[3]), std::max(box[1], box[3]));
    }
    if ((from.y < start_box_[1] || from.y > start_box_[3]) && from.x >= start_box_[0] && from.x <= start_box_[2]) {
      x = std::clamp(x, std::min(box[0], box[2]), std::max(box[0], box[2]));
    }
    to.x = static_cast<int16_t>(x);
    to.y = static_cast<int16_t>(y);
  }
  component.autoMacroRect = {static_cast<int16_t>(std::min(box[0], box[2])), static_cast<int16_t>(std::min(box[1], box[3])),
                             static_cast<int16_t>(std::max(box[0], box[2])), static_cast<int16_t>(std::max(box[1], box[3]))};
}

bool AutoMacroPinHasStub(const LibraryComponent& component, int grid_x, int grid_y) {
  const auto& box = component.autoMacroRect;
  const int left = std::min(box[0], box[2]);
  const int right = std::max(box[0], box[2]);
  const int top = std::min(box[1], box[3]);
  const int bottom = std::max(box[1], box[3]);
  return grid_x != std::clamp(grid_x, left, right) || grid_y != std::clamp(grid_y, top, bottom);
}
