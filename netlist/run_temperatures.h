// The temperature of a run: before each run at a temperature, every model object's values are
// moved to the run temperature and every device's working values follow its model (the
// temperature factors of resistors, capacitors and inductors, the junction values of diodes and
// transistors, the cores).
#pragma once

class EngineState;

// Brings the models and devices of the built circuit to `celsius`. Returns 0 or an error code
// after its message.
int UpdateRunTemperatures(EngineState& state, double celsius);
