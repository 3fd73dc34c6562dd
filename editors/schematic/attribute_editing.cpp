/*
 * Works out what the attribute dialog may show, accept and offer for one component. Most answers
 * come from two sources: the definition row of the component's kind, which gives its own
 * attributes, prompts and model type, and the component's attribute list. Suggestions also draw on
 * the circuit's other items, the package library and user waveform files. Where both are passed,
 * `item` is the part in the circuit and `copy` holds the edits in progress, so values that depend
 * on another attribute are read from the copy. Apart from the routines that rename, add or remove
 * attributes, nothing here alters a component.
 */
#include "editors/schematic/attribute_editing.h"

#include <algorithm>
#include <cctype>

#include "circuit/attribute_list.h"
#include "circuit/attribute_names.h"
#include "circuit/circuit.h"
#include "circuit/component_definition.h"
#include "circuit/library_component.h"
#include "circuit/package_library.h"
#include "circuit/schematic_item.h"
#include "core/case_compare.h"
#include "core/error_codes.h"
#include "core/string_table.h"
#include "models/model_type_table.h"
#include "models/user_waveform_file.h"
#include "plots/user_waveform_writer.h"

namespace {

// The hints of the attributes no kind prompts for.
constexpr int kSuggestionUserSourceKind = 16;  // the component kind of a user (file) source
// String table ids that AttributeHintText falls back on when neither its own texts nor the kind's
// prompts give a hint.
constexpr int kHintPackage = 19053;
constexpr int kHintGate = 19054;
constexpr int kHintCompName = 19055;
constexpr int kHintSliderMin = 19057;
constexpr int kHintSliderMax = 19058;
constexpr size_t kHintLimit = 299;

const ComponentDefinition* AttributeEditingKindRow(const SchematicItem& item) {
  return FindComponentDefinition(item.Definition());
}

bool KindListsAttribute(const ComponentDefinition* row, int id) {
  // Id 0 belongs to attributes known only by their own name, so it must never match a slot of the
  // row.
  if (row == nullptr || id == 0) return false;
  return std::find(row->attributes.begin(), row->attributes.end(), id) != row->attributes.end();
}

// Looks at hidden attributes too, so a generated name cannot clash with one the dialog does not
// list.
bool NameIsTaken(const SchematicItem& item, std::string_view name, const ComponentAttribute* except) {
  for (const ComponentAttribute* a = item.attributes.head; a != nullptr; a = a->next) {
    if (a != except && EqualsNoCase(a->Name(), name)) return true;
  }
  return false;
}

// Keeps the order in which texts were first found. The comparison is exact, so spellings that
// differ only in case are both kept.
void AddSuggestion(std::vector<std::string>& list, const std::string& text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
}

// The name a Macro's VALUE calls: the text up to "(", without folder and extension.
std::string MacroNameOfValue(std::string_view value) {
  // The order of the cuts matters: "lib.v2/amp.mac(0.5)" loses its arguments first, so the dot in
  // 0.5 is not taken for the extension, then its folder, so the dot in "lib.v2" is not either,
  // which leaves "amp".
  std::string name(value.substr(0, value.find('(')));
  if (const size_t slash = name.find_last_of("/\\"); slash != std::string::npos) name.erase(0, slash + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
  return name;
}

}  // namespace

AttributeModelSettings ModelSettingsOf(const SchematicItem& item) {
  AttributeModelSettings settings;
  settings.kind = item.Definition();
  const ComponentDefinition* row = FindComponentDefinition(settings.kind);
  // A kind without a definition row keeps the defaults, so hasModel stays false.
  if (row == nullptr) return settings;
  settings.modelType = item.DefinitionModelType();
  settings.modelOptional = (row->flags & kDefinitionModelMayBeEmpty) != 0;
  // Digital kinds name their model by TIMING MODEL, except those whose model type is digital input
  // or output, which use MODEL like the analog ones.
  const bool digital_timing = row->domain == kDomainDigital && settings.modelType != kModelDigitalOutput &&
                              settings.modelType != kModelDigitalInput;
  settings.modelAttribute = digital_timing ? kAttrTimingModel : kAttrModel;
  settings.hasModel = settings.modelType != -1;
  // Tried only when the kind has no model type of its own: a part that carries an I/O MODEL
  // attribute is then treated as taking a digital I/O model.
  if (!settings.hasModel && FindAttribute(&item, kAttrIoModel) != nullptr) {
    settings.modelType = kModelDigitalIo;
    settings.modelAttribute = kAttrIoModel;
    settings.hasModel = true;
  }
  return settings;
}

bool IsModelAttributeId(int id) { return id == kAttrModel || id == kAttrTimingModel || id == kAttrIoModel; }

std::string CleanModelNameText(std::string_view text) {
  std::string clean;
  for (const char c : text) {
    // The cast is needed because isalnum is undefined for negative char values. "2N 3904!" comes
    // out as "2N3904".
    const bool kept = std::isalnum(static_cast<unsigned char>(c)) != 0 || std::string_view("$%*+-/_").find(c) != std::string_view::npos;
    if (kept) clean += c;
  }
  // Cut after filtering, so characters that were dropped do not use up the limit.
  if (clean.size() > kModelNameLimit) clean.resize(kModelNameLimit);
  return clean;
}

std::string CleanGateText(std::string_view text) {
  // Empty input stays empty, so a gate can be left blank; otherwise "b2" gives "B" and "3" gives
  // "A".
  if (text.empty()) return {};
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
  return std::string(1, c >= 'A' && c <= 'Z' ? c : 'A');
}

std::string CleanAttributeNameText(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])) != 0) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) --end;
  const std::string_view trimmed = text.substr(begin, end - begin);
  // This standard name contains a blank of its own, which would otherwise turn into "_". Testing
  // the trimmed text lets it match with blanks around it.
  const bool keep_blanks = EqualsNoCase(trimmed, "I/O MODEL");
  std::string clean;
  for (const char c : trimmed) {
    // AttributeRowText joins name and value with "=", so a name holding one would read
    // ambiguously. " my name=1, " becomes "my_name1".
    if (c == ',' || c == '=') continue;
    clean += !keep_blanks && c == ' ' ? '_' : c;
  }
  return clean;
}

