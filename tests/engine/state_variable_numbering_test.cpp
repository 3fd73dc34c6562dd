/*
 * Checks how matrix rows are handed out to circuit unknowns: nodes come first, then inductors,
 * then the branch rows that other devices ask for. Stub devices are added to the lists of a fresh
 * run context, numbered, and then asked which first row they were given. Expected values follow
 * the order of the lists, not the order in which a test adds its devices.
 */
#include "engine/state_variable_numbering.h"

#include <gtest/gtest.h>

#include "core/program_state.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"
#include "engine/analysis_limits.h"
#include "expr/expr_engine_values.h"

namespace {

// A device with a given number of branch rows, which notes the first row it was given.
struct BranchDevice : DeviceRecord {
  int rows;
  int firstRow;
  int BranchRowCount() const override { return rows; }
  void SetFirstBranchRow(int row) override { firstRow = row; }
};

class StateVariableNumberingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must run before any Add, whose downcast to BranchDevice holds only if the list itself made
    // that type.
    for (DeviceList& list : run_.deviceLists) list.makeRecord = &MakeDeviceRecord<BranchDevice>;
  }
  void TearDown() override { ResetProgramState(); }

  BranchDevice* Add(DeviceListRow row, int rows) {
    auto* device = static_cast<BranchDevice*>(ListAddNew(run_.deviceLists[row], 1));
    device->rows = rows;
    return device;
  }

  RunContext run_;
};

TEST_F(StateVariableNumberingTest, BranchesFollowTheNodesAndInductorsListByList) {
  Add(kInductorList, 0);
  Add(kInductorList, 0);
  BranchDevice* pulse = Add(kPulseSourceList, 1);  // added first, numbered after the sine list
  BranchDevice* sine = Add(kSineSourceList, 1);
  BranchDevice* voltage = Add(kIndependentSourceList, 1);
  BranchDevice* current = Add(kIndependentSourceList, 0);
  BranchDevice* h_source = Add(kLinearDependentSourceList, ControlledSourceBranchRows('H'));
  BranchDevice* line = Add(kIdealTransmissionLineList, 2);
  BranchDevice* dac = Add(kDacList, 1);
  Add(kResistorList, 5);  // resistors carry no branch rows of their own

  EXPECT_EQ(NumberStateVariables(run_.deviceLists, 5), 15);
  EXPECT_EQ(sine->firstRow, 8);
  EXPECT_EQ(pulse->firstRow, 9);
  EXPECT_EQ(voltage->firstRow, 10);
  // With no rows to take, the device gets no number, and the H source follows directly on row 10.
  EXPECT_EQ(current->firstRow, 0);
  EXPECT_EQ(h_source->firstRow, 11);
  EXPECT_EQ(line->firstRow, 13);
  EXPECT_EQ(dac->firstRow, 15);

  // AC counts two per unknown, 2 * 15 = 30.
  EXPECT_EQ(CountStateVariables(run_.deviceLists, kKindAc, 5), 30);
  EXPECT_EQ(CountStateVariables(run_.deviceLists, kKindTransient, 5), 15);
}

// Every kind whose devices carry branch rows is numbered, each after the nodes and inductors.
TEST_F(StateVariableNumberingTest, EveryKindWithBranchRowsIsNumbered) {
  for (int row = 0; row < kDeviceListCount; ++row) {
    const auto list = static_cast<DeviceListRow>(row);
    if (list == kInductorList || DeviceListTable[row].branchRows == 0) continue;
    BranchDevice* device = Add(list, 1);
    // Cleared first, so a 5 afterwards can only come from the numbering.
    device->firstRow = 0;
    const int last = NumberStateVariables(run_.deviceLists, 4);
    EXPECT_EQ(device->firstRow, 5) << DeviceListTable[row].kind;
    EXPECT_EQ(last, 4 + DeviceBranchRows(list, *device)) << DeviceListTable[row].kind;
    // Leaves the next kind alone in the lists, so its first row is again 4 + 1.
    ClearAllDeviceLists(run_.deviceLists);
  }
}

TEST_F(StateVariableNumberingTest, ControlledSourcesTakeRowsByTheirLetter) {
  EXPECT_EQ(ControlledSourceBranchRows('G'), 0);
  EXPECT_EQ(ControlledSourceBranchRows('F'), 1);
  EXPECT_EQ(ControlledSourceBranchRows('E'), 1);
  EXPECT_EQ(ControlledSourceBranchRows('H'), 2);
  // A letter that is no controlled source gives -1, distinct from the valid 0 of G.
  EXPECT_EQ(ControlledSourceBranchRows('R'), -1);
  EXPECT_EQ(NumberStateVariables(run_.deviceLists, 3), 3);  // no devices: the node count
}

}  // namespace
