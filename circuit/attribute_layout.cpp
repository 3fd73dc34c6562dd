/*
 * Computes where attribute texts sit, relative to their component. LayoutAttributeTexts walks the
 * list with one cursor that starts at the text box, and each shown text takes its place and moves
 * the cursor down by its own line height.
 */
#include "circuit/attribute_layout.h"

#include "circuit/attribute.h"
#include "circuit/library_component.h"
#include "circuit/schematic_item.h"
#include "circuit/text_metrics.h"

// The item needs a library component once the attribute shows text; LayoutAttributeTexts checks
// this before its loop.
void AttributeTextOffset(const SchematicItem& item, ComponentAttribute& attribute, AttributeLayoutCursor& cursor) {
  // Zero flags are laid out as value only, while displayFlags itself stays zero.
  const uint16_t flags = attribute.displayFlags != 0 ? attribute.displayFlags : kAttributeShowValue;
  const std::string text = AttributeDisplayText(&attribute, flags);
  if (text.empty()) {
    attribute.xOffset = 0;
    attribute.yOffset = 0;
    return;
  }
  const TextMetrics& metrics = CurrentTextMetrics();
  const int line = metrics.LineHeight(attribute.font);
  const int width = metrics.TextWidth(attribute.font, text);
  const int unturned_x = item.component->textBox[0];
  const int turned_x = item.component->textBox[2];
  int x = 0;
  int y = 0;
  switch (item.orientation) {
    case 0: x = unturned_x; y = cursor.unturnedY; break;
    case 1: x = turned_x; y = cursor.turnedY; break;
    // Mirroring also subtracts the text's size, as the offset marks one corner: with x 10 and
    // width 30, the span 10 to 40 becomes -40 to -10.
    case 2: x = -unturned_x - width; y = -(line + cursor.unturnedY); break;
    case 3: x = -turned_x - width; y = -(line + cursor.turnedY); break;
    case 4: x = unturned_x; y = -(line + cursor.unturnedY); break;
    case 5: x = turned_x; y = -(line + cursor.turnedY); break;
    case 6: x = -unturned_x - width; y = cursor.unturnedY; break;
    case 7: x = -turned_x - width; y = cursor.turnedY; break;
    default: break;
  }
  attribute.xOffset = x;
  attribute.yOffset = y;
  // Both positions advance whatever the orientation, so they stay in step.
  cursor.unturnedY += line;
  cursor.turnedY += line;
}

void LayoutAttributeTexts(SchematicItem& item) {
  if (item.component == nullptr) return;
  item.attributesChanged = 1;
  AttributeLayoutCursor cursor{item.component->textBox[1], item.component->textBox[3]};
  for (ComponentAttribute* a = item.attributes.head; a != nullptr; a = a->next) AttributeTextOffset(item, *a, cursor);
}
