/*
 * Copies, mirrors, rotates and flips the items and grid texts of one schematic page, with a box
 * that marks out the region. Copying is driven by selection bits: CopyRegionItems reads
 * kRegionMark, which must already be on the originals, and gives its copies kNewObjectMark.
 * StepRegion and MirrorRegion clear old new marks, make the copies, then turn the new marks into a
 * selection and enlarge the box. RotateSelection and FlipSelection change selected items in place
 * instead. SegmentBoxCrossings stands apart as pure geometry and touches no circuit.
 */
#include "editors/schematic/region_operations.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "circuit/attribute.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/circuit_clipboard.h"
#include "circuit/component_definition.h"
#include "circuit/grid_text_names.h"
#include "circuit/part_renaming.h"
#include "circuit/text_metrics.h"
#include "core/error_codes.h"
#include "core/show_message.h"
#include "editors/drawing/wire_rewiring.h"

namespace {

constexpr int kCoordinatesOutOfRange = 13570;
// The limit is inclusive: a copy at 32000 is accepted, one at 32001 or at -1 is refused.
constexpr int32_t kCoordinateLimit = 32000;

}  // namespace

// One instance lives for the whole run and is returned by reference, so whatever a caller changes
// is still there at the next use.
BoxDialogData& StepBoxData() {
  static BoxDialogData data;
  return data;
}

BoxDialogData& MirrorBoxData() {
  static BoxDialogData data{kBoxVertical, 1, false};
  return data;
}

int CopyRegionItems(Circuit& circuit, int page, GridPoint origin, const BoxDialogData& data, const GridBox& box,
                    bool mirror) {
  const bool horizontal = data.direction == kBoxHorizontal;
  // A mirrored coordinate is this sum minus the old one. With a box from x 10 to 30 and origin.x
  // 30 the sum is 60, so x 10 goes to 50 while x 30 stays put, and the image touches the box.
  const GridPoint reference{origin.x + box.right, origin.y + box.bottom};
  auto place = [&](int32_t& x, int32_t& y) {
    if (!mirror) {
      x += origin.x - box.left;
      y += origin.y - box.top;
    } else if (horizontal) {
      x = reference.x - x;
    } else {
      y = reference.y - y;
    }
    // The range is tested after the coordinates are changed, so on false the copy already holds
    // bad values and the caller has to delete it.
    return x >= 0 && y >= 0 && x <= kCoordinateLimit && y <= kCoordinateLimit;
  };
  // Only the items there were before the copy: the copies go to the end of the lists.
  SchematicItem* last = circuit.items.tail;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live == 1 && item->page == page && (item->selection & kRegionMark) != 0) {
      SchematicItem* copy = circuit.NewComponentObject();
      if (copy == nullptr || !CopyCircuitObject(*copy, *item)) {
        if (copy != nullptr) circuit.items.Delete(copy);
        ShowMessage("E", kErrorOutOfMemory);
        return kErrorReported;
      }
      // Assigning the whole value leaves the copy without the region mark, so the next step of
      // StepRegion takes the originals again and not the copies made before.
      copy->selection = kNewObjectMark;
      copy->page = static_cast<int16_t>(page);
      bool inside = place(copy->x1, copy->y1);
      // A component is placed by its first point alone. For other kinds place() stands before the
      // && so that the second point is moved even when the first failed.
      if (copy->kind != kItemComponent) inside = place(copy->x2, copy->y2) && inside;
      if (!inside) {
        circuit.items.Delete(copy);
        ShowMessage("E", kCoordinatesOutOfRange);
        return kErrorReported;
      }
      if (mirror && copy->kind == kItemGraphic) {
        std::swap(copy->x1, copy->x2);
        std::swap(copy->y1, copy->y2);
      }
      if (mirror && copy->kind == kItemComponent) {
        // Values 4 to 7 are the mirrored orientations. A vertical mirror toggles bit 4 (0 becomes
        // 4); a horizontal one also adds a half turn, hence 6 (0 becomes 6, 1 becomes 7). Applying
        // the same mirror twice gives the old value back.
        copy->orientation = static_cast<int16_t>(copy->orientation ^ (horizontal ? 6 : 4));
      }
      copy->boxStale = 1;
      copy->attributesChanged = 1;
      // A copy without a part attribute, or whose definition is not found, gets no new part name.
      if (copy->kind == kItemComponent && FindAttribute(copy, kAttrPart) != nullptr) {
        if (const ComponentDefinition* definition = FindComponentDefinition(copy->Definition())) {
          SetAttribute(circuit, *copy, kAttrPart, NextPartName(circuit.partNumbers, copy->Definition(), *definition));
        }
      }
    }
    if (item == last) break;
  }
  if (data.copyText) {
    GridTextItem* last_text = circuit.gridTexts.tail;
    for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
      if (text->live == 1 && text->page == page && (text->selection & kRegionMark) != 0) {
        GridTextItem* copy = circuit.NewGridTextObject();
        // The two copy functions report success in opposite ways: CopyTextObject returns 0,
        // CopyCircuitObject returns true.
        if (copy == nullptr || CopyTextObject(*copy, *text) != 0) {
          if (copy != nullptr) circuit.gridTexts.Delete(copy);
          ShowMessage("E", kErrorOutOfMemory);
          return kErrorReported;
        }
        copy->selection = kNewObjectMark;
        copy->page = static_cast<int16_t>(page);
        if (!place(copy->x, copy->y)) {
          circuit.gridTexts.Delete(copy);
          ShowMessage("E", kCoordinatesOutOfRange);
          return kErrorReported;
        }
        if ((copy->IsFlag() || copy->IsNodeName()) && GridTextExists(circuit, *copy)) MakeNameUnique(circuit, *copy);
      }
      if (text == last_text) break;
    }
  }
  circuit.nodes.connectivityChanged = true;
  MarkWiresChanged(circuit);
  return kOk;
}

