/*
 * Answers questions about single schematic items and pairs of ties for the numbering passes, from
 * the item's fields, its library component and its PART attribute. The functions keep no state and
 * change nothing.
 */
#include "circuit/node_numbering_parts.h"

#include <string>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/component_pins.h"
#include "circuit/library_component.h"
#include "circuit/schematic_item.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "circuit/component_definition.h"

bool CarriesPinNodes(const SchematicItem& item) {
  // The null test on the component has to come before the next line, which reads its definition.
  if (item.live != 1 || item.kind != kItemComponent || item.component == nullptr) return false;
  const ComponentDefinition* definition = FindComponentDefinition(item.component->definition);
  if (definition == nullptr || definition->pinLayout == kPinLayoutWiring) return false;
  return item.component->definition != kDefinitionNull && item.component->definition != kDefinitionBlank;
}

bool IsLiveComponentOf(const SchematicItem& item, int definition) {
  return item.live == 1 && item.kind == kItemComponent && item.Definition() == definition;
}

PagePoint PinPoint(const SchematicItem& item, int pin) {
  const GridPoint p = PinPosition(&item, pin);
  return {item.page, p.x, p.y};
}

bool SameTieName(const SchematicItem& a, const SchematicItem& b) {
  const std::string name_a = GetAttributeValue(&a, kAttrPart);
  const std::string name_b = GetAttributeValue(&b, kAttrPart);
  return !name_a.empty() && !name_b.empty() && EqualsNoCase(name_a, name_b);
}

bool PartNameInList(const SchematicItem& item, std::string_view list) {
  size_t start = 0;
  auto is_blank = [](char c) { return HasCharClass(static_cast<unsigned char>(c), kClassBlank); };
  while (start < list.size() && is_blank(list[start])) ++start;
  // An empty or all-blank list ends here with a match, before the PART value is fetched.
  if (start == list.size()) return true;
  const std::string part = GetAttributeValue(&item, kAttrPart);
  while (start < list.size()) {
    size_t end = start;
    while (end < list.size() && !is_blank(list[end])) ++end;
    // With the list "R1 R2" and the part "r2", "R1" fails, start moves past the blank, and "R2"
    // matches. A part "R" matches neither, since whole words are compared.
    if (EqualsNoCase(list.substr(start, end - start), part)) return true;
    start = end;
    while (start < list.size() && is_blank(list[start])) ++start;
  }
  return false;
}
