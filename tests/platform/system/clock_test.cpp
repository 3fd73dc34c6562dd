#include "platform/system/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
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

// Both clocks pace alike: due at once, then not again within the interval; an interval started
// by name holds the first Due back; Restart makes the next one due; and the fine and the coarse
// clock lie on one time line (a pacer of either, started together, comes due together).
TEST(UpdatePacer, IsDueFirstThenOncePerIntervalOnEitherClock) {
  for (const PacerClock clock : {PacerClock::kFine, PacerClock::kCoarse}) {
    SCOPED_TRACE(clock == PacerClock::kFine ? "fine" : "coarse");
    UpdatePacer long_interval(3600.0, clock);
    EXPECT_TRUE(long_interval.WouldBeDue());
    EXPECT_TRUE(long_interval.Due());
    EXPECT_FALSE(long_interval.Due());
    EXPECT_FALSE(long_interval.WouldBeDue());
    EXPECT_GT(long_interval.MillisecondsUntilDue(), 3'590'000);
    long_interval.Restart();
    EXPECT_TRUE(long_interval.Due());

    UpdatePacer started(3600.0, clock);
    started.StartInterval();
    EXPECT_FALSE(started.Due());

    UpdatePacer short_interval(0.02, clock);
    EXPECT_TRUE(short_interval.Due());
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(short_interval.MillisecondsUntilDue(), 0);
    EXPECT_TRUE(short_interval.Due());
  }
  UpdatePacer fine(0.05, PacerClock::kFine);
  UpdatePacer coarse(0.05, PacerClock::kCoarse);
  fine.StartInterval();
  coarse.StartInterval();
  EXPECT_LE(std::abs(fine.MillisecondsUntilDue() - coarse.MillisecondsUntilDue()), 20);
}