bool AttributeMayChange(const SchematicItem& item, const ComponentAttribute& attribute) {
  // Checked apart from the kind's row, so PART stays fixed even for a kind that does not list it
  // or has no row.
  if (attribute.id == kAttrPart) return false;
  return !KindListsAttribute(AttributeEditingKindRow(item), attribute.id);
}

// The pointers lead into the item's own list and go stale once an attribute is deleted.
// FirstAttributeRow counts rows in this same order, so a list box has to be filled from this one.
std::vector<ComponentAttribute*> ListedAttributes(const SchematicItem& item) {
  std::vector<ComponentAttribute*> listed;
  for (ComponentAttribute* a = item.attributes.head; a != nullptr; a = a->next) {
    if ((a->displayFlags & kAttributeHidden) == 0) listed.push_back(a);
  }
  return listed;
}

std::string AttributeRowText(const ComponentAttribute& attribute) {
  return std::string(attribute.Name()) + "=" + attribute.value;
}

int FirstAttributeRow(const SchematicItem& item, const AttributeModelSettings& settings) {
  const std::vector<ComponentAttribute*> rows = ListedAttributes(item);
  if (settings.hasModel && !settings.modelOptional) {
    for (size_t r = 0; r < rows.size(); ++r) {
      if (StartsWithNoCase(AttributeRowText(*rows[r]), "MODEL")) return static_cast<int>(r);
    }
  }
  // An empty list also gives 0, which is then not a usable row.
  return rows.size() > 1 ? 1 : 0;
}

// Fills gaps: with USER1 and USER3 present it gives USER2. The search ends because an item has
// finitely many attributes.
std::string NextUserAttributeName(const SchematicItem& item) {
  for (int n = 1;; ++n) {
    const std::string name = "USER" + std::to_string(n);
    if (!NameIsTaken(item, name, nullptr)) return name;
  }
}

// Uses `attribute` only for its name; the one renamed is the second bearer in list order, which
// may be a different attribute. One call renames at most one, so a third bearer would need another
// call. With "R" twice and "R1" present, the later "R" becomes "R2".
bool MakeAttributeNameUnique(SchematicItem& item, ComponentAttribute& attribute) {
  const std::string name(attribute.Name());
  if (name.empty()) return false;
  ComponentAttribute* first = nullptr;
  ComponentAttribute* later = nullptr;
  for (ComponentAttribute* a = item.attributes.head; a != nullptr; a = a->next) {
    if (!EqualsNoCase(a->Name(), name)) continue;
    if (first == nullptr) {
      first = a;
    } else {
      later = a;
      break;
    }
  }
  if (later == nullptr) return false;
  for (int n = 1;; ++n) {
    const std::string numbered = name + std::to_string(n);
    if (!NameIsTaken(item, numbered, nullptr)) {
      later->SetName(numbered);
      return true;
    }
  }
}