namespace {

// The new items end selected, without the region mark.
void SelectNewItems(Circuit& circuit, int page) {
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->page != page) continue;
    // New items end with exactly these two bits; the others lose only the region mark and keep
    // their selected bit. The new mark outlives the operation, which is why the next one begins
    // with ClearNewFlags.
    item->selection = (item->selection & kNewObjectMark) != 0 ? static_cast<uint8_t>(kSelectedBit | kNewObjectMark)
                                                               : static_cast<uint8_t>(item->selection & ~kRegionMark);
  }
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->page != page) continue;
    text->selection = (text->selection & kNewObjectMark) != 0 ? static_cast<uint8_t>(kSelectedBit | kNewObjectMark)
                                                               : static_cast<uint8_t>(text->selection & ~kRegionMark);
  }
}

// Only the copies of this operation carry the new mark.
void ClearNewFlags(Circuit& circuit) {
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    item->selection = static_cast<uint8_t>(item->selection & ~kNewObjectMark);
  }
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    text->selection = static_cast<uint8_t>(text->selection & ~kNewObjectMark);
  }
}

}  // namespace

int StepRegion(Circuit& circuit, int page, const BoxDialogData& data, GridBox& box,
               const std::function<void(int percent)>& progress) {
  // New marks left from an earlier operation would end up selected here and, for kBoxBoth, would
  // be copied sideways as part of the column.
  ClearNewFlags(circuit);
  const int32_t w = box.right - box.left;
  const int32_t h = box.bottom - box.top;
  const int n = data.times;
  const bool both = data.direction == kBoxBoth;
  // For kBoxBoth with n = 2 this is 3 * 3 - 1 = 8: two column copies count 1 each and two sideways
  // copies count 3 each, so progress hears 12, 25, 62 and 100. With n = 0 the total can be 0,
  // which report() guards against.
  const int64_t total = both ? (static_cast<int64_t>(n) + 1) * (n + 1) - 1 : n;
  int64_t done = 0;
  auto report = [&](int copies) {
    done += copies;
    if (progress && total > 0) progress(static_cast<int>(done * 100 / total));
  };
  if (both) {
    // A column first; then the column, marked as a whole, is copied sideways.
    for (int k = 1; k <= n; ++k) {
      if (const int error = CopyRegionItems(circuit, page, {box.left, box.top + k * h}, data, box, false); error != 0) {
        return error;
      }
      report(1);
    }
    // The originals still carry the region mark, so adding it to the column's copies makes each
    // sideways pass take the whole column. This must wait until the column is complete, or later
    // column steps would copy the earlier ones too.
    for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
      if ((item->selection & kNewObjectMark) != 0) item->selection |= kRegionMark;
    }
    for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
      if ((text->selection & kNewObjectMark) != 0) text->selection |= kRegionMark;
    }
  }
  for (int k = 1; k <= n; ++k) {
    const GridPoint origin = data.direction == kBoxVertical ? GridPoint{box.left, box.top + k * h}
                                                           : GridPoint{box.left + k * w, box.top};
    if (const int error = CopyRegionItems(circuit, page, origin, data, box, false); error != 0) return error;
    report(both ? n + 1 : 1);
  }
  // This removes the region marks, so it has to follow the last copy. The box grows only after
  // success: a box from 10 to 30 with two horizontal copies ends at 70, and an error leaves it as
  // it was.
  SelectNewItems(circuit, page);
  if (data.direction != kBoxVertical) box.right += n * w;
  if (data.direction != kBoxHorizontal) box.bottom += n * h;
  return kOk;
}

