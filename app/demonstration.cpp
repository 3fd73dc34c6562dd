#include "app/demonstration.h"

#include "core/file_names.h"

namespace {

bool& PlayingFlag() {
  static bool playing = false;
  return playing;
}

// Nested when an event opens a dialog whose loop hands out more of the player's events.
int& InputDepth() {
  static int depth = 0;
  return depth;
}

}  // namespace

bool DemoPlaying() { return PlayingFlag(); }

void SetDemonstrationPlaying(bool playing) {
  PlayingFlag() = playing;
  // The circuits a demonstration opens do not go on the recent-file list.
  SetDemoPlaybackActive(playing);
}

bool DemonstrationInputActive() { return PlayingFlag() && InputDepth() > 0; }

DemonstrationInputScope::DemonstrationInputScope() { ++InputDepth(); }
DemonstrationInputScope::~DemonstrationInputScope() { --InputDepth(); }
