// Operations on the selected items of a region (the box left by a box select) of one page:
// rotating them a quarter turn about the box's centre and mirroring them about its centre lines.
// The box is in grid units; items are changed in place and the box follows the rotation.
#pragma once

#include <array>
#include <functional>

#include "circuit/schematic_item.h"

class Circuit;

struct GridBox {
  int32_t left = -1;
  int32_t top = -1;
  int32_t right = -1;
  int32_t bottom = -1;
  bool IsUnset() const { return left == -1; }
};

// The Step Box and Mirror Box settings, kept between uses.
constexpr int kBoxHorizontal = 11300;
constexpr int kBoxVertical = 11301;
constexpr int kBoxBoth = 11302;
struct BoxDialogData {
  int direction = kBoxHorizontal;
  int times = 1;
  bool copyText = false;
};
BoxDialogData& StepBoxData();
BoxDialogData& MirrorBoxData();

// The mark of the items a region copy takes (beside the selected and new bits).
constexpr uint8_t kRegionMark = 0x08;

// Copies the items of the page marked kRegionMark (and, with "Copy text", the marked grid texts)
// so that the box's top-left corner goes to `origin`; with `mirror` the copies are reflected
// instead, horizontally about x = (origin.x + box.right) / 2 or vertically about
// y = (origin.y + box.bottom) / 2. The copies are new (and not selected); components get fresh
// part names. 0; 15055 after "Coordinates out of range." when a copy would pass 32000; 15002.
int CopyRegionItems(Circuit& circuit, int page, GridPoint origin, const BoxDialogData& data, const GridBox& box,
                    bool mirror);

// Step Box: `times` copies of the marked items side by side (Horizontal), one under the other
// (Vertical) or both ways, the box growing to cover them; every new item ends selected. 0 or the
// error of CopyRegionItems (the copies made so far stay; the caller takes the step back).
// `progress` hears the percentage done after each copy: of (times + 1)^2 - 1 copies for Both,
// where each sideways copy of the column counts times + 1, else of `times` copies.
int StepRegion(Circuit& circuit, int page, const BoxDialogData& data, GridBox& box,
               const std::function<void(int percent)>& progress = {});
// Mirror Box: the mirror image of the marked items right of (Horizontal) or below (Vertical) the
// box, touching it; the box grows to cover it and the new items end selected.
int MirrorRegion(Circuit& circuit, int page, const BoxDialogData& data, GridBox& box);

// Where a segment (a wire from `a` to `c`) crosses the edges of a box (its right and bottom edges
// included): 0 when both ends lie inside, -1 when it crosses no edge, else the number of
// crossings (1 or 2). Each crossing comes with the end of the segment that lies beyond it,
// outside the box; two crossings are ordered along the segment from `a`. A crossing at an end of
// the segment does not count; the segment passing a corner crosses there once.
struct SegmentCrossing {
  GridPoint point;
  GridPoint end;
};
int SegmentBoxCrossings(const GridBox& box, GridPoint a, GridPoint c, std::array<SegmentCrossing, 2>& crossings);

// Rotate: every selected item and grid text of the page turns a quarter turn about the box centre
// (components: 0, 3, 2, 1, 0; mirrored 4, 5, 6, 7, 4); the box turns with them. Whether anything
// was selected.
bool RotateSelection(Circuit& circuit, int page, GridBox& box);

// Flip X mirrors the selection about the box's horizontal centre line (y), Flip Y about its
// vertical centre line (x); graphic objects exchange their corners and attribute texts move to
// the other side. Whether anything was selected.
bool FlipSelection(Circuit& circuit, int page, const GridBox& box, bool flip_x);
