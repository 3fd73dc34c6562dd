#include "netlist/device_list_of_definition.h"

#include <gtest/gtest.h>

#include "engine/device_list_table.h"

namespace {

class DeviceListOfDefinitionTest : public ::testing::Test {
 protected:
  void TearDown() override { ResetDeviceTypeFlags(); }
};

TEST(DeviceListOfDefinition, ComponentDefinitionsFindTheirLists) {
  struct Case {
    int definition;
    int row;
  };
  for (const Case c : {Case{1, kIndependentSourceList}, Case{2, kResistorList},
                       Case{15, kIdealTransmissionLineList}, Case{38, kBipolarTransistorList},
                       Case{123, kMutualInductanceList}, Case{134, kLaplaceFormulaSourceList},
                       Case{135, kSampleAndHoldList}, Case{0, -1}, Case{18, -1}, Case{22, -1},
                       Case{60, -1}, Case{136, -1}, Case{-1, -1}}) {
    EXPECT_EQ(DeviceListOfDefinition(c.definition), c.row) << "definition " << c.definition;
  }
}

TEST_F(DeviceListOfDefinitionTest, TransmissionLineFlagsReachTheLossyLinesAndResetWithThem) {
  EXPECT_EQ(SetDeviceTypeFlagA(kTransmissionLineDefinition, 0x4), kTransmissionLineDefinition);
  SetDeviceTypeFlagB(kTransmissionLineDefinition, 0x8);
  EXPECT_EQ(RunDeviceLists()[kIdealTransmissionLineList].flagA, 0x5);
  EXPECT_EQ(RunDeviceLists()[kLossyTransmissionLineList].flagA, 0x5);
  EXPECT_EQ(RunDeviceLists()[kIdealTransmissionLineList].flagB, 0x9);
  EXPECT_EQ(RunDeviceLists()[kLossyTransmissionLineList].flagB, 0x9);

  SetDeviceTypeFlagA(9, 0x2);   // NMOS
  SetDeviceTypeFlagA(18, 0x2);  // Ground: no list, nothing changes
  EXPECT_EQ(RunDeviceLists()[kMosfetList].flagA, 0x3);

  ResetDeviceTypeFlags();
  for (int row : {kIdealTransmissionLineList, kLossyTransmissionLineList, kMosfetList}) {
    EXPECT_EQ(RunDeviceLists()[row].flagA, 1) << "row " << row;
    EXPECT_EQ(RunDeviceLists()[row].flagB, 1) << "row " << row;
  }
}

}  // namespace
