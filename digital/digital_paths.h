// The signal paths of a circuit's digital part, for the path-delay view: chains of devices that
// start at a source device (a stimulus, a flip-flop or a latch) and run from output node to
// reading device through gates only, each with its accumulated propagation delays.
#pragma once

#include <cstdint>
#include <vector>

#include "digital/digital_engine.h"
#include "digital/digital_run_preparation.h"

// One path: device numbers, the source first.
using DigitalPath = std::vector<int32_t>;

// Whether a device starts paths: a stimulus (STIM, FSTIM, DIGITAL SWITCH, DIGITAL STATE) or a
// device timed as a flip-flop or latch.
bool IsPathSourceDevice(const DigitalDevice& device);
// Whether a path may run through a device: one timed as a gate or tri-state gate.
bool IsPathGateDevice(const DigitalDevice& device);

// The paths found and whether the walk stopped early for want of memory (the paths found until
// then are kept).
struct DigitalPathList {
  std::vector<DigitalPath> paths;
  bool outOfMemory = false;
};

// Every path from every source device, sources in number order.
DigitalPathList BuildAllPaths(const DigitalTables& tables);
// Every path starting at device `from` (any device; one without outputs gives none).
DigitalPathList DigitalPathsFrom(const DigitalTables& tables, int32_t from);
// Every distinct path from device `from` that reaches device `to`, cut where it reaches it.
DigitalPathList DigitalPathsBetween(const DigitalTables& tables, int32_t from, int32_t to);

// A path's delays in seconds: `rising` for its last output going high, `falling` for it going
// low.
struct DigitalPathDelay {
  double rising = 0.0;
  double falling = 0.0;
};

// The tick length the path delays are worked out with: the stop time is 1 us, so one tick is
// 1 fs. Converts every device's timing into ticks with it.
void PreparePathDelayTicks(DigitalEngine& engine, const DigitalTimingScale& scale);
// The sums of the stage delays of the path's devices, for its source output going to 0 and to 1
// (each inverting device inverts the level on the way).
DigitalPathDelay PathDelays(const DigitalEngine& engine, const DigitalPath& path);
