// Runs the digital engine by itself through its queued events: the operating-point settle, then
// one settle per event tick up to a stop tick, every settled tick accepted at once. The event
// loop of a circuit whose digital part does not meet analog nodes, and of the benchmarks.
#pragma once

#include <cstdint>
#include <vector>

#include "digital/digital_engine.h"

// A node's state after the settle of a tick.
struct DigitalChange {
  int64_t tick = 0;
  int32_t node = 0;
  DigitalState state = 0;
};

// Settles the operating point and every event tick up to stop_tick. When `changes` is given,
// each tick appends the nodes whose state it changed, in the order they first changed. Returns
// 0, 14190 (a tick or the operating point did not settle within ITL1 passes) or an error.
// `settled_ticks` (when given) gets the count of settles run.
int RunDigitalEvents(DigitalEngine& engine, int64_t stop_tick, std::vector<DigitalChange>* changes,
                     int64_t* settled_ticks = nullptr);
