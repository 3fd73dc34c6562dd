#include "platform/system/clock.h"

#include <chrono>

uint64_t MillisecondTicks() {
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

double NowSeconds() { return static_cast<double>(MillisecondTicks()) / 1000.0; }
