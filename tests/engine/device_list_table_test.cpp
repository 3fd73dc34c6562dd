#include "engine/device_list_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "engine/device_kinds.h"
#include "engine/run_context.h"
#include "tests/core/allocation_limit.h"

namespace {

std::vector<std::string> destroyed;

// A device record of a test kind: plain fields that must start at zero, and a destructor that
// notes the order records are released in.
struct TestDevice : DeviceRecord {
  int32_t node[4];
  double value;
  const void* model;
  std::string name;
  ~TestDevice() override { destroyed.push_back(name); }
};

constexpr int32_t kTestTag = 7;

class DeviceListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    destroyed.clear();
    list.makeRecord = &MakeDeviceRecord<TestDevice>;
    list.elementSize = sizeof(TestDevice);
  }
  void TearDown() override { ResetProgramState(); }

  TestDevice* Add(const char* name) {
    auto* device = static_cast<TestDevice*>(ListAddNew(list, kTestTag));
    device->name = name;
    return device;
  }

  DeviceList list;
};

TEST(DeviceListTableTest, HasFortyRowsInTableOrder) {
  ASSERT_EQ(DeviceListTable.size(), 40u);
  EXPECT_STREQ(DeviceListTable[kResistorList].kind, "resistors");
  EXPECT_STREQ(DeviceListTable[kInductorCouplingList].kind, "inductor couplings");
  EXPECT_STREQ(DeviceListTable[kTimeEventList].kind, "time events");
  EXPECT_STREQ(DeviceListTable[kLossyTransmissionLineList].kind, "lossy transmission lines");
  EXPECT_STREQ(DeviceListTable[kDacList].kind, "DAC devices");
  EXPECT_EQ(kDacList, 39);
}

TEST(DeviceListTableTest, StatesAndBranchRowsPerDevice) {
  struct Case {
    DeviceListRow row;
    int states;
    int branchRows;
  };
  const Case cases[] = {
      {kResistorList, 0, 0},
      {kCapacitorList, 1, 0},
      {kInductorList, 1, 1},
      {kDiodeList, 1, 0},
      {kJfetList, 2, 0},
      {kGaAsFetList, 3, 0},
      {kBipolarTransistorList, 5, 0},
      {kMosfetList, 7, 0},
      {kSineSourceList, 0, 1},
      {kIdealTransmissionLineList, 0, 2},
      {kLossyTransmissionLineList, 0, 2},
      {kDacList, 0, 1},
      {kIndependentSourceList, 0, kBranchRowsByRecord},
      {kLinearDependentSourceList, 0, kBranchRowsByRecord},
      {kDigitalDeviceList, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeviceListTable[c.row].statesPerDevice, c.states) << DeviceListTable[c.row].kind;
    EXPECT_EQ(DeviceListTable[c.row].branchRows, c.branchRows) << DeviceListTable[c.row].kind;
  }
}

// A record that says it has three branch rows, as a kind counted by its records would.
struct ThreeBranchDevice : DeviceRecord {
  int BranchRowCount() const override { return 3; }
};

TEST(DeviceListTableTest, BranchRowsComeFromTheRowUnlessItDefersToTheRecord) {
  const ThreeBranchDevice device;
  EXPECT_EQ(DeviceBranchRows(kIdealTransmissionLineList, device), 2);
  EXPECT_EQ(DeviceBranchRows(kResistorList, device), 0);
  EXPECT_EQ(DeviceBranchRows(kIndependentSourceList, device), 3);
}

TEST(DeviceListTableTest, IntegratedStatesAreEachListsDevicesTimesItsStates) {
  RunContext run;
  DeviceLists& lists = run.deviceLists;
  EXPECT_EQ(CountIntegratedStates(lists), 0);
  for (DeviceListRow row : {kMosfetList, kMosfetList, kBipolarTransistorList, kCapacitorList, kResistorList,
                            kGaAsFetList, kJfetList, kInductorList, kDiodeList, kSineSourceList}) {
    ASSERT_NE(ListAddNew(lists[row], 1), nullptr);
  }
  EXPECT_EQ(CountIntegratedStates(lists), 2 * 7 + 5 + 1 + 3 + 2 + 1 + 1);
  ClearAllDeviceLists(lists);
  EXPECT_EQ(CountIntegratedStates(lists), 0);
}

