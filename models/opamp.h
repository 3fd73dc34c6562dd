// Opamps as the engine stamps them, by the model's LEVEL: level 1 is one transconductance stage
// from the inputs to the output; level 2 three stages through two internal nodes, the first one
// slew-limited outside the operating point; level 3 is built of other devices and stamps nothing
// of its own.
#pragma once

#include <array>
#include <string>

#include "engine/device_list_table.h"

class EngineState;
struct CapacitorDevice;

// The element slots of an opamp: what level 1 and 2 build of ordinary devices (the output
// resistor; the stage capacitors and resistors) and the elements of the level-3 macro. A level-2
// opamp keeps its first stage's capacitor and resistor in the C1 and RC1 slots, the second
// stage's in CE and RC2, its output resistor in RE1; a level-1 opamp its output resistor in RC1.
enum OpampElement : int {
  kOpampTailSource = 0, kOpampVc, kOpampVe, kOpampVlp, kOpampVln, kOpampF1, kOpampGcm, kOpampGa,
  kOpampC1, kOpampCe, kOpampC2, kOpampRc1, kOpampRc2, kOpampRe1, kOpampRe2, kOpampRe, kOpampRp,
  kOpampR2, kOpampRo2, kOpampRoutAc, kOpampJ1, kOpampJ2, kOpampD5, kOpampQ1, kOpampQ2, kOpampD3,
  kOpampD4, kOpampElementCount
};

struct OpampDevice : DeviceRecord {
  double level = 1.0;  // the model's LEVEL (rounded when used)
  // The OPA model's value array (models/opamp_model_check.h's opamp_slot), or null: the run's
  // set-up then keeps the values the opamp was built with.
  double* model = nullptr;
  std::string partName;  // names the opamp in the messages of its model check
  std::array<DeviceRecord*, kOpampElementCount> elements{};
  int plusInput = 0;
  int minusInput = 0;
  int outputNode = 0;
  int stageNode1 = 0;  // level 2: the nodes between the stages
  int stageNode2 = 0;
  double stageGm = 0.0;  // G of each stage, computed when the opamp is built
  double openLoopGain = 200000.0;  // the model's A
  double slewRatePlus = 0.0;       // SRP
  double slewRateMinus = 0.0;      // SRN
  const CapacitorDevice* compensation = nullptr;  // level 2: the internal compensation capacitor
  const double* linkedOutputs[2] = {nullptr, nullptr};  // level 3: its two output devices' values
  int stateWord = 0;
};

int SetupOpamps(EngineState& state, DeviceList& list);
int LoadOpamps(EngineState& state, DeviceList& list);
// The small-signal stamps of levels 1 and 2 (models/opamp_ac.cpp).
int LoadOpampsAc(EngineState& state, DeviceList& list);

// The message of a level-2 opamp whose second pole would need a capacitor not above 0.
constexpr int kOpampNegativeC2Message = 15015;

// Readies an opamp's elements for a run at `celsius` from its model. Level 1: the stage
// transconductance A / R (R = ROUTAC + ROUTDC). Level 2: the two pole capacitors, the three
// resistors R and the stage transconductance A^(1/3) / R; 15015 when the second pole's
// capacitor is not above 0. Level 3: the model check (CheckOpampModel, whose error comes back with
// nothing written), then the macro's values into its resistors, capacitors and sources; `macro`
// keeps the 25 values for the models of the macro's diode and transistors, which the caller
// writes. The returned id's text is pending.
int SetupOpampForRun(OpampDevice& op, double celsius, double tnom, double gmin,
                     std::array<double, 25>& macro);
