/*
 * Walks the circuit's items once, applying each requested row to the matching attribute's value
 * flag and marking the item's box and attributes as out of date.
 */
#include "editors/schematic/attribute_display.h"

#include "circuit/attribute_list.h"
#include "circuit/circuit.h"
#include "circuit/schematic_item.h"

int ApplyAttributeDisplay(Circuit& circuit, const std::array<AttributeDisplayChange, 5>& changes) {
  int changed = 0;
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    for (size_t row = 0; row < kAttributeDisplayRows.size(); ++row) {
      if (changes[row] == AttributeDisplayChange::kKeep) continue;
      ComponentAttribute* attribute = FindAttribute(item, kAttributeDisplayRows[row]);
      if (attribute == nullptr) continue;
      const uint16_t flags = changes[row] == AttributeDisplayChange::kTurnOn
                                 ? static_cast<uint16_t>(attribute->displayFlags | kAttributeShowValue)
                                 : static_cast<uint16_t>(attribute->displayFlags & ~kAttributeShowValue);
      // Counts real flips only: turning on a value that is already shown leaves the total as it
      // was.
      if (flags != attribute->displayFlags) ++changed;
      attribute->displayFlags = flags;
      item->attributesChanged = 1;
      item->boxStale = 1;
    }
  }
  return changed;
}
