/*
 * Searches, extends, copies and prunes a component's attribute list. Lookups go through
 * FindAttribute, and additions through AppendAttribute, which picks the default position and marks
 * the item changed. SetAttribute joins the two: it updates what the key finds or appends a new
 * attribute. The default font and line step are shared by the whole program and return to their
 * start values on a program state reset.
 */
#include "circuit/attribute_list.h"

#include <cstdlib>

#include "circuit/circuit.h"
#include "circuit/schematic_item.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/program_state.h"

FontSpec DefaultAttributeFont;
// The step of a 16-pixel system font until start-up sets the real one.
constexpr int kStartupAttributeLineStep = 11;
int AttributeLineStep = kStartupAttributeLineStep;

// Multiplying before the integer division keeps the precision: a height of -16 gives -112 / 10 =
// -11, so a step of 11.
void SetAttributeLineStep(int system_font_height) { AttributeLineStep = std::abs(system_font_height * 7 / 10); }

ComponentAttribute* FindAttribute(const SchematicItem* item, AttributeKey key) {
  if (item == nullptr || key.IsEmpty()) return nullptr;
  for (ComponentAttribute* a = item->attributes.head; a != nullptr; a = a->next) {
    // A text key also finds standard attributes, because Name() returns their table name; an id
    // key compares numbers only.
    if (key.IsText() ? EqualsNoCase(a->Name(), key.Text()) : a->id == key.Id()) return a;
  }
  return nullptr;
}

std::string GetAttributeValue(const SchematicItem* item, AttributeKey key, ComponentAttribute** entry) {
  ComponentAttribute* found = FindAttribute(item, key);
  if (entry != nullptr) *entry = found;
  return found ? found->value : std::string();
}

namespace {

ComponentAttribute* AppendAttribute(SchematicItem& item, const FontSpec& font) {
  // The tail is read before NewItem appends, since afterwards it would be the new attribute
  // itself.
  const ComponentAttribute* last = item.attributes.tail;
  ComponentAttribute* attribute = item.attributes.NewItem(kAttributeTag);
  if (attribute == nullptr) return nullptr;
  attribute->font = font;
  attribute->xOffset = 0;
  // With a step of 11, an attribute after one at y 20 goes to 31.
  attribute->yOffset = last ? last->yOffset + AttributeLineStep : 0;
  item.attributesChanged = 1;
  return attribute;
}

}  // namespace

ComponentAttribute* NewAttribute(SchematicItem& item) { return AppendAttribute(item, DefaultAttributeFont); }

ComponentAttribute* NewAttributeForWindow(const Circuit& circuit, SchematicItem& item) {
  return AppendAttribute(item, circuit.IsSchematic() ? circuit.attributeTextFont : DefaultAttributeFont);
}

ComponentAttribute* SetAttribute(const Circuit& circuit, SchematicItem& item, AttributeKey key, std::string_view text) {
  if (ComponentAttribute* found = FindAttribute(&item, key)) {
    // An attribute already in the list keeps its font, flags and position; only its value changes.
    return SetAttributeText(found, text) == kOk ? found : nullptr;
  }
  ComponentAttribute* attribute = NewAttributeForWindow(circuit, item);
  if (attribute == nullptr) return nullptr;
  if (InitAttribute(attribute, key, text) != kOk) {
    // The attribute is already in the list, so a failed fill must take it out again.
    item.attributes.Delete(attribute);
    return nullptr;
  }
  return attribute;
}

int CopyAttributes(SchematicItem& target, const SchematicItem& source) {
  // The target's list is emptied before the source is read, so the two must be different items.
  target.attributes.FreeAll();
  target.component = source.component;
  int result = kOk;
  for (const ComponentAttribute* from = source.attributes.head; from != nullptr; from = from->next) {
    ComponentAttribute* copy = NewAttribute(target);
    if (copy == nullptr) continue;
    // The source's look and position replace the defaults NewAttribute has just set.
    copy->font = from->font;
    copy->displayFlags = from->displayFlags;
    copy->xOffset = from->xOffset;
    copy->yOffset = from->yOffset;
    result = from->id != 0 ? InitAttribute(copy, from->id, from->value)
                           : InitAttribute(copy, std::string_view(from->ownName), from->value);
  }
  return result;
}

void RemoveMarkedAttributes(SchematicItem& item) {
  if (item.kind != kItemComponent) return;
  for (ComponentAttribute* a = item.attributes.head; a != nullptr;) {
    // A deleted attribute's link can no longer be read, so the walk goes on from what Delete
    // returns.
    a = (a->displayFlags & kAttributeMarkedForRemoval) ? item.attributes.Delete(a) : a->next;
  }
}

void RemoveAllMarkedAttributes(Circuit& circuit) {
  for (SchematicItem* item = circuit.items.head; item != nullptr; item = item->next) RemoveMarkedAttributes(*item);
}

namespace {

// Back to the state at program start with every ResetProgramState().
const ProgramStateJoin kAttributeListReset([] {
  DefaultAttributeFont = FontSpec();
  AttributeLineStep = kStartupAttributeLineStep;
});

}  // namespace