// Resetting the program empties the lists of the thread's own run.
TEST(DeviceListTableTest, ResettingTheProgramEmptiesTheThreadsOwnLists) {
  DeviceLists& lists = ThreadRun().deviceLists;
  ASSERT_NE(ListAddNew(lists[kCapacitorList], 1), nullptr);
  ResetProgramState();
  EXPECT_EQ(lists[kCapacitorList].items.count, 0);
}

TEST_F(DeviceListTest, NewRecordIsOfTheListKindAndZeroExceptItsTag) {
  auto* device = static_cast<TestDevice*>(ListAddNew(list, kTestTag));
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->tag, kTestTag);
  EXPECT_EQ(device->next, nullptr);
  EXPECT_EQ(device->node[0] | device->node[1] | device->node[2] | device->node[3], 0);
  EXPECT_EQ(device->value, 0.0);
  EXPECT_EQ(device->model, nullptr);
  EXPECT_EQ(ListElementSize(list), sizeof(TestDevice));
}

TEST_F(DeviceListTest, HeadInsertOnAnEmptyListSetsHeadAndTail) {
  SetListHeadInsert(kListInsertAtHead);
  TestDevice* a = Add("A");
  EXPECT_EQ(list.items.head, a);
  EXPECT_EQ(list.items.tail, a);
  TestDevice* b = Add("B");
  EXPECT_EQ(list.items.head, b);
  EXPECT_EQ(list.items.tail, a);
}

TEST_F(DeviceListTest, ClearReleasesRecordsInListOrderAndEmptiesTheList) {
  Add("A");
  Add("B");
  Add("C");
  ListClear(list);
  EXPECT_EQ(destroyed, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(list.items.head, nullptr);
  EXPECT_EQ(list.items.tail, nullptr);
  EXPECT_EQ(list.items.count, 0);
  ListClear(list);
  EXPECT_EQ(destroyed.size(), 3u);
}

TEST_F(DeviceListTest, RemovingTheLastMakesItsPredecessorTheTail) {
  TestDevice* a = Add("A");
  TestDevice* b = Add("B");
  EXPECT_EQ(ListRemove(list, b), nullptr);
  EXPECT_EQ(list.items.tail, a);
  EXPECT_EQ(ListRemove(list, nullptr), nullptr);
  EXPECT_EQ(list.items.count, 1);
  ListRemove(list, a);
  EXPECT_EQ(list.items.head, nullptr);
  EXPECT_EQ(list.items.tail, nullptr);
}

TEST_F(DeviceListTest, OutOfMemoryGivesNullAndLeavesTheListUnchanged) {
  Add("A");
  {
    ScopedAllocationLimit limit(0);
    EXPECT_EQ(ListAddNew(list, kTestTag), nullptr);
  }
  EXPECT_EQ(list.items.count, 1);
  EXPECT_EQ(list.items.head, list.items.tail);
}

// A record of a size no real kind has, so that no other test's records share its blocks.
struct WideTestDevice : DeviceRecord {
  double values[500];
};

TEST(DeviceRecordBlocksTest, RecordsMadeInARowLieSideBySideAndAFreedOneIsMadeAgainZeroed) {
  DeviceList wide;
  wide.makeRecord = &MakeDeviceRecord<WideTestDevice>;
  wide.elementSize = sizeof(WideTestDevice);
  std::vector<char*> made;
  for (int k = 0; k < 8; ++k) made.push_back(reinterpret_cast<char*>(ListAddNew(wide, k)));
  // One stride between neighbours: at least the record, less than a cache line more.
  const std::ptrdiff_t stride = made[1] - made[0];
  EXPECT_GE(std::abs(stride), static_cast<std::ptrdiff_t>(sizeof(WideTestDevice)));
  EXPECT_LT(std::abs(stride), static_cast<std::ptrdiff_t>(sizeof(WideTestDevice) + 64));
  for (size_t k = 1; k < made.size(); ++k) EXPECT_EQ(made[k] - made[k - 1], stride) << k;

  auto* fourth = reinterpret_cast<WideTestDevice*>(made[3]);
  fourth->values[0] = 1.5;
  fourth->values[499] = -2.5;
  ListRemove(wide, fourth);
  auto* again = static_cast<WideTestDevice*>(ListAddNew(wide, 9));
  EXPECT_EQ(reinterpret_cast<char*>(again), made[3]);
  EXPECT_EQ(again->values[0], 0.0);
  EXPECT_EQ(again->values[499], 0.0);
  EXPECT_EQ(again->tag, 9);
  EXPECT_EQ(wide.items.count, 8);
  ListClear(wide);
}

// Records given back come back last first, whole and zeroed, before a new block is cut: two
// freed records of a block are made again in place of new ones.
TEST(DeviceRecordBlocksTest, FreedRecordsAreMadeAgainLastFirst) {
  DeviceList wide;
  wide.makeRecord = &MakeDeviceRecord<WideTestDevice>;
  wide.elementSize = sizeof(WideTestDevice);
  std::vector<WideTestDevice*> made;
  for (int k = 0; k < 4; ++k) made.push_back(static_cast<WideTestDevice*>(ListAddNew(wide, k)));
  for (WideTestDevice* device : {made[1], made[2]}) {
    device->values[0] = 7.0;
    ListRemove(wide, device);
  }
  auto* first = static_cast<WideTestDevice*>(ListAddNew(wide, 10));
  auto* second = static_cast<WideTestDevice*>(ListAddNew(wide, 11));
  EXPECT_EQ(first, made[2]);
  EXPECT_EQ(second, made[1]);
  for (const WideTestDevice* device : {first, second}) {
    EXPECT_EQ(device->values[0], 0.0);
    EXPECT_EQ(device->next == nullptr, device == wide.items.tail);
  }
  auto* fresh = static_cast<WideTestDevice*>(ListAddNew(wide, 12));
  EXPECT_NE(fresh, made[1]);
  EXPECT_NE(fresh, made[2]);
  EXPECT_EQ(wide.items.count, 5);
  ListClear(wide);
}

TEST_F(DeviceListTest, InitAndClearCoverEveryList) {
  DeviceLists lists;
  InitDeviceLists(lists);
  for (int row = 0; row < kDeviceListCount; ++row) {
    // Each list makes its installed kind's record, or the base one.
    const DeviceKindRow* kind = DeviceKindOf(row);
    const size_t record = kind != nullptr && kind->makeRecord != nullptr ? kind->recordSize : sizeof(DeviceRecord);
    EXPECT_EQ(ListElementSize(lists[row]), record) << DeviceListTable[row].kind;
    ASSERT_NE(ListAddNew(lists[row], row), nullptr);
  }
  ClearAllDeviceLists(lists);
  for (const DeviceList& device_list : lists) EXPECT_EQ(device_list.items.count, 0);
}

}  // namespace

