// The operating point of a circuit whose analog part meets a digital part. The two engines take
// turns across the interfaces: the A/D interfaces and ADCs give the digital nodes their states,
// the digital engine settles, the D/A interfaces and DACs take its states, and while one of them
// changed its drive the analog operating point is found again. The transient run does this at
// its start; the DC sweep at every point and the AC analysis at its operating point do the same,
// starting from the digital part's initial states and its stimuli's first values.
#pragma once

#include <functional>

#include "engine/device_kinds.h"

class EngineState;
class RunContext;
class TimeEventQueue;

// Runs one of the digital exchange columns (toDigital or fromDigital) over the kinds that have
// it. 0 or the first error.
int ExchangeWithDigital(EngineState& state, DeviceListPass DeviceKindRow::*column);

// Whether the run's circuit has a digital part or a device that meets one.
bool CircuitHasDigitalPart(const RunContext& run);

// Before the operating points of an analysis that is no transient run: the kinds that exchange
// states with the digital engine take their start states, and the digital part its initial
// states with the first value of each stimulus (queued at tick 0 of `queue`, which the caller
// keeps while the analysis runs). 0 or an error.
int PrepareDigitalOperatingPoints(EngineState& state, TimeEventQueue& queue);

// After the analog operating point: turns until no D/A interface or DAC changes (at most ITL1
// turns; the last one stands), `solve` finding the analog operating point again after each
// change. A digital part that does not settle is reported with `at` (the time or sweep value)
// and ends the run (15055); 0, or solve's or an exchange's error.
int SettleMixedOperatingPoint(EngineState& state, double at, const std::function<int()>& solve);
