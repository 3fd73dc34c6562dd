// Until the model lists are walked, a run at a temperature updates only the devices whose kind
// has its own temperature routine, from their models as built.
#include "netlist/run_temperatures.h"

#include "core/error_codes.h"
#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

int UpdateRunTemperatures(EngineState& state, double) {
  for (int row = 0; row < kDeviceListCount; ++row) {
    const DeviceKindRow* kind = DeviceKindOf(row);
    if (kind == nullptr || kind->temperature == nullptr) continue;
    if (const int result = RunDeviceKindPass(state, row, &DeviceKindRow::temperature)) return result;
  }
  return kOk;
}
