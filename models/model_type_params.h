// The rows of the model types' parameter tables: one row per parameter a .MODEL statement may
// give, in the order of the model object's value slots. One table drives the parsing of model
// statements (names), the defaults of new model objects, the value checks, the model texts and
// the parameter lists of stepping and sensitivity.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

// The value of a parameter or option that nobody set. It is recognised by its bit pattern only
// (IsNotGivenValue), never by a floating-point comparison.
constexpr double NotGivenValue = 1.232343e18;
constexpr uint64_t kNotGivenBits = 0x43B11A296DE47070;
static_assert(std::bit_cast<uint64_t>(NotGivenValue) == kNotGivenBits);

inline bool IsNotGivenValue(double value) { return std::bit_cast<uint64_t>(value) == kNotGivenBits; }

// How a parameter's value is held.
enum ModelParamKind : uint8_t {
  kParamReal = 1,       // a number
  kParamStateText = 2,  // a digital state name: at most 7 characters
  kParamText = 3,       // a text of any length (the model names of an I/O model)
};

// Value checks (ModelParamInfo::check): 'A' any value, '+' greater than zero, 'G' zero or more,
// '1' from 0 to 1, '3' from 0 to 3, 'L' from 1 to 3, 'D' a digital state letter (0 1 R F X Z)
// or an empty text. Any other letter checks nothing.
constexpr char kNoCheck = ' ';

// ModelParamInfo::flags bits.
constexpr uint8_t kParamInModelText = 1;       // written into the program's own model text when given
constexpr uint8_t kParamDialectSpice2G = 2;    // the parameter belongs to SPICE 2G ...
constexpr uint8_t kParamDialectPSpice = 4;     // ... to PSpice ...
constexpr uint8_t kParamDialectSpice3 = 8;     // ... to SPICE3
constexpr uint8_t kParamAlwaysWritten = 16;    // written even when it equals its default
constexpr uint8_t kParamReciprocal = 32;       // sensitivity and expressions work on 1/value

// ModelParamInfo::listClass bits.
constexpr uint8_t kParamListMain = 1;   // one of the main parameters
constexpr uint8_t kParamListNever = 2;  // never offered in the stepping and sensitivity lists

constexpr double kNotGiven = NotGivenValue;

struct ModelParamInfo {
  const char* name;     // upper case, as written in .MODEL statements
  double defaultValue;  // kind 1: the default, or NotGivenValue
  char check;
  uint8_t flags;
  uint8_t listClass;
  ModelParamKind kind = kParamReal;
  const char* defaultText = "";  // kinds 2 and 3: the default text
};

extern const std::array<ModelParamInfo, 24> kOpampParams;
extern const std::array<ModelParamInfo, 31> kDiodeParams;
extern const std::array<ModelParamInfo, 55> kBipolarParams;
extern const std::array<ModelParamInfo, 58> kMosfetParams;
extern const std::array<ModelParamInfo, 20> kJfetParams;
extern const std::array<ModelParamInfo, 7> kPulseSourceParams;
extern const std::array<ModelParamInfo, 7> kSineSourceParams;
extern const std::array<ModelParamInfo, 9> kTransmissionLineParams;
extern const std::array<ModelParamInfo, 8> kCoreParams;
extern const std::array<ModelParamInfo, 36> kGasfetParams;
extern const std::array<ModelParamInfo, 4> kVoltageSwitchParams;
extern const std::array<ModelParamInfo, 4> kCurrentSwitchParams;
extern const std::array<ModelParamInfo, 9> kCapacitorParams;
extern const std::array<ModelParamInfo, 9> kInductorParams;
extern const std::array<ModelParamInfo, 9> kResistorParams;
extern const std::array<ModelParamInfo, 64> kDigitalOutputParams;
extern const std::array<ModelParamInfo, 82> kDigitalInputParams;
extern const std::array<ModelParamInfo, 9> kAdcTimingParams;
extern const std::array<ModelParamInfo, 3> kDacTimingParams;
extern const std::array<ModelParamInfo, 6> kGateTimingParams;
extern const std::array<ModelParamInfo, 18> kTristateGateTimingParams;
extern const std::array<ModelParamInfo, 30> kEdgeFlipFlopTimingParams;
extern const std::array<ModelParamInfo, 33> kGatedFlipFlopTimingParams;
extern const std::array<ModelParamInfo, 3> kDelayLineTimingParams;
extern const std::array<ModelParamInfo, 10> kProgrammableLogicTimingParams;
extern const std::array<ModelParamInfo, 18> kRomTimingParams;
extern const std::array<ModelParamInfo, 36> kRamTimingParams;
extern const std::array<ModelParamInfo, 21> kDigitalIoParams;
extern const std::array<ModelParamInfo, 98> kBsim1Params;
extern const std::array<ModelParamInfo, 154> kBsim2Params;
extern const std::array<ModelParamInfo, 426> kBsim3NChannelParams;
extern const std::array<ModelParamInfo, 426> kBsim3PChannelParams;
