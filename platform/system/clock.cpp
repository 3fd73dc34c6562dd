/*
 * Reads the steady clock in milliseconds, seconds or nanoseconds and paces repeated work against
 * it. A pacer holds one deadline in nanoseconds: asking whether work is due moves the deadline on
 * only when the answer is yes, while the other queries just read it.
 */
#include "platform/system/clock.h"

#include <chrono>

#include <time.h>

uint64_t MillisecondTicks() {
  const auto since_start = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_start).count());
}

double NowSeconds() { return static_cast<double>(MillisecondTicks()) / 1000.0; }

namespace {

int64_t MonotonicNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The monotonic clock as of the last timer tick (the same time line as steady_clock's).
int64_t CoarseMonotonicNanoseconds() {
#ifdef CLOCK_MONOTONIC_COARSE
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) == 0) {
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + static_cast<int64_t>(now.tv_nsec);
  }
#endif
  return MonotonicNanoseconds();
}

}  // namespace

UpdatePacer::UpdatePacer(double interval_seconds, PacerClock clock)
    : interval_nanoseconds_(static_cast<int64_t>(interval_seconds * 1e9)), clock_(clock) {}

int64_t UpdatePacer::Now() const {
  return clock_ == PacerClock::kCoarse ? CoarseMonotonicNanoseconds() : MonotonicNanoseconds();
}

bool UpdatePacer::Due() {
  const int64_t now = Now();
  if (now < next_nanoseconds_) return false;
  // Counted from now, not from the old deadline, so a late caller gets one true result and no
  // burst: with a 50 ms interval, a deadline of 100 asked at 230 becomes 280.
  next_nanoseconds_ = now + interval_nanoseconds_;
  return true;
}

void UpdatePacer::StartInterval() { next_nanoseconds_ = Now() + interval_nanoseconds_; }

bool UpdatePacer::WouldBeDue() const { return Now() >= next_nanoseconds_; }

int UpdatePacer::MillisecondsUntilDue() const {
  const int64_t left = next_nanoseconds_ - Now();
  // Rounds up, so that a caller who waits this long does not wake early: 1 ns left gives 1 ms,
  // 1,000,001 ns give 2.
  return left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
}
