#include "models/device_kind_table.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/run_context.h"
#include "models/capacitor.h"
#include "models/display_devices.h"
#include "models/independent_source.h"
#include "models/inductor.h"
#include "models/model_sources.h"
#include "models/resistor.h"
#include "models/user_source.h"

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
                                  kUserSourceList,      kMosfetList, kJfetList, kGaAsFetList,
                                  kIdealTransmissionLineList, kLossyTransmissionLineList};
  for (const DeviceListRow row : loaded) {
    EXPECT_NE(DeviceKindTable[row].setup, nullptr) << DeviceListTable[row].kind;
    EXPECT_NE(DeviceKindTable[row].load, nullptr) << DeviceListTable[row].kind;
  }
  EXPECT_EQ(DeviceKindTable[kPartNameList].load, nullptr);
  // The lines keep histories of the accepted points; the lossy line also has its own step control.
  EXPECT_NE(DeviceKindTable[kIdealTransmissionLineList].accept, nullptr);
  EXPECT_NE(DeviceKindTable[kLossyTransmissionLineList].truncationStep, nullptr);
  EXPECT_EQ(DeviceKindTable[kResistorList].accept, nullptr);
  // Display records have their own record but are never set up or loaded.
  EXPECT_EQ(DeviceKindTable[kSevenSegmentList].recordSize, sizeof(SevenSegmentRecord));
  EXPECT_EQ(DeviceKindTable[kDigitalLedList].load, nullptr);
  // Small-signal stamps: the passive parts, switches, linear and independent sources and opamps;
  // the capacitors and the dependent and independent sources keep complex currents.
  for (const DeviceListRow row : {kResistorList, kCapacitorList, kInductorList, kInductorCouplingList, kSwitchList,
                                  kVoltageSwitchList, kCurrentSwitchList, kLinearDependentSourceList,
                                  kIndependentSourceList, kSineSourceList, kPulseSourceList, kUserSourceList,
                                  kOpampList, kIdealTransmissionLineList, kLossyTransmissionLineList}) {
    EXPECT_NE(DeviceKindTable[row].acLoad, nullptr) << DeviceListTable[row].kind;
  }
  for (const DeviceListRow row : {kCapacitorList, kLinearDependentSourceList, kIndependentSourceList}) {
    EXPECT_NE(DeviceKindTable[row].acCurrents, nullptr) << DeviceListTable[row].kind;
  }
  EXPECT_EQ(DeviceKindTable[kResistorList].acCurrents, nullptr);
  EXPECT_EQ(DeviceKindTable[kPartNameList].acLoad, nullptr);
  EXPECT_EQ(DeviceKindTable[kResistorList].recordSize, sizeof(ResistorDevice));
}

// The lists of a run made after the kinds are installed make the kinds' records.
TEST(DeviceKindTableTest, InstallingGivesTheListsTheirRecords) {
  InstallModelDeviceKinds();
  RunContext run;
  DeviceLists& lists = run.deviceLists;
  EXPECT_EQ(lists[kCapacitorList].elementSize, sizeof(CapacitorDevice));
  EXPECT_EQ(DeviceKindOf(kInductorList)->load, &LoadInductorsAndCores);
  DeviceRecord* record = ListAddNew(lists[kResistorList], 7);
  ASSERT_NE(dynamic_cast<ResistorDevice*>(record), nullptr);
  EXPECT_EQ(static_cast<ResistorDevice*>(record)->temperatureFactor, 1.0);
  ClearAllDeviceLists(lists);
  // A kind without its own record keeps the base one.
  EXPECT_EQ(lists[kPartNameList].elementSize, sizeof(DeviceRecord));
}

// Exactly the independent, sine, pulse and user sources may be a noise analysis's input; the
// sources whose AC stamp does not take an AC magnitude refer the input noise to a magnitude of 1.
TEST(DeviceKindTableTest, NoiseInputSourcesGiveTheirTerminals) {
  TimeSource independent;
  SineSource sine;
  PulseSource pulse;
  UserSource user;
  struct Case {
    DeviceListRow row;
    DeviceRecord* record;
    int* plus;
    int* minus;
    bool unitMagnitude;
  };
  const Case cases[] = {
      {kIndependentSourceList, &independent, &independent.plusNode, &independent.minusNode, false},
      {kSineSourceList, &sine, &sine.plusNode, &sine.minusNode, true},
      {kPulseSourceList, &pulse, &pulse.plusNode, &pulse.minusNode, true},
      {kUserSourceList, &user, &user.plusNode, &user.minusNode, true},
  };
  std::set<int> sources;
  for (const Case& c : cases) {
    SCOPED_TRACE(DeviceListTable[c.row].kind);
    sources.insert(c.row);
    *c.plus = 4;
    *c.minus = 7;
    ASSERT_NE(DeviceKindTable[c.row].noiseInput, nullptr);
    const NoiseInputTerminals terminals = DeviceKindTable[c.row].noiseInput(*c.record);
    EXPECT_EQ(terminals.plus, 4);
    EXPECT_EQ(terminals.minus, 7);
    EXPECT_EQ(terminals.unitMagnitude, c.unitMagnitude);
  }
  // The sine source's inner node is not a terminal.
  sine.innerPlusNode = 9;
  EXPECT_EQ(DeviceKindTable[kSineSourceList].noiseInput(sine).plus, 4);
  for (int row = 0; row < kDeviceListCount; ++row) {
    if (sources.count(row) == 0) {
      EXPECT_EQ(DeviceKindTable[static_cast<size_t>(row)].noiseInput, nullptr) << row;
    }
  }
}

