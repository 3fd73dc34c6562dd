// The schematic switch component: on or off by the present time, a control voltage or the
// current of a controlling device, between two limits; on and off each have their conductance.
#pragma once

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;

constexpr int kSwitchByTime = 1;
constexpr int kSwitchByVoltage = 2;
constexpr int kSwitchByCurrent = 3;

struct SwitchDevice : DeviceRecord {
  int plusNode = 0;
  int minusNode = 0;
  int controlKind = kSwitchByTime;
  int control1 = 0;  // voltage control: the value is v(control2) - v(control1)
  int control2 = 0;
  int controlBranch = 0;  // current control: the controlling device's branch row
  double firstLimit = 0.0;
  double secondLimit = 0.0;
  double onConductance = 0.0;
  double offConductance = 0.0;
  int state = 0;
  double resistance = 0.0;
  double current = 0.0;
  double power = 0.0;
};

// Whether the control value puts the switch on: with first < second while first <= x <= second,
// with first > second while x <= second or x >= first; never with equal limits.
bool SchematicSwitchOn(double first, double second, double x);

int SetupSwitches(EngineState& state, DeviceList& list);
int LoadSwitches(EngineState& state, DeviceList& list);
// The small-signal stamp (models/switches_ac.cpp).
int LoadSwitchesAc(EngineState& state, DeviceList& list);

// The node pairs a device joins at DC (the check that every node reaches ground).
void SchematicSwitchDcPaths(const DeviceRecord& device, DcPathSink& sink);
