// The two device passes of every AC and noise frequency point: the small-signal stamps of every
// device kind into the complex matrix and right-hand side, and, after a solve, the complex
// terminal currents the kinds keep. Both walk the device kinds in a fixed order, so that every
// pass makes the calls of the first (engine/ac_stamps.h).
#pragma once

class EngineState;

// Clears the complex right-hand side (and the matrix values, once the first pass recorded its
// elements), then runs each kind's small-signal stamps in turn, stopping at the first error.
// While the state keeps the fixed stamps (an AC run's frequency points), the matrix restores the
// entries the frequency does not change (stamped once at omega = 1, the imaginary parts scaled
// by omega) in place of the clearing, and only the kinds and devices whose stamps change with
// the frequency stamp again (AcFrequencyUse, engine/device_kinds.h). A
// kind with devices but no stamps fails with "Devices of the kind ... cannot be simulated yet.".
// While the stamps are transposed (the noise analysis's adjoint system) the excitation the
// sources stamped is moved to the state's excitation vector and the right-hand side becomes -1
// at the first output node and +1 at the second. Returns 0 or the first error.
int LoadAcDevices(EngineState& state);

// After a solve of the plain (not transposed) system: each kind that keeps complex terminal
// currents computes them from the solution. Does nothing while the stamps are transposed.
// Returns 0 or the first error.
int ComputeAcDeviceCurrents(EngineState& state);