// A record of a size no other test's or real kind has, so that its blocks are its own.
struct LongRunTestDevice : DeviceRecord {
  double values[375];
};

// A large circuit's records of one kind come in ever longer runs side by side, up to a whole
// large page of them in a row, so that a pass over them reads one stream of memory: a few
// thousand records lie in a handful of runs, the longest holding as many records as fill 2 MB.
TEST(DeviceRecordBlocksTest, ManyRecordsMadeInARowLieInAFewLongRuns) {
  DeviceList list;
  list.makeRecord = &MakeDeviceRecord<LongRunTestDevice>;
  list.elementSize = sizeof(LongRunTestDevice);
  std::vector<char*> made;
  for (int k = 0; k < 3000; ++k) made.push_back(reinterpret_cast<char*>(ListAddNew(list, k)));
  const std::ptrdiff_t stride = made[1] - made[0];
  ASSERT_GE(stride, static_cast<std::ptrdiff_t>(sizeof(LongRunTestDevice)));
  int runs = 1;
  size_t run = 1;
  size_t longest = 1;
  for (size_t k = 1; k < made.size(); ++k) {
    if (made[k] - made[k - 1] == stride) {
      longest = std::max(longest, ++run);
    } else {
      ++runs;
      run = 1;
    }
  }
  EXPECT_LE(runs, 8);
  EXPECT_GE(longest, (size_t{2} << 20) / static_cast<size_t>(stride));
  // Each record is whole: writing every one leaves its neighbours as they were.
  for (size_t k = 0; k < made.size(); ++k) reinterpret_cast<LongRunTestDevice*>(made[k])->values[374] = double(k);
  for (size_t k = 0; k < made.size(); ++k) {
    auto* device = reinterpret_cast<LongRunTestDevice*>(made[k]);
    ASSERT_EQ(device->values[374], double(k));
    ASSERT_EQ(device->tag, static_cast<int32_t>(k));
  }
  ListClear(list);
}
