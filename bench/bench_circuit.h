// Filling device lists in code for the benchmarks: a new record on a list and a resistor.
#pragma once

#include "engine/device_list_table.h"
#include "models/resistor.h"

template <class Record>
Record& AddBenchDevice(DeviceListRow row) {
  return *static_cast<Record*>(ListAddNew(DeviceLists[row], 0));
}

inline void AddBenchResistor(int a, int b, double ohms) {
  Resistor& r = AddBenchDevice<Resistor>(kResistorList);
  r.plusNode = a;
  r.minusNode = b;
  r.nominalValue = r.value = ohms;
}
