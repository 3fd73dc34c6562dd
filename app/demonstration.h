// The demonstration player: plays a recorded session of commands in the program's windows.
#pragma once

// Whether a demonstration is playing (many commands are disabled then).
bool DemoPlaying();
// Set by the player when a demonstration starts and when it stops.
void SetDemonstrationPlaying(bool playing);

// Whether the player is handing one of its own input events to the windows. Commands kept from
// the user while a demonstration plays (File New) stay open to the demonstration itself.
bool DemonstrationInputActive();
class DemonstrationInputScope {
 public:
  DemonstrationInputScope();
  ~DemonstrationInputScope();
  DemonstrationInputScope(const DemonstrationInputScope&) = delete;
  DemonstrationInputScope& operator=(const DemonstrationInputScope&) = delete;
};
