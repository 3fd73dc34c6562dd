// The demonstration player: plays a recorded session of commands in the program's windows.
#pragma once

// Whether a demonstration is playing (many commands are disabled then).
bool DemonstrationIsPlaying();
// Set by the player when a demonstration starts and when it stops.
void SetDemonstrationPlaying(bool playing);
