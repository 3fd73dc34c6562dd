// Placing a component from the library on a schematic: the new item at a grid point, the
// defaults its attributes take from its kind and from the components already in the circuit, and
// the part name it gets. The schematic view drags the new item and then finishes the placement.
#pragma once

#include <string>

#include "circuit/schematic_item.h"

class Circuit;
struct LibraryComponent;

// A new component of the library component at the grid point on the circuit's current page,
// selected and new, with the orientation the library component keeps for new parts. Null with
// `error` 15055 (nothing to report: no component, its shape not loaded, or the point outside 1 to
// 31999) or 15002 (memory ran out).
SchematicItem* PlaceComponent(Circuit& circuit, GridPoint point, LibraryComponent* component, int* error);

// The defaults of SetDefaultAttributes; empty texts take the built-in ones.
struct AttributeDefaults {
  std::string powerNode;
  std::string groundNode;
  std::string firstValue;
  std::string modelName;
  std::string ioModel;
};

// Gives a component every attribute its kind lists, with default values (existing ones are
// overwritten), an empty PART when it has none, and for a window's circuit the slider bounds and
// an empty PACKAGE. Ground and Jumper get nothing.
void SetDefaultAttributes(Circuit& circuit, SchematicItem& item, const AttributeDefaults& defaults, bool in_window);

// The kinds that carry a value slider: Battery, Resistor, ISpice and VSpice.
bool HasValueSlider(const LibraryComponent* component);
// Widens the slider range to contain the component's VALUE.
void UpdateSliderBounds(Circuit& circuit, SchematicItem& item);

// What a dropped component gets before its attribute dialog: its part name and the defaults the
// circuit suggests. Returns the part-number counter it advanced (to give back when the placement
// is undone), or null.
int32_t* PrepareNewComponent(Circuit& circuit, SchematicItem& item);

// Whether a kind has no attributes at all (Ground, Jumper), and whether the attribute dialog is
// shown for a new component (not for DIGITAL LED, SEVEN SEGMENT and DIGITAL SWITCH, nor for a
// component whose model is its name and whose model may not be left out).
bool PlacedWithoutAttributes(const SchematicItem& item);
bool ShowsDialogWhenPlaced(const SchematicItem& item);
