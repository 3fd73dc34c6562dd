#include "circuit/component_definition.h"

#include <gtest/gtest.h>

#include "circuit/attribute_names.h"
#include "core/string_table.h"
#include "engine/device_list_table.h"
#include "models/model_type_table.h"

namespace {

TEST(ComponentDefinitionTest, TableHoldsEveryCodeInOrder) {
  ASSERT_EQ(ComponentDefinitions.size(), 136u);
  EXPECT_EQ(FindComponentDefinition(-1), nullptr);
  EXPECT_EQ(FindComponentDefinition(136), nullptr);
  EXPECT_STREQ(FindComponentDefinition(135)->displayName, "SAMPLE_AND_HOLD");
}

TEST(ComponentDefinitionTest, RowsHoldTheirFields) {
  const ComponentDefinition& resistor = ComponentDefinitions[2];
  EXPECT_EQ(resistor.spiceLetter, 'R');
  EXPECT_EQ(resistor.helpId, 6002);
  EXPECT_EQ(resistor.deviceList, kResistorList);
  EXPECT_EQ(resistor.pinLayout, 8470);
  EXPECT_EQ(resistor.modelType, kModelResistor);
  EXPECT_EQ(resistor.deviceKindBits, 0x8001);
  EXPECT_EQ(resistor.flags, kDefinitionModelMayBeEmpty);
  EXPECT_EQ(resistor.attributes, (std::array<int16_t, 9>{kAttrValue, kAttrFreq, kAttrModel}));
  EXPECT_EQ(resistor.prompts, (std::array<int32_t, 9>{19040, 19045, 19002}));

  // Four-terminal bipolar transistors share the help ids of NPN and PNP; the PNP form is LPNP.
  EXPECT_EQ(ComponentDefinitions[36].helpId, 6006);
  EXPECT_EQ(ComponentDefinitions[36].modelType, kModelNpn);
  EXPECT_EQ(ComponentDefinitions[38].modelType, kModelLateralPnp);

  // An array gate holds its single gate's code, not a pin-name id, and no model or pin count.
  const ComponentDefinition& anda = ComponentDefinitions[68];
  EXPECT_EQ(anda.pinLayout, 60);
  EXPECT_EQ(anda.modelType, 0);
  EXPECT_EQ(anda.pinCount, 0);
  EXPECT_EQ(GateBaseDefinition(anda).modelType, kModelGateTiming);
  EXPECT_EQ(&GateBaseDefinition(ComponentDefinitions[2]), &ComponentDefinitions[2]);

  // ROM: no name, no pin names, DATA first.
  EXPECT_STREQ(ComponentDefinitions[113].displayName, "");
  EXPECT_EQ(ComponentDefinitions[113].pinLayout, 0);
  EXPECT_EQ(ComponentDefinitions[113].attributes[0], kAttrData);

  // The z-domain Laplace sources share the Laplace list and one help id.
  EXPECT_EQ(ComponentDefinitions[133].deviceList, kLaplaceFormulaSourceList);
  EXPECT_EQ(ComponentDefinitions[134].helpId, 6131);
  EXPECT_EQ(ComponentDefinitions[0].helpId, 0);
  EXPECT_EQ(ComponentDefinitions[126].helpId, 0);
}

// 54 kinds build a device of a list of their own; connection-only parts, transformers, macros,
// subcircuits and digital primitives have none.
TEST(ComponentDefinitionTest, KindsWithADeviceListOfTheirOwn) {
  int with_list = 0;
  for (const ComponentDefinition& row : ComponentDefinitions) {
    if (row.deviceList >= 0) ++with_list;
    if (row.domain == kDomainDigital) {
      EXPECT_EQ(row.deviceList, -1) << row.displayName;
    }
  }
  EXPECT_EQ(with_list, 54);
  for (int code : {10, 14, 18, 22, 49, 125, 127}) EXPECT_EQ(ComponentDefinitions[code].deviceList, -1) << code;
  EXPECT_EQ(ComponentDefinitions[123].deviceList, kMutualInductanceList);
  EXPECT_EQ(ComponentDefinitions[129].deviceList, kIndependentSourceList);
}

TEST(ComponentDefinitionTest, EachModelTypesComponentKindTakesThatType) {
  for (int type = 0; type < kModelTypeCount; ++type) {
    // The BSIM types share NMOS and PMOS parts; the I/O model belongs to no kind.
    if ((type >= kModelBsim1N && type <= kModelBsim3P) || type == kModelDigitalIo) continue;
    const int code = ModelTypeOf(type).componentCode;
    EXPECT_EQ(ComponentDefinitions[code].modelType, type) << "type " << type;
  }
}

TEST(ComponentDefinitionTest, EveryPinNameAndPromptHasItsText) {
  for (int code = 0; code < kComponentDefinitionCount; ++code) {
    const ComponentDefinition& row = ComponentDefinitions[code];
    // Layouts from 8420 on name pin k by their id plus k; the converters name their data pins
    // themselves.
    const bool named_by_ids = row.pinLayout >= 8420 && row.pinLayout != kPinLayoutNamedByPart;
    const int fixed_pins = row.pinLayout == kPinLayoutAdc ? 6 : row.pinLayout == kPinLayoutDac ? 3 : row.pinCount;
    for (int pin = 0; named_by_ids && pin < fixed_pins; ++pin) {
      EXPECT_NE(FindStringText(row.pinLayout + pin), nullptr) << "code " << code << " pin " << pin;
    }
    for (int slot = 0; slot < kDefinitionAttributeSlots; ++slot) {
      if (row.prompts[slot] != 0) {
        EXPECT_NE(FindStringText(row.prompts[slot]), nullptr) << "code " << code;
      }
    }
  }
}

// A gate whose pins are fixed by its flags has exactly that many pins: one or two inputs, an
// Enable pin and one output. A kind with counted inputs or outputs takes its pin count from the
// part (-1) and says how many counts follow its type; an array gate has no pins of its own and
// repeats a gate of the same help topic that is no array itself.
TEST(ComponentDefinitionTest, PinCountsAgreeWithTheGateBits) {
  constexpr int32_t kCountBits = kDigitalOneCount | kDigitalTwoCounts | kDigitalThreeCounts;
  for (int code = 0; code < kComponentDefinitionCount; ++code) {
    const ComponentDefinition& row = ComponentDefinitions[code];
    const int32_t flags = row.flags;
    if (flags & kDefinitionArrayGate) {
      EXPECT_EQ(row.pinCount, 0) << row.displayName;
      ASSERT_GE(row.pinLayout, 0) << row.displayName;
      ASSERT_LT(row.pinLayout, kComponentDefinitionCount) << row.displayName;
      const ComponentDefinition& base = ComponentDefinitions[row.pinLayout];
      EXPECT_EQ(base.flags & kDefinitionArrayGate, 0) << row.displayName;
      EXPECT_EQ(base.helpId, row.helpId) << row.displayName;
      EXPECT_EQ(&GateBaseDefinition(row), &base) << row.displayName;
      continue;
    }
    if (flags & (kGateCountedInputs | kGateCountedOutputs)) {
      EXPECT_EQ(row.pinCount, -1) << row.displayName;
      EXPECT_NE(flags & kCountBits, 0) << row.displayName;
      continue;
    }
    if ((flags & (kGateInputBits | kGateEnable | kGateOneOutput)) == 0) continue;
    const int inputs = (flags & kGateOneInput ? 1 : 0) + (flags & kGateTwoInputs ? 2 : 0);
    const int pins = inputs + (flags & kGateEnable ? 1 : 0) + (flags & kGateOneOutput ? 1 : 0);
    EXPECT_EQ(row.pinCount, pins) << row.displayName;
  }
}

// Every kind's device list is a row of the device list table or none; digital primitives and
// the kinds that are neither analog nor digital build no analog device, and a kind whose
// expression bits name a device kind builds a device of that kind's list.
TEST(ComponentDefinitionTest, EveryKindsDeviceListAgreesWithItsDomainAndDeviceBits) {
  struct DeviceBitsList {
    int32_t bits;
    int list;
  };
  const DeviceBitsList kListOfBits[] = {
      {kDeviceBitsResistor, kResistorList},
      {kDeviceBitsCapacitor, kCapacitorList},
      {kDeviceBitsInductor, kInductorList},
      {kDeviceBitsDiode, kDiodeList},
      {kDeviceBitsBipolar, kBipolarTransistorList},
      {kDeviceBitsMosfet, kMosfetList},
      {kDeviceBitsGaAsFet, kGaAsFetList},
      {kDeviceBitsJfet, kJfetList},
      {kDeviceBitsPulseSource, kPulseSourceList},
      {kDeviceBitsOpamp, kOpampList},
      {kDeviceBitsSineSource, kSineSourceList},
      {kDeviceBitsUserSource, kUserSourceList},
      {kDeviceBitsTransmissionLine, kIdealTransmissionLineList},
  };
  for (int code = 0; code < kComponentDefinitionCount; ++code) {
    const ComponentDefinition& row = ComponentDefinitions[code];
    EXPECT_GE(row.deviceList, -1) << "code " << code;
    EXPECT_LT(row.deviceList, kDeviceListCount) << "code " << code;
    if (row.domain != kDomainAnalog) {
      EXPECT_EQ(row.deviceList, -1) << "code " << code;
    }
    for (const DeviceBitsList& entry : kListOfBits) {
      if (row.deviceKindBits & entry.bits) {
        EXPECT_EQ(row.deviceList, entry.list) << "code " << code;
      }
    }
  }
}

TEST(ComponentDefinitionTest, LookupsByNameAndAttribute) {
  EXPECT_EQ(FindDefinitionByDisplayName("npn"), 6);
  EXPECT_EQ(FindDefinitionByDisplayName("Pulse source"), 13);
  EXPECT_EQ(FindDefinitionByDisplayName(""), -1);  // the unnamed rows are never found
  EXPECT_EQ(FindDefinitionByDisplayName("NOSUCH"), -1);
  EXPECT_EQ(ComponentDisplayName(127), "SEVEN SEGMENT");
  EXPECT_EQ(ComponentDisplayName(200), "");

  EXPECT_TRUE(TypeAllowsAttribute(2, kAttrModel));
  EXPECT_TRUE(TypeAllowsAttribute(58, kAttrIoModel));
  EXPECT_FALSE(TypeAllowsAttribute(58, kAttrValue));
  EXPECT_FALSE(TypeAllowsAttribute(14, 0));  // empty slots name nothing
  EXPECT_FALSE(TypeAllowsAttribute(300, kAttrValue));
}

}  // namespace
