// The per-point value arrays of a DSP expression (FFT, HARM, CMUL ...). The plot window that
// owns the expression owns this context: while recording, the evaluator stores the value of
// every value-pushing op at each point; while replaying, the plot window's DSP engine has
// applied the function to the stored arrays and the evaluator reads the results back.
#pragma once

#include <array>
#include <vector>

#include "core/real_complex_math.h"

constexpr int kVectorBlockSize = 64;
using ComplexBlock = std::array<Complex, kVectorBlockSize>;

struct ExprVectorContext {
  int lastIndex = 0;          // the top of the stack at the last replayed point, minus one
  int dspOpcode = 0;          // the DSP function met while replaying
  int pushCount = 0;          // value pushes of the evaluation so far
  bool replay = false;        // false: record points; true: read them back
  int replayPointIndex = 0;
  int recordedPointCount = 0;
  // One array per value-pushing op (and one more), each a list of blocks of 64 points.
  std::vector<std::vector<ComplexBlock>> arrays;

  // Makes every array hold the point; returns 0 or 15002.
  int EnsureComplexBlocks(int pointIndex);
  // The stored value of array `array` at the point (arrays and blocks must exist).
  Complex& At(int array, int pointIndex) {
    return arrays[array][pointIndex / kVectorBlockSize][pointIndex % kVectorBlockSize];
  }
};
