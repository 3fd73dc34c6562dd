/*
 * Simulates controlled sources whose gain depends on frequency, given as a formula H(S) or as a
 * table. AC analysis stamps the complex gain directly. For the transient, H is sampled once per
 * run, an inverse FFT turns the samples into an impulse response, and each load convolves it with
 * the stored input history. The operating point stamps the DC gain and leaves its input and output
 * in the record; the convolution adds only the deviation from them. Both kinds share this path and
 * supply their own DC gain and impulse response.
 */
#include "models/laplace_source.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "core/error_codes.h"
#include "core/radix2_fft.h"
#include "core/show_message.h"
#include "engine/ac_stamps.h"
#include "engine/analysis_limits.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"
#include "engine/run_context.h"
#include "engine/transient_dsp_sampling.h"
#include "expr/expr_engine_values.h"
#include "expr/expr_evaluator.h"
#include "models/behavioural_checks.h"

namespace {

constexpr int kReasonLaplace = 28;
constexpr int kReasonFreqTable = 30;
// The lowest frequency H is sampled at: a pole at S = 0 stays finite.
constexpr double kLowestFrequency = 1e-9;
// The damping of the Laplace samples times the stop time.
constexpr double kDampingTimesStop = 6.5;

// The input of a form: the control voltage (G, E) or the sensing branch's current (F, H).
double ConvolutionFormInput(const EngineState& state, const ConvolutionSource& s) {
  const std::vector<double>& x = state.solution;
  // Forms 0 to 3 are G, F, E and H. F and H sense their current in s.branch, and H has its output
  // in the next row, branch + 1.
  const int form = s.Form();
  if (form == 0 || form == 2) return x[static_cast<size_t>(s.ctrlPlus)] - x[static_cast<size_t>(s.ctrlMinus)];
  return x[static_cast<size_t>(s.branch)];
}

// H(S) at S = sigma + j 2 pi f, the expression values put back afterwards.
int EvaluateTransfer(ExprEngineValues& values, LaplaceSource& s, double sigma, double f, Complex& h) {
  // The formula sees frequency and damping through these shared values. They are restored before
  // the error is returned, so a failed evaluation leaves no trace in them.
  const double saved_frequency = values.frequency;
  const double saved_damping = values.LaplaceDampingValue;
  values.frequency = f;
  values.LaplaceDampingValue = sigma;
  const int error = EvaluateExpression(*s.transfer, &h);
  values.frequency = saved_frequency;
  values.LaplaceDampingValue = saved_damping;
  return error;
}

// Errors already reported and lack of memory pass through; any other is shown once with the
// source's owner and becomes kErrorReported.
int ReportTransferError(const ConvolutionSource& s, int error) {
  if (error == kErrorReported || error == kErrorOutOfMemory) return error;
  ShowMessage("EN", 15060, s.owner);
  return kErrorReported;
}

// Samples H at f_i = 1e-9 + i df for i = 0 .. N/2 into the first half of (re, im), scaled by
// N/2, and makes the impulse response.
template <class Sample>
int ComputeImpulse(const TransientDspSampling& sampling, ConvolutionSource& s, double sigma, Sample sample) {
  const int n = sampling.count;
  const double dt = sampling.interval;
  // With n = 1024 and dt = 1e-6 the samples lie about 977 Hz apart and the last, i = 512, at 500
  // kHz, half the sampling rate.
  const double df = 1.0 / (n * dt);
  try {
    std::vector<double> re(static_cast<size_t>(n), 0.0);
    std::vector<double> im(static_cast<size_t>(n), 0.0);
    for (int i = 0; i <= n / 2; ++i) {
      Complex h{};
      if (const int error = sample(kLowestFrequency + i * df, h); error != kOk) return error;
      // The factor 0.5 n and the 2 df in ImpulseFromSamples multiply to n df = 1 / dt. The
      // response is thus a rate per second, which is why the load multiplies each input by dt.
      re[static_cast<size_t>(i)] = 0.5 * n * h.re;
      im[static_cast<size_t>(i)] = 0.5 * n * h.im;
    }
    if (!ImpulseFromSamples(re, im, df, sigma, dt, s.impulse)) return kErrorOutOfMemory;
    s.history.assign(static_cast<size_t>(n) + 2, 0.0);
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  // Set only on success, so a failed computation is not taken for a finished one.
  s.readyRun = sampling.runSerial;
  return kOk;
}

// The convolution output at the present time point; `g` the gain the matrix carries.
template <class DcGain, class Impulse>
int LoadConvolutionSources(EngineState& state, DeviceList& list, int reason, DcGain dc_gain, Impulse impulse) {
  const bool operating_point = state.AnalysisPhase != kAnalysisTransient;
  const TransientDspSampling& sampling = state.run.dspSampling;
  const std::vector<double>& x = state.solution;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<ConvolutionSource*>(node);
    state.BeginDevice(s);
    const int form = s->Form();
    double in = ConvolutionFormInput(state, *s);
    if (in == 0.0) in = 1e-9;
    // In the transient the matrix carries only this negligible gain and the output reaches the
    // right-hand side through y. In the operating point g is the DC gain and y stays 0.
    double g = 1e-20;
    double y = 0.0;
    const double dt = sampling.interval;
    if (operating_point) {
      if (const int error = dc_gain(*s, g); error != kOk) return ReportTransferError(*s, error);
      // The base of the later convolution. dcInput is scaled by dt like the history entries it is
      // subtracted from.
      s->dcOutput = in * g;
      s->dcInput = in * dt;
    } else if (dt > 0.0 && sampling.count > 0) {
      if (s->readyRun != sampling.runSerial) {
        // With zero state variables and initial conditions in use, the convolution starts from
        // rest, not from the operating point.
        if (sampling.stateVariablesMode == kStateVariablesZero && state.UicFlag != 0) {
          s->dcInput = 0.0;
          s->dcOutput = 0.0;
        }
        if (const int error = impulse(sampling, *s); error != kOk) return ReportTransferError(*s, error);
      }
      const double t = state.time;
      if (state.UicFlag != 0 && t <= state.run.expr.values.tMin) {
        s->dcOutput = form >= 2 ? x[static_cast<size_t>(s->outPlus)] - x[static_cast<size_t>(s->outMinus)]
                                : x[static_cast<size_t>(s->branch)];
      }
      // v is the last sample before the present time, k the nearest one and frac the fraction past
      // v. For t = 2.6 dt, v = 2, k = 3 and frac = 0.6.
      const double position = t / dt;
      const auto v = static_cast<long>(std::floor(position));
      const auto k = static_cast<long>(std::floor(position + 0.5));
      const double frac = position - static_cast<double>(v);
      const long half = sampling.count / 2;
      y = s->dcOutput;
      if (v >= 0 && v <= half) {
        const std::vector<double>& h = s->impulse;
        std::vector<double>& history = s->history;
        // Iterations at one time point overwrite the same entry, so only the latest input remains.
        history[static_cast<size_t>(k)] = in * dt;
        for (long i = 0; i <= v; ++i) {
          const auto j = static_cast<size_t>(v - i);
          // The response is interpolated between samples: at t = 2.6 dt, entry 0 is weighted with
          // 0.6 h[3] + 0.4 h[2]. Subtracting dcInput makes an input that never moved contribute
          // nothing.
          y += (frac * h[j + 1] + (1.0 - frac) * h[j]) * (history[static_cast<size_t>(i)] - s->dcInput);
        }
        // The partial step from sample v to the present, weighted with the present input: 0.6 h[0]
        // in the example.
        y += (in * dt - s->dcInput) * h[0] * frac;
      }
    }
    if (!CheckSourceInputOutput(state, form, y, s->lastOutput, in, s->lastInput)) {
      RecordNonConvergence(state, s, reason, y);
    }
    // y acts as an independent source: the voltage forms put it on the row of their output branch,
    // the current forms draw it from outPlus and return it at outMinus.
    switch (form) {
      case 2: state.rightHandSide[static_cast<size_t>(s->branch)] += y; break;
      case 3: state.rightHandSide[static_cast<size_t>(s->branch + 1)] += y; break;
      default:
        state.rightHandSide[static_cast<size_t>(s->outPlus)] -= y;
        state.rightHandSide[static_cast<size_t>(s->outMinus)] += y;
        break;
    }
    StampControlledSource(state, form, s->branch, s->ctrlPlus, s->ctrlMinus, s->outPlus, s->outMinus, g);
    double current = s->lastOutput;
    if (form == 2) current = x[static_cast<size_t>(s->branch)];
    if (form == 3) current = x[static_cast<size_t>(s->branch + 1)];
    s->generatedPower = -(x[static_cast<size_t>(s->outPlus)] - x[static_cast<size_t>(s->outMinus)]) * current;
    state.powerGenerated += s->generatedPower;
  }
  return kOk;
}

int SetupConvolutionSources(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<ConvolutionSource*>(node);
    state.BeginDevice(s);
    if (const int error = ReserveControlledSourceElements(state, s->Form(), s->branch, s->ctrlPlus, s->ctrlMinus,
                                                          s->outPlus, s->outMinus);
        error != kOk) {
      return error;
    }
  }
  return kOk;
}

