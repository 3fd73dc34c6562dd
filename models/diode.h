// Diodes: a pn junction with a series resistance, in two levels chosen by the model's LEVEL.
// Level 1 is the classic SPICE2 diode with a leakage resistance RL; level 2 adds a recombination
// current, high-injection roll-off and a two-term breakdown current. Both share the depletion and
// diffusion charge, junction-voltage limiting, GMIN across the junction, the bypass of a diode
// whose voltage has not moved and the current convergence test.
#pragma once

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;

// Non-convergence reasons of a diode: the junction voltage was limited, or the current did not
// follow the linear prediction of the last iteration.
constexpr int kNonConvergenceDiodeJunction = 6;
constexpr int kNonConvergenceDiodeCurrent = 7;

// The diode's condition, as the schematic shows it.
constexpr int kDiodeConditionOn = 2;
constexpr int kDiodeConditionOff = 3;
constexpr int kDiodeConditionZener = 5;

struct DiodeDevice : DeviceRecord {
  // The record's own values a non-convergence report prints after an entry of the code.
  void NonConvergenceValues(int code, std::span<double, 4> values) const override;
  const void* component = nullptr;  // the circuit part it was built from, or null
  int anodeNode = 0;
  int cathodeNode = 0;
  int internalAnodeNode = 0;  // the anode side of the junction (anodeNode without RS)
  // The model's value array (parameter rows, then the derived slots of model_temperature.h).
  const double* model = nullptr;
  int off = 0;
  int index = 0;
  double area = 1.0;
  int icGiven = 0;
  double initialVoltage = 0.0;
  int stateIndex = 0;  // the first double of its charge state (four per state)
  double vd = 0.0;
  double id = 0.0;
  double idImag = 0.0;
  double idCopy = 0.0;
  double gd = 0.0;
  double junctionCap = 0.0;
  int condition = 0;
  double pd = 0.0;
  double ps = 0.0;
};

int SetupDiodes(EngineState& state, DeviceList& list);
int LoadDiodes(EngineState& state, DeviceList& list);

// The small-signal stamps (models/diode_ac.cpp): the junction conductance and capacitance and the
// series conductance; the complex junction currents after a solve; the shot, flicker and
// series-resistance noise.
int LoadDiodesAc(EngineState& state, DeviceList& list);
// The diodes' stamps are fixed: the conductance and capacitance of the operating point.
AcFrequencyUse DiodesAcFrequency(DeviceList& list);
int ComputeDiodeAcCurrents(EngineState& state, DeviceList& list);
int AddDiodeNoise(EngineState& state, DeviceList& list);

// The node pairs a device joins at DC (the check that every node reaches ground).
void DiodeDcPaths(const DeviceRecord& device, DcPathSink& sink);
