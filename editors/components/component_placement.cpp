/*
 * Puts a library component on a schematic and fills in its attributes. PlaceComponent makes the
 * bare item; PrepareNewComponent then names the part, walks the circuit's other components for
 * suggested values, passes these to SetDefaultAttributes and last applies what must override the
 * defaults. Both rely on the item pointing to its library component, because the kind's definition
 * found through it decides which attributes exist. The part-number counters belong to the circuit
 * and are shared by its parts, so the caller gets a pointer to the one used.
 */
#include "editors/components/component_placement.h"

#include <cmath>
#include <cstdio>

#include "circuit/attribute_layout.h"
#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/component_pins_table.h"
#include "circuit/library_component.h"
#include "circuit/part_renaming.h"
#include "core/error_codes.h"
#include "expr/constant_expression.h"
#include "plots/open_analysis.h"

namespace {

constexpr int kResistorDefinition = 2;
constexpr int kISpiceDefinition = 11;
constexpr int kVSpiceDefinition = 30;
constexpr int kDigitalSwitchDefinition = 128;
constexpr int32_t kLowestPoint = 1;
constexpr int32_t kHighestPoint = 31999;

bool IsDigital(const ComponentDefinition& definition) { return definition.domain == kDomainDigital; }
// Digital kinds keep their model name in the timing model attribute, the others in the model
// attribute. The same id serves to read the model of other parts and to write that of the new one.
int ModelAttributeId(const ComponentDefinition& definition) {
  return IsDigital(definition) ? kAttrTimingModel : kAttrModel;
}
bool ModelOptional(const ComponentDefinition& definition) {
  return (definition.flags & kDefinitionModelMayBeEmpty) != 0;
}

// A value read as a number or a constant expression; empty is 0. False when it is neither.
bool ReadValue(const std::string& text, double& value) {
  // Empty text is settled here without the expression parser, so an empty slider bound counts as 0
  // and can still be widened.
  if (text.empty()) {
    value = 0.0;
    return true;
  }
  int error = 0;
  value = ParseValueEx(text, &error, FieldExpressionContext());
  return error == 0;
}

// Accepts null so that the result of SetAttribute can be passed on unchecked.
void Show(ComponentAttribute* attribute) {
  if (attribute != nullptr) attribute->displayFlags |= kAttributeShowValue;
}

}  // namespace

SchematicItem* PlaceComponent(Circuit& circuit, GridPoint point, LibraryComponent* component, int* error) {
  *error = kErrorReported;
  // The three refusals below keep kErrorReported, and nothing has been created yet, so there is
  // nothing to delete.
  if (component == nullptr) return nullptr;
  // A shape is required only without autoMacro; an autoMacro component gets its pins from
  // UpdateComponentPins below instead.
  if (!component->autoMacro && component->shape == nullptr) return nullptr;
  if (point.x < kLowestPoint || point.x > kHighestPoint || point.y < kLowestPoint || point.y > kHighestPoint) {
    return nullptr;
  }
  SchematicItem* item = circuit.NewComponentObject();
  if (item == nullptr) {
    *error = kErrorOutOfMemory;
    return nullptr;
  }
  item->kind = kItemComponent;
  item->selection = static_cast<uint8_t>(kSelectedBit | 0x04);
  item->x1 = point.x;
  item->y1 = point.y;
  item->component = component;
  // The item is already in the circuit's list at this point, so a failure from here on has to
  // delete it before returning.
  if (component->autoMacro && UpdateComponentPins(*item) == nullptr) {
    circuit.items.Delete(item);
    *error = kErrorOutOfMemory;
    return nullptr;
  }
  item->orientation = static_cast<int16_t>((component->flags & kComponentOrientationMask) >> kComponentOrientationShift);
  if (!item->AllocPinNodes()) {
    circuit.items.Delete(item);
    *error = kErrorOutOfMemory;
    return nullptr;
  }
  *error = kOk;
  return item;
}

bool HasValueSlider(const LibraryComponent* component) {
  if (component == nullptr) return false;
  const int code = component->definition;
  return code == kDefinitionBattery || code == kResistorDefinition || code == kISpiceDefinition ||
         code == kVSpiceDefinition;
}

void UpdateSliderBounds(Circuit& circuit, SchematicItem& item) {
  double value = 0.0;
  if (!ReadValue(GetAttributeValue(&item, kAttrValue), value)) return;
  const int bound_id = value < 0 ? kAttrSliderMin : kAttrSliderMax;
  ComponentAttribute* bound = nullptr;
  const std::string bound_text = GetAttributeValue(&item, bound_id, &bound);
  // A component that lacks the bound attribute has no range to widen, and none is added here.
  if (bound == nullptr) return;
  double limit = 0.0;
  if (!ReadValue(bound_text, limit)) return;
  if (std::fabs(value) > std::fabs(limit)) {
    char text[40];
    std::snprintf(text, sizeof text, "%g", value);
    SetAttribute(circuit, item, bound_id, text);
  }
}

