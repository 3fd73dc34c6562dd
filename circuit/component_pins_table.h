// The pin table of a placed AutoMacro component: a component drawn as a plain rectangle with a
// straight stub from the rectangle's edge to each pin, instead of a shape. The table holds the
// rectangle and the pin positions (the pin names stay with the library component) and its
// bounding box. Pin drawing itself belongs to the windowed layer.
#pragma once

#include <cstdint>
#include <vector>

#include "circuit/library_component.h"
#include "core/window_placement.h"

struct SchematicItem;

struct ComponentPinTable {
  IntRect rectangle;  // the AutoMacro rectangle, grid offsets from the component's origin
  IntRect bounds;     // the rectangle and every pin, in eighths of a grid unit
  std::vector<LibraryPin> pins;  // positions only; the texts stay empty
};

// Gives the item a new empty table with room for n pins (replacing any table it had: a caller
// that wants to keep the old one moves it out first). Null when memory runs out.
ComponentPinTable* AllocComponentPins(SchematicItem& item, int n);

// Gives the item a table copied from its library component: the AutoMacro rectangle and every
// pin's position and text position, then the bounds. Null when memory runs out or the item has
// no library component.
ComponentPinTable* UpdateComponentPins(SchematicItem& item);

// The bounding box of the rectangle and all pins, in eighths.
void ComputePinBounds(ComponentPinTable& table);

// The item's AutoMacro rectangle on the schematic: both corners turned by the item's
// orientation and moved to its position, in eighths unless `in_grid`, left <= right and
// top <= bottom. An empty rectangle for an item without a table.
IntRect GetComponentRect(const SchematicItem& item, bool in_grid);

// A pin's stub, unturned grid offsets: from the pin's point to the nearest point of the
// rectangle (the pin clamped into it).
struct PinStub {
  int32_t pinX = 0;
  int32_t pinY = 0;
  int32_t edgeX = 0;
  int32_t edgeY = 0;
};
// The stub of pin `pin`; all zero for a pin index outside the table.
PinStub GetPinRect(const ComponentPinTable& table, int pin);
