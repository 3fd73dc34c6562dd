#include "engine/device_passes.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/device_kinds.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/merged_stamp.h"
#include "engine/simulation_options.h"
#include "engine/run_context.h"
#include "models/device_kind_table.h"

namespace {

// A two-node device for the pass tests: it reserves the conductance pattern and its load takes
// as many of its elements as it is told, in the order it is told.
struct PatternDevice : DeviceRecord {
  int a = 0;
  int b = 0;
  int taken = 4;
  bool swapped = false;
};

int loads = 0;

// A two-node device whose load writes its conductance elements through the addresses its set-up
// kept (ReserveStampElement), as a device with a merged stamp does: each element gets 10.
struct StampDevice : DeviceRecord {
  int a = 0;
  int b = 0;
  std::array<double*, 4> element{};
};

std::array<std::array<int, 2>, 4> StampPositions(const StampDevice& d) {
  return {{{d.a, d.a}, {d.a, d.b}, {d.b, d.a}, {d.b, d.b}}};
}

int SetupStampDevices(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<StampDevice*>(node);
    state.BeginDevice(d);
    const auto positions = StampPositions(*d);
    for (size_t i = 0; i < positions.size(); ++i) {
      d->element[i] = ReserveStampElement(state, positions[i][0], positions[i][1]);
      if (d->element[i] == nullptr) return kErrorOutOfMemory;
    }
  }
  return kOk;
}

int LoadStampDevices(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<StampDevice*>(node);
    state.BeginDevice(d);
    for (double* element : d->element) *element += 10.0;
    PassElements(state, StampPositions(*d));
  }
  return kOk;
}

int SetupPatternDevices(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<PatternDevice*>(node);
    state.BeginDevice(d);
    if (const int error = ReserveVsourceElements(state, d->a, d->b); error != kOk) return error;
  }
  return kOk;
}

int LoadPatternDevices(EngineState& state, DeviceList& list) {
  ++loads;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<PatternDevice*>(node);
    state.BeginDevice(d);
    ElementPattern pattern = VsourcePattern(d->a, d->b);
    if (d->swapped) std::swap(pattern.at[0], pattern.at[1]);
    for (int i = 0; i < d->taken; ++i) {
      state.TakeElement(pattern.at[i][0], pattern.at[i][1]) += 1.0;
    }
  }
  return kOk;
}

// Loads its devices properly, then reports an error of its own.
int LoadThenFail(EngineState& state, DeviceList& list) {
  LoadPatternDevices(state, list);
  return 12345;
}

std::array<DeviceKindRow, kDeviceListCount> MakeTable() {
  std::array<DeviceKindRow, kDeviceListCount> rows{};
  // Every kind keeps the program's place in the passes and its load rule.
  for (int i = 0; i < kDeviceListCount; ++i) {
    rows[i].list = static_cast<DeviceListRow>(i);
    rows[i].order = DeviceKindTable[i].order;
    rows[i].loadRule = DeviceKindTable[i].loadRule;
  }
  for (const DeviceListRow kind : {kResistorList, kVoltageSwitchList, kCapacitorList}) {
    rows[kind].recordSize = sizeof(PatternDevice);
    rows[kind].makeRecord = &MakeDeviceRecord<PatternDevice>;
    rows[kind].setup = SetupPatternDevices;
    rows[kind].load = kind == kResistorList ? LoadPatternDevices : LoadThenFail;
  }
  // Set up and loaded before the resistors.
  rows[kMosfetList].recordSize = sizeof(StampDevice);
  rows[kMosfetList].makeRecord = &MakeDeviceRecord<StampDevice>;
  rows[kMosfetList].setup = SetupStampDevices;
  rows[kMosfetList].load = LoadStampDevices;
  return rows;
}

const std::array<DeviceKindRow, kDeviceListCount> kTable = MakeTable();

class DevicePassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSimulationOptions();
    LoadSimulationOptions(run, OptionRows::kAll);
    ClearLastError();
    InstallDeviceKinds(kTable);
    // The test's run made its lists before: they make the pattern devices' records from now on.
    InitDeviceLists(run.deviceLists);
    loads = 0;
    state.SizeVectors(3, 0, 0);
    ASSERT_EQ(state.EnsureMatrix(), kOk);
  }
  void TearDown() override {
    ClearAllDeviceLists(run.deviceLists);
    // The program's kinds again, for the tests after these.
    InstallModelDeviceKinds();
  }

  PatternDevice& AddDevice(int row, int a, int b) {
    auto* d = static_cast<PatternDevice*>(ListAddNew(run.deviceLists[row], 0));
    d->a = a;
    d->b = b;
    return *d;
  }

  RunContext run;
  ScopedRunContext in_run{run};
  EngineState state{run};
};

TEST_F(DevicePassesTest, FirstLoadSetsUpThenLoadsFromTheHead) {
  AddDevice(kResistorList, 1, 2);
  AddDevice(kResistorList, 2, 3);
  ASSERT_EQ(LoadAllDevices(state), kOk);
  EXPECT_EQ(state.ElementCount(), 8u);
  EXPECT_EQ(state.Cursor(), 8u);
  EXPECT_EQ(*state.Matrix()->GetElement(2, 2), 2.0);
  // Later loads (set-up done) clear the values and walk the same list.
  state.setupDone = 1;
  ASSERT_EQ(LoadAllDevices(state), kOk);
  EXPECT_EQ(state.ElementCount(), 8u);
  EXPECT_EQ(*state.Matrix()->GetElement(2, 2), 2.0);
  EXPECT_EQ(loads, 2);
}

