// The expressions of built devices (function sources, expression-valued attributes): compiled
// after the devices are made, and whether the AC run's expressions read branch currents. Stages
// of the netlist build; copying the devices' working values is models/device_values.h.
#pragma once

class Circuit;

void CompileDeviceExpressions(Circuit& circuit);
bool AcExpressionsReadCurrents();
