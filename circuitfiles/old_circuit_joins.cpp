/*
 * Turns doubtful values from a file into ones the circuit can hold, so that a load can go on. The
 * lookup gives a placeholder instead of null, a bad point is moved, and an offset is limited; a
 * bad rotation is only reported, and ReadOldComponent makes it a format error. What was found on
 * the way collects in the stream's load state, which lasts across the records of one load.
 */
#include "circuitfiles/old_circuit_joins.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_libraries.h"
#include "circuit/library_component.h"
#include "circuit/schematic_item.h"
#include "circuitfiles/circuit_document.h"
#include "circuitfiles/circuit_file_stream.h"
#include "core/case_compare.h"
#include "core/format_code.h"
#include "core/show_message.h"

namespace {
constexpr int kNoShapeWarning = 13507;  // "%WComponent has no shape linked to it."
constexpr int kAttributeText = 19;
}  // namespace

LibraryComponent* LookupOldComponent(CCirIO& stream, const std::string& name) {
  if (name.empty()) return &NotFoundComponent();
  CircuitLoadState& load = stream.load;
  LibraryComponent* component = FindComponent(name, nullptr, stream.version() != kCircuitVersion400);
  if (component == nullptr) {
    const std::string quoted = "'" + name + "'";
    // The quotes are part of the search, so 'R' is not mistaken for listed when only 'R1' is.
    if (load.notFound.find(quoted) == std::string::npos) {
      if (!load.notFound.empty()) load.notFound += ", ";
      load.notFound += quoted;
    }
    load.redrawNeeded = true;
    return &NotFoundComponent();
  }
  if (component->shape == nullptr && !component->autoMacro && component != &NotFoundComponent()) {
    if ((stream.openFlags & kOpenQuiet) == 0 && !EqualsNoCase(name, load.lastShapeWarning)) {
      ShowMessage("Et", kNoShapeWarning, name);
    }
    // Remembered in a quiet load too. Just the latest name is kept, so the warning is held back
    // for repeats that follow one another.
    load.lastShapeWarning = name.substr(0, 49);
    load.redrawNeeded = true;
  }
  return component;
}

void CheckOldPosition(CCirIO& stream, int32_t& x, int32_t& y) {
  if ((stream.openFlags & kOpenNoChecks) != 0) return;
  if (x < 1 || x > 32000 || y < 1 || y > 32000) {
    x = 10;
    y = 10;
    stream.load.illegalCoordinates = true;
  }
}

bool RotationInvalid(int32_t rotation, int32_t open_flags) {
  return (open_flags & kOpenNoChecks) == 0 && (rotation < 0 || rotation > 7);
}

void ClampAttributeOffset(ComponentAttribute& attribute) {
  attribute.xOffset = std::clamp(attribute.xOffset, -1000, 1000);
  attribute.yOffset = std::clamp(attribute.yOffset, -1000, 1000);
}

void AddNotFoundTextAttribute(const Circuit& circuit, SchematicItem& item, std::string_view name) {
  char text[96];
  // The name is cut to 50 characters; with the 22 fixed ones and the end mark the text needs at
  // most 73 of the 96 bytes.
  std::snprintf(text, sizeof text, "Component '%.50s' Not Found", std::string(name).c_str());
  if (ComponentAttribute* attribute = SetAttribute(circuit, item, kAttributeText, text)) {
    attribute->displayFlags |= kAttributeShowValue;
  }
}

double ScaleForVersion5(double scale) {
  // Cutting to whole hundredths lets scales with more decimals match: 1.3333 gives 133 and so 1.0.
  // Other scales, such as 1.5, are returned unchanged.
  const int hundredths = static_cast<int>(scale * 100.0);
  if (hundredths == 266) return 2.0;
  if (hundredths == 133) return 1.0;
  if (hundredths == 66) return 0.5;
  return scale;
}