// The devices after one that keeps its own element addresses take theirs from the list as
// reserved, in every build (checked builds list the kept ones too and pass them in the load).
TEST_F(DevicePassesTest, DevicesAfterKeptAddressesTakeTheirOwnElements) {
  auto* stamp = static_cast<StampDevice*>(ListAddNew(run.deviceLists[kMosfetList], 0));
  stamp->a = 1;
  stamp->b = 2;
  AddDevice(kResistorList, 2, 3);
  for (const int setup_done : {0, 1}) {
    state.setupDone = setup_done;
    ASSERT_EQ(LoadAllDevices(state), kOk) << LastErrorText();
    EXPECT_FALSE(state.ElementOrderFault());
    EXPECT_EQ(*state.Matrix()->GetElement(1, 2), 10.0);
    EXPECT_EQ(*state.Matrix()->GetElement(2, 2), 11.0);
    EXPECT_EQ(*state.Matrix()->GetElement(3, 2), 1.0);
  }
}

#ifndef NDEBUG
struct FaultCase {
  const char* name;
  int taken;
  bool swapped;
};

const FaultCase kFaultCases[] = {
    {"TakesTooFew", 3, false},
    {"TakesTooMany", 5, false},
    {"TakesThemOutOfOrder", 4, true},
};

class ElementOrderCheck : public DevicePassesTest,
                          public ::testing::WithParamInterface<FaultCase> {};

TEST_P(ElementOrderCheck, NamesTheKind) {
  AddDevice(kResistorList, 1, 2);
  PatternDevice& bad = AddDevice(kResistorList, 2, 3);
  bad.taken = GetParam().taken;
  bad.swapped = GetParam().swapped;
  AddDevice(kResistorList, 3, 1);
  EXPECT_EQ(LoadAllDevices(state), 13994);
  EXPECT_EQ(state.ElementOrderFaultDevice(), &bad);
  EXPECT_NE(LastErrorText().find("'resistors'"), std::string::npos) << LastErrorText();
}

INSTANTIATE_TEST_SUITE_P(Faults, ElementOrderCheck, ::testing::ValuesIn(kFaultCases),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

TEST_F(DevicePassesTest, KindWithoutRoutinesCannotBeSimulated) {
  AddDevice(kResistorList, 1, 2);
  ListAddNew(run.deviceLists[kDiodeList], 0);
  EXPECT_EQ(SetupAllDevices(state), kKindCannotBeSimulatedMessage);
  EXPECT_NE(LastErrorText().find("Devices of the kind 'diodes' cannot be simulated yet."),
            std::string::npos)
      << LastErrorText();
}

TEST_F(DevicePassesTest, EmptyListsOfMissingKindsAreNoObstacle) {
  AddDevice(kResistorList, 1, 2);
  EXPECT_EQ(LoadAllDevices(state), kOk);
}

TEST_F(DevicePassesTest, UncheckedLoadErrorsAreIgnoredCheckedOnesEndThePass) {
  AddDevice(kVoltageSwitchList, 1, 2);  // the S switch load is not checked
  AddDevice(kResistorList, 2, 3);
  EXPECT_EQ(LoadAllDevices(state), kOk);
  EXPECT_EQ(loads, 2);
  AddDevice(kCapacitorList, 3, 1);  // the capacitor load is
  state.setupDone = 0;
  EXPECT_EQ(LoadAllDevices(state), 12345);
}

TEST_F(DevicePassesTest, LoadModesGiveTheFlags) {
  // Junction initialisation in DC reads no solution; the first time point with initial
  // conditions neither.
  EXPECT_FALSE(DeriveLoadFlags(kAnalysisDc, kDcOperatingPoint, kLoadJunctionInit, false).useSolution);
  EXPECT_TRUE(DeriveLoadFlags(kAnalysisDc, kDcOperatingPoint, kLoadFloat, false).useSolution);
  const LoadFlags uic = DeriveLoadFlags(kAnalysisTransient, kDcOperatingPoint, kLoadTransientInit, true);
  EXPECT_FALSE(uic.useSolution);
  EXPECT_TRUE(uic.initialTransientWithUic);
  EXPECT_TRUE(uic.NewTimePointFlag);
  EXPECT_TRUE(uic.integrate);
  EXPECT_TRUE(uic.chargesWanted);
  const LoadFlags small_signal = DeriveLoadFlags(kAnalysisDc, kDcOperatingPoint, kLoadSmallSignal, false);
  EXPECT_TRUE(small_signal.integrate);
  EXPECT_TRUE(small_signal.capacitancesWanted);
  EXPECT_FALSE(small_signal.chargesWanted);
  const LoadFlags top = DeriveLoadFlags(kAnalysisDc, kDcTransientOperatingPoint, kLoadFloat, true);
  EXPECT_TRUE(top.transientOpWithUic);
  EXPECT_TRUE(top.capacitancesWanted);
}

}  // namespace
