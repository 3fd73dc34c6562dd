// Opamps as the engine stamps them, by the model's LEVEL: level 1 is one transconductance stage
// from the inputs to the output; level 2 three stages through two internal nodes, the first one
// slew-limited outside the operating point; level 3 is built of other devices and stamps nothing
// of its own.
#pragma once

#include "engine/device_list_table.h"

class EngineState;
struct Capacitor;

struct Opamp : DeviceRecord {
  double level = 1.0;  // the model's LEVEL (rounded when used)
  int inputPlus = 0;
  int inputMinus = 0;
  int output = 0;
  int internal1 = 0;  // level 2: the nodes between the stages
  int internal2 = 0;
  double stageConductance = 0.0;  // G of each stage, computed when the opamp is built
  double openLoopGain = 200000.0;  // the model's A
  double slewRatePlus = 0.0;       // SRP
  double slewRateMinus = 0.0;      // SRN
  const Capacitor* compensation = nullptr;  // level 2: the internal compensation capacitor
  const double* linkedOutputs[2] = {nullptr, nullptr};  // level 3: its two output devices' values
  int stateWord = 0;
};

int SetupOpamps(EngineState& state, DeviceList& list);
int LoadOpamps(EngineState& state, DeviceList& list);
