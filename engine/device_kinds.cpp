#include "engine/device_kinds.h"

#include "core/error_codes.h"
#include "core/last_error.h"

namespace {

const DeviceKindRow* InstalledRows = nullptr;


}  // namespace

void InstallDeviceKinds(std::span<const DeviceKindRow, kDeviceListCount> rows) {
  InstalledRows = rows.data();
  for (int row = 0; row < kDeviceListCount; ++row) {
    const DeviceKindRow& kind = rows[static_cast<size_t>(row)];
    if (kind.makeRecord == nullptr) continue;
    RunDeviceLists()[static_cast<size_t>(row)].makeRecord = kind.makeRecord;
    RunDeviceLists()[static_cast<size_t>(row)].elementSize = kind.recordSize;
  }
}

const DeviceKindRow* DeviceKindOf(int list_row) {
  if (InstalledRows == nullptr || list_row < 0 || list_row >= kDeviceListCount) return nullptr;
  return &InstalledRows[list_row];
}

int RunDeviceKindPass(EngineState& state, int list_row, DeviceListPass DeviceKindRow::*column) {
  DeviceList& list = RunDeviceLists()[static_cast<size_t>(list_row)];
  if (list.items.head == nullptr) return kOk;
  const DeviceKindRow* kind = DeviceKindOf(list_row);
  const DeviceListPass pass = kind != nullptr ? kind->*column : nullptr;
  if (pass == nullptr) {
    return SetLastErrorFromId(kKindCannotBeSimulatedMessage, DeviceListTable[list_row].kind);
  }
  return pass(state, list);
}
