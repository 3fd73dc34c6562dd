#include "core/random_generator.h"

namespace {

uint32_t state = 1;

}  // namespace

void SeedRandom(uint32_t seed) { state = seed; }

int32_t NextRandom() {
  state = state * 1103515245u + 12345u;
  return static_cast<int32_t>((state >> 16) & 0x7FFF);
}

double NextRandomUniform() { return static_cast<double>(NextRandom()) / kRandomMax; }
