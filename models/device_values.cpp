/*
 * Sets the working value of each capacitor and resistor back to the nominal one, with a single
 * template walking both lists.
 */
#include "models/device_values.h"

#include "engine/device_list_table.h"
#include "models/capacitor.h"
#include "models/resistor.h"

namespace {

// Record must match the row's kind: the cast is unchecked.
template <class Record>
void CopyNominalValues(DeviceLists& lists, DeviceListRow row) {
  for (DeviceRecord* node = lists[row].items.head; node != nullptr; node = node->next) {
    auto* device = static_cast<Record*>(node);
    device->value = device->nominalValue;
  }
}

}  // namespace

void CopyDeviceValues(DeviceLists& lists) {
  CopyNominalValues<CapacitorDevice>(lists, kCapacitorList);
  CopyNominalValues<ResistorDevice>(lists, kResistorList);
}

