// The program's one random number generator: a linear congruential generator over 32 bits,
// x = x * 1103515245 + 12345, giving bits 16 to 30 of x (0 to 32767). RND and the Monte Carlo
// runs both draw from it, so a seed reproduces a whole series of runs. Start-up seeds it once
// from the millisecond tick count.
#pragma once

#include <cstdint>

constexpr int32_t kRandomMax = 32767;

// Sets the generator's state.
void SeedRandom(uint32_t seed);

// The next number, 0 to 32767.
int32_t NextRandom();

// The next number divided by 32767: 0 to 1, both included.
double NextRandomUniform();
