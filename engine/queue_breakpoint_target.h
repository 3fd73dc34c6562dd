// The breakpoints of STP and IMPULSE in expressions, scheduled into a run's time event queue:
// each time is turned into the queue's tick, and a tick outside the run is dropped.
#pragma once

#include "core/error_codes.h"
#include "engine/time_event_queue.h"
#include "expr/expr_functions_breakpoints.h"

inline BreakpointTarget QueueBreakpointTarget(TimeEventQueue& queue) {
  BreakpointTarget target;
  target.timeOrigin = queue.base.offset;
  target.timeUnit = queue.base.unit;
  target.schedule = [&queue](int64_t tick) {
    if (tick < 0 || tick > static_cast<int64_t>(queue.base.finalTick)) return kOk;
    return queue.ScheduleBreakpoint(static_cast<uint32_t>(tick));
  };
  return target;
}
