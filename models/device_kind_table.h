// The device kinds table: one constant row per device list, in device list order, naming what
// the engine calls for that kind of device:
//
//   list         the device list the row belongs to (DeviceListRow)
//   recordSize   sizeof the kind's record; makeRecord makes a new value-initialised one
//   setup        reserves the matrix elements of every device of the list
//   load         stamps those elements, in the order the set-up reserved them
//   acLoad       the small-signal stamps (AC analysis)
//   acCurrents   the complex terminal currents after an AC solve
//   noise        the noise sources (noise analysis)
//   temperature  the temperature update of the working values
//   breakpoints, stepLimit   the corners and step limit of a kind's waveforms (transient)
//   dcPaths      the node pairs a device joins at DC (the netlist's DC path check)
//   noiseInput   a source's terminals as the input of a noise analysis (the sources a Noise
//                Input may name)
//   order        the kind's place in the fixed order of the set-up, load, AC, AC current and
//                noise passes; loadRule how its load takes part in the load pass
//   expression   how compiled expressions read a device's current and voltage (the name
//                binding, engine/solution_name_binder.h)
//
// A null entry means the kind has no such routine yet: a pass that meets devices of that kind
// fails with "Devices of the kind '...' cannot be simulated yet." A few rows are walked by another
// kind's routines and have no entries of their own: the inductor couplings and the K parts' magnetic
// cores are set up and loaded with the inductors. The display records (seven-segment displays and
// digital LEDs) are only shown on the schematic, and no pass walks them.
//
// InstallModelDeviceKinds hands the table to the engine (engine/device_kinds.h), which gives each
// device list made from then on its kind's record factory; InstallProgramServices calls it once.
#pragma once

#include <array>

#include "engine/device_kinds.h"

extern const std::array<DeviceKindRow, kDeviceListCount> DeviceKindTable;

void InstallModelDeviceKinds();
