// The transient breakpoints of the value expressions of devices (function and Laplace sources,
// resistors, capacitors, inductors): an STP or IMPULSE at a known time must be a time point of
// the run, or the time steps would jump over it.
#pragma once

#include "engine/device_kinds.h"

struct CRPNHeader;

// Queues the breakpoints of one expression (nothing for a null one). 0 or the queue's error.
int QueueExpressionBreakpoints(const CRPNHeader* expression, TimeEventQueue& queue);

int QueueFunctionSourceBreakpoints(EngineState& state, DeviceList& list, const TransientTimes& times,
                                   TimeEventQueue& queue);
int QueueResistorExpressionBreakpoints(EngineState& state, DeviceList& list, const TransientTimes& times,
                                       TimeEventQueue& queue);
int QueueCapacitorExpressionBreakpoints(EngineState& state, DeviceList& list, const TransientTimes& times,
                                        TimeEventQueue& queue);
int QueueInductorExpressionBreakpoints(EngineState& state, DeviceList& list, const TransientTimes& times,
                                       TimeEventQueue& queue);
