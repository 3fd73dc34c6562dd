// Operations the record-format reader shares with the sectioned circuit reader and the analysis
// sections: looking up a component by its name in a file, the checks of a point, a rotation and
// an attribute offset read from a file, the placeholder's TEXT attribute, the scale of a 5.x
// file, and the analysis settings' sweep types, value formats and stepping entries.
#pragma once

#include "circuitfiles/analysis_section_support.h"

#include <cstdint>
#include <string>
#include <string_view>

class CCirIO;
class Circuit;
struct AnalysisSetups;
struct ComponentAttribute;
struct FormatCode;
struct LibraryComponent;
struct SchematicItem;

// The library component of a name read from a file: the "Component Not Found" placeholder for
// an empty name; otherwise the libraries are searched (Short components only for 4.00 files).
// A name no library has is added to the load's list of components not found and gives the
// placeholder. A component without a shape is warned about once per name (unless quiet).
LibraryComponent* LookupOldComponent(CCirIO& stream, const std::string& name);
// Unless the open flags take points as read, a point outside 1 to 32000 becomes (10, 10) and
// the load notes illegal coordinates.
void CheckOldPosition(CCirIO& stream, int32_t& x, int32_t& y);
// True unless the open flags take rotations as read or the rotation is 0 to 7.
bool RotationInvalid(int32_t rotation, int32_t open_flags);
// Limits both offsets to -1000 to 1000.
void ClampAttributeOffset(ComponentAttribute& attribute);
// The TEXT attribute "Component '<name>' Not Found" of a placeholder, shown by value.
void AddNotFoundTextAttribute(const Circuit& circuit, SchematicItem& item, std::string_view name);
// The schematic scale as a 5.x file keeps it: 2.66 gives 2.0, 1.33 gives 1.0, 0.66 gives 0.5.
double ScaleForVersion5(double scale);

