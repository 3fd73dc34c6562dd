#include "platform/system/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(Clock, SecondsAreMillisecondTicksOverAThousandAndNeverGoBack) {
  const uint64_t ticks_before = MillisecondTicks();
  const double seconds = NowSeconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const uint64_t ticks_after = MillisecondTicks();
  EXPECT_GE(seconds, ticks_before / 1000.0);
  EXPECT_LE(seconds, ticks_after / 1000.0);
  EXPECT_GE(ticks_after - ticks_before, 20u);
}

}  // namespace
