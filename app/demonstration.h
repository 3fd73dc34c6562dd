// The demonstration player: plays a recorded session of commands in the program's windows.
#pragma once

// Whether a demonstration is playing.
bool DemonstrationIsPlaying();