// The complex gain g as a controlled source of the form.
int StampComplexGain(EngineState& state, ConvolutionSource& s, double gr, double gi) {
  // Kept for ComputeConvolutionSourceAcCurrents, which needs the gain of the frequency just
  // solved.
  s.acGain[0] = gr;
  s.acGain[1] = gi;
  const auto add = [&](int row, int column, double sign) {
    int result = AddAcMatrixReal(state, row, column, sign * gr);
    if (result == kOk) result = AddAcMatrixImag(state, row, column, sign * gi);
    return result;
  };
  const int branch = s.branch;
  int result = kOk;
  switch (s.Form()) {
    case 0:
      result = add(s.outPlus, s.ctrlPlus, 1.0);
      if (result == kOk) result = add(s.outPlus, s.ctrlMinus, -1.0);
      if (result == kOk) result = add(s.outMinus, s.ctrlPlus, -1.0);
      if (result == kOk) result = add(s.outMinus, s.ctrlMinus, 1.0);
      break;
    case 1:
      result = AddAcBranch(state, branch, s.ctrlPlus, s.ctrlMinus);
      if (result == kOk) result = add(s.outPlus, branch, 1.0);
      if (result == kOk) result = add(s.outMinus, branch, -1.0);
      break;
    case 2:
      result = AddAcBranch(state, branch, s.outPlus, s.outMinus);
      // The branch row now reads V(out) - g V(ctrl) = 0.
      if (result == kOk) result = add(branch, s.ctrlPlus, -1.0);
      if (result == kOk) result = add(branch, s.ctrlMinus, 1.0);
      break;
    default:
      // Two rows: branch senses the control current, and branch + 1 reads V(out) - g I(branch) =
      // 0.
      result = AddAcBranch(state, branch, s.ctrlPlus, s.ctrlMinus);
      if (result == kOk) result = AddAcBranch(state, branch + 1, s.outPlus, s.outMinus);
      if (result == kOk) result = add(branch + 1, branch, -1.0);
      break;
  }
  return result;
}

