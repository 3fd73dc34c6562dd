// The attribute list of a placed component: finding, reading, adding, setting, copying and
// removing its attributes. A new attribute goes one line below the item's last one.
#pragma once

#include <string>
#include <string_view>

#include "circuit/attribute.h"
#include "core/font_spec.h"

class Circuit;
struct SchematicItem;

// The program-wide attribute font (for circuits without their own) and the line step between
// attribute texts, set at start-up from the system font.
extern FontSpec DefaultAttributeFont;
extern int AttributeLineStep;
// The line step for a system font height: seven tenths of its magnitude.
void SetAttributeLineStep(int system_font_height);

// The first attribute with the standard id, or whose name equals the text without regard to
// case; null for a null item or an empty key.
ComponentAttribute* FindAttribute(const SchematicItem* item, AttributeKey key);

// The value of FindAttribute; empty when there is no such attribute. `entry` (optional) gets
// the attribute.
std::string GetAttributeValue(const SchematicItem* item, AttributeKey key, ComponentAttribute** entry = nullptr);

// Appends an attribute with the program-wide attribute font, x offset 0 and a y offset one line
// step below the item's last attribute (0 for the first); marks the item's attributes changed.
// Null when memory runs out.
ComponentAttribute* NewAttribute(SchematicItem& item);
// The same with the attribute font of the circuit (the one its window shows) for a schematic.
ComponentAttribute* NewAttributeForWindow(const Circuit& circuit, SchematicItem& item);

// Sets the value of the attribute the key finds, or adds one with that name and value; the
// attribute, or null when it cannot be made.
ComponentAttribute* SetAttribute(const Circuit& circuit, SchematicItem& item, AttributeKey key, std::string_view text);

// Replaces the target's attributes by copies of the source's (fonts, flags, offsets, names and
// values) and takes the source's library component. An attribute that cannot be made is skipped;
// the result is that of the last copy.
int CopyAttributes(SchematicItem& target, const SchematicItem& source);

// Deletes the attributes marked for removal (kAttributeMarkedForRemoval) of a component, or of
// every component of the circuit.
void RemoveMarkedAttributes(SchematicItem& item);
void RemoveAllMarkedAttributes(Circuit& circuit);
