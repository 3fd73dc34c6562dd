// Resistors: a conductance between two nodes, whose value may be an expression evaluated at
// every load (and then tested for settling like any other iterated quantity).
#pragma once

#include "engine/device_kinds.h"
#include <memory>
#include <vector>

#include "engine/device_list_table.h"
#include "expr/expr_compiled.h"

class EngineState;

struct ResistorDevice : DeviceRecord {
  // The fields are ordered so that none leaves a gap (a large circuit holds many records): the
  // nodes and the values the load reads first, the flags together, the coefficients last.
  int plusNode = 0;
  int minusNode = 0;
  double nominalValue = 0.0;
  double value = 0.0;  // the working value
  double temperatureFactor = 1.0;  // from the run's temperature update
  std::unique_ptr<CRPNHeader> valueExpression;  // null for a constant value
  double modelMultiplier = 1.0;  // the model's resistance multiplier R
  double lastValue = 0.0;
  double resistance = 0.0;  // the resistance loaded last
  double current = 0.0;
  double power = 0.0;
  bool hasModel = false;
  bool valueIsStepTarget = false;  // a step entry of the running analysis sets the value
  // Set for the resistors of the circuit's own parts; the resistors the build adds (DC paths,
  // source resistances, coupling helpers) carry no noise.
  bool circuitPart = false;
  // Set for the output resistors of a D/A interface, whose load sets their value at every
  // iteration: the resistor's load reads it from the record each time.
  bool valueSetByInterface = false;
  // The temperature coefficients of the part; a model's TC1 and TC2 fill those not given.
  int tc1Given = 0;
  int tc2Given = 0;
  double tc1 = 0.0;
  double tc2 = 0.0;
  // The RES model's value array (R, TC1, TC2, TCE, NM, then the temperature rows), or null; the
  // temperature update reads it and sets the multiplier from it.
  double* modelValues = nullptr;
};

// What the load reads of each resistor, gathered in list order at the start of an operating
// point, a DC sweep's point and a transient run (EngineState::LoadMayFollowValueChange); every
// other load reads these instead of the records. A resistor with a value expression or a value a
// D/A interface sets is worked out from its record at every load.
struct ResistorLoad {
  ResistorDevice* device = nullptr;
  int plusNode = 0;
  int minusNode = 0;
  double conductance = 0.0;  // 1 / the resistance; unused when worked out from the record
  bool fromRecord = false;
};

struct ResistorLoadFields : DeviceLoadFields {
  std::vector<ResistorLoad> devices;
};

int SetupResistors(EngineState& state, DeviceList& list);
int LoadResistors(EngineState& state, DeviceList& list);
// The small-signal stamps (models/resistor_ac.cpp).
int LoadResistorsAc(EngineState& state, DeviceList& list);
// How the resistors' stamps follow the frequency: fixed, or by device when one has a value
// expression.
AcFrequencyUse ResistorsAcFrequency(DeviceList& list);

// The temperature factor at run temperature `t`: without a model 1 + TC1 dT + TC2 dT^2 with
// dT = t - tnom (each term only when the part gives it); with a model dT = tdev - T_MEASURED, the
// part's coefficients or else the model's, and the model's exponential TCE (1.01^(TCE dT)) when
// the part gives neither. `tdev` is the model's device temperature (its T_MEASURED row filled).
void UpdateResistorTemperature(ResistorDevice& r, double t, double tnom, double tdev);

// The node pairs a device joins at DC (the check that every node reaches ground).
void ResistorDcPaths(const DeviceRecord& device, DcPathSink& sink);
