// The default placement of a component's attribute texts: one text under the other, starting
// at the library component's text box, mirrored and turned with the part.
#pragma once

struct ComponentAttribute;
struct SchematicItem;

// Where the next attribute text goes: the running first-line y of the unturned and the turned
// placement.
struct AttributeLayoutCursor {
  int unturnedY = 0;
  int turnedY = 0;
};

// Gives every attribute of the item its offset, in list order, measured with the current text
// metrics, and marks the item's attributes changed. Nothing for an item without a library
// component.
void LayoutAttributeTexts(SchematicItem& item);

// The offset of one attribute text and the advance of the cursor: an attribute that shows no
// text gets (0, 0) and leaves the cursor.
void AttributeTextOffset(const SchematicItem& item, ComponentAttribute& attribute, AttributeLayoutCursor& cursor);
