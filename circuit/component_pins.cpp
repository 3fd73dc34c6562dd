/*
 * Answers questions about a component's pins from its definition row, whose pinLayout is either a
 * marker for a naming scheme or the string-table id of the first pin's name. PinNamesUpTo walks
 * the pins from 0 and picks the scheme; both public name functions go through it, because a gate
 * pin's name depends on state left by the pins before it. RotatePoint turns the pin offsets for
 * PinPosition. SetComponentShape and SetComponentAutoMacro switch a component between a library
 * shape and the AutoMacro outline.
 */
#include "circuit/component_pins.h"

#include "circuit/component_pins_table.h"
#include "core/case_compare.h"
#include "core/char_class.h"
#include "core/string_table.h"
#include "circuit/component_definition.h"

namespace {

// What gate pin names carry from one pin to the next, as the names are made for pins 0, 1, 2...
// in order.
struct GatePinNaming {
  // Set once the last input is named; Enable and the outputs after inputs wait for it.
  bool outputsBegun = false;
  bool enableGiven = false;
  // Pins ahead of the first output, Enable included; subtracted from the pin index so that counted
  // outputs start at 0.
  int inputsUsed = 0;
  std::string name;  // the name of the pin before, which a pin that matches no rule repeats
};

// Names pin n of a gate-layout kind, given the state the pins before it left.
void NameGatePin(const LibraryComponent& component, int32_t flags, int count, int n, GatePinNaming& state) {
  if (component.definition == kDefinitionStimulus || component.definition == kDefinitionFileStimulus) {
    // Stimulus outputs count down: with 4 pins, pin 0 is Out3 and pin 3 is Out0.
    state.name = "Out" + std::to_string(count - n - 1);
    return;
  }
  const int inputs = component.firstCount < 2 ? 1 : component.firstCount;
  // Without inputs, no later branch would set outputsBegun, so it is set here and pin 0 becomes
  // Out0.
  if ((flags & (kGateInputBits | kGateEnable | kGateOneOutput | kGateCountedOutputs)) == kGateCountedOutputs) {
    state.outputsBegun = true;
  }
  if ((flags & kGateOneInput) && n == 0) {
    state.name = "In";
    state.inputsUsed = 1;
    state.outputsBegun = true;
  } else if ((flags & kGateTwoInputs) && (n == 0 || n == 1)) {
    state.name = "In" + std::to_string(n + 1);
    state.inputsUsed = 2;
    if (n == 1) state.outputsBegun = true;
  } else if ((flags & kGateCountedInputs) && n < inputs) {
    // Two counted inputs with an enable and counted outputs give In0, In1, Enable, Out0, Out1.
    state.name = inputs == 1 ? std::string("In") : "In" + std::to_string(n);
    state.inputsUsed = n + 1;
    if (n + 1 == inputs) state.outputsBegun = true;
  } else if ((flags & kGateEnable) && state.outputsBegun && !state.enableGiven) {
    state.name = "Enable";
    state.enableGiven = true;
    // Enable counts as used: in the sequence In0, In1, Enable this becomes 3, so pin 3 is named
    // Out0.
    state.inputsUsed = n + 1;
  } else if (((flags & kGateOneOutput) && state.outputsBegun) || flags == kGateOneOutput) {
    state.name = "Out";
  } else if ((flags & kGateCountedOutputs) && state.outputsBegun) {
    state.name = "Out" + std::to_string(n - state.inputsUsed);
  }
}

// The name of pin n of a converter: the fixed names first, then the numbered data pins, the last
// numbered 0 (a single data pin has no number).
std::string ConverterPinName(int layout, int fixed_pins, std::string_view data_name, int count, int n) {
  if (n < fixed_pins) return StringText(layout + n);
  if (count == fixed_pins + 1) return std::string(data_name);
  // With 6 fixed pins and 8 data pins the count is 14, so pin 6 gets number 7 and pin 13 gets 0.
  return std::string(data_name) + std::to_string(count - n - 1);
}

}  // namespace

GridPoint RotatePoint(int orientation, int32_t x, int32_t y) {
  GridPoint turned;
  switch (orientation & 3) {
    case 0: turned = {x, y}; break;
    case 1: turned = {-y, x}; break;
    case 2: turned = {-x, -y}; break;
    default: turned = {y, -x}; break;
  }
  // The mirror must follow the turn: (2, 1) with orientation 5 turns to (-1, 2) and ends at (-1,
  // -2), while mirroring first would give (1, 2).
  if (orientation & kOrientationMirrored) turned.y = -turned.y;
  return turned;
}

GridPoint PinPosition(const SchematicItem* item, int pin) {
  if (item == nullptr) return {};
  const std::vector<LibraryPin>& pins = item->PinTable();
  if (pin < 0 || pin >= static_cast<int>(pins.size())) return {};
  const GridPoint turned = RotatePoint(item->orientation, pins[pin].x, pins[pin].y);
  return {turned.x + item->x1, turned.y + item->y1};
}

int IsDigitalPin(const SchematicItem* item, int pin) {
  if (item == nullptr || item->component == nullptr) return 0;
  const ComponentDefinition* row = FindComponentDefinition(item->component->definition);
  if (row == nullptr || pin < 0 || pin >= item->component->PinCount()) return 0;
  // A class other than mixed holds for the whole component and is returned as it stands; only
  // mixed kinds are decided pin by pin below.
  if (row->pinClass != kPinClassMixed) return row->pinClass;
  switch (item->component->definition) {
    case kDefinitionDigitalInput: return pin == 3 ? 1 : 0;
    case kDefinitionDigitalOutput: return pin == 2 ? 1 : 0;
    case kDefinitionAdc:
    case kDefinitionDac: return pin > 2 ? 1 : 0;
    case kDefinitionMacro:
    case kDefinitionSubcircuit:
      // The pins of macros and subcircuits differ from part to part, so the letter stored with the
      // library pin decides, in either case.
      return ToLowerChar(item->component->pins[pin].KindLetter()) == 'd' ? 1 : 0;
    default: return 2;
  }
}

