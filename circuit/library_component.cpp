/*
 * Edits the name, memo and pin texts of a library component and works out from them which pins are
 * hidden and how many are inputs. SetPinName packs letter, name and node into one string, which
 * the LibraryPin accessors split again. ResizePins has to come first, because SetPinName ignores
 * an index past the end and still returns kOk. Running out of memory becomes an error code, with
 * the target left empty.
 */
#include "circuit/library_component.h"

#include <atomic>
#include <new>

#include "circuit/component_pins.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/error_codes.h"
#include "circuit/component_definition.h"

namespace {

// The kind letters a pin of a kind may carry, and the letter that replaces any other. Kinds not
// listed keep the letter they are given.
struct PinLetterRule {
  int definition;
  std::string_view allowed;
  char fallback;
};

constexpr PinLetterRule kPinLetterRules[] = {
    {kDefinitionMacro, "ad", 'a'},
    {kDefinitionSubcircuit, "?ad", 'a'},
    {kDefinitionLogicExpression, "io", 'i'},
    {kDefinitionPinDelay, "ioer", 'i'},
    {kDefinitionConstraint, "i", 'i'},
};

const PinLetterRule* FindPinLetterRule(int definition) {
  for (const PinLetterRule& rule : kPinLetterRules) {
    if (rule.definition == definition) return &rule;
  }
  return nullptr;
}

bool IsCallDefinition(int definition) {
  return definition == kDefinitionMacro || definition == kDefinitionSubcircuit;
}

int AssignText(std::string& target, std::string_view text) {
  try {
    target.assign(text);
  } catch (const std::bad_alloc&) {
    // A failed assign leaves the old text in place, so this clear is what makes the text empty
    // after an error.
    target.clear();
    return kErrorOutOfMemory;
  }
  return kOk;
}

}  // namespace

std::string_view LibraryPin::Name() const {
  if (text.empty()) return {};
  const std::string_view rest = std::string_view(text).substr(1);
  // Without a separator, find gives npos and substr keeps the whole rest. The view points into the
  // pin's text and is valid only until that text changes.
  return rest.substr(0, rest.find('\0'));
}

std::string_view LibraryPin::HiddenNode() const {
  const size_t separator = text.find('\0');
  if (separator == std::string::npos) return {};
  return std::string_view(text).substr(separator + 1);
}

namespace {

std::atomic<uint64_t>& LibraryGenerationCount() {
  // Being local to the function, the count is set up on first use, whatever the order in which
  // global objects are built.
  static std::atomic<uint64_t> count{0};
  return count;
}

}  // namespace

uint64_t ComponentLibraryGeneration() { return LibraryGenerationCount().load(std::memory_order_relaxed); }

// Destroying a temporary copy of a component raises the count too, so a moved count does not prove
// that a library changed.
ComponentLifetimeMark::~ComponentLifetimeMark() { LibraryGenerationCount().fetch_add(1, std::memory_order_relaxed); }

int LibraryComponent::SetName(std::string_view text) { return AssignText(name, text); }

int LibraryComponent::SetMemo(std::string_view text) { return AssignText(memo, text); }

int LibraryComponent::ResizePins(int n) {
  if (n <= 0) {
    pins.clear();
    return kOk;
  }
  try {
    pins.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    pins.clear();
    return kErrorOutOfMemory;
  }
  return kOk;
}

int LibraryComponent::SetPinName(int index, char letter, std::string_view pin_name, std::string_view node) {
  if (index < 0 || index >= PinCount()) return kOk;
  if (const PinLetterRule* rule = FindPinLetterRule(definition)) {
    // The allowed letters are all lower case, so an upper-case letter is replaced as well: 'D' on
    // a Macro pin becomes 'a'.
    if (letter == '\0' || rule->allowed.find(letter) == std::string_view::npos) letter = rule->fallback;
    // This has to follow the check above, which would reject an upper-case letter. Letter 'd',
    // name OUT and node VCC are stored as "DOUT", a zero and "VCC", 8 characters in all.
    if (IsCallDefinition(definition) && !node.empty()) letter = ToUpperChar(letter);
  }
  std::string& text = pins[index].text;
  try {
    text.assign(1, letter);
    text.append(pin_name);
    if (!node.empty()) {
      text.push_back('\0');
      text.append(node);
    }
  } catch (const std::bad_alloc&) {
    text.clear();
    return kErrorOutOfMemory;
  }
  return kOk;
}

