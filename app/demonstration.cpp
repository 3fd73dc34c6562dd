#include "app/demonstration.h"

#include "core/file_names.h"

namespace {

bool& PlayingFlag() {
  static bool playing = false;
  return playing;
}

}  // namespace

bool DemonstrationIsPlaying() { return PlayingFlag(); }

void SetDemonstrationPlaying(bool playing) {
  PlayingFlag() = playing;
  // The circuits a demonstration opens do not go on the recent-file list.
  SetDemoPlaybackActive(playing);
}
