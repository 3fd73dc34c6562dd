// The rules of the component attribute dialog, apart from its window: which model a component's
// kind takes and by which attribute, what a typed name or value becomes, which attributes may be
// renamed or deleted, the row the dialog opens on, the suggestions of the value list, the hint
// line of each attribute and the model check that OK runs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "circuit/attribute.h"

class Circuit;
struct SchematicItem;

// An attribute the program keeps for itself: never listed in the dialog.
constexpr uint16_t kAttributeHidden = 0x0100;

// The longest model name an attribute keeps.
constexpr size_t kModelNameLimit = 49;

// The model a component takes: its kind (row of the definition table), the kind's model type,
// the attribute that names the model (MODEL, TIMING MODEL or I/O MODEL), whether it takes one
// at all and whether that name may stay empty.
struct AttributeModelSettings {
  int kind = -1;
  int modelType = -1;
  int modelAttribute = 3;
  bool hasModel = false;
  bool modelOptional = false;
};
AttributeModelSettings ModelSettingsOf(const SchematicItem& item);

// Whether an attribute id names a model (MODEL, TIMING MODEL, I/O MODEL).
bool IsModelAttributeId(int id);

// A typed model name: only letters, digits and $ % * + - / _ stay.
std::string CleanModelNameText(std::string_view text);
// A typed gate: its first character upper-cased; anything but A to Z becomes A.
std::string CleanGateText(std::string_view text);
// A typed attribute name: trimmed, blanks made "_" (except in "I/O MODEL"), commas and "="
// removed.
std::string CleanAttributeNameText(std::string_view text);

// Whether the attribute may be renamed and deleted: not PART and none of the kind's own.
bool AttributeMayChange(const SchematicItem& item, const ComponentAttribute& attribute);

// The attributes the dialog lists, in list order (the hidden ones left out), and a row's text.
std::vector<ComponentAttribute*> ListedAttributes(const SchematicItem& item);
std::string AttributeRowText(const ComponentAttribute& attribute);

// The row the dialog selects first: the model row of a kind whose model must be named, else the
// second row (row 0 when there is only one).
int FirstAttributeRow(const SchematicItem& item, const AttributeModelSettings& settings);

// USER1, USER2...: the first such name no attribute of the item bears.
std::string NextUserAttributeName(const SchematicItem& item);

// When another attribute of the item bears the attribute's name (case ignored), the later of the
// two takes the name followed by the first number no attribute bears. Whether a name changed.
bool MakeAttributeNameUnique(SchematicItem& item, ComponentAttribute& attribute);

// The drop list of the value field: for PART of a tie the other ties' labels; for PACKAGE the
// packages of the component; for GATE the gate letters of its package; for COMPNAME the names
// given to the parts sharing its package; otherwise the values the same attribute has in the
// circuit's other parts of the same kind. Each text once; `item` is the component in the
// circuit, `copy` the dialog's copy that holds `attribute`.
std::vector<std::string> AttributeValueSuggestions(const Circuit& circuit, const SchematicItem& item,
                                                   const SchematicItem& copy, const ComponentAttribute& attribute);

// The hint line of an attribute: what PART should hold, else the prompt of the kind's
// attribute slot, else the fixed hints of the package attributes and slider bounds.
std::string AttributeHintText(const SchematicItem& copy, const ComponentAttribute& attribute);

// The PACKAGE rule of the value field: when the component's package has gates, empty GATE and
// COMPNAME attributes are added where absent; whether any was added.
bool AddGateAttributesForPackage(const Circuit& circuit, SchematicItem& copy);
// Before OK applies: a component without a gated package loses empty GATE and COMPNAME.
void RemoveUnusedGateAttributes(SchematicItem& copy);

// The component the ">" and "<" buttons move to: the nearest other component of the same kind in
// circuit order, after this one for "<" (`forward`) and before it for ">", wrapping around; the
// component itself when it is the only one.
SchematicItem* NeighbourOfSameKind(Circuit& circuit, SchematicItem& item, bool forward);
