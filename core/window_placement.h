// A window's saved place on the screen, as settings and circuit files keep it: the window
// system's placement record with its length, flags, show command, minimised and maximised
// positions and the normal (restored) rectangle.
#pragma once

#include <cstdint>

struct IntRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct IntPoint {
  int32_t x = 0;
  int32_t y = 0;
};

// The length a placement carries when it holds a real place; 0 marks one that must not be applied.
constexpr int32_t kWindowPlacementLength = 44;

struct WindowPlacement {
  int32_t length = 0;
  int32_t flags = 0;
  int32_t show_command = 0;
  IntPoint min_position;
  IntPoint max_position;
  IntRect normal;
};
