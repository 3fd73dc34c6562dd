// The values the devices keep from their last load or AC solve and that expressions read by
// address: the currents, powers and complex (AC) currents of the capacitors, the dependent and
// behavioural sources and the semiconductors. Each routine clears them for every device of its
// list (the kinds' runStateReset, engine/device_kinds.h), so that a run never starts from what the
// run before it left.
#pragma once

#include "engine/device_list_table.h"

void ResetCapacitorRunState(DeviceList& list);
void ResetDependentSourceRunState(DeviceList& list);
void ResetFunctionSourceRunState(DeviceList& list);
void ResetTableSourceRunState(DeviceList& list);
// The Laplace table sources' (and any convolution source's) power and AC current.
void ResetConvolutionSourceRunState(DeviceList& list);
void ResetPolySourceRunState(DeviceList& list);
// The diode's current and its imaginary (AC) part.
void ResetDiodeRunState(DeviceList& list);
// The transistors' terminal currents, real and imaginary parts.
void ResetBjtRunState(DeviceList& list);
void ResetMosfetRunState(DeviceList& list);
void ResetJfetRunState(DeviceList& list);
void ResetGasfetRunState(DeviceList& list);
