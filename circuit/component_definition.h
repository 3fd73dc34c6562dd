// The 136 component kinds. Every library component, placed part and element line belongs to one
// kind, named by its definition code (0 to 135); the kind's ComponentDefinition row tells the
// rest of the program everything it needs without reading part data: SPICE letter, simulation
// domain, device list, pin names, model type, expression device bits, pin count, display name,
// flags and the attributes a placed part carries with their prompts.
//
// The table is constant. The one value that changes at run time, the number of parts of each
// kind in the circuit last flattened, is kept beside it in ComponentKindCounts.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

constexpr int kComponentDefinitionCount = 136;

// Simulation domain: analog parts become analog devices, digital parts digital primitives;
// macros, subcircuits and display parts are neither (the analog pass still dispatches them).
constexpr int kDomainAnalog = 0;
constexpr int kDomainDigital = 1;
constexpr int kDomainNeither = 2;

// Pin class: whether the pins are analog, digital, or of both kinds (decided pin by pin).
constexpr int kPinClassAnalog = 0;
constexpr int kPinClassDigital = 1;
constexpr int kPinClassMixed = 2;

// Pin layouts that are not the string id of the first pin name.
constexpr int kPinLayoutNoNames = 0;         // no pin names at all
constexpr int kPinLayoutWiring = 8400;       // the part only joins wires (Short, Ground, Jumper, Tie)
constexpr int kPinLayoutNone = 8401;         // no pins (NULL, Blank)
constexpr int kPinLayoutGate = 8410;         // digital pins named by the primitive (In, Out...)
constexpr int kPinLayoutNamedByPart = 8510;  // names of the macro, subcircuit or primitive text
constexpr int kPinLayoutAdc = 8570;          // In, Ref, Gnd, Convert, Status, Over-range, outputs
constexpr int kPinLayoutDac = 8580;          // Out, Ref, Gnd, inputs

// Flag bits.
constexpr int32_t kDefinitionModelMayBeEmpty = 0x1000000;  // no model lookup for an empty MODEL
constexpr int32_t kDefinitionArrayGate = 0x10000000;       // pin layout holds the single gate's code
constexpr int32_t kDigitalOneCount = 0x2000;   // counts in parentheses after the primitive type
constexpr int32_t kDigitalTwoCounts = 0x4000;
constexpr int32_t kDigitalThreeCounts = 0x8000;
constexpr int32_t kGateOneInput = 0x10000;
constexpr int32_t kGateTwoInputs = 0x20000;
constexpr int32_t kGateCountedInputs = 0x40000;  // as many inputs as the part's first count
constexpr int32_t kGateEnable = 0x80000;         // an Enable pin after the inputs
constexpr int32_t kGateOneOutput = 0x100000;
constexpr int32_t kGateCountedOutputs = 0x200000;  // as many outputs as the part's second count
constexpr int32_t kGateInputBits = kGateOneInput | kGateTwoInputs | kGateCountedInputs;

// Device-kind bits for expressions: which device-variable functions apply to a part.
constexpr int32_t kDeviceBitsResistor = 0x1;
constexpr int32_t kDeviceBitsCapacitor = 0x2;
constexpr int32_t kDeviceBitsInductor = 0x4;
constexpr int32_t kDeviceBitsDiode = 0x8;
constexpr int32_t kDeviceBitsBipolar = 0x10;
constexpr int32_t kDeviceBitsMosfet = 0x20;
constexpr int32_t kDeviceBitsGaAsFet = 0x40;
constexpr int32_t kDeviceBitsJfet = 0x80;
constexpr int32_t kDeviceBitsPulseSource = 0x100;
constexpr int32_t kDeviceBitsOpamp = 0x200;
constexpr int32_t kDeviceBitsSineSource = 0x400;
constexpr int32_t kDeviceBitsSpiceSource = 0x800;
constexpr int32_t kDeviceBitsUserSource = 0x1000;
constexpr int32_t kDeviceBitsTransmissionLine = 0x2000;
constexpr int32_t kDeviceBitsTwoPort = 0x4000;
constexpr int32_t kDeviceBitsTwoTerminal = 0x8000;
constexpr int32_t kDeviceBitsBattery = 0x20000;

// Definition codes that code elsewhere treats by name.
enum DefinitionCode : int {
  kDefinitionNull = 0,
  kDefinitionBattery = 1,
  kDefinitionShort = 14,
  kDefinitionGround = 18,
  kDefinitionJumper = 20,
  kDefinitionMacro = 22,
  kDefinitionTie = 23,
  kDefinitionBlank = 47,
  kDefinitionSubcircuit = 49,
  kDefinitionDigitalInput = 54,   // N
  kDefinitionDigitalOutput = 55,  // O
  kDefinitionAdc = 56,
  kDefinitionDac = 57,
  kDefinitionPullUp = 98,
  kDefinitionPullDown = 99,
  kDefinitionRom = 113,
  kDefinitionRam = 114,
  kDefinitionStimulus = 117,
  kDefinitionNbtg = 118,
  kDefinitionPbtg = 119,
  kDefinitionLogicExpression = 120,
  kDefinitionPinDelay = 121,
  kDefinitionConstraint = 122,
  kDefinitionFileStimulus = 124,
  kDefinitionDigitalLed = 125,
  kDefinitionUnnamed = 126,
  kDefinitionSevenSegment = 127,
  kDefinitionAnalogState = 129,
};

constexpr int kDefinitionAttributeSlots = 9;

struct ComponentDefinition {
  char spiceLetter;        // ' ' for kinds without an element line
  int8_t domain;           // kDomainAnalog, kDomainDigital or kDomainNeither
  int8_t pinClass;         // kPinClassAnalog, kPinClassDigital or kPinClassMixed
  int32_t helpId;          // help context of the kind
  int32_t deviceList;      // DeviceListRow that receives its device, or -1
  int32_t pinLayout;       // string id of pin 0's name, a kPinLayout value, or a gate's code
  int32_t modelType;       // index of the kind's model type, or -1
  int32_t deviceKindBits;  // kDeviceBits* set
  int32_t pinCount;        // -1 when it follows from the part
  const char* displayName;
  int32_t flags;
  // Slot 0 is the main attribute (0: none): the netlist build expands it for the kind's
  // builder. Slots 0 to 8 are the attribute list shown and edited for a part, in order; 0 is
  // an empty slot. The prompt of slot i is the string id prompts[i] (0: none).
  std::array<int16_t, kDefinitionAttributeSlots> attributes;
  std::array<int32_t, kDefinitionAttributeSlots> prompts;
};

extern const std::array<ComponentDefinition, kComponentDefinitionCount> ComponentDefinitions;

// The number of parts of each kind in the circuit last flattened (zeroed and counted by
// FlattenCircuit, read by the SPICE writer and the application shell).
extern thread_local std::array<int32_t, kComponentDefinitionCount> ComponentKindCounts;
void ResetComponentKindCounts();

// The row of a code; null for a code outside 0 to 135.
const ComponentDefinition* FindComponentDefinition(int code);

// The display name of a code; empty for a code outside 0 to 135 and for the unnamed rows.
std::string_view ComponentDisplayName(int code);

// The first code whose display name equals the text without regard to case; -1 for none (an
// empty text names no kind).
int FindDefinitionByDisplayName(std::string_view name);

// Whether an attribute id stands among the nine attribute slots of a code.
bool TypeAllowsAttribute(int code, int attribute_id);

// The row whose pin layout and model type an array gate repeats; the row itself otherwise.
const ComponentDefinition& GateBaseDefinition(const ComponentDefinition& definition);
