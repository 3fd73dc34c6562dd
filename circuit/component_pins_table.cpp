/*
 * Builds and measures the pin table of an AutoMacro component. UpdateComponentPins allocates a
 * table, copies the rectangle and pin positions from the library component and then has the bounds
 * computed. GetComponentRect and GetPinRect only read the table, so it must be filled before they
 * give useful results.
 */
#include "circuit/component_pins_table.h"

#include <algorithm>
#include <new>

#include "circuit/component_pins.h"
#include "circuit/schematic_item.h"

namespace {

// Drawing works in eighths of a grid unit.
constexpr int32_t kEighthsPerGridUnit = 8;

}  // namespace

ComponentPinTable* AllocComponentPins(SchematicItem& item, int n) {
  try {
    auto table = std::make_unique<ComponentPinTable>();
    // A negative count is treated as 0, since converting it to size_t would ask for a huge table.
    table->pins.resize(static_cast<size_t>(std::max(n, 0)));
    // The item is changed only once the new table is complete, so when memory runs out it keeps
    // its old one.
    item.pinTable = std::move(table);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return item.pinTable.get();
}

ComponentPinTable* UpdateComponentPins(SchematicItem& item) {
  if (item.component == nullptr) return nullptr;
  const LibraryComponent& component = *item.component;
  ComponentPinTable* table = AllocComponentPins(item, component.PinCount());
  if (table == nullptr) return nullptr;
  table->rectangle = {component.autoMacroRect[0], component.autoMacroRect[1], component.autoMacroRect[2],
                      component.autoMacroRect[3]};
  for (size_t i = 0; i < table->pins.size(); ++i) {
    const LibraryPin& from = component.pins[i];
    LibraryPin& to = table->pins[i];
    to.x = from.x;
    to.y = from.y;
    to.textX = from.textX;
    to.textY = from.textY;
  }
  ComputePinBounds(*table);
  return table;
}

void ComputePinBounds(ComponentPinTable& table) {
  // Starting from the rectangle keeps it inside the bounds even when there are no pins.
  IntRect box = table.rectangle;
  for (const LibraryPin& pin : table.pins) {
    if (pin.x < box.left) {
      box.left = pin.x;
    } else if (pin.x > box.right) {
      box.right = pin.x;
    }
    if (pin.y < box.top) {
      box.top = pin.y;
    } else if (pin.y > box.bottom) {
      box.bottom = pin.y;
    }
  }
  table.bounds = {box.left * kEighthsPerGridUnit, box.top * kEighthsPerGridUnit, box.right * kEighthsPerGridUnit,
                  box.bottom * kEighthsPerGridUnit};
}

IntRect GetComponentRect(const SchematicItem& item, bool in_grid) {
  if (!item.pinTable) return {};
  const IntRect& r = item.pinTable->rectangle;
  const int32_t scale = in_grid ? 1 : kEighthsPerGridUnit;
  const GridPoint a = RotatePoint(item.orientation, r.left, r.top);
  const GridPoint b = RotatePoint(item.orientation, r.right, r.bottom);
  const int32_t ax = (a.x + item.x1) * scale;
  const int32_t ay = (a.y + item.y1) * scale;
  const int32_t bx = (b.x + item.x1) * scale;
  const int32_t by = (b.y + item.y1) * scale;
  // A turn can swap corners: (0, 0) to (4, 2) at orientation 1 becomes (0, 0) and (-2, 4), so left
  // is -2 and right is 0.
  return {std::min(ax, bx), std::min(ay, by), std::max(ax, bx), std::max(ay, by)};
}

PinStub GetPinRect(const ComponentPinTable& table, int pin) {
  if (pin < 0 || pin >= static_cast<int>(table.pins.size())) return {};
  const LibraryPin& p = table.pins[pin];
  const IntRect& r = table.rectangle;
  // std::clamp needs its upper limit not below the lower, hence std::max. For a rectangle from x 0
  // to 4, a pin at x -2 gets edgeX 0.
  return {p.x, p.y, std::clamp<int32_t>(p.x, r.left, std::max(r.left, r.right)),
          std::clamp<int32_t>(p.y, r.top, std::max(r.top, r.bottom))};
}
