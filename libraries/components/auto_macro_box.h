// The outline box of an AutoMacro component as the component editor's pin area resizes it: which
// edges a click takes, the box and pins while an edge or a corner is dragged, and whether a pin
// may stand at a point (its stub to the box must not be empty: a pin inside the box or on its
// outline has nothing to connect). The box is in grid units; clicks in model units (8 a grid unit).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct LibraryComponent;
struct LibraryPin;

// Edges of the box a drag moves; a corner takes two.
constexpr int kBoxEdgeLeft = 1;
constexpr int kBoxEdgeTop = 2;
constexpr int kBoxEdgeRight = 4;
constexpr int kBoxEdgeBottom = 8;
// How near (model units) a click must lie to an edge to take it.
constexpr int kBoxEdgeTolerance = 3;

// The edges of the component's box that the model point lies on (within the tolerance, inside
// the box's span); 0 when it lies on none or the component has no box.
int AutoMacroBoxHandle(const LibraryComponent& component, int x, int y);

// A resize of the box from the state it had when the drag began.
class AutoMacroBoxDrag {
 public:
  AutoMacroBoxDrag(const LibraryComponent& component, int handle);
  int Handle() const { return handle_; }
  // The taken edges go to the grid point; the box is normalised (left <= right, top <= bottom)
  // and each pin outside a moved edge moves with it, keeping its stub and name offset.
  void MoveTo(LibraryComponent& component, int grid_x, int grid_y) const;

 private:
  int handle_;
  std::array<int16_t, 4> start_box_;
  std::vector<LibraryPin> start_pins_;
};

// Whether a pin of the AutoMacro component at the grid point lies outside its box.
bool AutoMacroPinHasStub(const LibraryComponent& component, int grid_x, int grid_y);