// The passes walk the kinds in the engine's fixed orders; the element order of the matrix (and
// so every number a run gives) follows the set-up and load orders.
TEST(DeviceKindTableTest, PassesWalkTheKindsInTheirFixedOrders) {
  InitDeviceLists(ThreadRun().deviceLists);
  InstallModelDeviceKinds();
  using Lists = std::vector<int>;
  auto order = [](DeviceKindPass pass) {
    const std::span<const int> lists = DeviceKindPassOrderOf(pass);
    return Lists(lists.begin(), lists.end());
  };
  const Lists setup = {kDiodeList, kLossyTransmissionLineList, kLinearDependentSourceList, kPolynomialSourceList,
                       kLaplaceFormulaSourceList, kLaplaceTableSourceList, kFunctionSourceList, kSampleAndHoldList,
                       kTableSourceList, kBipolarTransistorList, kOpampList, kMosfetList, kJfetList, kGaAsFetList,
                       kIdealTransmissionLineList, kSineSourceList, kPulseSourceList, kIndependentSourceList,
                       kUserSourceList, kResistorList, kVoltageSwitchList, kCurrentSwitchList, kSwitchList,
                       kInductorList, kCapacitorList, kDacList};
  EXPECT_EQ(order(DeviceKindPass::kSetup), setup);
  // The load pass keeps the set-up order (a load takes the elements its set-up reserved) and
  // adds the digital interfaces, which reserve nothing (the ADCs load nothing at all).
  Lists load = setup;
  load.insert(load.begin() + 19, kDtoAInterfaceList);
  load.insert(load.end() - 1, kAtoDInterfaceList);
  EXPECT_EQ(order(DeviceKindPass::kLoad), load);
  EXPECT_EQ(DeviceKindTable[kBipolarTransistorList].loadRule, LoadRule::kUncheckedThenFatalCheck);
  EXPECT_EQ(order(DeviceKindPass::kAc),
            (Lists{kCapacitorList, kInductorList, kInductorCouplingList, kMutualInductanceList, kResistorList,
                   kSwitchList, kVoltageSwitchList, kCurrentSwitchList, kDiodeList, kBipolarTransistorList, kJfetList,
                   kGaAsFetList, kMosfetList, kLinearDependentSourceList, kSineSourceList, kPulseSourceList,
                   kUserSourceList, kIndependentSourceList, kPolynomialSourceList, kOpampList,
                   kIdealTransmissionLineList, kLossyTransmissionLineList, kLaplaceFormulaSourceList,
                   kLaplaceTableSourceList, kFunctionSourceList, kTableSourceList, kSampleAndHoldList, kDacList}));
  EXPECT_EQ(order(DeviceKindPass::kAcCurrents),
            (Lists{kCapacitorList, kDiodeList, kBipolarTransistorList, kJfetList, kGaAsFetList, kMosfetList,
                   kLinearDependentSourceList, kPolynomialSourceList, kLaplaceFormulaSourceList,
                   kIndependentSourceList, kFunctionSourceList, kLaplaceTableSourceList, kTableSourceList}));
  EXPECT_EQ(order(DeviceKindPass::kNoise),
            (Lists{kResistorList, kSwitchList, kVoltageSwitchList, kCurrentSwitchList, kDiodeList,
                   kBipolarTransistorList, kMosfetList, kJfetList, kGaAsFetList, kFunctionSourceList}));
  EXPECT_EQ(order(DeviceKindPass::kBranches),
            (Lists{kSineSourceList, kPulseSourceList, kUserSourceList, kIndependentSourceList,
                   kLinearDependentSourceList, kPolynomialSourceList, kFunctionSourceList, kSampleAndHoldList,
                   kTableSourceList, kLaplaceFormulaSourceList, kLaplaceTableSourceList, kIdealTransmissionLineList,
                   kLossyTransmissionLineList, kDacList}));
}

// Two kinds never share a place in a pass: their order would then hang on the list numbers.
TEST(DeviceKindTableTest, NoTwoKindsShareAPlaceInAPass) {
  for (auto rank : {&DeviceKindPassOrder::setup, &DeviceKindPassOrder::load, &DeviceKindPassOrder::ac,
                    &DeviceKindPassOrder::acCurrents, &DeviceKindPassOrder::noise,
                    &DeviceKindPassOrder::branches}) {
    std::set<int> seen;
    for (const DeviceKindRow& row : DeviceKindTable) {
      const int place = row.order.*rank;
      if (place == 0) continue;
      EXPECT_TRUE(seen.insert(place).second) << DeviceListTable[row.list].kind << " shares place " << place;
    }
  }
}

}  // namespace
