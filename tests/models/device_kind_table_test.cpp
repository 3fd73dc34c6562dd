#include "models/device_kind_table.h"

#include <gtest/gtest.h>

#include "models/capacitor.h"
#include "models/display_devices.h"
#include "models/inductor.h"
#include "models/resistor.h"

namespace {

TEST(DeviceKindTableTest, OneRowPerDeviceListInListOrder) {
  ASSERT_EQ(DeviceKindTable.size(), static_cast<size_t>(kDeviceListCount));
  for (int row = 0; row < kDeviceListCount; ++row) {
    EXPECT_EQ(DeviceKindTable[static_cast<size_t>(row)].list, row);
  }
}

TEST(DeviceKindTableTest, KindsWithRoutines) {
  const DeviceListRow loaded[] = {kResistorList,        kCapacitorList,
                                  kInductorList,        kOpampList,
                                  kLinearDependentSourceList, kSwitchList,
                                  kVoltageSwitchList,   kCurrentSwitchList,
                                  kIndependentSourceList, kDiodeList, kBipolarTransistorList,
                                  kSineSourceList,      kPulseSourceList,
                                  kUserSourceList,      kMosfetList, kJfetList, kGaAsFetList};
  for (const DeviceListRow row : loaded) {
    EXPECT_NE(DeviceKindTable[row].setup, nullptr) << DeviceListTable[row].kind;
    EXPECT_NE(DeviceKindTable[row].load, nullptr) << DeviceListTable[row].kind;
  }
  EXPECT_EQ(DeviceKindTable[kLossyTransmissionLineList].load, nullptr);
  // Display records have their own record but are never set up or loaded.
  EXPECT_EQ(DeviceKindTable[kSevenSegmentList].recordSize, sizeof(SevenSegmentDisplay));
  EXPECT_EQ(DeviceKindTable[kDigitalLedList].load, nullptr);
  // Small-signal stamps: the passive parts, switches, linear and independent sources and opamps;
  // the capacitors and the dependent and independent sources keep complex currents.
  for (const DeviceListRow row : {kResistorList, kCapacitorList, kInductorList, kInductorCouplingList, kSwitchList,
                                  kVoltageSwitchList, kCurrentSwitchList, kLinearDependentSourceList,
                                  kIndependentSourceList, kSineSourceList, kPulseSourceList, kUserSourceList,
                                  kOpampList}) {
    EXPECT_NE(DeviceKindTable[row].acLoad, nullptr) << DeviceListTable[row].kind;
  }
  for (const DeviceListRow row : {kCapacitorList, kLinearDependentSourceList, kIndependentSourceList}) {
    EXPECT_NE(DeviceKindTable[row].acCurrents, nullptr) << DeviceListTable[row].kind;
  }
  EXPECT_EQ(DeviceKindTable[kResistorList].acCurrents, nullptr);
  EXPECT_EQ(DeviceKindTable[kLossyTransmissionLineList].acLoad, nullptr);
  EXPECT_EQ(DeviceKindTable[kResistorList].recordSize, sizeof(Resistor));
}

TEST(DeviceKindTableTest, InstallingGivesTheListsTheirRecords) {
  InitDeviceLists();
  InstallModelDeviceKinds();
  EXPECT_EQ(RunDeviceLists()[kCapacitorList].elementSize, sizeof(Capacitor));
  EXPECT_EQ(DeviceKindOf(kInductorList)->load, &LoadInductorsAndCores);
  DeviceRecord* record = ListAddNew(RunDeviceLists()[kResistorList], 7);
  ASSERT_NE(dynamic_cast<Resistor*>(record), nullptr);
  EXPECT_EQ(static_cast<Resistor*>(record)->temperatureFactor, 1.0);
  ClearAllDeviceLists();
  // A kind without its own record keeps the base one.
  EXPECT_EQ(RunDeviceLists()[kLossyTransmissionLineList].elementSize, sizeof(DeviceRecord));
}

}  // namespace
