// The working values of the passive devices: what a Monte Carlo or temperature run varies and
// each load reads, kept apart from the nominal value the circuit gave.
#pragma once

#include "engine/device_list_table.h"

// Every capacitor's and resistor's working value takes its nominal value (after the netlist
// build, and when a Monte Carlo series ends). Inductors keep their value in one field only, so
// there is nothing to copy for them.
void CopyDeviceValues(DeviceLists& lists);
