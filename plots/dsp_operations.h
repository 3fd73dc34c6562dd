// The DSP operations that plot expressions apply to whole waveforms (HARM, FFT, IFT, CONJ, PSD,
// CMUL, CS, CC, AS, AC, COH, THD, IHD and the vector forms of RE, IM, MAG, PH, RMS), on N complex
// samples spaced evenly, N a power of two. Each operation's code is its expression opcode; the
// result replaces the first operand x, and a two-operand operation takes y as its second.
#pragma once

#include <vector>

// A waveform of N complex samples.
struct DspArray {
  std::vector<double> re;
  std::vector<double> im;

  explicit DspArray(size_t n = 0) : re(n, 0.0), im(n, 0.0) {}
  size_t Size() const { return re.size(); }
};

// What the operations need to know of the sampling.
struct DspSteps {
  double sampleStep = 0.0;     // Δt: time (AC: frequency) between samples
  double frequencyStep = 0.0;  // Δf: frequency between the transform's samples
};

// The most samples, and the fewest, the DSP works on.
constexpr int kDspMaxPoints = 262144;
constexpr int kDspMinPoints = 64;

// The in-place transform of N = 2^m samples: the FFT opcode (48) forward,
// X[k] = Σ x[n]·e^(−2πi·kn/N); the IFT opcode (49) inverse and divided by N. 0, or 15002 when
// its tables cannot be had.
int ComputeFFT(DspArray& x, int direction);

// Applies the operation of the opcode to x (and y); the result is in x. y may be changed too.
// 0, or 15002.
int ApplyDspOperation(int code, DspArray& x, DspArray& y, const DspSteps& sampling);

// The number of operands of an operation: 2 for CMUL, CS, CC, COH, RMS's vector form, THD and
// IHD; 1 for the others; 0 for no operation.
int DspOperandCount(int code);

// The power of two 64 ... 262144 nearest to the number of intervals of a run (the smaller one
// on a tie).
int DspPointCount(int intervals);
