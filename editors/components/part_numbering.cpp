/*
 * Takes the digits at the end of component names into circuit.partNumbers, which has one slot per
 * letter A to Z and a last slot shared by the kinds without a letter. A rebuild starts from zero
 * and sends the live items through the same noting routine, so names that have gone no longer
 * count. The name check walks the same item list but leaves the counters alone.
 */
#include "editors/components/part_numbering.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "core/case_compare.h"

void NotePartNumber(Circuit& circuit, const SchematicItem& item) {
  if (item.kind != kItemComponent || item.component == nullptr) return;
  ComponentAttribute* part = nullptr;
  const std::string name = GetAttributeValue(&item, kAttrPart, &part);
  if (part == nullptr) return;
  const ComponentDefinition* definition = FindComponentDefinition(item.Definition());
  if (definition == nullptr) return;
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(definition->spiceLetter)));
  const bool has_letter = letter >= 'A' && letter <= 'Z';
  if (has_letter && (name.empty() || std::toupper(static_cast<unsigned char>(name[0])) != letter)) return;
  // Walks back to the start of the trailing digits: R12 gives 12, while R1A ends in a letter and
  // leaves the counter as it was.
  size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1])) != 0) --digits;
  if (digits == name.size()) return;
  // Nine digits at most: a longer run cannot be a counter.
  const std::string number_text = name.substr(std::max(digits, name.size() > 9 ? name.size() - 9 : size_t{0}));
  // With nine digits the largest number is 999999999, which fits both std::stol and int32_t.
  const int32_t number = static_cast<int32_t>(std::stol(number_text));
  int32_t& counter = circuit.partNumbers[has_letter ? static_cast<size_t>(letter - 'A') : kPartNumberCounters - 1];
  if (number > counter || item.Definition() == kDefinitionTie) counter = number;
}

void RebuildPartNumberTable(Circuit& circuit) {
  circuit.partNumbers.fill(0);
  for (const SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) {
    if (item->live == 1) NotePartNumber(circuit, *item);
  }
}

bool PartNameInUse(const Circuit& circuit, const SchematicItem& item) {
  const std::string name = GetAttributeValue(&item, kAttrPart);
  for (const SchematicItem* other = circuit.items.head; other != nullptr; other = other->next) {
    if (other == &item || other->kind != kItemComponent || other->live != 1) continue;
    ComponentAttribute* part = nullptr;
    const std::string other_name = GetAttributeValue(other, kAttrPart, &part);
    // The null test keeps a component without a PART attribute from matching an item whose name is
    // empty.
    if (part != nullptr && EqualsNoCase(other_name, name)) return true;
  }
  return false;
}
