// A device kind has a row in several tables, each in the layer that owns its part: the device
// list table (engine), the device kinds table (models), the component definitions (circuit), the
// netlist build's dispatch table (netlist) and the operating-point report's families (plots).
// These tests walk the tables row by row and check that each agrees with the device kinds table.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "circuit/component_definition.h"
#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "models/device_kind_table.h"
#include "netlist/netlist_build_dispatch.h"
#include "plots/operating_point_report.h"

namespace {

// Lists whose devices another kind's routines walk (the couplings and cores with the inductors),
// or that no load pass walks (the part names, the time events, the digital and display records,
// the ADCs, which only hand their readings to the digital engine).
const std::set<int> kWalkedByOthers = {kInductorCouplingList, kMutualInductanceList, kPartNameList,
                                       kTimeEventList,        kLogicExpList,          kPinDelayList,
                                       kDigitalDeviceList,    kConstraintList,        kSevenSegmentList,
                                       kDigitalLedList,       kPlaDataList,           kAdcList};

TEST(KindTables, TheDeviceListTableAgreesWithTheKindTableRowByRow) {
  for (int row = 0; row < kDeviceListCount; ++row) {
    SCOPED_TRACE(DeviceListTable[row].kind);
    const DeviceKindRow& kind = DeviceKindTable[static_cast<size_t>(row)];
    EXPECT_EQ(kind.list, row) << "the kind table is in device list order";
    // A kind whose devices add branch unknowns is numbered in the branch pass, and only such a
    // kind; the inductors' currents are numbered by the netlist build ahead of the other branches.
    if (row == kInductorList) {
      EXPECT_EQ(kind.order.branches, 0);
      EXPECT_EQ(DeviceListTable[row].branchRows, 1);
    } else {
      EXPECT_EQ(DeviceListTable[row].branchRows != 0, kind.order.branches != 0);
    }
    // Integrated states are kept by the kind's load.
    if (DeviceListTable[row].statesPerDevice > 0) {
      EXPECT_NE(kind.load, nullptr);
    }
    // A kind's own record is at least the base record, and the installed lists make it.
    if (kind.makeRecord != nullptr) {
      EXPECT_GE(kind.recordSize, sizeof(DeviceRecord));
      EXPECT_EQ(RunDeviceLists()[static_cast<size_t>(row)].elementSize, kind.recordSize);
    } else {
      EXPECT_EQ(RunDeviceLists()[static_cast<size_t>(row)].elementSize, sizeof(DeviceRecord));
    }
    // A list is either loaded by its kind or walked with another's (or by no pass).
    EXPECT_NE(kind.load != nullptr, kWalkedByOthers.contains(row));
  }
}

TEST(KindTables, EveryComponentThatBuildsADeviceHasAKindThatSimulatesIt) {
  for (int code = 0; code < kComponentDefinitionCount; ++code) {
    const ComponentDefinition& definition = ComponentDefinitions[static_cast<size_t>(code)];
    SCOPED_TRACE(std::to_string(code) + " " + definition.displayName);
    if (definition.deviceList < 0) continue;
    ASSERT_LT(definition.deviceList, kDeviceListCount);
    const BuilderDispatchRow* dispatch = FindBuilderDispatchRow(code);
    if (dispatch == nullptr || dispatch->builder == nullptr || definition.domain != kDomainAnalog) continue;
    const DeviceKindRow& kind = DeviceKindTable[static_cast<size_t>(definition.deviceList)];
    EXPECT_TRUE(kind.load != nullptr || kWalkedByOthers.contains(definition.deviceList))
        << DeviceListTable[definition.deviceList].kind;
  }
}

TEST(KindTables, EveryReportFamilyIsASimulatedKindWithItsModelAsTheComponentsHaveIt) {
  std::set<int> lists;
  for (const OperatingPointFamily& family : OperatingPointFamilies()) {
    SCOPED_TRACE(family.title);
    ASSERT_GE(family.deviceList, 0);
    ASSERT_LT(family.deviceList, kDeviceListCount);
    EXPECT_TRUE(lists.insert(family.deviceList).second) << "one family a device list";
    EXPECT_NE(DeviceKindTable[static_cast<size_t>(family.deviceList)].load, nullptr);
    bool modelled = false;
    for (const ComponentDefinition& definition : ComponentDefinitions) {
      if (definition.deviceList == family.deviceList && definition.modelType >= 0) modelled = true;
    }
    EXPECT_EQ(family.hasModel, modelled);
  }
}

}  // namespace
