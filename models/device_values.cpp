#include "models/device_values.h"

#include "engine/device_list_table.h"
#include "models/capacitor.h"
#include "models/resistor.h"

namespace {

template <class Record>
void CopyNominalValues(DeviceListRow row) {
  for (DeviceRecord* node = RunDeviceLists()[row].items.head; node != nullptr; node = node->next) {
    auto* device = static_cast<Record*>(node);
    device->value = device->nominalValue;
  }
}

}  // namespace

void CopyDeviceValues() {
  CopyNominalValues<Capacitor>(kCapacitorList);
  CopyNominalValues<Resistor>(kResistorList);
}
