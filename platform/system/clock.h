// The program's clock for timing runs and files: a monotonic millisecond count from an
// arbitrary start (on Linux, the system's boot), unaffected by changes of the wall-clock time.
#pragma once

#include <cstdint>

// Milliseconds on the monotonic clock. 64 bits wide, so it does not wrap while the program runs
// and a duration taken across days stays correct.
uint64_t MillisecondTicks();

// MillisecondTicks in seconds (divided by 1000.0), for run and setup times.
double NowSeconds();

// Paces work worth doing only a few tens of times a second however often a loop asks for it
// (repainting a status text or a curve while a run goes on): Due is true at its first call and
// then whenever the interval has passed since it was last true. Reading the monotonic clock
// costs some tens of nanoseconds, so a loop may ask at every step.
//
// A pacer on the coarse clock reads the monotonic clock as the system's timer tick last set it
// (a resolution of a few milliseconds, about a tenth of the cost to read): for intervals of
// tens of milliseconds asked for at every Newton iteration of a run, where the fine clock's
// reads add up to a visible share of the run.
enum class PacerClock { kFine, kCoarse };

class UpdatePacer {
 public:
  explicit UpdatePacer(double interval_seconds, PacerClock clock = PacerClock::kFine);
  bool Due();
  // Whether Due would be true now, without starting a new interval.
  bool WouldBeDue() const;
  // The milliseconds until Due is true (0 when it is due now).
  int MillisecondsUntilDue() const;
  // Makes the next Due true.
  void Restart() { next_nanoseconds_ = 0; }
  // Starts an interval now: Due is first true once it has passed.
  void StartInterval();

 private:
  int64_t Now() const;

  int64_t interval_nanoseconds_;
  int64_t next_nanoseconds_ = 0;
  PacerClock clock_;
};