// Shifts an angle in degrees by up to 160 whole turns to lie nearest the previous one. A value of
// -170 after 170 is 340 away, so it becomes 190, only 20 away.
double Unwrapped(double value, double previous) {
  if (std::fabs(value - previous) <= 180.0) return value;
  double best = value;
  double jump = std::fabs(value - previous);
  for (int m = 1; m <= 160; ++m) {
    for (const double candidate : {value - 360.0 * m, value + 360.0 * m}) {
      if (std::fabs(candidate - previous) < jump) {
        jump = std::fabs(candidate - previous);
        best = candidate;
      }
    }
  }
  return best;
}

}  // namespace

// Uses re and im as work space and overwrites them. Returns false for fewer than two samples,
// unequal lengths or a failed transform.
bool ImpulseFromSamples(std::vector<double>& re, std::vector<double>& im, double df, double sigma, double dt,
                        std::vector<double>& impulse) {
  const size_t n = re.size();
  if (n < 2 || im.size() != n) return false;
  // The upper half becomes the mirrored complex conjugate of the lower, as a real response
  // demands. The middle sample is its own mirror image and so can have no imaginary part.
  im[n / 2] = 0.0;
  for (size_t i = n / 2 + 1; i < n; ++i) {
    re[i] = re[n - i];
    im[i] = -im[n - i];
  }
  if (!Radix2Fft(re, im, true)) return false;
  // The two spare zeros keep the load's read of h[j + 1] in range.
  impulse.assign(n + 2, 0.0);
  for (size_t j = 0; j < n; ++j) {
    double h = re[j] * 2.0 * df;
    // Samples taken at sigma + j omega belong to h(t) exp(-sigma t), and this factor undoes the
    // damping. With sigma = 6.5 / stop time it reaches about 665 at the stop time. The clamp keeps
    // exp finite.
    if (sigma != 0.0) h *= std::exp(std::clamp(sigma * static_cast<double>(j) * dt, -350.0, 350.0));
    impulse[j] = h;
  }
  return true;
}

