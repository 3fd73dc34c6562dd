// The DAC converter (a U part of kind DAC, timing model UDAC): its digital inputs, the first the
// most significant, give a code; its output is driven, against its ground node, to
// code / 2^n of the voltage between its reference and its ground node. A changed code ramps
// there linearly over the switching time TSW. The output is a voltage source whose value follows
// the reference: a controlled source of the analog engine with the ramped fraction as its gain.
//
// The inputs are read at the points the time loop accepts (and at the operating point), so a
// digital change reaches the output no earlier than the point it happened at; an X input counts
// half its weight.
#pragma once

#include <string>
#include <vector>

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;

struct DacDevice : DeviceRecord {
  std::string partName;
  int output = 0;
  int reference = 0;
  int ground = 0;
  std::vector<int> inputs;  // digital nodes, the most significant first
  double switchingTime = 1e-8;
  // The code is kept doubled (twice the binary code; an X bit adds half its weight).
  int oldSum = 0;       // where the present transition starts
  int presentSum = 0;   // where it ends
  double start = 0.0;   // when it started
  int branchRow = 0;
  double current = 0.0;

  int BranchRowCount() const override { return 1; }
  void SetFirstBranchRow(int row) override { branchRow = row; }
};

// The doubled code of input levels, the most significant first: a 1 adds 2^(n - i), an X
// 2^(n - 1 - i) (levels as the digital state codes: 3 high, 4 unknown).
int DacInputSum(const std::vector<int>& levels);

// The output's fraction of the reference at a time: the ramp from the old to the present code.
double DacFraction(const DacDevice& dac, double time, bool operating_point);

int SetupDacConverters(EngineState& state, DeviceList& list);
int LoadDacConverters(EngineState& state, DeviceList& list);
// The small-signal stamp: the output follows the reference by the operating point's fraction.
int LoadDacConvertersAc(EngineState& state, DeviceList& list);
// The start of a run (the breakpoint column): every code 0, the transitions at the start time.
int ResetDacDevices(EngineState& state, DeviceList& list, const TransientTimes& times, TimeEventQueue& queue);
// After the digital operating point: the codes taken at once; EngineState::interfaceStateChanged
// set when one changed.
int DacOperatingPointCodes(EngineState& state, DeviceList& list);
// After each accepted point: a changed code starts a transition there, and the end of the ramp
// is queued as a breakpoint.
int EvaluateDacDevices(EngineState& state, DeviceList& list, const AcceptedTimePoint& point);
void DacConverterDcPaths(const DeviceRecord& device, DcPathSink& sink);
