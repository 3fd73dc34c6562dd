#include "core/random_generator.h"

#include "core/program_state.h"

namespace {

// The generator's state; the sequence starts from 1 until it is seeded.
constexpr uint32_t kStartState = 1;
thread_local uint32_t state = kStartState;

const ProgramStateJoin kRandomStateJoin([] { state = kStartState; });

}  // namespace

void SeedRandom(uint32_t seed) { state = seed; }

int32_t NextRandom() {
  state = state * 1103515245u + 12345u;
  return static_cast<int32_t>((state >> 16) & 0x7FFF);
}

double NextRandomUniform() { return static_cast<double>(NextRandom()) / kRandomMax; }
