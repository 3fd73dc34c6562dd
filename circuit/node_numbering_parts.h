// What node numbering asks of the parts of a schematic: which components carry pin nodes,
// where a pin lies on its page, which ties join, and which parts a .TIE text names.
#pragma once

#include <string_view>

#include "circuit/node_numbering_grid.h"

struct SchematicItem;

// A live component with a library component whose pins carry nodes: not a part that only
// joins wires (Short, Ground, Jumper, Tie), not NULL or Blank.
bool CarriesPinNodes(const SchematicItem& item);

// Whether the item is a live component of the definition.
bool IsLiveComponentOf(const SchematicItem& item, int definition);

// The position of pin `pin` of a component on its page.
PagePoint PinPoint(const SchematicItem& item, int pin);

// Two ties join when both have a PART value and the values are equal without regard to case.
bool SameTieName(const SchematicItem& a, const SchematicItem& b);

// Whether the component's PART value is a whole word of a blank-separated list (without regard
// to case); an empty list names every component.
bool PartNameInList(const SchematicItem& item, std::string_view list);
