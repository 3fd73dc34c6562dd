/*
 * Walks the circuit's item list and its grid text list to set, count or measure the selection. The
 * flags choose which lists are walked, and bit 0 of each record's selection byte decides whether
 * it counts as selected.
 */
#include "circuit/schematic_item_selection.h"

#include <algorithm>

#include "circuit/circuit.h"

namespace {

constexpr int32_t kNoSelectionOrigin = 30000;

// Stores the value as the whole selection byte when the selected bit differs from it.
bool SetSelectionMark(uint8_t& selection, int value) {
  if ((selection & kSelectedBit) == (value & kSelectedBit)) return false;
  // The whole byte is replaced, so other marks go too: 0x41 set to 0 becomes 0x00, while 0x40 set
  // to 0 returns early and stays 0x40.
  selection = static_cast<uint8_t>(value);
  return true;
}

bool IsSelected(uint8_t selection) { return (selection & kSelectedBit) != 0; }

}  // namespace

bool SelectAll(Circuit& circuit, int flags, int value) {
  bool changed = false;
  if (flags & kSelectItems) {
    for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
      // The page matters only when selecting; clearing with 0 passes this test on each page.
      if (value != 0 && item->page != circuit.currentPage) continue;
      changed |= SetSelectionMark(item->selection, value);
    }
  }
  if (flags & kSelectGridTexts) {
    for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
      if (value != 0 && text->page != circuit.currentPage) continue;
      changed |= SetSelectionMark(text->selection, value);
    }
  }
  return changed;
}

int CountSelected(const Circuit& circuit, int flags, SelectedRecord* last) {
  int count = 0;
  SelectedRecord met;
  if (flags & kSelectItems) {
    for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
      if (!IsSelected(item->selection)) continue;
      ++count;
      met = {item, nullptr};
    }
  }
  if (flags & kSelectGridTexts) {
    for (GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
      if (!IsSelected(text->selection)) continue;
      ++count;
      met = {nullptr, text};
    }
  }
  // Exactly one pointer is set when something was met, and both are null otherwise, so the
  // caller's old contents never remain.
  if (last != nullptr) *last = met;
  return count;
}

GridPoint SelectionOrigin(const Circuit& circuit) {
  // Starts high so that the minimum below takes over the first selected position; untouched, it
  // tells that nothing was found.
  GridPoint origin{kNoSelectionOrigin, kNoSelectionOrigin};
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (!IsSelected(item->selection) || item->page != circuit.currentPage) continue;
    origin.x = std::min(origin.x, item->x1);
    origin.y = std::min(origin.y, item->y1);
  }
  for (const GridTextItem* text = circuit.gridTexts.head; text != nullptr; text = text->next) {
    if (!IsSelected(text->selection) || text->page != circuit.currentPage) continue;
    origin.x = std::min(origin.x, text->x);
    origin.y = std::min(origin.y, text->y);
  }
  return origin;
}
