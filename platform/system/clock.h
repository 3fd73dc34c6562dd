// The program's clock for timing runs and files: a monotonic millisecond count from an
// arbitrary start (on Linux, the system's boot), unaffected by changes of the wall-clock time.
#pragma once

#include <cstdint>

// Milliseconds on the monotonic clock. 64 bits wide, so it does not wrap while the program runs
// and a duration taken across days stays correct.
uint64_t MillisecondTicks();

// MillisecondTicks in seconds (divided by 1000.0), for run and setup times.
double NowSeconds();
