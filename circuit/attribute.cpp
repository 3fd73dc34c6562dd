/*
 * Names, fills and displays one attribute record. SetName leaves the name in one place at most, as
 * a standard id or as a text in ownName, and Name() and the display text read it back through that
 * split. Running out of memory comes back as an error code.
 */
#include "circuit/attribute.h"

#include <new>

#include "circuit/attribute_names.h"
#include "core/error_codes.h"

std::string_view ComponentAttribute::Name() const {
  if (id != 0) return AttributeName(id);
  return ownName;
}

int ComponentAttribute::SetName(AttributeKey key) {
  // Both places are cleared first, so a rename cannot leave the old name behind; a failed copy
  // therefore leaves the attribute nameless.
  id = 0;
  ownName.clear();
  if (!key.IsText()) {
    if (IsStandardAttributeId(key.Id())) id = key.Id();
    return kOk;
  }
  // The text "value" becomes id 2 here, so later lookups by id find it.
  const int standard = AttributeIdFromName(key.Text());
  if (standard > 0) {
    id = standard;
    return kOk;
  }
  try {
    ownName.assign(key.Text());
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return kOk;
}

int SetAttributeText(ComponentAttribute* attribute, std::string_view text) {
  if (attribute == nullptr || attribute->value == text) return kOk;
  try {
    attribute->value.assign(text);
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return kOk;
}

int InitAttribute(ComponentAttribute* attribute, AttributeKey key, std::string_view text) {
  if (attribute == nullptr) return kOk;
  const int named = attribute->SetName(key);
  if (named != kOk) return named;
  return SetAttributeText(attribute, text);
}

std::string AttributeDisplayText(const ComponentAttribute* attribute, uint16_t flags) {
  if (attribute == nullptr) return {};
  const bool show_name = (flags & kAttributeShowName) != 0;
  const bool show_value = (flags & kAttributeShowValue) != 0;
  std::string text;
  if (show_name) {
    text = attribute->Name();
    // Name PART and value R1 give "PART=R1"; a nameless attribute gives "R1".
    if (show_value && !text.empty()) text += '=';
  }
  if (show_value) text += attribute->value;
  return text;
}
