/*
 * Answers what a schematic item takes from its library component: definition code, pins, model
 * type and part name. Most of these go through Definition(), whose -1 stands for an item without a
 * component, such as a wire.
 */
#include "circuit/schematic_item.h"

#include <new>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_pins_table.h"
#include "circuit/library_component.h"
#include "circuit/component_definition.h"

SchematicItem::SchematicItem() = default;

// Defined here because the header only forward-declares ComponentPinTable, which the unique_ptr
// needs complete to delete.
SchematicItem::~SchematicItem() = default;

int SchematicItem::Definition() const { return component ? component->definition : -1; }

const std::vector<LibraryPin>& SchematicItem::PinTable() const {
  // Static, so the returned reference stays valid.
  static const std::vector<LibraryPin> kNoPins;
  if (component == nullptr) return kNoPins;
  if (component->autoMacro && pinTable) return pinTable->pins;
  return component->pins;
}

int SchematicItem::NodePinCount() const {
  const ComponentDefinition* definition = FindComponentDefinition(Definition());
  if (definition == nullptr || definition->pinLayout == kPinLayoutWiring) return 0;
  if (component->definition == kDefinitionNull || component->definition == kDefinitionBlank) return 0;
  return component->PinCount();
}

bool SchematicItem::ResizePinNodes(int n) {
  if (n <= 0) {
    pinNodes.clear();
    pinNodes.shrink_to_fit();
    return true;
  }
  try {
    // Added nodes start at 0.
    pinNodes.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    pinNodes.clear();
    return false;
  }
  return true;
}

int SchematicItem::DefinitionModelType() const {
  const ComponentDefinition* definition = FindComponentDefinition(Definition());
  return definition ? GateBaseDefinition(*definition).modelType : -1;
}

std::optional<std::string> SchematicItem::PartName() const {
  const ComponentAttribute* part = FindAttribute(this, kAttrPart);
  // No value means the PART attribute is absent; an empty one is returned as an empty string.
  if (part == nullptr) return std::nullopt;
  return part->value;
}
