#include "platform/system/clock.h"

#include <chrono>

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

}  // namespace

UpdatePacer::UpdatePacer(double interval_seconds)
    : interval_nanoseconds_(static_cast<int64_t>(interval_seconds * 1e9)) {}

bool UpdatePacer::Due() {
  const int64_t now = MonotonicNanoseconds();
  if (now < next_nanoseconds_) return false;
  next_nanoseconds_ = now + interval_nanoseconds_;
  return true;
}

void UpdatePacer::StartInterval() { next_nanoseconds_ = MonotonicNanoseconds() + interval_nanoseconds_; }

bool UpdatePacer::WouldBeDue() const { return MonotonicNanoseconds() >= next_nanoseconds_; }

int UpdatePacer::MillisecondsUntilDue() const {
  const int64_t left = next_nanoseconds_ - MonotonicNanoseconds();
  return left <= 0 ? 0 : static_cast<int>((left + 999'999) / 1'000'000);
}
