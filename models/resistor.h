// Resistors: a conductance between two nodes, whose value may be an expression evaluated at
// every load (and then tested for settling like any other iterated quantity).
#pragma once

#include <memory>

#include "engine/device_list_table.h"
#include "expr/expr_compiled.h"

class EngineState;

struct Resistor : DeviceRecord {
  int plusNode = 0;
  int minusNode = 0;
  double nominalValue = 0.0;
  double value = 0.0;  // the working value
  double temperatureFactor = 1.0;
  bool hasModel = false;
  double modelMultiplier = 1.0;  // the model's resistance multiplier R
  std::unique_ptr<CRPNHeader> valueExpression;  // null for a constant value
  bool valueIsStepTarget = false;  // a step entry of the running analysis sets the value
  double lastValue = 0.0;
  double resistance = 0.0;  // the resistance loaded last
  double current = 0.0;
  double power = 0.0;
};

int SetupResistors(EngineState& state, DeviceList& list);
int LoadResistors(EngineState& state, DeviceList& list);
