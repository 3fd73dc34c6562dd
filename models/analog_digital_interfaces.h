// The devices where the analog engine meets the digital one. An A/D interface (an O part, model
// DOUTPUT) reads the voltage of its analog node against its reference node and drives its
// digital node with the state whose voltage range holds it; ranges that overlap keep the present
// state (hysteresis). An D/A interface (an N part, model DINPUT) drives its analog node through
// two resistors, to its low-level and to its high-level node, whose values move linearly over
// the switching time of the state its digital node takes.
//
// The analog run meets them in its passes: the A/D interfaces' load notes a threshold crossed
// inside a step and asks for the step to be cut there; after every accepted point the A/D
// interfaces hand their states to the digital engine and the D/A interfaces start the
// transitions of their changed states and bound the next step while one ramps. The digital
// engine reaches them only through the states of its nodes, read at accepted points, so a
// digital change comes back to the analog side no earlier than the next point.
#pragma once

#include <string>
#include <vector>

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;
struct ResistorDevice;

// One named state of a DOUTPUT model: its letter and the voltages [low, high) it is read from.
struct AtoDStateRange {
  char letter = '0';
  double low = 0.0;
  double high = 0.0;
};

// One named state of a DINPUT model: its letter, its switching time, and the resistances to the
// low-level and the high-level node.
struct DtoAStateDrive {
  char letter = '0';
  double switchingTime = 0.0;
  double lowResistance = 0.0;
  double highResistance = 0.0;
};

struct AtoDInterface : DeviceRecord {
  // What every iteration's search reads comes first, in the record's first cache line.
  int analogNode = 0;
  int referenceNode = 0;
  int present = 0;   // the state the digital node was given
  int found = 0;     // the state the last search found
  // The range of the present state, beside it in the record: the search tests it first.
  double presentLow = 0.0;
  double presentHigh = -1.0;  // an empty range until a state is taken
  int digitalNode = 0;
  char outsideLetter = 0;  // SXNAME; 0 when not given
  bool warned = false;  // a voltage outside every state was reported (once, until a state holds
                        // the voltage again)
  std::vector<AtoDStateRange> states;  // up to the first empty name
  std::string partName;        // for the messages and warnings
  std::string analogNodeName;  // for the warnings
};

struct DtoAInterface : DeviceRecord {
  std::string partName;
  int analogNode = 0;
  int lowNode = 0;
  int highNode = 0;
  int digitalNode = 0;
  std::vector<DtoAStateDrive> states;
  int initialState = -1;  // the part's IS= letter's state; -1 for none
  int present = 0;
  int previous = -1;
  ResistorDevice* low = nullptr;   // between the low-level node and the analog node
  ResistorDevice* high = nullptr;  // between the high-level node and the analog node
  double switchingTime = 1e-10;
  double start = 0.0;  // the time the present transition started
  double lowStart = 0.0, lowTarget = 0.0;
  double highStart = 0.0, highTarget = 0.0;
};

// The state of a DOUTPUT model that a voltage falls in, searched from `present` round the list
// once: the first whose range holds v; else the SXNAME state (`outside` not 0), else the one whose
// range's middle is nearest. `inside` tells whether a range held v. -1 for a model without states.
int FindAtoDState(const std::vector<AtoDStateRange>& states, char outside, int present, double v, bool& inside);

// The load pass of each kind: the A/D interfaces look for threshold crossings inside the step,
// the D/A interfaces set their resistors' values for the present time (before the resistors
// load).
int LoadAtoDInterfaces(EngineState& state, DeviceList& list);
int LoadDtoAInterfaces(EngineState& state, DeviceList& list);

// The start of a run (the breakpoint column, which every run calls before its operating point):
// each interface takes its start state (X, else 0; for D/A the part's initial state first).
// 15033 or 15034 for a model with neither.
int ResetAtoDInterfaces(EngineState& state, DeviceList& list, const TransientTimes& times, TimeEventQueue& queue);
int ResetDtoAInterfaces(EngineState& state, DeviceList& list, const TransientTimes& times, TimeEventQueue& queue);

// The A/D interfaces give the digital engine their states: every one after the analog
// operating point (for the digital one that follows), and at each point the time loop accepts
// the ones that changed (before the point is output, so the changes show at the point where the
// threshold was crossed).
int AtoDStatesToDigital(EngineState& state, DeviceList& list);
// After the digital operating point the D/A interfaces take the digital states at once (no ramp)
// and set EngineState::interfaceStateChanged when one changed.
int DtoAOperatingPointStates(EngineState& state, DeviceList& list);

// After every accepted time point the D/A interfaces start the transitions of changed states and
// lower EngineState::interfaceNextBreak while one ramps.
int AcceptDtoAInterfaces(EngineState& state, DeviceList& list, const AcceptedTimePoint& point);
