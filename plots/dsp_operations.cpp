/*
 * Runs one DSP operation over whole sample arrays, chosen by opcode, and leaves the result in the
 * first operand. The correlations, HARM and COH are built on the shared transform wrapper, which
 * turns failures into error codes. The distortion and running-root forms work on the samples as
 * they come, so they expect a spectrum that an earlier operation has made. A separate helper picks
 * the power-of-two length from a run's interval count.
 */
#include "plots/dsp_operations.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/error_codes.h"
#include "core/radix2_fft.h"
#include "expr/expr_opcodes.h"

namespace {

constexpr double kDspDegreesPerRadian = 57.29577951308232;

double SampleMagnitude(const DspArray& x, size_t i) { return std::hypot(x.re[i], x.im[i]); }

// x = a·b element by element.
void ComplexMultiply(DspArray& x, const DspArray& b) {
  for (size_t i = 0; i < x.Size(); ++i) {
    // Both parts are computed before either is stored, because each needs the old real and
    // imaginary values.
    const double re = x.re[i] * b.re[i] - x.im[i] * b.im[i];
    const double im = x.re[i] * b.im[i] + x.im[i] * b.re[i];
    x.re[i] = re;
    x.im[i] = im;
  }
}

void Scale(DspArray& x, double factor) {
  for (size_t i = 0; i < x.Size(); ++i) {
    x.re[i] *= factor;
    x.im[i] *= factor;
  }
}

// CS, CC, AS and AC: X·conj(Y) (with Y = X for the auto forms), back in time for CC and AC.
int ComputeCorrelation(int code, DspArray& x, DspArray& y, double dt) {
  if (int error = ComputeFFT(x, kOpFft); error != kOk) return error;
  if (code == kOpAs || code == kOpAc) {
    // The copy is taken after x has been transformed, so the auto forms need a single forward
    // transform and ignore what y held.
    y = x;
  } else if (int error = ComputeFFT(y, kOpFft); error != kOk) {
    return error;
  }
  for (double& v : y.im) v = -v;
  ComplexMultiply(x, y);
  // Each plain FFT sum lacks a factor dt, hence dt² for a product of two spectra. Going back in
  // time would multiply by N times the frequency step, which is 1/dt, so one dt is left.
  double factor = dt * dt;
  if (code == kOpCc || code == kOpAc) {
    if (int error = ComputeFFT(x, kOpIft); error != kOk) return error;
    factor = dt;
  }
  Scale(x, factor);
  return kOk;
}

// THD and IHD: the harmonics above the fundamental, as a running root of their squares in
// percent of the fundamental. y's sample 1 is the fundamental frequency; without one the
// fundamental is sample 1.
void HarmonicDistortion(DspArray& x, const DspArray& y, const DspSteps& sampling) {
  const size_t n = x.Size();
  const double fundamental = y.Size() > 1 ? y.re[1] : 0.0;
  size_t g = 1;
  if (fundamental > 0.0 && sampling.frequencyStep > 0.0) {
    // Looks for the sample within 1 % of the fundamental. With a step of 100 and a fundamental of
    // 1000, k = 9 matches and g becomes 10.
    for (size_t k = 0; k < n; ++k) {
      const double frequency = static_cast<double>(k + 1) * sampling.frequencyStep;
      if (std::fabs(fundamental - frequency) / frequency < 0.01) g = k + 1;
    }
  }
  // The search can yield n, one past the last sample.
  g = std::min(g, n - 1);
  double unit = SampleMagnitude(x, g) / 100.0;
  // A zero or NaN fundamental must not become a divisor; the result is then the plain root, not a
  // percentage.
  if (!(unit > 0.0)) unit = 1.0;
  std::vector<double> result(n, 0.0);
  double sum = 0.0;
  // Stops at n/2, as the upper half of a real waveform's spectrum mirrors the lower. With a
  // fundamental of 10 and harmonics of 3 and 4, unit is 0.1 and the results are 30 and 50; samples
  // up to g stay 0.
  for (size_t i = g + 1; i < n && i <= n / 2; ++i) {
    sum += x.re[i] * x.re[i] + x.im[i] * x.im[i];
    result[i] = std::sqrt(sum) / unit;
  }
  x.re = std::move(result);
  std::fill(x.im.begin(), x.im.end(), 0.0);
}

}  // namespace

