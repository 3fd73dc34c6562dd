/*
 * Holds the table of drawing modes and finds a mode's index from its command.
 */
#include "libraries/shapes/shape_edit_modes.h"

#include <array>

#include "circuit/shape.h"

namespace {

// The row order matters, because constants such as kModeIncludedShape (10) and kShapeModeText (11)
// are indexes into this table.
constexpr std::array<ShapeEditMode, 16> kModes{{
    {17561, "Select Mode (Ctrl+E)", 0},
    {17590, "Pan", 0},
    {17568, "Rectangle Mode", kShapeRectangle},
    {17569, "Diamond Mode", kShapeDiamond},
    {17567, "Ellipse Mode", kShapeEllipse},
    {17570, "Arc Mode", kShapeArc},
    {17591, "Block", kShapeBlock},
    {17566, "Line Mode", kShapeLine},
    {17586, "Closed Polygon", kShapePolyClosed},
    {17588, "Open Polygon", kShapePolyOpen},
    {17589, "Included Shape", 0},
    {17592, "Text", kShapeText},
    {17593, "Seven Segment", kShapeSevenSegment},
    {17594, "LED", kShapeLed},
    {17595, "Switch", kShapeSwitch},
    {17596, "Current Arrow", kShapeCurrent},
}};

}  // namespace

std::span<const ShapeEditMode> ShapeEditModes() { return kModes; }

// Command 17589 gives 10, for example. An unknown command gives -1, which must be ruled out before
// the result is used as an index.
int ShapeEditModeOfCommand(int command) {
  for (size_t i = 0; i < kModes.size(); ++i) {
    if (kModes[i].command == command) return static_cast<int>(i);
  }
  return -1;
}