int LibraryComponent::CountPins(char letter) const {
  if (definition != kDefinitionLogicExpression && definition != kDefinitionPinDelay) return 0;
  int count = 0;
  for (const LibraryPin& pin : pins) {
    if (pin.KindLetter() == letter) ++count;
  }
  return count;
}

int LibraryComponent::PinNameLength(int index) const {
  const LibraryPin* pin = Pin(index);
  return pin ? static_cast<int>(pin->text.size()) : 0;
}

bool LibraryComponent::IsHiddenPin(int index) const {
  const LibraryPin* pin = Pin(index);
  // Kinds without a letter rule keep the letter they are given, so upper case means hidden only
  // for a Macro or subckt.
  if (pin == nullptr || !IsCallDefinition(definition)) return false;
  return HasCharClass(static_cast<unsigned char>(pin->KindLetter()), kClassUpper);
}

std::string_view LibraryComponent::HiddenPinNode(int index) const {
  const LibraryPin* pin = Pin(index);
  return pin ? pin->HiddenNode() : std::string_view();
}

int LibraryComponent::DigitalInputCount() const {
  if (definition == kDefinitionPullUp || definition == kDefinitionPullDown) return 1;
  return DigitalInputCountByKind();
}

int LibraryComponent::DigitalInputCountByKind() const {
  const int a = firstCount;
  const int b = secondCount;
  switch (definition) {
    // With firstCount 10 and secondCount 8, this gives 19 inputs, and the RAM case below gives 28.
    case kDefinitionRom: return b + a + 1;
    case kDefinitionRam: return a + 2 * b + 2;
    case kDefinitionNbtg:
    case kDefinitionPbtg: return 3;
    case kDefinitionSevenSegment: return 7;
    case kDefinitionDigitalLed: return 1;
    default: break;
  }
  const ComponentDefinition* row = FindComponentDefinition(definition);
  if (row == nullptr) return 0;
  const int32_t f = row->flags;
  switch (row->pinLayout) {
    case kPinLayoutGate:
      // Counted outputs are tested first, so the enable input is not added for them. With one
      // output, counted inputs, an enable and firstCount 4, the result is 5.
      if (f & kGateCountedOutputs) return (f & kGateInputBits) ? a : 0;
      if (f & kGateOneOutput) {
        const int enable = (f & kGateEnable) ? 1 : 0;
        if (f & kGateOneInput) return enable + 1;
        if (f & kGateTwoInputs) return enable + 2;
        if (f & kGateCountedInputs) return a + enable;
      }
      return 0;
    case kPinLayoutNamedByPart:
      // Pins with letter 'r' come on top of firstCount: 3 and two such pins give 5.
      if (definition == kDefinitionPinDelay) return a + CountPins('r');
      return a;
    case kPinLayoutAdc:
    case kPinLayoutDac: return a;
    case 8520:
    case 8540: return 5;
    case 8530:
    case 8550: return 4;
    default: return 0;
  }
}

const LibraryPin* LibraryComponent::Pin(int index) const {
  if (index < 0 || index >= PinCount()) return nullptr;
  // The pointer goes into the pins vector, so a later ResizePins can leave it dangling.
  return &pins[index];
}

int FindPinIndex(const LibraryComponent* component, std::string_view pin_name) {
  if (component == nullptr) return -1;
  // The names come from the helper and not from the pins, since many kinds hold no pin texts of
  // their own.
  const std::vector<std::string> names = GetComponentPinNames(component);
  for (size_t i = 0; i < names.size(); ++i) {
    if (EqualsNoCase(names[i], pin_name)) return static_cast<int>(i);
  }
  return -1;
}