void SetDefaultAttributes(Circuit& circuit, SchematicItem& item, const AttributeDefaults& defaults, bool in_window) {
  const LibraryComponent* component = item.component;
  if (component == nullptr) return;
  const int code = component->definition;
  if (code == kDefinitionGround || code == kDefinitionJumper) return;
  const ComponentDefinition* definition = FindComponentDefinition(code);
  if (definition == nullptr) return;
  // PART is added only when absent, so a name set before this call, as PrepareNewComponent does,
  // is not blanked here.
  if (code != kDefinitionBlank && FindAttribute(&item, kAttrPart) == nullptr) SetAttribute(circuit, item, kAttrPart, "");
  for (size_t slot = 0; slot < definition->attributes.size(); ++slot) {
    const int id = definition->attributes[slot];
    // An id of 0 is an empty slot. The slot number still advances past it, which matters because
    // slot 0 is treated specially below.
    if (id == 0) continue;
    std::string value;
    switch (id) {
      case kAttrValue:
        // A macro's VALUE is its library name. For other kinds the suggested first value goes to
        // slot 0 only, so a VALUE in a later slot starts empty.
        value = code == kDefinitionMacro ? component->name : (slot == 0 ? defaults.firstValue : std::string());
        break;
      case kAttrName: value = component->name; break;
      case kAttrModel:
      case kAttrTimingModel: value = defaults.modelName; break;
      case kAttrIoModel: value = defaults.ioModel.empty() ? "IO_STD" : defaults.ioModel; break;
      case kAttrMinTypMaxDelay:
      case kAttrIoLevel:
      case kAttrTimeStep: value = "0"; break;
      case kAttrPowerNode: value = defaults.powerNode.empty() ? "$G_DPWR" : defaults.powerNode; break;
      case kAttrGroundNode: value = defaults.groundNode.empty() ? "$G_DGND" : defaults.groundNode; break;
      default: value = slot == 0 ? defaults.firstValue : std::string(); break;
    }
    ComponentAttribute* attribute = SetAttribute(circuit, item, id, value);
    // The value flag shows whatever stands in slot 0, not necessarily VALUE, so a kind with its
    // model in slot 0 shows it for either flag.
    if ((component->flags & kComponentShowModel) != 0 && id == ModelAttributeId(*definition)) Show(attribute);
    if ((component->flags & kComponentShowValue) != 0 && slot == 0) Show(attribute);
    if (code == kDefinitionBlank) Show(attribute);
  }
  if (!in_window) return;
  // The range starts as 0 to 1 and is then widened, so VALUE must have been set by the loop above.
  // A VALUE of 1000 ends with the range 0 to 1000.
  if (HasValueSlider(component)) {
    SetAttribute(circuit, item, kAttrSliderMin, "0");
    SetAttribute(circuit, item, kAttrSliderMax, "1");
    UpdateSliderBounds(circuit, item);
  }
  if (code != kDefinitionTie && code != kDefinitionBlank && FindAttribute(&item, kAttrPackage) == nullptr) {
    SetAttribute(circuit, item, kAttrPackage, "");
  }
}

bool PlacedWithoutAttributes(const SchematicItem& item) {
  const int code = item.Definition();
  return code == kDefinitionGround || code == kDefinitionJumper;
}

bool ShowsDialogWhenPlaced(const SchematicItem& item) {
  const int code = item.Definition();
  if (PlacedWithoutAttributes(item) || code == kDefinitionDigitalLed || code == kDefinitionSevenSegment ||
      code == kDigitalSwitchDefinition) {
    return false;
  }
  const ComponentDefinition* definition = FindComponentDefinition(code);
  if (definition == nullptr || item.component == nullptr) return false;
  return (item.component->flags & kComponentModelIsName) == 0 || ModelOptional(*definition);
}

