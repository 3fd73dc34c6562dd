// The expressions of built devices (function sources, expression-valued attributes): compiled
// after the devices are made, and whether the AC run's expressions read branch currents. Stages
// of the netlist build; copying the devices' working values is models/device_values.h.
#pragma once

#include <string>
#include <vector>

class Circuit;
struct SchematicItem;

void CompileDeviceExpressions(Circuit& circuit);
bool AcExpressionsReadCurrents();

// A value text that a builder could not read as a constant: the part and the text, kept for
// CompileDeviceExpressions.
struct PendingDeviceExpression {
  const SchematicItem* part = nullptr;
  std::string text;
};

// The texts the builders of the present build left for compilation, in build order; emptied
// when a build begins and when its data are released.
std::vector<PendingDeviceExpression>& PendingDeviceExpressions();
