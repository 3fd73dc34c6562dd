// The expressions of built devices (function sources, expression-valued attributes): compiled
// after the devices are made, their values copied into the devices, and whether the AC run's
// expressions read branch currents. Stages of the netlist build.
#pragma once

class Circuit;

void CompileDeviceExpressions(Circuit& circuit);
void CopyDeviceValues();
bool AcExpressionsReadCurrents();