std::vector<std::string> AttributeValueSuggestions(const Circuit& circuit, const SchematicItem& item,
                                                   const SchematicItem& copy, const ComponentAttribute& attribute) {
  std::vector<std::string> list;
  const int id = attribute.id;
  const int kind = item.Definition();
  // An attribute with neither an id nor a name of its own gives nothing to look up.
  if (id == 0 && attribute.ownName.empty()) return list;
  if (id == kAttrPart) {
    if (kind != kDefinitionTie) return list;
    for (const SchematicItem* other = circuit.items.head; other != nullptr; other = other->next) {
      if (other == &item || other->kind != kItemComponent || other->Definition() != kDefinitionTie) continue;
      const std::string label = GetAttributeValue(other, kAttrPart);
      if (!label.empty()) AddSuggestion(list, label);
    }
    return list;
  }
  const LibraryComponent* component = item.component;
  // Offers the packages of this library component, and those of a component of the same definition
  // and the same pin and other counts whose name equals the MODEL typed in the copy. An empty
  // MODEL matches none. A part without a library component drops through to the general list at
  // the end.
  if (id == kAttrPackage && component != nullptr) {
    const std::string model = GetAttributeValue(&copy, kAttrModel);
    for (const PackageEntry* p = PackageLibrary().head; p != nullptr; p = p->next) {
      const LibraryComponent* owner = p->component;
      const bool own = owner == component;
      const bool alike = owner != nullptr && owner->definition == component->definition &&
                         owner->PinCount() == component->PinCount() && owner->firstCount == component->firstCount &&
                         owner->secondCount == component->secondCount && !model.empty() &&
                         EqualsNoCase(owner->name, model);
      if (own || alike) AddSuggestion(list, p->master);
    }
    return list;
  }
  if (id == kAttrGate) {
    const PackageEntry* package = FindPackageForPart(PackageLibrary(), copy);
    // The package found must belong to this very component; otherwise its gate letters are not
    // offered.
    if (package != nullptr && package->gateCount > 0 && package->component == component) {
      for (const PackagePin& pin : package->pins) {
        // Such pins give no letter to choose. Several pins usually share a gate, and AddSuggestion
        // reduces them to one entry.
        if (pin.gate == 0 || pin.gate == '*') continue;
        AddSuggestion(list, std::string(1, pin.gate));
      }
    }
    return list;
  }
  if (id == kAttrCompName) {
    // Read from the copy, so a package just typed but not yet applied already decides which names
    // are offered.
    const std::string package = GetAttributeValue(&copy, kAttrPackage);
    if (package.empty()) return list;
    for (const SchematicItem* other = circuit.items.head; other != nullptr; other = other->next) {
      if (other->kind != kItemComponent || !EqualsNoCase(GetAttributeValue(other, kAttrPackage), package)) continue;
      const std::string name = GetAttributeValue(other, kAttrCompName);
      if (!name.empty()) AddSuggestion(list, name);
    }
    return list;
  }
  // A user source's file: the user waveform files of the data directory; its expression: the
  // waveform labels of the file it names.
  if (kind == kSuggestionUserSourceKind && id == kAttrFile) {
    for (const std::string& name : UserFileNames()) AddSuggestion(list, name);
    return list;
  }
  if (kind == kSuggestionUserSourceKind && id == kAttrExpression) {
    const std::string file = GetAttributeValue(&copy, kAttrFile);
    std::vector<std::string> labels;
    // A file that cannot be listed simply leaves the suggestions empty; no error is shown from
    // here.
    if (!file.empty() && ListUserFileWaveforms(UserFilePath(file), labels) == kOk) {
      for (const std::string& label : labels) AddSuggestion(list, label);
    }
    return list;
  }
  // The values the attribute has in the circuit's parts of this kind.
  const AttributeKey key = id != 0 ? AttributeKey(id) : AttributeKey(std::string_view(attribute.ownName));
  // The edited part is not skipped here, so the value it holds in the circuit is offered along
  // with those of the others.
  for (const SchematicItem* other = circuit.items.head; other != nullptr; other = other->next) {
    if (other->kind != kItemComponent || other->Definition() != kind) continue;
    const std::string value = GetAttributeValue(other, key);
    if (!value.empty()) AddSuggestion(list, value);
  }
  return list;
}

