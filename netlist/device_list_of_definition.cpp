#include "netlist/device_list_of_definition.h"

#include "circuit/component_definition.h"
#include "engine/device_list_table.h"
#include "engine/run_context.h"

int DeviceListOfDefinition(int definition) {
  const ComponentDefinition* row = FindComponentDefinition(definition);
  return row != nullptr && row->deviceList >= 0 && row->deviceList < kDeviceListCount ? row->deviceList : -1;
}

namespace {

void ResetFlags(DeviceList& list) {
  list.flagA = 1;
  list.flagB = 1;
}

// ORs the bits into one flag byte of the definition's list, and of the lossy line list for the
// transmission line definition.
int RaiseDeviceTypeFlag(RunContext& run, int definition, uint8_t bits, uint8_t DeviceList::*flag) {
  const int row = DeviceListOfDefinition(definition);
  if (row >= 0) run.deviceLists[row].*flag |= bits;
  if (definition == kTransmissionLineDefinition) run.deviceLists[kLossyTransmissionLineList].*flag |= bits;
  return definition;
}

}  // namespace

int SetDeviceTypeFlagA(RunContext& run, int definition, uint8_t bits) {
  return RaiseDeviceTypeFlag(run, definition, bits, &DeviceList::flagA);
}

int SetDeviceTypeFlagB(RunContext& run, int definition, uint8_t bits) {
  return RaiseDeviceTypeFlag(run, definition, bits, &DeviceList::flagB);
}

void ResetDeviceTypeFlags(RunContext& run) {
  for (int definition = 0; definition < kComponentDefinitionCount; ++definition) {
    const int row = DeviceListOfDefinition(definition);
    if (row >= 0) ResetFlags(run.deviceLists[row]);
  }
  // The lossy lines take the transmission line definition's bits, so they are reset with it;
  // otherwise bits raised for one run's plots would stay on for every later run.
  ResetFlags(run.deviceLists[kLossyTransmissionLineList]);
}
