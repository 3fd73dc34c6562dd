#include "engine/device_kinds.h"

#include <algorithm>
#include <array>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/engine_state.h"
#include "engine/run_context.h"

namespace {

const DeviceKindRow* InstalledRows = nullptr;

// The lists of each pass in the pass's order, made when the rows are installed.
struct PassOrder {
  std::array<int, kDeviceListCount> lists{};
  size_t count = 0;
};
std::array<PassOrder, static_cast<size_t>(DeviceKindPass::kCount)> PassOrders;

uint8_t RankIn(const DeviceKindRow& row, DeviceKindPass pass) {
  switch (pass) {
    case DeviceKindPass::kSetup: return row.order.setup;
    case DeviceKindPass::kLoad: return row.order.load;
    case DeviceKindPass::kAc: return row.order.ac;
    case DeviceKindPass::kAcCurrents: return row.order.acCurrents;
    case DeviceKindPass::kNoise: return row.order.noise;
    case DeviceKindPass::kBranches: return row.order.branches;
    case DeviceKindPass::kCount: break;
  }
  return 0;
}

}  // namespace

void InstallDeviceKinds(std::span<const DeviceKindRow, kDeviceListCount> rows) {
  InstalledRows = rows.data();
  // The thread's own run made its lists before the kinds were installed; every run made later
  // makes them with the installed kinds.
  InitDeviceLists(ThreadRun().deviceLists);
  for (size_t p = 0; p < PassOrders.size(); ++p) {
    const auto pass = static_cast<DeviceKindPass>(p);
    PassOrder& order = PassOrders[p];
    order.count = 0;
    for (int row = 0; row < kDeviceListCount; ++row) {
      if (RankIn(rows[static_cast<size_t>(row)], pass) != 0) order.lists[order.count++] = row;
    }
    std::stable_sort(order.lists.begin(), order.lists.begin() + static_cast<std::ptrdiff_t>(order.count),
                     [&](int a, int b) {
                       return RankIn(rows[static_cast<size_t>(a)], pass) < RankIn(rows[static_cast<size_t>(b)], pass);
                     });
  }
}

std::span<const int> DeviceKindPassOrderOf(DeviceKindPass pass) {
  const PassOrder& order = PassOrders[static_cast<size_t>(pass)];
  return {order.lists.data(), order.count};
}

const DeviceKindRow* DeviceKindOf(int list_row) {
  if (InstalledRows == nullptr || list_row < 0 || list_row >= kDeviceListCount) return nullptr;
  return &InstalledRows[list_row];
}

void GiveListKindRecords(DeviceList& list, int list_row) {
  const DeviceKindRow* kind = DeviceKindOf(list_row);
  const bool own_record = kind != nullptr && kind->makeRecord != nullptr;
  list.elementSize = own_record ? kind->recordSize : sizeof(DeviceRecord);
  list.makeRecord = own_record ? kind->makeRecord : &MakeDeviceRecord<DeviceRecord>;
}

int RunDeviceKindPass(EngineState& state, int list_row, DeviceListPass DeviceKindRow::*column) {
  DeviceList& list = state.run.deviceLists[static_cast<size_t>(list_row)];
  if (list.items.head == nullptr) return kOk;
  const DeviceKindRow* kind = DeviceKindOf(list_row);
  const DeviceListPass pass = kind != nullptr ? kind->*column : nullptr;
  if (pass == nullptr) {
    return SetLastErrorFromId(kKindCannotBeSimulatedMessage, DeviceListTable[list_row].kind);
  }
  return pass(state, list);
}

void ResetDeviceRunState(RunContext& run) {
  for (int row = 0; row < kDeviceListCount; ++row) {
    DeviceList& list = run.deviceLists[static_cast<size_t>(row)];
    const DeviceKindRow* kind = DeviceKindOf(row);
    if (list.items.head == nullptr || kind == nullptr || kind->runStateReset == nullptr) continue;
    kind->runStateReset(list);
  }
}
