/*
 * Forwards each query to the schematic part it holds by reference, so the part must outlive this
 * object; nothing is cached or copied.
 */
#include "netlist/schematic_part_naming.h"

#include "circuit/attribute_list.h"
#include "circuit/schematic_item.h"

std::string SchematicPartNaming::AttributeValue(int attributeId) const {
  return GetAttributeValue(&part_, attributeId);
}

int SchematicPartNaming::DefinitionModelType() const { return part_.DefinitionModelType(); }

int SchematicPartNaming::ScopeIndex() const { return part_.scopeIndex; }

const MessageComponent* SchematicPartNaming::Component() const { return &part_; }
