// The harnesses linked into the corpus regression program, each under a name of its own (the
// build compiles every fuzz/<name>_fuzz.cpp with its entry point renamed and generates the
// table).
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzHarnessEntry {
  const char* name;  // the harness file's name without _fuzz.cpp
  int (*testOneInput)(const uint8_t* data, size_t size);
};

extern const FuzzHarnessEntry kFuzzHarnesses[];
extern const size_t kFuzzHarnessCount;