std::string AttributeHintText(const SchematicItem& copy, const ComponentAttribute& attribute) {
  const ComponentDefinition* row = AttributeEditingKindRow(copy);
  const int kind = copy.Definition();
  std::string hint;
  if (attribute.id == kAttrPart) {
    if (kind == kDefinitionTie) {
      hint = "Label";
    } else if (kind == kDefinitionBlank) {
      hint = "Text";
    } else if (row == nullptr || row->spiceLetter == ' ') {
      hint = "Part name:";
    } else {
      hint = std::string("Part name: for SPICE compatibility start name with '") + row->spiceLetter + "'";
    }
  } else if (kind == kDefinitionMacro && attribute.id == kAttrValue && !attribute.value.empty()) {
    // The macro call the VALUE makes.
    hint = MacroNameOfValue(attribute.value);
  }
  // Each later source is tried only while the hint is still empty. A slot with prompt 0 therefore
  // falls through to the fixed hints, as does a kind without a row.
  if (hint.empty() && row != nullptr && attribute.id != 0) {
    for (int slot = 0; slot < kDefinitionAttributeSlots; ++slot) {
      if (row->attributes[static_cast<size_t>(slot)] != attribute.id) continue;
      const int prompt = row->prompts[static_cast<size_t>(slot)];
      if (prompt != 0) hint = StringText(prompt);
      break;
    }
  }
  if (hint.empty()) {
    int id = 0;
    switch (attribute.id) {
      case kAttrPackage: id = kHintPackage; break;
      case kAttrGate: id = kHintGate; break;
      case kAttrCompName: id = kHintCompName; break;
      case kAttrSliderMin: id = kHintSliderMin; break;
      case kAttrSliderMax: id = kHintSliderMax; break;
      default: break;
    }
    if (id != 0) hint = StringText(id);
  }
  if (hint.size() > kHintLimit) hint.resize(kHintLimit);
  return hint;
}

bool AddGateAttributesForPackage(const Circuit& circuit, SchematicItem& copy) {
  const PackageEntry* package = FindPackageForPart(PackageLibrary(), copy);
  if (package == nullptr || package->gateCount <= 0) return false;
  bool added = false;
  for (const int id : {static_cast<int>(kAttrGate), static_cast<int>(kAttrCompName)}) {
    if (FindAttribute(&copy, id) != nullptr) continue;
    // The call stands before the || on purpose: the other way round, adding GATE would
    // short-circuit and COMPNAME would never be created.
    added = SetAttribute(circuit, copy, id, "") != nullptr || added;
  }
  return added;
}

// Takes back what AddGateAttributesForPackage may have added when the package has since changed to
// one without gates. Values that were filled in are kept.
void RemoveUnusedGateAttributes(SchematicItem& copy) {
  const PackageEntry* package = FindPackageForPart(PackageLibrary(), copy);
  if (package != nullptr && package->gateCount > 0) return;
  for (const int id : {static_cast<int>(kAttrGate), static_cast<int>(kAttrCompName)}) {
    ComponentAttribute* attribute = FindAttribute(&copy, id);
    if (attribute != nullptr && attribute->value.empty()) copy.attributes.Delete(attribute);
  }
}

SchematicItem* NeighbourOfSameKind(Circuit& circuit, SchematicItem& item, bool forward) {
  std::vector<SchematicItem*> same;
  size_t at = 0;
  for (SchematicItem* other = circuit.items.head; other != nullptr; other = other->next) {
    if (other->kind != kItemComponent || other->component == nullptr) continue;
    if (other != &item && other->Definition() != item.Definition()) continue;
    if (other == &item) at = same.size();
    same.push_back(other);
  }
  if (same.size() <= 1) return &item;
  const size_t n = same.size();
  // Adding n - 1 instead of subtracting 1 keeps the unsigned index from wrapping below zero: with
  // n = 3 and at = 0, going back gives 2, and going forward from 2 gives 0.
  return same[forward ? (at + 1) % n : (at + n - 1) % n];
}