int ComputeFFT(DspArray& x, int direction) {
  try {
    if (!Radix2Fft(x.re, x.im, direction == kOpIft)) return kErrorBadFormat;
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  return kOk;
}

int DspOperandCount(int code) {
  switch (code) {
    case 0: return 0;
    case kOpCmul:
    case kOpCs:
    case kOpCc:
    case kOpCoh:
    case kOpVectorRms:
    case kOpThd:
    case kOpIhd: return 2;
    default: return 1;
  }
}

int ApplyDspOperation(int code, DspArray& x, DspArray& y, const DspSteps& sampling) {
  const size_t n = x.Size();
  const double dt = sampling.sampleStep;
  try {
    switch (code) {
      case kOpHarm: {
        if (int error = ComputeFFT(x, kOpFft); error != kOk) return error;
        const double count = static_cast<double>(n);
        for (size_t i = 0; i < n; ++i) {
          // A constant sums to N times its value, a sine of amplitude A to A·N/2 at its harmonic.
          // With N = 64 a constant 2 gives 128 / 64 = 2, and an amplitude of 3 gives 96 / 32 = 3.
          x.re[i] = SampleMagnitude(x, i) / (i == 0 ? count : count * 0.5);
          x.im[i] = 0.0;
        }
        return kOk;
      }
      case kOpFft:
      case kOpIft: return ComputeFFT(x, code);
      case kOpConj:
        for (double& v : x.im) v = -v;
        return kOk;
      case kOpCmul: ComplexMultiply(x, y); return kOk;
      case kOpCs:
      case kOpCc:
      case kOpAs:
      case kOpAc: return ComputeCorrelation(code, x, y, dt);
      case kOpCoh: {
        // The cross-correlation normalised by the auto-correlations at lag 0, so that a waveform
        // against itself peaks at 1.
        DspArray xx = x;
        // Copies are needed because a correlation overwrites its operands, and the
        // cross-correlation below still needs the original samples.
        DspArray yy = y;
        DspArray scratch;
        if (int error = ComputeCorrelation(kOpAc, xx, scratch, dt); error != kOk) return error;
        if (int error = ComputeCorrelation(kOpAc, yy, scratch, dt); error != kOk) return error;
        if (int error = ComputeCorrelation(kOpCc, x, y, dt); error != kOk) return error;
        const double norm = n > 0 ? std::sqrt(std::fabs(xx.re[0] * yy.re[0])) : 0.0;
        for (size_t i = 0; i < n; ++i) {
          // If either waveform has no energy the norm is 0 and the division is left out.
          if (norm != 0.0) x.re[i] /= norm;
          x.im[i] = 0.0;
        }
        return kOk;
      }
      case kOpVectorRe: std::fill(x.im.begin(), x.im.end(), 0.0); return kOk;
      case kOpVectorIm:
        // The imaginary part has to be copied before it is cleared.
        x.re = x.im;
        std::fill(x.im.begin(), x.im.end(), 0.0);
        return kOk;
      case kOpVectorMag:
        for (size_t i = 0; i < n; ++i) {
          x.re[i] = SampleMagnitude(x, i);
          x.im[i] = 0.0;
        }
        return kOk;
      case kOpVectorPh:
        for (size_t i = 0; i < n; ++i) {
          x.re[i] = std::atan2(x.im[i], x.re[i]) * kDspDegreesPerRadian;
          x.im[i] = 0.0;
        }
        return kOk;
      case kOpVectorRms: {
        double sum = 0.0;
        // A running root of the summed squares, without division by the count: magnitudes 3 and 4
        // give 3 and 5.
        for (size_t i = 0; i < n / 2; ++i) {
          sum += x.re[i] * x.re[i] + x.im[i] * x.im[i];
          x.re[i] = std::sqrt(sum);
          x.im[i] = 0.0;
        }
        return kOk;
      }
      case kOpThd:
      case kOpIhd: HarmonicDistortion(x, y, sampling); return kOk;
      default: return kOk;  // PSD and the vector forms of SUM, DEL and AVG keep the operand
    }
  } catch (const std::bad_alloc&) {
    // The vector copies made above can run out of memory as well as the transform.
    return kErrorOutOfMemory;
  }
}

int DspPointCount(int intervals) {
  // Doubles up to the largest power of two not above the count, then compares distances: 100 lies
  // 36 above 64 and 28 below 128, so it gives 128, while 96 is a tie and gives 64.
  int n = 1;
  while (n < kDspMaxPoints && n * 2 <= intervals) n *= 2;
  // n ≤ intervals < 2n (or the limit): the nearer of the two, the smaller on a tie.
  if (n < kDspMaxPoints && intervals - n > 2 * n - intervals) n *= 2;
  // Short runs are raised to the minimum: 10 intervals give 8 above, and 64 here.
  return std::clamp(n, kDspMinPoints, kDspMaxPoints);
}
