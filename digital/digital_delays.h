// Propagation delays: the tick at which a new output value takes effect, by the device's model
// type and delay mode (minimum, typical, maximum, or worst case with an ambiguous level from the
// minimum to the maximum delay), scheduled through ScheduleOutputChange.
#pragma once

#include <array>
#include <cstdint>

#include "digital/digital_engine.h"

// The first parameter index of the triplet that times a transition [previous level][new level]:
// 0 TPLH, 3 TPHL, 6 TPLZ, 9 TPHZ, 12 TPZL, 15 TPZH, 18 none.
extern const std::array<std::array<uint8_t, 8>, 8> TransitionDelayClass;

// The delay of a transition in the given column (0 minimum, 1 typical, 2 maximum).
int32_t DelayLookup(const DigitalDevice& device, DigitalState previous, DigitalState value, int low, int high,
                    int column);

// Schedules the change of node to value through the device's delay routine. Returns 0 or an
// error of the queue.
int ScheduleDelayedChange(DigitalEngine& engine, int64_t tick, int low, int high, int32_t node, int32_t device,
                          DigitalState value, int variant);

// The ticks device takes to bring its output to `level` (0 or 3) from the other level, as a
// path through it is timed: gates, tri-state gates and devices without a timing model by their
// gate delays, flip-flops and latches by their clock-to-output delays, in the device's delay
// mode (worst case taken as maximum); every other model type takes 0.
int32_t PathStageDelay(const DigitalDevice& device, int level);