int MirrorRegion(Circuit& circuit, int page, const BoxDialogData& data, GridBox& box) {
  ClearNewFlags(circuit);
  const bool horizontal = data.direction == kBoxHorizontal;
  // The origin lies on the edge shared with the image, which makes that edge the mirror axis. Any
  // direction other than kBoxHorizontal mirrors downwards.
  const GridPoint origin = horizontal ? GridPoint{box.right, box.top} : GridPoint{box.left, box.bottom};
  if (const int error = CopyRegionItems(circuit, page, origin, data, box, true); error != 0) return error;
  SelectNewItems(circuit, page);
  if (horizontal) {
    box.right += box.right - box.left;
  } else {
    box.bottom += box.bottom - box.top;
  }
  return kOk;
}

namespace {

bool Selected(uint8_t selection) { return (selection & kSelectedBit) != 0; }

void MarkStale(SchematicItem& item) {
  item.boxStale = 1;
  item.attributesChanged = 1;
}

}  // namespace

bool RotateSelection(Circuit& circuit, int page, GridBox& box) {
  const int32_t l = box.left, t = box.top, r = box.right, b = box.bottom;
  const int32_t e = (r - l) / 2;
  const int32_t f = (b - t) / 2;
  // A quarter turn about the box centre.
  auto turn = [&](int32_t& x, int32_t& y) {
    const int32_t old_x = x;
    // For a box (10, 20)-(30, 30), e is 10 and f is 5. The corner (10, 20) goes to (15, 35) and
    // (30, 20) to (15, 15), a counterclockwise turn with y pointing down. The y formula needs the
    // x from before the turn, hence old_x.
    x = l + e + f + y - b;
    y = t + f - e + r - old_x;
  };
  bool any = false;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != page || !Selected(item->selection)) continue;
    any = true;
    if (item->kind == kItemComponent) {
      const int o = item->orientation & 7;
      // Mirrored orientations step up where plain ones step down, because mirroring reverses the
      // sense of a turn. Both wrap within their own group of four: 0 goes to 3, and 7 to 4.
      item->orientation = static_cast<int16_t>(o >= 4 ? (o == 7 ? 4 : o + 1) : (o == 0 ? 3 : o - 1));
    } else {
      turn(item->x2, item->y2);
    }
    turn(item->x1, item->y1);
    MarkStale(*item);
  }
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->live != 1 || text->page != page || !Selected(text->selection)) continue;
    any = true;
    turn(text->x, text->y);
  }
  // The centre stays and the half sizes change places: (10, 20)-(30, 30) becomes (15, 15)-(25,
  // 35). This happens even when nothing was selected.
  box = GridBox{l + e - f, t + f - e, l + e + f, t + f + e};
  return any;
}

