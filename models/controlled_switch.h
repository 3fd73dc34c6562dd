// The S (voltage-controlled) and W (current-controlled) switches: a resistance between two nodes
// that is RON beyond the on threshold, ROFF beyond the off threshold, and in between moves
// smoothly (a cubic in the logarithm of the resistance) from one to the other. A switch that
// changes state between two loads has not converged.
#pragma once

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;

// The switch state word.
constexpr int kSwitchOn = 2;
constexpr int kSwitchOff = 3;
constexpr int kSwitchBetween = 8;

struct ControlledSwitch : DeviceRecord {
  int plusNode = 0;
  int minusNode = 0;
  int controlPlus = 0;    // S: the controlling nodes
  int controlMinus = 0;
  int controlBranch = 0;  // W: the branch row whose current controls it
  double ron = 1.0;
  double roff = 1e6;
  double on = 1.0;        // VON (S) or ION (W)
  double off = 0.0;       // VOFF (S) or IOFF (W)
  int state = 0;
  double resistance = 0.0;
  double current = 0.0;
  double power = 0.0;
};

// The resistance at control value x, and the state word it gives.
double SwitchResistance(const ControlledSwitch& sw, double x, int& state);

int SetupSSwitches(EngineState& state, DeviceList& list);
int SetupWSwitches(EngineState& state, DeviceList& list);
int LoadSSwitches(EngineState& state, DeviceList& list);
int LoadWSwitches(EngineState& state, DeviceList& list);
// The small-signal stamp of S and W (models/switches_ac.cpp).
int LoadControlledSwitchesAc(EngineState& state, DeviceList& list);

// The node pairs a device joins at DC (the check that every node reaches ground).
void ControlledSwitchDcPaths(const DeviceRecord& device, DcPathSink& sink);
