// Capacitors: a charge state between two nodes, linear (q = C V) or with the model's voltage
// coefficients (C = Cbase (1 + VC1 V + VC2 V^2)). At an operating point a capacitor stamps
// nothing but its reserved zeros; in a transient run its charge is integrated into an equivalent
// conductance and current.
#pragma once

#include <memory>
#include <vector>

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "expr/expr_compiled.h"

class EngineState;

struct CapacitorDevice : DeviceRecord {
  // The fields are ordered so that none leaves a gap (a large circuit holds many records): the
  // nodes, state and values the load reads first, the flags together, the coefficients last.
  int plusNode = 0;
  int minusNode = 0;
  double nominalValue = 0.0;
  double value = 0.0;  // the working value
  double temperatureFactor = 1.0;  // from the run's temperature update
  std::unique_ptr<CRPNHeader> valueExpression;  // null for a constant value
  double modelCapacitance = 1.0;  // the model's capacitance multiplier C
  int stateIndex = 0;  // the first double of its charge state (four per state)
  bool hasModel = false;
  bool nonlinear = false;            // the model gives voltage coefficients
  bool initialVoltageGiven = false;  // IC= given; else a run without operating point starts from the nodes
  bool valueIsStepTarget = false;
  double vc1 = 0.0;
  double vc2 = 0.0;
  double initialVoltage = 0.0;
  double lastValue = 0.0;
  double capacitance = 0.0;
  double power = 0.0;
  // AC: the capacitance of the last frequency point and the complex current (re, im).
  double acCapacitance = 0.0;
  double acCurrent[2] = {0.0, 0.0};
  // The temperature coefficients of the part; a model's TC1 and TC2 fill those not given.
  int tc1Given = 0;
  int tc2Given = 0;
  double tc1 = 0.0;
  double tc2 = 0.0;
  // The CAP model's value array (C, VC1, VC2, TC1, TC2, then the temperature rows), or null; the
  // temperature update reads it and sets the multiplier and the voltage coefficients from it.
  double* modelValues = nullptr;
};

// What the load reads of each capacitor, gathered in list order at the start of an operating
// point, a DC sweep's point and a transient run (EngineState::LoadMayFollowValueChange); every
// other load reads these instead of the records, but for the voltage coefficients of a nonlinear
// capacitor and the initial voltage of the loads that use it. A capacitor with a value expression
// is worked out from its record at every load.
struct CapacitorLoad {
  CapacitorDevice* device = nullptr;
  int plusNode = 0;
  int minusNode = 0;
  int stateIndex = 0;
  bool valueByExpression = false;
  bool nonlinear = false;
  // The working value times the temperature factor and the model's multiplier; unused with a
  // value expression.
  double baseCapacitance = 0.0;
};

struct CapacitorLoadFields : DeviceLoadFields {
  std::vector<CapacitorLoad> devices;
};

int SetupCapacitors(EngineState& state, DeviceList& list);
int LoadCapacitors(EngineState& state, DeviceList& list);
// The small-signal stamps and the complex currents (models/capacitor_ac.cpp).
int LoadCapacitorsAc(EngineState& state, DeviceList& list);
// How the capacitors' stamps follow the frequency: fixed, or by device when one has a value
// expression.
AcFrequencyUse CapacitorsAcFrequency(DeviceList& list);
int ComputeCapacitorAcCurrents(EngineState& state, DeviceList& list);

// The temperature factor and the linear flag at the model's device temperature `tdev` (its
// T_MEASURED row filled): without a model the factor is 1 and the part's coefficients are
// dropped; with one it is 1 + TC1 dT + TC2 dT^2, dT = tdev - T_MEASURED, from the part's
// coefficients or else the model's. A VC1 or VC2 given and not 0 makes the capacitor nonlinear.
void UpdateCapacitorTemperature(CapacitorDevice& c, double tdev);
