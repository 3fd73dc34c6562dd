// What the small-signal stamps of the independent sources share.
#pragma once

class EngineState;

// While the adjoint system is stamped, a source between the noise input pair (either order)
// leaves the magnitude of its phasor as the noise input gain.
void NoteNoiseInputGain(EngineState& state, int plus, int minus, double magnitude);
