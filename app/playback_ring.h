// The ring of synthetic input events a demonstration feeds to the program: 1200 entries, each
// one event (message, two parameters, the delay in milliseconds before it is handed out, the
// window it goes to). The interpreter writes commands' events at the write index; the hook hands
// them out from the read index.
#pragma once

#include <array>
#include <cstddef>

// Messages of the events, as the recorded scripts name them.
constexpr int kMessageKeyDown = 0x0100;
constexpr int kMessageKeyUp = 0x0101;
constexpr int kMessageSysKeyDown = 0x0104;
constexpr int kMessageSysKeyUp = 0x0105;
constexpr int kMessageMouseMove = 0x0200;
constexpr int kMessageLButtonDown = 513;
constexpr int kMessageLButtonUp = 514;
constexpr int kMessageRButtonDown = 516;
constexpr int kMessageRButtonUp = 517;

// A window as the player names it (the windowed layer's widget).
using DemoWindow = void*;

struct PlaybackEvent {
  int message = 0;
  int paramL = 0;  // mouse: screen x; keys: scan code << 8 | virtual key
  int paramH = 0;  // mouse: screen y
  int delay = 0;   // milliseconds before the event is handed out
  DemoWindow window = nullptr;
};

constexpr int kPlaybackRingSize = 1200;

class PlaybackRing {
 public:
  // Writes an event; false when the ring became full (both indexes then go back to 0 and what
  // it held is dropped: the caller ends the playback).
  bool QueuePlaybackEvent(DemoWindow window, int message, int paramL, int paramH, int delay);
  bool Empty() const { return read_ == write_; }
  PlaybackEvent& Front() { return events_[static_cast<size_t>(read_)]; }
  void Advance();
  void Clear() { read_ = write_ = 0; }

 private:
  std::array<PlaybackEvent, kPlaybackRingSize> events_{};
  int read_ = 0;
  int write_ = 0;
};
