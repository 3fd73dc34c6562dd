/*
 * Equal indexes mean an empty ring, so it holds at most 1199 events, and the write that would make
 * them meet empties it.
 */
#include "app/playback_ring.h"

bool PlaybackRing::QueuePlaybackEvent(DemoWindow window, int message, int paramL, int paramH, int delay) {
  events_[static_cast<size_t>(write_)] = {message, paramL, paramH, delay, window};
  write_ = write_ == kPlaybackRingSize - 1 ? 0 : write_ + 1;
  if (write_ != read_) return true;
  Clear();
  return false;
}

void PlaybackRing::Advance() {
  if (Empty()) return;
  read_ = read_ == kPlaybackRingSize - 1 ? 0 : read_ + 1;
}
