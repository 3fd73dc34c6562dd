#include "engine/state_variable_numbering.h"

#include "engine/analysis_limits.h"
#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

namespace {

// The rows of every device of a list.
int ListBranchRows(const DeviceLists& lists, DeviceListRow row) {
  int rows = 0;
  for (const DeviceRecord* device = lists[row].items.head; device != nullptr; device = device->next) {
    rows += DeviceBranchRows(row, *device);
  }
  return rows;
}

struct ControlledSourceRows {
  char letter;
  int rows;
};

constexpr ControlledSourceRows kControlledSourceRows[] = {
    {'G', 0},
    {'F', 1},
    {'E', 1},
    {'H', 2},
};

}  // namespace

int ControlledSourceBranchRows(char letter) {
  for (const ControlledSourceRows& entry : kControlledSourceRows) {
    if (entry.letter == letter) return entry.rows;
  }
  return -1;
}

int NumberStateVariables(DeviceLists& lists, int node_count) {
  // The inductors' currents come first; the netlist build has numbered them already.
  int last = node_count + ListBranchRows(lists, kInductorList);
  // Then the kinds that carry branch unknowns, in the order of their rows' branch ranks.
  for (const int kind : DeviceKindPassOrderOf(DeviceKindPass::kBranches)) {
    const auto row = static_cast<DeviceListRow>(kind);
    for (DeviceRecord* device = lists[row].items.head; device != nullptr; device = device->next) {
      const int rows = DeviceBranchRows(row, *device);
      if (rows <= 0) continue;
      device->SetFirstBranchRow(last + 1);
      last += rows;
    }
  }
  return last;
}

int CountStateVariables(DeviceLists& lists, int running_kind, int node_count) {
  const int unknowns = NumberStateVariables(lists, node_count);
  return running_kind == kKindAc ? 2 * unknowns : unknowns;
}