int32_t* PrepareNewComponent(Circuit& circuit, SchematicItem& item) {
  const LibraryComponent* component = item.component;
  const int code = item.Definition();
  const ComponentDefinition* definition = FindComponentDefinition(code);
  // Leaving before NextPartName means that an item without attributes or without a known kind uses
  // up no part number.
  if (component == nullptr || definition == nullptr || PlacedWithoutAttributes(item)) return nullptr;
  AttributeDefaults defaults;
  defaults.ioModel = "IO_STD";
  const int model_id = ModelAttributeId(*definition);
  const int first_id = definition->attributes[0];

  // The part name.
  int32_t* counter = nullptr;
  const char letter = definition->spiceLetter;
  const bool has_letter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
  const std::string name = NextPartName(circuit.partNumbers, code, *definition);
  if (code != kDefinitionTie) {
    // The counter is chosen by the kind's SPICE letter: 'r' and 'R' both give 17, as clearing bit
    // 0x20 yields 'R' and 'R' - 'A' is 17. Kinds without a letter use the last counter. A Tie is
    // named too, but the caller gets null for it.
    counter = &circuit.partNumbers[has_letter ? static_cast<size_t>((letter & ~0x20) - 'A') : kPartNumberCounters - 1];
  }
  if (code != kDefinitionBlank) {
    ComponentAttribute* part = SetAttribute(circuit, item, kAttrPart, name);
    if ((component->flags & kComponentShowPart) != 0 && part != nullptr) part->displayFlags |= kAttributeShowValue;
  }

  // What the other components suggest; a later one overrides an earlier one.
  const SchematicItem* template_item = nullptr;
  for (const SchematicItem* other = circuit.items.head; other != nullptr; other = other->next) {
    // The new item is already in the list and must not suggest values to itself. The page is not
    // compared, so components on other pages count as well.
    if (other == &item || other->kind != kItemComponent || other->live != 1 || other->component == nullptr) continue;
    const ComponentDefinition* other_definition = FindComponentDefinition(other->Definition());
    if (other_definition == nullptr) continue;
    std::string looked_up;
    // Pull-ups and pull-downs take the I/O model of whichever component has one. Other kinds
    // listen only to components of the same model type, where -1 means the kind has none.
    if (code == kDefinitionPullUp || code == kDefinitionPullDown) {
      if (const std::string io = GetAttributeValue(other, kAttrIoModel); !io.empty()) defaults.ioModel = io;
    } else if (definition->modelType != -1 && other_definition->modelType == definition->modelType) {
      if (const std::string io = GetAttributeValue(other, kAttrIoModel); !io.empty()) defaults.ioModel = io;
      looked_up = GetAttributeValue(other, model_id);
      if (!looked_up.empty()) defaults.modelName = looked_up;
    }
    // Here the first attribute is copied from parts of the same library component. It replaces the
    // model text in looked_up, so for these kinds the first attribute decides below whether the
    // other part becomes the template.
    if ((definition->modelType == -1 || ModelOptional(*definition)) && other->component == component && first_id != 0) {
      looked_up = GetAttributeValue(other, first_id);
      if (!looked_up.empty()) defaults.firstValue = looked_up;
    }
    if (other->component == component) {
      item.showPackagePins = other->showPackagePins;
      // A part whose looked-up text is empty still passes on its pin display, but not its package,
      // gate or component name.
      if (!looked_up.empty()) template_item = other;
    }
    if (const std::string power = GetAttributeValue(other, kAttrPowerNode); !power.empty()) defaults.powerNode = power;
    if (const std::string ground = GetAttributeValue(other, kAttrGroundNode); !ground.empty()) defaults.groundNode = ground;
  }
  // Has to run before the overrides below, since it rewrites the attributes the kind lists.
  SetDefaultAttributes(circuit, item, defaults, true);
  if (template_item != nullptr) {
    // The package is copied even when it is empty; gate and component name are copied only when
    // they hold text.
    SetAttribute(circuit, item, kAttrPackage, GetAttributeValue(template_item, kAttrPackage));
    if (const std::string gate = GetAttributeValue(template_item, kAttrGate); !gate.empty()) {
      SetAttribute(circuit, item, kAttrGate, gate);
    }
    if (const std::string comp = GetAttributeValue(template_item, kAttrCompName); !comp.empty()) {
      SetAttribute(circuit, item, kAttrCompName, comp);
    }
  }
  if ((component->flags & kComponentShowPinText) != 0) item.style |= kStyleShowPinText;
  // Replaces a model suggested by the circuit with the component's own name. With the flag set,
  // ShowsDialogWhenPlaced holds only for kinds whose model may be empty, so the others keep the
  // default from above.
  if ((component->flags & kComponentModelIsName) != 0 && ShowsDialogWhenPlaced(item)) {
    const int id = definition->modelType != -1 ? model_id : first_id;
    if (id != 0) SetAttribute(circuit, item, id, component->name);
    if (ComponentAttribute* part = FindAttribute(&item, kAttrPart); part != nullptr) {
      if (((component->flags & kComponentShowModel) != 0 && definition->modelType != -1) ||
          ((component->flags & kComponentShowValue) != 0 && definition->modelType == -1)) {
        part->displayFlags |= kAttributeShowValue;
      }
    }
  }
  // Comes last because it lays out the texts of the attributes set and shown above.
  LayoutAttributeTexts(item);
  return counter;
}