// Returns the upper row of the segment to read, at least 1 so that row k - 1 exists; the table
// needs two rows. With rows at 1, 10, 100 and 1000 Hz, f = 50 gives k = 2.
int FreqTableRow(const FreqTableSource& source, double f) {
  const int last = static_cast<int>(source.rows.size()) - 1;
  int k = 1;
  while (k < last && source.rows[static_cast<size_t>(k)][0] < f) ++k;
  return std::min(k, std::max(last - 1, 1));
}

// Interpolates linearly over log10 f and extends the same line outside the segment. From 0 at 10
// Hz and -20 at 100 Hz, f = 1000 gives -20 + (-20 / 1) * (3 - 2) = -40.
double FreqTableColumn(const FreqTableSource& source, int k, int column, double f) {
  const auto& a = source.rows[static_cast<size_t>(k - 1)];
  const auto& b = source.rows[static_cast<size_t>(k)];
  // The floors keep the logarithm defined for a row at 0 Hz and the division defined for two rows
  // at one frequency.
  const double fa = a[0] > 1e-20 ? a[0] : 1e-20;
  const double fb = b[0] > 1e-20 ? b[0] : 1e-20;
  double d = std::log10(fb / fa);
  if (!(d > 1e-20)) d = 1e-20;
  const double previous = a[static_cast<size_t>(column)];
  double value = b[static_cast<size_t>(column)];
  // Column 2 is a phase except in format 4. Unwrapping makes the line from 170 to -170 degrees run
  // through 180, not back through 0.
  if (column == 2 && source.magnitudeFormat != 4) {
    const double degrees = source.phaseFormat == 3 ? 180.0 / std::numbers::pi : 1.0;
    value = Unwrapped(value * degrees, previous * degrees) / degrees;
  }
  return value + (value - previous) / d * (std::log10(std::max(f, 1e-300)) - std::log10(fb));
}

// Magnitude format 0 is a plain factor, 1 is decibels (20 dB gives 10), and 4 means the columns
// are already real and imaginary part. Phase format 2 is degrees and 3 radians; any other leaves
// the angle at 0.
std::array<double, 2> FreqTableValue(const FreqTableSource& source, int k, double f) {
  const double first = FreqTableColumn(source, k, 1, f);
  const double second = FreqTableColumn(source, k, 2, f);
  double magnitude = 0.0;
  switch (source.magnitudeFormat) {
    case 0: magnitude = first; break;
    case 1: magnitude = std::exp(first * std::numbers::ln10 / 20.0); break;
    case 4: return {first, second};
    default: break;
  }
  double angle = 0.0;
  if (source.phaseFormat == 2) angle = second * std::numbers::pi / 180.0;
  if (source.phaseFormat == 3) angle = second;
  return {magnitude * std::cos(angle), magnitude * std::sin(angle)};
}

int SetupLaplaceSources(EngineState& state, DeviceList& list) { return SetupConvolutionSources(state, list); }
int SetupFreqTableSources(EngineState& state, DeviceList& list) { return SetupConvolutionSources(state, list); }

