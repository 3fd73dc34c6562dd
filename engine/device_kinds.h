// The engine's view of the device kinds: one row per device list, with the functions the engine
// passes call for that kind. The rows themselves (the constant table that names each kind's
// record, set-up, load, AC, noise and temperature routines) live with the device code in models/
// and are installed here at start-up, so that no engine file depends on a device.
//
// A pass that meets a list holding devices whose kind has no routine for that pass fails with
// "Devices of the kind '%s' cannot be simulated yet." instead of leaving them out silently.
#pragma once

#include <cstddef>
#include <span>

#include "engine/device_list_table.h"

class EngineState;
class TimeEventQueue;
struct TransientTimes;

// "Devices of the kind '%s' cannot be simulated yet.": the message of a kind, or a part of a
// kind, that has no routine yet. It always ends the pass, also from a kind whose other errors
// the load pass does not check.
constexpr int kKindCannotBeSimulatedMessage = 13993;

// A pass over one kind's device list, in list order; returns 0 or an error code.
using DeviceListPass = int (*)(EngineState& state, DeviceList& list);
// Queues the corners of a kind's waveforms for a transient run; returns 0 or an error code.
using BreakpointPass = int (*)(EngineState& state, DeviceList& list, const TransientTimes& times,
                               TimeEventQueue& queue);
// The largest time step a kind's waveforms allow (1e30 for no limit).
using StepLimitPass = double (*)(EngineState& state, DeviceList& list);

// Receives the node pairs that a device joins by a path that conducts at DC.
class DcPathSink {
 public:
  virtual ~DcPathSink() = default;
  virtual void Join(int a, int b) = 0;
};
// The DC paths of one device of a kind (the netlist checks that every node reaches ground).
using DcPathPass = void (*)(const DeviceRecord& device, DcPathSink& sink);

struct DeviceKindRow {
  DeviceListRow list;
  size_t recordSize;            // sizeof the kind's record; 0 keeps the base record
  DeviceRecordFactory makeRecord;  // null keeps the base record
  DeviceListPass setup;         // reserves the kind's matrix elements
  DeviceListPass load;          // stamps the elements in the order they were reserved
  DeviceListPass acLoad;        // the small-signal stamps
  DeviceListPass noise;         // the noise sources
  DeviceListPass temperature;   // the temperature update of the working values
  BreakpointPass breakpoints;   // null for a kind without waveform corners
  StepLimitPass stepLimit;      // null for a kind that does not limit the time step
  DeviceListPass acCurrents;    // the complex terminal currents after an AC solve; null for a
                                // kind whose currents are variables of the system or not kept
  DcPathPass dcPaths;           // the node pairs a device joins at DC; null for a kind that
                                // joins none (capacitors, the display records)
};

// Installs the table (one row per device list, in DeviceListRow order) and gives each device
// list its record size and factory. The table must outlive every run.
void InstallDeviceKinds(std::span<const DeviceKindRow, kDeviceListCount> rows);
// The installed row of a device list; null before a table is installed.
const DeviceKindRow* DeviceKindOf(int list_row);

// Runs the pass that `column` selects for the list: 0 when the list is empty; the pending error
// "Devices of the kind ... cannot be simulated yet." when the kind has no routine for it.
int RunDeviceKindPass(EngineState& state, int list_row, DeviceListPass DeviceKindRow::*column);
