// Filling device lists in code for the benchmarks (a new record on a list, a resistor) and the
// engine reset before each iteration.
#pragma once

#include "engine/device_list_table.h"
#include "engine/recording_run_status.h"
#include "engine/run_control.h"
#include "engine/simulation_options.h"
#include "models/device_kind_table.h"
#include "models/resistor.h"

template <class Record>
Record& AddBenchDevice(DeviceListRow row) {
  return *static_cast<Record*>(ListAddNew(RunDeviceLists()[row], 0));
}

inline void AddBenchResistor(int a, int b, double ohms) {
  Resistor& r = AddBenchDevice<Resistor>(kResistorList);
  r.plusNode = a;
  r.minusNode = b;
  r.nominalValue = r.value = ohms;
}

// Puts the engine back as the program starts a run, with `status` (without a status bar) as
// the run status: each benchmark iteration starts from the same state.
inline void ResetBenchRun(RecordingRunStatus& status) {
  ResetRunControl();
  ResetSimulationOptions();
  InitDeviceLists();
  InstallModelDeviceKinds();
  status.SetStatusBarShown(false);
  SetRunStatus(&status);
}