bool FlipSelection(Circuit& circuit, int page, const GridBox& box, bool flip_x) {
  const TextMetrics& metrics = CurrentTextMetrics();
  // Subtracting from the sum of two opposite edges maps each edge onto the other without halving,
  // so nothing is rounded and the box itself stays valid unchanged.
  auto mirror = [&](int32_t& x, int32_t& y) {
    if (flip_x) {
      y = box.top + box.bottom - y;
    } else {
      x = box.left + box.right - x;
    }
  };
  bool any = false;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live != 1 || item->page != page || !Selected(item->selection)) continue;
    any = true;
    mirror(item->x1, item->y1);
    if (item->kind == kItemComponent) {
      // The flip named by x changes y, so it takes the 4 that CopyRegionItems uses for a vertical
      // mirror.
      item->orientation = static_cast<int16_t>(item->orientation ^ (flip_x ? 4 : 6));
      for (ComponentAttribute* a = item->attributes.head; a != nullptr; a = a->next) {
        const std::string text = AttributeDisplayText(a, a->displayFlags);
        if (flip_x) {
          // An offset marks the near side of the text, so its extent is added before the sign
          // changes. Offset 4 with line height 10 spans 4 to 14; mirrored it spans -14 to -4 and
          // the new offset is -14. A second flip restores 4.
          a->yOffset = -(a->yOffset + metrics.LineHeight(a->font));
        } else {
          a->xOffset = -(a->xOffset + metrics.TextWidth(a->font, text));
        }
      }
    } else {
      mirror(item->x2, item->y2);
      if (item->kind == kItemGraphic) {
        std::swap(item->x1, item->x2);
        std::swap(item->y1, item->y2);
      }
    }
    MarkStale(*item);
  }
  for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (text->live != 1 || text->page != page || !Selected(text->selection)) continue;
    any = true;
    mirror(text->x, text->y);
  }
  return any;
}

int SegmentBoxCrossings(const GridBox& box, GridPoint a, GridPoint c, std::array<SegmentCrossing, 2>& crossings) {
  auto inside = [&box](GridPoint p) {
    return p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
  };
  if (inside(a) && inside(c)) return 0;
  // A coordinate computed along the segment is taken to the nearest integer (halves upwards).
  auto whole = [](double v) { return static_cast<int32_t>(std::floor(v + 0.5)); };
  auto between = [](int32_t v, int32_t p, int32_t q) { return v >= std::min(p, q) && v <= std::max(p, q); };
  std::array<GridPoint, 2> found{};
  int count = 0;
  auto take = [&](GridPoint p) {
    if (count == 2 || p == a || p == c) return;
    // The edge formulas follow the endless line through a and c, so points beyond either end are
    // dropped here.
    if (!between(p.x, a.x, c.x) || !between(p.y, a.y, c.y)) return;
    if (count == 1 && found[0] == p) return;  // a corner: both edges meet there
    found[static_cast<size_t>(count++)] = p;
  };
  const double dx = static_cast<double>(c.x) - a.x;
  const double dy = static_cast<double>(c.y) - a.y;
  // The left and right edges first, then the top and bottom.
  if (dx != 0.0) {
    for (const int32_t x : {box.left, box.right}) {
      // From (0, 0) to (10, 5) an edge at x = 3 gives y = 1.5, taken as 2. The test below keeps
      // only points on the edge itself, not on its extension.
      const int32_t y = whole(a.y + dy * (x - a.x) / dx);
      if (y >= box.top && y <= box.bottom) take(GridPoint{x, y});
    }
  }
  if (dy != 0.0) {
    for (const int32_t y : {box.top, box.bottom}) {
      const int32_t x = whole(a.x + dx * (y - a.y) / dy);
      if (x >= box.left && x <= box.right) take(GridPoint{x, y});
    }
  }
  // This also covers a segment that starts on an edge and leads away from the box, since its only
  // crossing is its own end.
  if (count == 0) return -1;
  auto distance = [&a](GridPoint p) {
    return std::hypot(static_cast<double>(p.x) - a.x, static_cast<double>(p.y) - a.y);
  };
  if (count == 2) {
    // Crossings are found in edge order, not along the segment. From (20, 5) to (0, 5) with edges
    // at x 5 and 15, the left one is found first although it is farther from a.
    if (distance(found[1]) < distance(found[0])) std::swap(found[0], found[1]);
    crossings[0] = SegmentCrossing{found[0], a};
    crossings[1] = SegmentCrossing{found[1], c};
    return 2;
  }
  // With one end inside, the other is the one beyond the crossing. When neither is inside, as when
  // the segment just touches a corner, a is reported.
  crossings[0] = SegmentCrossing{found[0], inside(a) ? c : a};
  return 1;
}
