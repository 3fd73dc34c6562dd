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
