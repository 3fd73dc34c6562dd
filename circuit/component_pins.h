// The pins of a component: how many it has, what each is called, where each lies on the
// schematic once the part is turned and mirrored, and whether a pin is digital. Names come from
// the component definition (string-table names, or names the primitive makes: In0, Enable,
// Out...) or, for macros, subcircuits and primitives with their own pins, from the library
// component's pin texts. Every pin index is range-checked.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "circuit/library_component.h"
#include "circuit/schematic_item.h"

struct ComponentDefinition;

// Turns an offset by an orientation: a quarter turn per step (bits 0 and 1), then mirrored
// (y negated) when the value 4 is set.
GridPoint RotatePoint(int orientation, int32_t x, int32_t y);

// The grid position of pin `pin` of a placed component: the pin's offset turned by the item's
// orientation plus the item's position. (0, 0) for a null item, an item without library
// component or a pin index outside its pins.
GridPoint PinPosition(const SchematicItem* item, int pin);

// Whether pin `pin` of a placed component is digital: 0 analog, 1 digital, 2 not decided by the
// kind. 0 for a pin index outside its pins.
int IsDigitalPin(const SchematicItem* item, int pin);

// The index of the pin of a definition whose string-table name equals the text without regard to
// case; -1 when none (kinds whose pins have no string-table names never match).
int FindDefinitionPin(int definition, std::string_view pin_name);

// The pin count of a library component: the definition's count, or as it follows from the gate
// bits, the converter bits or the component's own pins; 0 for kinds without pins and -1 for
// counts out of range.
int GetComponentPinCount(const LibraryComponent* component);

// The name of pin `pin`. Names of gate pins depend on the pins before them (In0 In1 Enable
// Out...); each call gives the name the pin has in the whole sequence. Empty for a pin index
// outside the component's pins and for kinds without pin names.
std::string GetComponentPinName(const LibraryComponent* component, int pin);

// The names of all pins of a library component, in pin order.
std::vector<std::string> GetComponentPinNames(const LibraryComponent* component);

// The status-bar description of a component: its name, then ":" and its memo when it has one.
// Empty for a null component or a definition outside the table.
std::string FormatComponentLabel(const LibraryComponent* component);

// Links a component to a shape of a shape library and takes the shape's name; or to the
// AutoMacro outline, named "AutoMacro". A null shape only clears the link.
void SetComponentShape(LibraryComponent& component, const Shape* shape, std::string_view shape_name);
void SetComponentAutoMacro(LibraryComponent& component);
