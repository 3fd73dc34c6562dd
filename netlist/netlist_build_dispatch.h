// How the netlist build turns each part into devices: the dispatch table by definition code and
// the builders it calls. A builder is installed by the code that builds that kind of device;
// a part whose builder is not installed fails the build with a message naming it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class Circuit;
struct SchematicItem;

// The builders, one per kind of call.
enum class PartBuilder : uint8_t {
  kNone,  // the part builds nothing
  kGroundMark,
  kIndependentSource,
  kResistor,
  kInductor,
  kCapacitor,
  kDiode,
  kBipolarTransistor,
  kMosfet,
  kTransformer,
  kSwitch,
  kPulseSource,
  kTransmissionLine,
  kUserSource,
  kSineSource,
  kOpamp,
  kModelDeviceInstance,
  kJfet,
  kLinearControlledSource,
  kLaplaceSource,
  kFunctionSource,
  kTableSource,
  kLaplaceTableSource,
  kGaAsFet,
  kPolySource,
  kVoltageSwitch,
  kCurrentSwitch,
  kCoupling,
  kDigitalLed,
  kSevenSegment,
  kSampleAndHold,
  kCount,
};

// What a builder is called with.
struct BuilderCall {
  Circuit* circuit = nullptr;
  SchematicItem* part = nullptr;
  // The code the builder builds: the part's definition code, the source kind of an independent
  // source, or the s-domain code (31 to 34) of a z-domain Laplace source.
  int code = 0;
  bool zDomain = false;
  // The part's nodes in the builder's order (see the dispatch table); 0 where the row passes
  // ground or the part has no such pin.
  std::array<int32_t, 5> nodes = {};
  // The expanded main attribute text; null when the kind has none.
  const std::string* text = nullptr;
};

// A builder returns 0, or a code after it has reported its failure (which fails the build).
using ComponentBuilder = int (*)(const BuilderCall& call);

// Installs the builder of a kind of call (null removes it).
void SetComponentBuilder(PartBuilder builder, ComponentBuilder function);
// Removes every builder (tests).
void ResetComponentBuilders();

// A row of the dispatch table: the codes it covers and how their builder is called.
struct BuilderDispatchRow {
  int16_t firstCode;
  int16_t lastCode;
  PartBuilder builder;
  // For each builder node, the part pin that feeds it; kGroundNode passes node 0.
  std::array<int8_t, 5> pins;
  // The code handed to the builder: a source kind, or one of the kCode* rules.
  int16_t code;
  bool zDomain;
  bool marksGround;  // the part tells the build that the circuit has a ground
};

constexpr int8_t kGroundNode = -1;
constexpr int16_t kCodeOfPart = -1;       // the part's own definition code
constexpr int16_t kCodeOfZDomainPart = -2;  // the part's code less 100

// The dispatch row of a code; null for codes that build nothing (connection-only parts, NULL,
// Blank, the unnamed kind and the digital primitives).
const BuilderDispatchRow* FindBuilderDispatchRow(int code);

// The text of a part's attribute with the definitions of its scope expanded, upper-cased (every
// attribute text a builder reads comes through here); false after a reported expansion error or
// the build's out-of-memory exit (the build has failed).
bool ExpandPartAttribute(SchematicItem& part, int attribute_id, std::string& text);

// Walks the part list in order and builds every live component that is not digital: the main
// attribute is expanded, then the builder of its code is called. Stops at the first failure
// (the circuit's build error flag).
void BuildDevicesFromComponents(Circuit& circuit);
