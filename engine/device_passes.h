// The two passes over every device: the set-up pass, in which each device reserves the matrix
// elements it will ever touch, and the load pass, run once per Newton iteration, which clears the
// right-hand side (and the matrix values), derives the mode flags the device routines read, and
// calls each kind's load routine in a fixed order. Both passes visit the kinds, the devices of a
// kind and the elements of a device in the same order, which is what lets a load take its
// elements from the element cursor without any search.
#pragma once

class EngineState;

// Reserves every device's elements (after emptying the element list); returns 0 or the first
// error.
int SetupAllDevices(EngineState& state);
// One load of every device; returns 0 or an error code (15055 after a device reported a fatal
// error, 15060 after a floating-point fault).
int LoadAllDevices(EngineState& state);
// Lifts every bound on the next time step (the devices' growth bounds, the A/D interfaces'
// crossing); the load pass starts with it and its devices lower them.
void ResetDeviceStepBound(EngineState& state);
// The kinds' convergence tests after a transient solve (the kinds that test in their load have
// none): the number of devices that failed, also added to the state's non-convergence count.
int TestDeviceConvergence(EngineState& state);
// Frees what a run built: the device lists, the matrix with its element list and the vectors.
void FinishSimulationRun(EngineState& state);