int FindDefinitionPin(int definition, std::string_view pin_name) {
  const ComponentDefinition* row = FindComponentDefinition(definition);
  if (row == nullptr) return -1;
  // These layouts are markers, not string ids, so adding a pin index to them would look up
  // unrelated texts.
  switch (row->pinLayout) {
    case kPinLayoutWiring:
    case kPinLayoutGate:
    case kPinLayoutNamedByPart:
    case kPinLayoutAdc:
    case kPinLayoutDac: return -1;
    default: break;
  }
  for (int i = 0; i < row->pinCount; ++i) {
    if (EqualsNoCase(StringText(row->pinLayout + i), pin_name)) return i;
  }
  return -1;
}

int GetComponentPinCount(const LibraryComponent* component) {
  if (component == nullptr) return 0;
  const ComponentDefinition* row = FindComponentDefinition(component->definition);
  if (row == nullptr) return 0;
  // A count of -1 in the row means the number depends on the component and is worked out below
  // from its layout.
  if (row->pinCount != -1) return row->pinCount;
  const int32_t f = row->flags;
  const int n1 = component->firstCount;
  const int n2 = component->secondCount;
  switch (row->pinLayout) {
    case kPinLayoutNamedByPart: return component->PinCount();
    // The 6 fixed pins come on top of the data pins: firstCount 8 gives 14, and firstCount 33
    // gives -1.
    case kPinLayoutAdc: return (n1 >= 1 && n1 <= 32) ? n1 + 6 : -1;
    case kPinLayoutDac: return (n1 >= 1 && n1 <= 32) ? n1 + 3 : -1;
    case kPinLayoutGate:
      if (f & kGateCountedOutputs) {
        // With no input bits set, secondCount alone is the pin count.
        if ((f & kGateInputBits) == 0) return (n2 >= 1 && n2 <= 32) ? n2 : -1;
        return (n1 >= 1 && n2 >= 1) ? n1 + n2 : -1;
      }
      if (f & kGateOneOutput) {
        // One output plus an optional enable: three counted inputs with an enable give 3 + 2 = 5
        // pins.
        const int outputs_and_enable = (f & kGateEnable) ? 2 : 1;
        if (f & kGateOneInput) return outputs_and_enable + 1;
        if (f & kGateTwoInputs) return outputs_and_enable + 2;
        if (f & kGateCountedInputs) return n1 < 1 ? -1 : n1 + outputs_and_enable;
      }
      return 0;
    default: return 0;
  }
}

namespace {

// The names of pins 0 to `last` of a component, made in pin order.
std::vector<std::string> PinNamesUpTo(const LibraryComponent& component, int last) {
  std::vector<std::string> names;
  const ComponentDefinition* row = FindComponentDefinition(component.definition);
  const int count = component.PinCount();
  names.reserve(static_cast<size_t>(last + 1));
  GatePinNaming gate;
  // Starts at pin 0 even when only one name is wanted, since the gate state has to build up in
  // order. The result stops at the component's last pin if `last` lies beyond it.
  for (int n = 0; n <= last && n < count; ++n) {
    // Kinds whose layout word holds no name id (no names, or an array gate's base code) have
    // no pin names.
    const int layout = row ? row->pinLayout : kPinLayoutNoNames;
    if (layout == kPinLayoutGate) {
      NameGatePin(component, row->flags, count, n, gate);
      names.push_back(gate.name);
    } else if (layout == kPinLayoutWiring) {
      names.push_back(std::string("Pin") + static_cast<char>('A' + n));
    } else if (layout == kPinLayoutNamedByPart) {
      names.emplace_back(component.pins[n].Name());
    } else if (layout == kPinLayoutAdc) {
      names.push_back(ConverterPinName(layout, 6, "Out", count, n));
    } else if (layout == kPinLayoutDac) {
      names.push_back(ConverterPinName(layout, 3, "In", count, n));
    } else if (layout < kPinLayoutWiring) {
      // An empty entry keeps the vector index equal to the pin index, which GetComponentPinName
      // relies on.
      names.emplace_back();
    } else {
      names.push_back(StringText(layout + n));
    }
  }
  return names;
}

}  // namespace

std::vector<std::string> GetComponentPinNames(const LibraryComponent* component) {
  if (component == nullptr) return {};
  // A component without pins passes -1, which reserves nothing and gives an empty vector.
  return PinNamesUpTo(*component, component->PinCount() - 1);
}

std::string GetComponentPinName(const LibraryComponent* component, int pin) {
  if (component == nullptr || pin < 0 || pin >= component->PinCount()) return {};
  // The range check above ensures that the vector reaches index `pin`.
  return PinNamesUpTo(*component, pin)[pin];
}

std::string FormatComponentLabel(const LibraryComponent* component) {
  if (component == nullptr || FindComponentDefinition(component->definition) == nullptr) return {};
  if (component->memo.empty()) return component->name;
  return component->name + ":" + component->memo;
}

void SetComponentShape(LibraryComponent& component, const Shape* shape, std::string_view shape_name) {
  component.shape = shape;
  component.autoMacro = false;
  // With a null shape the old shapeName stays, although the AutoMacro mark has been cleared.
  if (shape != nullptr) component.shapeName.assign(shape_name);
}

void SetComponentAutoMacro(LibraryComponent& component) {
  component.shape = nullptr;
  component.autoMacro = true;
  component.shapeName = "AutoMacro";
}
