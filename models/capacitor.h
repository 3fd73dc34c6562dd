// Capacitors: a charge state between two nodes, linear (q = C V) or with the model's voltage
// coefficients (C = Cbase (1 + VC1 V + VC2 V^2)). At an operating point a capacitor stamps
// nothing but its reserved zeros; in a transient run its charge is integrated into an equivalent
// conductance and current.
#pragma once

#include <memory>

#include "engine/device_list_table.h"
#include "expr/expr_compiled.h"

class EngineState;

struct Capacitor : DeviceRecord {
  int plusNode = 0;
  int minusNode = 0;
  double nominalValue = 0.0;
  double value = 0.0;  // the working value
  double temperatureFactor = 1.0;
  bool hasModel = false;
  double modelCapacitance = 1.0;  // the model's capacitance multiplier C
  bool nonlinear = false;         // the model gives voltage coefficients
  double vc1 = 0.0;
  double vc2 = 0.0;
  double initialVoltage = 0.0;
  std::unique_ptr<CRPNHeader> valueExpression;  // null for a constant value
  bool valueIsStepTarget = false;
  double lastValue = 0.0;
  int stateIndex = 0;  // the first double of its charge state (four per state)
  double capacitance = 0.0;
  double power = 0.0;
};

int SetupCapacitors(EngineState& state, DeviceList& list);
int LoadCapacitors(EngineState& state, DeviceList& list);
