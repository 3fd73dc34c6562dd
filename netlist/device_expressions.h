// The expressions of built devices (function and Laplace sources, expression-valued part values
// and coupling factors): compiled after the devices are made and their unknowns numbered, bound
// to the run's solution, and whether the AC run's expressions read branch currents. Stages of
// the netlist build; copying the devices' working values is models/device_values.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

class Circuit;
class RunContext;
struct NetlistBuildState;
struct CRPNHeader;
struct SchematicItem;

void CompileDeviceExpressions(NetlistBuildState& build, RunContext& run, Circuit& circuit);
bool AcExpressionsReadCurrents();

// What a compiled expression must be of a device.
enum class DeviceExpressionUse {
  kValue,    // any expression; a constant result goes to the constant target when there is one
  kLaplace,  // a transfer function: it must use S and nothing but S and frequency names
};

// A value text that a builder could not read as a constant: the part, the text, and where the
// compiled expression goes (a constant result to `constant` instead, when given).
struct PendingDeviceExpression {
  const SchematicItem* part = nullptr;
  std::string text;
  std::unique_ptr<CRPNHeader>* target = nullptr;
  double* constant = nullptr;
  DeviceExpressionUse use = DeviceExpressionUse::kValue;
};

// Records a text for compilation into `target` by the build; false after memory ran out (the
// build's out-of-memory exit has run).
bool AddExpressionText(NetlistBuildState& build, const SchematicItem& part, std::string text, std::unique_ptr<CRPNHeader>* target,
                         double* constant, DeviceExpressionUse use = DeviceExpressionUse::kValue);
