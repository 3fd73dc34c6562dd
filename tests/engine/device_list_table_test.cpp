#include "engine/device_list_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  void TearDown() override {
    SetListHeadInsert(kListInsertAtTail);
    ClearAllDeviceLists();
  }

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

TEST_F(DeviceListTest, InitAndClearCoverEveryList) {
  InitDeviceLists();
  for (int row = 0; row < kDeviceListCount; ++row) {
    EXPECT_EQ(ListElementSize(DeviceLists[row]), DeviceListTable[row].elementSize);
    ASSERT_NE(ListAddNew(DeviceLists[row], row), nullptr);
  }
  ClearAllDeviceLists();
  for (const DeviceList& device_list : DeviceLists) EXPECT_EQ(device_list.items.count, 0);
}

}  // namespace
