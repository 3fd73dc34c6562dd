/*
 * Checks the lookup from a component definition number to its device list row, and the two flags
 * each list carries. The lookup needs no run, so a table of cases covers it, with -1 for a
 * definition that has no list. The flag test works on the fixture's run: it raises flags through a
 * definition, reads them back from the run's lists, then resets them.
 */
#include "netlist/device_list_of_definition.h"

#include <gtest/gtest.h>

#include "engine/device_list_table.h"
#include "engine/run_context.h"

namespace {

// The flags are raised on a run of the test's own.
class DeviceListOfDefinitionTest : public ::testing::Test {
 protected:
  RunContext run_;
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
  // A list's flags rest at 1, so raising 0x4 leaves 0x5 and raising 0x8 leaves 0x9. One
  // transmission line definition has to reach two lists.
  EXPECT_EQ(SetDeviceTypeFlagA(run_, kTransmissionLineDefinition, 0x4), kTransmissionLineDefinition);
  SetDeviceTypeFlagB(run_, kTransmissionLineDefinition, 0x8);
  EXPECT_EQ(run_.deviceLists[kIdealTransmissionLineList].flagA, 0x5);
  EXPECT_EQ(run_.deviceLists[kLossyTransmissionLineList].flagA, 0x5);
  EXPECT_EQ(run_.deviceLists[kIdealTransmissionLineList].flagB, 0x9);
  EXPECT_EQ(run_.deviceLists[kLossyTransmissionLineList].flagB, 0x9);

  SetDeviceTypeFlagA(run_, 9, 0x2);   // NMOS
  SetDeviceTypeFlagA(run_, 18, 0x2);  // Ground: no list, nothing changes
  EXPECT_EQ(run_.deviceLists[kMosfetList].flagA, 0x3);

  ResetDeviceTypeFlags(run_);
  for (int row : {kIdealTransmissionLineList, kLossyTransmissionLineList, kMosfetList}) {
    EXPECT_EQ(run_.deviceLists[row].flagA, 1) << "row " << row;
    EXPECT_EQ(run_.deviceLists[row].flagB, 1) << "row " << row;
  }
}

}  // namespace