namespace {

// The impulse-response row of a Laplace source: its formula sampled at complex frequencies
// damped by kDampingTimesStop / stop time.
int ComputeLaplaceImpulses(const TransientDspSampling& sampling, ExprEngineValues& values, LaplaceSource& laplace) {
  // The inverse FFT repeats after n dt, so late parts of the response fold back onto early ones.
  // Damping shrinks them first, by exp(-6.5), about 0.0015, at the stop time.
  const double sigma = sampling.stopTime > 0.0 ? kDampingTimesStop / sampling.stopTime : 0.0;
  return ComputeImpulse(sampling, laplace, sigma,
                        [&](double f, Complex& h) { return EvaluateTransfer(values, laplace, sigma, f, h); });
}

// The impulse-response row of a frequency-table source: its table read along the frequency axis.
int ComputeFreqTableImpulses(const TransientDspSampling& sampling, FreqTableSource& table) {
  // No damping here: a table gives values on the frequency axis only.
  return ComputeImpulse(sampling, table, 0.0, [&](double f, Complex& h) {
    const auto value = FreqTableValue(table, FreqTableRow(table, f), f);
    h.re = value[0];
    h.im = value[1];
    return kOk;
  });
}

}  // namespace

int LoadLaplaceSources(EngineState& state, DeviceList& list) {
  ExprEngineValues& values = state.run.expr.values;
  const auto dc_gain = [&values](ConvolutionSource& s, double& g) {
    Complex h{};
    const int error = EvaluateTransfer(values, static_cast<LaplaceSource&>(s), 0.0, kLowestFrequency, h);
    g = h.re;
    return error;
  };
  const auto impulse = [&values](const TransientDspSampling& sampling, ConvolutionSource& s) {
    return ComputeLaplaceImpulses(sampling, values, static_cast<LaplaceSource&>(s));
  };
  return LoadConvolutionSources(state, list, kReasonLaplace, dc_gain, impulse);
}

int LoadFreqTableSources(EngineState& state, DeviceList& list) {
  const auto dc_gain = [](ConvolutionSource& s, double& g) {
    // Reads the first segment at 1e-20 Hz. A first row at 0 Hz is floored to that same frequency,
    // so its own value comes out.
    g = FreqTableValue(static_cast<FreqTableSource&>(s), 1, 1e-20)[0];
    return kOk;
  };
  const auto impulse = [](const TransientDspSampling& sampling, ConvolutionSource& s) {
    return ComputeFreqTableImpulses(sampling, static_cast<FreqTableSource&>(s));
  };
  return LoadConvolutionSources(state, list, kReasonFreqTable, dc_gain, impulse);
}

int LoadLaplaceSourcesAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<LaplaceSource*>(node);
    Complex h{};
    if (const int error = EvaluateTransfer(state.run.expr.values, *s, 0.0, state.ac.frequency, h); error != kOk) {
      return ReportTransferError(*s, error);
    }
    if (const int error = StampComplexGain(state, *s, h.re, h.im); error != kOk) return error;
  }
  return kOk;
}

int LoadFreqTableSourcesAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<FreqTableSource*>(node);
    const double f = state.ac.frequency;
    const auto value = FreqTableValue(*s, FreqTableRow(*s, f), f);
    if (const int error = StampComplexGain(state, *s, value[0], value[1]); error != kOk) return error;
  }
  return kOk;
}

// The current forms multiply the controlling value by the gain of the last AC stamp, which must
// have run at this frequency. The voltage forms read their output branch current and leave the
// gain at 1.
int ComputeConvolutionSourceAcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* s = static_cast<ConvolutionSource*>(node);
    AcValue v;
    double gr = 1.0;
    double gi = 0.0;
    switch (s->Form()) {
      case 0:
        v = AcSolutionDifference(state, s->ctrlPlus, s->ctrlMinus);
        gr = s->acGain[0];
        gi = s->acGain[1];
        break;
      case 1:
        v = AcSolutionValue(state, s->branch);
        gr = s->acGain[0];
        gi = s->acGain[1];
        break;
      case 2: v = AcSolutionValue(state, s->branch); break;
      default: v = AcSolutionValue(state, s->branch + 1); break;
    }
    s->acCurrent[0] = gr * v.real - gi * v.imaginary;
    s->acCurrent[1] = gr * v.imaginary + gi * v.real;
  }
  return kOk;
}

// Voltage outputs and current-sensing inputs conduct at DC. A G source joins nothing.
void ConvolutionSourceDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& s = static_cast<const ConvolutionSource&>(device);
  if (s.Form() >= 2) sink.Join(s.outPlus, s.outMinus);
  if (s.Form() == 1 || s.Form() == 3) sink.Join(s.ctrlPlus, s.ctrlMinus);
}
