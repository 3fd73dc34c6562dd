#include "models/lossy_line.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "core/error_codes.h"
#include "core/show_message.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/run_context.h"
#include "engine/solve_underflow_guard.h"
#include "engine/simulation_options.h"
#include "engine/time_event_queue.h"
#include "expr/expr_engine_values.h"
#include "models/lossy_line_kernels.h"
#include "models/model_type_params.h"

namespace {

// The first size of the coefficient lists and histories; they grow by the same amount.
constexpr int kLossyFirstListSize = 10;
constexpr int kLossySafeStepSearches = 51;
constexpr double kLossyLeastInterval = 1e-12;
constexpr double kLossyRgExponentLimit = 700.0;
constexpr double kLossyRgExpLimit = 1e31;
constexpr double kLossyRgValueFloor = 1e-10;
constexpr double kLossyBreakpointBand = 50.0;
// Mixed interpolation reads a delayed value by the parabola when the intervals of its three
// points differ by at most this factor, else along the straight piece.
constexpr double kLossyMixedSpacing = 2.0;

// The fits' tolerance: their error, integrated over the lags, is at most this fraction of the
// kernel's own integral of magnitudes, so the convolutions stray from the whole history's sums
// by at most that fraction of the waves' range.
constexpr double kLossyFitTolerance = 1e-5;
// The RC line's fits hold from this fraction of the run's span on (shorter lags are summed
// exactly), within this fraction of each step response's envelope.
constexpr double kLossyRcLeastLag = 1e-6;
constexpr double kLossyRcFitTolerance = 1e-5;

LossyLineConvolution& LossyConvolutionMethod() {
  static LossyLineConvolution method = LossyLineConvolution::kRecursive;
  return method;
}

bool LossyAtOperatingPoint(const EngineState& state) { return state.AnalysisPhase == kAnalysisDc; }

double LossyPortVoltage(const EngineState& state, int plus, int minus) {
  return state.solution[static_cast<size_t>(plus)] - state.solution[static_cast<size_t>(minus)];
}
double LossyBranchCurrent(const EngineState& state, int branch) { return state.solution[static_cast<size_t>(branch)]; }

bool LossyGivenNonZero(const double* v, int slot) { return !IsNotGivenValue(v[slot]) && v[slot] != 0.0; }

// Calls `work` once for each model of the lines (at the model's first line in list order).
template <class Work>
int ForEachLossyModel(DeviceList& list, Work work) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<LossyLine*>(node);
    if (line->model == nullptr || line->model->firstLine != line) continue;
    if (const int result = work(*line->model, *line); result != kOk) return result;
  }
  return kOk;
}

void ComputeLossyRgConstants(double* v) {
  const double r = v[kLossyR], g = v[kLossyG], len = v[kLossyLen];
  const double x = std::min(len * std::sqrt(r * g), kLossyRgExponentLimit);
  const double up = std::min(std::exp(x), kLossyRgExpLimit);
  const double down = std::min(std::exp(-x), kLossyRgExpLimit);
  v[kLossyCosh] = 0.5 * (up + down);
  v[kLossyRgImpedance] = g > kLossyRgValueFloor ? std::sqrt(r / g) * 0.5 * (up - down) : len * r;
  v[kLossyRgAdmittance] = r > kLossyRgValueFloor ? std::sqrt(g / r) * 0.5 * (up - down) : len * g;
}

void DropLossyHistories(LossyLine& line) {
  line.inputsSerial = 0;
  for (int port = 0; port < 2; ++port) {
    line.ownConvolution[port].Reset();
    line.farCurrentConvolution[port].Reset();
    line.farVoltageConvolution[port].Reset();
  }
  line.rcReached = 0;
  for (int k = 0; k < 4; ++k) {
    line.rcStates[k].clear();
    line.compactLow[k] = -HUGE_VAL;
    line.compactHigh[k] = HUGE_VAL;
  }
  line.v1History.clear();
  line.i1History.clear();
  line.v2History.clear();
  line.i2History.clear();
  line.historySize = 0;
}

void DropLossyModelLists(LossyLineModel& model) {
  model.times.clear();
  model.h1Coefficients.clear();
  model.h2Coefficients.clear();
  model.h3Coefficients.clear();
  model.coefficientsValid = false;
  model.coefficientsOwner = nullptr;
  model.recursiveNow = false;
  model.delayedLast = -1;
}

// Whether the kernels fitted last were for another case, span or pair of line constants; when
// so, the new ones are noted as fitted.
bool RefitNeeded(LossyLineModel& model, int fit_case, double first, double second) {
  if (model.fitCase == fit_case && model.fitSpan == model.runSpan && model.fitAlpha == first && model.fitTd == second &&
      model.runSpan > 0.0) {
    return false;
  }
  model.fitCase = fit_case;
  model.fitSpan = model.runSpan;
  model.fitAlpha = first;
  model.fitTd = second;
  return true;
}

// Fits the RLC line's three kernels over the run's span (once per span and set of constants).
void FitLossyKernels(LossyLineModel& model) {
  const double alpha = model.values[kLossyAlpha], td = model.values[kLossyTd];
  if (!RefitNeeded(model, kLossyCaseRlc, alpha, td)) return;
  model.recursive = false;
  if (!(alpha > 0.0) || !(td > 0.0) || !(model.runSpan > 0.0)) return;
  // H1' changes at the rate alpha; the delayed kernels also at alpha^2 td (their Bessel argument
  // alpha sqrt(s (2 td + s)) grows that fast at first).
  const double fastest = alpha * std::max(1.0, alpha * td);
  const double span = model.runSpan;
  model.recursive =
      FitExponentialSum([&](double s) { return -alpha * (ScaledBesselI0(alpha * s) - ScaledBesselI1(alpha * s)); }, span,
                        fastest, kLossyFitTolerance, model.fits[0]) &&
      FitExponentialSum([&](double s) { return RlcH2(td + s, td, alpha); }, span, fastest, kLossyFitTolerance,
                        model.fits[1]) &&
      FitExponentialSum([&](double s) { return RlcH3dash(td + s, td, alpha); }, span, fastest, kLossyFitTolerance,
                        model.fits[2]);
}

// Fits the RC line's three step responses over the run's span (once per span and constants).
void FitLossyRcKernels(LossyLineModel& model) {
  const double cr = model.values[kLossyCOverR], k2 = model.values[kLossyRcLen2];
  if (!RefitNeeded(model, kLossyCaseRc, cr, k2)) return;
  model.recursive = model.runSpan > 0.0 && FitRcStepResponses(cr, k2, kLossyRcLeastLag * model.runSpan, model.runSpan,
                                                              kLossyRcFitTolerance, model.fits);
}

// Whether two models' coefficients and delayed-point weights are the same at every time: the
// same kernels (case and constants) over the same stored times. Every accepted point is stored
// by all models at once and the run's first point starts all lists afresh, so lists of one
// length with the same ends hold the same times.
bool LossySameCoefficients(const LossyLineModel& a, const LossyLineModel& b) {
  if (a.Case() != b.Case()) return false;
  for (const int slot : {kLossyTd, kLossyAlpha, kLossyCOverR, kLossyRcLen2}) {
    if (a.values[slot] != b.values[slot]) return false;
  }
  return a.times.size() == b.times.size() &&
         (a.times.empty() || (a.times.front() == b.times.front() && a.times.back() == b.times.back()));
}

// Takes the coefficients and delayed-point weights `twin` has for time t.
void ShareLossyCoefficients(LossyLineModel& model, const LossyLineModel& twin, double t) {
  for (const int slot : {kLossyH1First, kLossyH2First, kLossyH3First, kLossyListSize, kLossyDelayedIndex}) {
    model.values[slot] = twin.values[slot];
  }
  std::copy(std::begin(twin.delayedWeights), std::end(twin.delayedWeights), std::begin(model.delayedWeights));
  model.delayedFirst = twin.delayedFirst;
  model.delayedCount = twin.delayedCount;
  model.delayedLast = twin.delayedLast;
  model.recursiveNow = twin.recursiveNow;
  model.lastPieceWeight = twin.lastPieceWeight;
  model.rcCommit = twin.rcCommit;
  model.presentTime = twin.presentTime;
  model.coefficientsOwner = &twin;
  model.coefficientsTime = t;
  model.coefficientsValid = true;
}

// Whether the delayed value around stored point i is read by the parabola through points i - 1,
// i and i + 1: always with quadratic interpolation, never with linear, and with mixed when the
// two intervals are within a factor kLossyMixedSpacing of each other.
bool LossyQuadraticWanted(const double* v, const std::vector<double>& ts, size_t i) {
  const int how = static_cast<int>(v[kLossyInterpolation]);
  if (how == kLossyInterpolateLinear) return false;
  if (how != kLossyInterpolateMixed) return true;
  const double before = ts[i] - ts[i - 1], after = ts[i + 1] - ts[i];
  return std::max(before, after) <= kLossyMixedSpacing * std::min(before, after);
}

// The convolution coefficients of the model at time t, and the weights of the stored points
// around t - TD. 0 or 14182.
int PrepareLossyCoefficients(LossyLineModel& model, double t) {
  if (model.coefficientsValid && model.coefficientsTime == t) return kOk;
  const double* v = model.values;
  const int kind = model.Case();
  const std::vector<double>& times = model.times;
  // The present time on the last stored point would divide by 0 (two stored points at one time
  // add nothing to the sums).
  const double present = !times.empty() && t <= times.back() ? times.back() + kLossyLeastInterval : t;
  model.presentTime = present;
  model.recursiveNow = false;
  if (kind == kLossyCaseRlc) {
    const double alpha = v[kLossyAlpha], td = v[kLossyTd];
    if (LossyConvolutionMethod() == LossyLineConvolution::kRecursive) {
      FitLossyKernels(model);
    } else {
      model.recursive = false;
      model.fitSpan = 0.0;  // fitted afresh when the recursive form is wanted again
    }
    const double last_piece = times.empty() ? 0.0 : present - times.back();
    // The recursive form leaves the present point out of the delayed kernels, so it needs the
    // step within the delay; and its fits hold over the run's span only.
    model.recursiveNow = model.recursive && !times.empty() && last_piece <= td && present - times.front() <= model.fitSpan;
    if (model.recursiveNow) {
      const double twice = RlcH1dashTwiceIntegral(last_piece, alpha);
      model.h1Coefficients.clear();
      model.h2Coefficients.clear();
      model.h3Coefficients.clear();
      model.values[kLossyH1First] = twice / last_piece;
      model.values[kLossyH2First] = model.values[kLossyH3First] = 0.0;
      model.lastPieceWeight = (ScaledBesselI0(alpha * last_piece) - 1.0) - twice / last_piece;
    } else {
      RlcCoefficients(times, present, td, alpha, model.h1Coefficients, model.h2Coefficients, model.h3Coefficients);
    }
  } else if (kind == kLossyCaseRc) {
    if (LossyConvolutionMethod() == LossyLineConvolution::kRecursive) {
      FitLossyRcKernels(model);
    } else {
      model.recursive = false;
      model.fitSpan = 0.0;  // fitted afresh when the recursive form is wanted again
    }
    model.recursiveNow = model.recursive && !times.empty() && present - times.front() <= model.fitSpan;
  }
  if (kind == kLossyCaseRc && model.recursiveNow) {
    // The present piece exactly. The states may be carried to the stored point before the newest
    // one (which a later compaction never drops), and no nearer the present than the fits'
    // shortest lag.
    const double cr = v[kLossyCOverR], k2 = v[kLossyRcLen2];
    const double last_piece = present - times.back();
    model.h1Coefficients.clear();
    model.h2Coefficients.clear();
    model.h3Coefficients.clear();
    model.values[kLossyH1First] = RcYcTwiceIntegral(last_piece, cr) / last_piece;
    model.values[kLossyH2First] = RcPTwiceIntegral(last_piece, k2) / last_piece;
    model.values[kLossyH3First] = RcPYcTwiceIntegral(last_piece, cr, k2) / last_piece;
    const double least = kLossyRcLeastLag * model.fitSpan;
    size_t commit = times.size() >= 2 ? times.size() - 2 : 0;
    while (commit > 0 && present - times[commit] < least) --commit;
    model.rcCommit = commit;
  } else if (kind == kLossyCaseRc) {
    const double cr = v[kLossyCOverR], k2 = v[kLossyRcLen2];
    ConvolutionCoefficients(times, present, [&](double lag) { return RcYcTwiceIntegral(lag, cr); },
                            model.h1Coefficients);
    ConvolutionCoefficients(times, present, [&](double lag) { return RcPTwiceIntegral(lag, k2); },
                            model.h2Coefficients);
    ConvolutionCoefficients(times, present, [&](double lag) { return RcPYcTwiceIntegral(lag, cr, k2); },
                            model.h3Coefficients);
  }
  model.coefficientsOwner = nullptr;
  const std::vector<double>* lists[3] = {&model.h1Coefficients, &model.h2Coefficients, &model.h3Coefficients};
  for (int k = 0; k < 3; ++k) {
    const size_t stored = std::min(lists[k]->size(), times.size());
    model.coefficientSums[k] = 0.0;
    for (size_t j = 0; j < stored; ++j) model.coefficientSums[k] += (*lists[k])[j];
  }
  const auto first_of = [](const std::vector<double>& c) { return c.empty() ? 0.0 : c.back(); };
  if (!model.recursiveNow) {
    model.values[kLossyH1First] = first_of(model.h1Coefficients);
    model.values[kLossyH2First] = first_of(model.h2Coefficients);
    model.values[kLossyH3First] = first_of(model.h3Coefficients);
  }
  model.values[kLossyListSize] = static_cast<double>(std::max<size_t>(model.h1Coefficients.capacity(), kLossyFirstListSize));

  // The delayed point: before t passes TD the initial values stand in (no weights).
  model.delayedCount = 0;
  model.delayedFirst = -1;
  model.delayedLast = -1;
  if ((kind == kLossyCaseRlc || kind == kLossyCaseLc) && !model.times.empty()) {
    const double td = v[kLossyTd];
    const double target = t - td;
    const std::vector<double>& ts = model.times;
    const int n = static_cast<int>(ts.size());
    if (target > ts.front()) {
      int i = static_cast<int>(std::upper_bound(ts.begin(), ts.end(), target) - ts.begin()) - 1;
      if (i < 0) return kLossyLineNoDelayedPoint;
      model.values[kLossyDelayedIndex] = i;
      model.delayedLast = i;
      if (i >= n - 1) {
        // The newest point: t - TD lies on it or between it and the present point.
        i = n - 1;
        if (n >= 2) i = n - 2;
      }
      if (n == 1) {
        model.delayedFirst = 0;
        model.delayedCount = 1;
        model.delayedWeights[0] = 1.0;
      } else if (i > 0 && i + 1 < n && LossyQuadraticWanted(v, ts, static_cast<size_t>(i)) &&
                 QuadraticWeights(target, ts[static_cast<size_t>(i - 1)], ts[static_cast<size_t>(i)],
                                  ts[static_cast<size_t>(i + 1)], model.delayedWeights)) {
        model.delayedFirst = i - 1;
        model.delayedCount = 3;
      } else if (LinearWeights(target, ts[static_cast<size_t>(i)], ts[static_cast<size_t>(i + 1)],
                               model.delayedWeights)) {
        model.delayedFirst = i;
        model.delayedCount = 2;
      } else {
        return kLossyLineNoDelayedPoint;
      }
    }
  }
  model.coefficientsTime = t;
  model.coefficientsValid = true;
  return kOk;
}

// The delayed value of a history, or its initial value before t passes TD.
double LossyDelayedValue(const LossyLineModel& model, const std::vector<double>& history, double initial) {
  if (model.delayedCount == 0) return initial;
  double value = 0.0;
  for (int k = 0; k < model.delayedCount; ++k) {
    value += model.delayedWeights[k] * history[static_cast<size_t>(model.delayedFirst + k)];
  }
  return value;
}

// The six convolution sums of a line over its stored points, sum_j c_j (x_j - x(t_0)): for
// each port the own voltage with c1, the far current with c2 and the far voltage with c3.
struct LossyHistorySums {
  double own[2] = {0.0, 0.0};
  double farCurrent[2] = {0.0, 0.0};
  double farVoltage[2] = {0.0, 0.0};
};

// One pass over the four histories; each sum runs in two lanes (even and odd points) so the
// additions overlap, and the initial values come off at the end with the coefficients' sums.
LossyHistorySums SumLossyHistories(const LossyLine& line, const LossyLineModel& owner) {
  const std::vector<double>& c1 = owner.h1Coefficients;
  const std::vector<double>& c2 = owner.h2Coefficients;
  const std::vector<double>& c3 = owner.h3Coefficients;
  const size_t n = std::min({line.v1History.size(), line.v2History.size(), line.i1History.size(),
                             line.i2History.size(), c1.size(), c2.size(), c3.size()});
  const double *a = c1.data(), *b = c2.data(), *c = c3.data();
  const double *v1 = line.v1History.data(), *v2 = line.v2History.data();
  const double *i1 = line.i1History.data(), *i2 = line.i2History.data();
  double own1[2] = {0.0, 0.0}, own2[2] = {0.0, 0.0}, cur1[2] = {0.0, 0.0}, cur2[2] = {0.0, 0.0};
  double far1[2] = {0.0, 0.0}, far2[2] = {0.0, 0.0};
  const auto add = [&](size_t j, size_t lane) {
    own1[lane] += a[j] * v1[j];
    own2[lane] += a[j] * v2[j];
    cur1[lane] += b[j] * i2[j];
    cur2[lane] += b[j] * i1[j];
    far1[lane] += c[j] * v2[j];
    far2[lane] += c[j] * v1[j];
  };
  size_t j = 0;
  for (; j + 2 <= n; j += 2) {
    add(j, 0);
    add(j + 1, 1);
  }
  if (j < n) add(j, 0);
  const double* sums_of = owner.coefficientSums;
  LossyHistorySums sums;
  sums.own[0] = own1[0] + own1[1] - line.initVolt1 * sums_of[0];
  sums.own[1] = own2[0] + own2[1] - line.initVolt2 * sums_of[0];
  sums.farCurrent[0] = cur1[0] + cur1[1] - line.initCur2 * sums_of[1];
  sums.farCurrent[1] = cur2[0] + cur2[1] - line.initCur1 * sums_of[1];
  sums.farVoltage[0] = far1[0] + far1[1] - line.initVolt2 * sums_of[2];
  sums.farVoltage[1] = far2[0] + far2[1] - line.initVolt1 * sums_of[2];
  return sums;
}

// The same sums by the recursive convolutions of the RLC line: each history up to its last
// stored point (the present piece of H1' exactly, with the last point's weight), and the far
// port's histories up to t - TD. The states are carried to the point before the last one,
// which a later compaction never drops.
LossyHistorySums RecursiveLossySums(LossyLine& line, const LossyLineModel& owner) {
  const std::vector<double>& times = line.model->times;
  const size_t n = std::min(times.size(), line.v1History.size());
  LossyHistorySums sums;
  if (n == 0) return sums;
  const size_t commit = n >= 2 ? n - 2 : 0;
  const double initial_volt[2] = {line.initVolt1, line.initVolt2};
  const double initial_cur[2] = {line.initCur1, line.initCur2};
  const std::vector<double>* volt_history[2] = {&line.v1History, &line.v2History};
  const std::vector<double>* cur_history[2] = {&line.i1History, &line.i2History};
  const double target = owner.coefficientsTime - owner.values[kLossyTd];
  for (int port = 0; port < 2; ++port) {
    const int far = 1 - port;
    const std::vector<double>& own = *volt_history[port];
    sums.own[port] = ConvolveRecursively(line.ownConvolution[port], owner.fits[0], times, own, initial_volt[port], commit,
                                         n - 1, owner.presentTime, false) +
                     (own[n - 1] - initial_volt[port]) * owner.lastPieceWeight;
    if (owner.delayedLast < 0) continue;
    const size_t last = static_cast<size_t>(owner.delayedLast);
    sums.farCurrent[port] = ConvolveRecursively(line.farCurrentConvolution[port], owner.fits[1], times,
                                                *cur_history[far], initial_cur[far], std::min(last, commit), last, target,
                                                true);
    sums.farVoltage[port] = ConvolveRecursively(line.farVoltageConvolution[port], owner.fits[2], times,
                                                *volt_history[far], initial_volt[far], std::min(last, commit), last,
                                                target, true);
  }
  return sums;
}

// The same sums for the RC line by its recursive convolutions. Each history x is taken as
// straight between its points, so its convolution with a kernel is that of its slopes with the
// kernel's step response S: over the pieces up to the present, the piece's slope times the
// integral of S over the piece's lags. S is its final value (1 for P, 0 for the others) plus
// the fitted part. The final value gives x at the reached point less x at the first. The
// fitted part comes from the states, whose rates the three kernels share, so one state per rate
// and history serves them all. The pieces after the reached point are summed exactly from the
// second integrals, and the present piece's share of the last stored point comes off, as in
// the whole history's sums.
LossyHistorySums RecursiveRcSums(LossyLine& line, const LossyLineModel& owner) {
  const std::vector<double>& times = line.model->times;
  const size_t n = std::min(times.size(), line.v1History.size());
  LossyHistorySums sums;
  if (n < 2) return sums;
  // A state of a fast rate decays to zero between points; its underflow is no math fault.
  const SolveUnderflowGuard underflow_guard;
  const double* v = owner.values;
  const double cr = v[kLossyCOverR], k2 = v[kLossyRcLen2];
  const double present = owner.presentTime;
  const std::vector<double>* histories[4] = {&line.v1History, &line.v2History, &line.i1History, &line.i2History};
  const std::vector<double>& rates = owner.fits[0].rates;
  const size_t count = rates.size();
  if (line.rcStates[0].size() != count || line.rcReached >= n) {
    for (std::vector<double>& states : line.rcStates) states.assign(count, 0.0);
    line.rcReached = 0;
  }
  const size_t commit = std::min(owner.rcCommit, n - 1);
  for (; line.rcReached < commit; ++line.rcReached) {
    const size_t j = line.rcReached;
    const double w = times[j + 1] - times[j];
    if (!(w > 0.0)) continue;
    double slopes[4];
    for (int h = 0; h < 4; ++h) slopes[h] = ((*histories[h])[j + 1] - (*histories[h])[j]) / w;
    for (size_t k = 0; k < count; ++k) {
      const SlopePiece piece = SlopePieceWeights(rates[k], w);
      for (int h = 0; h < 4; ++h) line.rcStates[h][k] = piece.decay * line.rcStates[h][k] + piece.gain * slopes[h];
    }
  }
  const size_t reached = line.rcReached;
  // The fitted parts at the lag from the reached point, per kernel and history.
  const double lag = present - times[reached];
  double total[3][4] = {};
  for (size_t k = 0; k < count; ++k) {
    const double decay = std::exp(-rates[k] * lag);
    for (int kernel = 0; kernel < 3; ++kernel) {
      const double weight = owner.fits[kernel].amplitudes[k] * decay;
      for (int h = 0; h < 4; ++h) total[kernel][h] += weight * line.rcStates[h][k];
    }
  }
  for (int h = 0; h < 4; ++h) total[1][h] += (*histories[h])[reached] - (*histories[h])[0];
  // The pieces after the reached point, exactly.
  for (size_t j = reached + 1; j < n; ++j) {
    const double w = times[j] - times[j - 1];
    if (!(w > 0.0)) continue;
    const double newer = present - times[j], older = present - times[j - 1];
    const double weights[3] = {(RcYcTwiceIntegral(older, cr) - RcYcTwiceIntegral(newer, cr)) / w,
                               (RcPTwiceIntegral(older, k2) - RcPTwiceIntegral(newer, k2)) / w,
                               (RcPYcTwiceIntegral(older, cr, k2) - RcPYcTwiceIntegral(newer, cr, k2)) / w};
    for (int h = 0; h < 4; ++h) {
      const double rise = (*histories[h])[j] - (*histories[h])[j - 1];
      for (int kernel = 0; kernel < 3; ++kernel) total[kernel][h] += weights[kernel] * rise;
    }
  }
  // The present piece's share of the last stored point.
  const double firsts[3] = {v[kLossyH1First], v[kLossyH2First], v[kLossyH3First]};
  const double initial[4] = {line.initVolt1, line.initVolt2, line.initCur1, line.initCur2};
  for (int kernel = 0; kernel < 3; ++kernel) {
    for (int h = 0; h < 4; ++h) total[kernel][h] -= firsts[kernel] * ((*histories[h])[n - 1] - initial[h]);
  }
  // Histories 0 to 3 are v1, v2, i1, i2; port 1 convolves its own v1, the far i2 and the far v2.
  sums.own[0] = total[0][0];
  sums.own[1] = total[0][1];
  sums.farCurrent[0] = total[1][3];
  sums.farCurrent[1] = total[1][2];
  sums.farVoltage[0] = total[2][1];
  sums.farVoltage[1] = total[2][0];
  return sums;
}

// The right-hand sides of the two branch rows at the present time point.
void ComputeLossyInputs(LossyLine& line) {
  const LossyLineModel& model = *line.model;
  const double* v = model.values;
  const double c1n = v[kLossyH1First], c2n = v[kLossyH2First], c3n = v[kLossyH3First];
  const double int1 = v[kLossyH1Integral], int2 = v[kLossyH2Integral], int3 = v[kLossyH3Integral];
  const bool convolved = model.Case() == kLossyCaseRc || model.Case() == kLossyCaseRlc;
  const LossyLineModel& owner = model.Coefficients();
  const LossyHistorySums sums = !convolved         ? LossyHistorySums{}
                                : model.recursiveNow ? (model.Case() == kLossyCaseRc ? RecursiveRcSums(line, owner)
                                                                                     : RecursiveLossySums(line, owner))
                                                     : SumLossyHistories(line, owner);
  // Port k's own voltage, the far port's voltage and current, and their initial values.
  const double initial_volt[2] = {line.initVolt1, line.initVolt2};
  const double initial_cur[2] = {line.initCur1, line.initCur2};
  const std::vector<double>* volt_history[2] = {&line.v1History, &line.v2History};
  const std::vector<double>* cur_history[2] = {&line.i1History, &line.i2History};
  double inputs[2] = {0.0, 0.0};
  for (int port = 0; port < 2; ++port) {
    const int far = 1 - port;
    const double via = initial_volt[port], vib = initial_volt[far], iib = initial_cur[far];
    if (model.Case() == kLossyCaseRc) {
      inputs[port] = -(int1 * via + sums.own[port] - c1n * via) + (int2 * iib + sums.farCurrent[port] - c2n * iib) +
                     (int3 * vib + sums.farVoltage[port] - c3n * vib);
      continue;
    }
    // RLC and LC.
    const double y0 = v[kLossyY0], attenuation = v[kLossyAttenuation];
    const double own = int1 * via - c1n * via + sums.own[port];
    const double far_voltage =
        attenuation * LossyDelayedValue(model, *volt_history[far], vib) + int3 * vib + sums.farVoltage[port];
    const double far_current =
        attenuation * LossyDelayedValue(model, *cur_history[far], iib) + int2 * iib + sums.farCurrent[port];
    inputs[port] = -y0 * own + y0 * far_voltage + far_current;
  }
  line.input1 = inputs[0];
  line.input2 = inputs[1];
}

void ShowLossyLineError(const LossyLine& line, int id) { ShowMessage("NE", line.owner, id); }

}  // namespace

int InitLossyLineModels(EngineState& state, DeviceList& list) {
  (void)state;
  const SimulationOptionValues& options = state.run.options;
  return ForEachLossyModel(list, [&](LossyLineModel& model, LossyLine& first) {
    double* v = model.values;
    v[kLossySlopeRelTol] = 1.0;
    v[kLossySlopeAbsTol] = 1.0;
    v[kLossyQuadraticInterpolation] = 1.0;
    v[kLossyStepLimitMode] = 1.0;
    if (!LossyGivenNonZero(v, kLossyStraightRelTol)) v[kLossyStraightRelTol] = options.RELTOL;
    if (!LossyGivenNonZero(v, kLossyStraightAbsTol)) v[kLossyStraightAbsTol] = options.ABSTOL;
    // Interpolation: quadratic unless asked otherwise; a code out of range becomes linear when
    // compaction is on (a straight run is then compacted to its ends), else quadratic.
    if (LossyGivenNonZero(v, kLossyQuadraticInterpolation)) v[kLossyInterpolation] = kLossyInterpolateQuadratic;
    else if (LossyGivenNonZero(v, kLossyLinearInterpolation)) v[kLossyInterpolation] = kLossyInterpolateLinear;
    else if (LossyGivenNonZero(v, kLossyMixedInterpolation)) v[kLossyInterpolation] = kLossyInterpolateMixed;
    const int interpolation = static_cast<int>(v[kLossyInterpolation]);
    if (interpolation < kLossyInterpolateLinear || interpolation > kLossyInterpolateMixed) {
      v[kLossyInterpolation] = options.TRYTOCOMPACT != 0 ? kLossyInterpolateLinear : kLossyInterpolateQuadratic;
    }
    // A compacted history is straight between its kept points (within the straight-line
    // tolerances), and those points lie far apart where a wave runs straight and close where it
    // turns: a parabola through three of them swings far past their values (a 0.5 V edge read
    // back as 2 V). So with compaction the delayed values are read along the straight pieces
    // where the points are unevenly spaced, and by the parabola where they are not (mixed).
    if (options.TRYTOCOMPACT != 0) v[kLossyInterpolation] = kLossyInterpolateMixed;
    v[kLossyTruncationMode] = LossyGivenNonZero(v, kLossyNoTruncation) ? kLossyTruncationOff : kLossyTruncationOn;
    v[kLossyStepLimitMode] = LossyGivenNonZero(v, kLossyNoStepLimit) ? kLossyStepLimitNone : kLossyStepLimitTd;
    for (const int slot : {kLossyTruncationNewton, kLossyNoSafeStep}) v[slot] = LossyGivenNonZero(v, slot) ? 1.0 : 0.0;
    for (const int slot : {kLossyR, kLossyL, kLossyG, kLossyC}) {
      if (IsNotGivenValue(v[slot])) v[slot] = 0.0;
    }
    if (!LossyGivenNonZero(v, kLossyLen)) {
      ShowMessage("NE", model.statementOwner != nullptr ? model.statementOwner : first.owner, kLossyLineLengthMissing);
      return kErrorReported;
    }
    const bool r = v[kLossyR] != 0.0, l = v[kLossyL] != 0.0, g = v[kLossyG] != 0.0, c = v[kLossyC] != 0.0;
    if (r + l + g + c < 2) {
      ShowLossyLineError(first, kLossyLineTooFewValues);
      return kErrorReported;
    }
    v[kLossyCase] = 0.0;
    if (!r && !g && l && c) v[kLossyCase] = kLossyCaseLc;
    else if (r && l && c && !g) v[kLossyCase] = kLossyCaseRlc;
    else if (r && c && !l && !g) v[kLossyCase] = kLossyCaseRc;
    else if (r && l && !c && !g) v[kLossyCase] = kLossyCaseRl;
    else if (r && g && !l && !c) v[kLossyCase] = kLossyCaseRg;
    if (v[kLossyCase] == 0.0 || v[kLossyCase] == kLossyCaseRl) {
      v[kLossyCase] = v[kLossyCase] == kLossyCaseRl ? kLossyCaseRl : 0.0;
      ShowLossyLineError(first, kLossyLineUnsupported);
      return kErrorReported;
    }
    return kOk;
  });
}

int ComputeLossyLineConstants(EngineState& state, DeviceList& list) {
  (void)state;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) DropLossyHistories(*static_cast<LossyLine*>(node));
  return ForEachLossyModel(list, [&](LossyLineModel& model, LossyLine&) {
    double* v = model.values;
    const double r = v[kLossyR], l = v[kLossyL], c = v[kLossyC], len = v[kLossyLen];
    DropLossyModelLists(model);
    switch (model.Case()) {
      case kLossyCaseRlc: {
        v[kLossyZ0] = std::sqrt(l / c);
        v[kLossyY0] = 1.0 / v[kLossyZ0];
        v[kLossyTd] = std::sqrt(l * c) * len;
        const double alpha = r / (2.0 * l);
        v[kLossyAlpha] = v[kLossyBeta] = alpha;
        v[kLossyAttenuation] = std::exp(-alpha * v[kLossyTd]);
        const bool lossy = alpha > 0.0;
        v[kLossyH1Integral] = lossy ? -1.0 : 0.0;
        v[kLossyH2Integral] = lossy ? 1.0 - v[kLossyAttenuation] : 0.0;
        v[kLossyH3Integral] = lossy ? -v[kLossyAttenuation] : 0.0;
        if (v[kLossyNoSafeStep] == 0.0) {
          // The longest step over which H2 still looks straight, searched down from 10 TD.
          const double td = v[kLossyTd];
          const double small = td;
          double big = 10.0 * td;
          double middle = 0.5 * (big + small);
          const auto h2 = [&](double t) { return RlcH2(t, td, alpha); };
          for (int k = 0; k < kLossySafeStepSearches; ++k) {
            if (StraightLineTest(big, h2(big), middle, h2(middle), small, h2(small), v[kLossyStraightRelTol],
                                 v[kLossyStraightAbsTol])) {
              break;
            }
            big = middle;
            middle = 0.5 * (middle + small);
          }
          v[kLossySafeStep] = big - td;
        }
        return kOk;
      }
      case kLossyCaseRc:
        v[kLossyH1Integral] = 0.0;
        v[kLossyH2Integral] = 1.0;
        v[kLossyH3Integral] = 0.0;
        v[kLossyCOverR] = c / r;
        v[kLossyRcLen2] = r * c * len * len;
        v[kLossyZ0] = v[kLossyAttenuation] = 0.0;
        return kOk;
      case kLossyCaseRg:
        ComputeLossyRgConstants(v);
        v[kLossyZ0] = v[kLossyAttenuation] = 0.0;
        return kOk;
      case kLossyCaseLc:
        v[kLossyZ0] = std::sqrt(l / c);
        v[kLossyY0] = 1.0 / v[kLossyZ0];
        v[kLossyTd] = std::sqrt(l * c) * len;
        v[kLossyAttenuation] = 1.0;
        v[kLossyAlpha] = v[kLossyBeta] = 0.0;
        v[kLossyH1Integral] = v[kLossyH2Integral] = v[kLossyH3Integral] = 0.0;
        return kOk;
      default:
        return kLossyLineUnsupported;
    }
  });
}

int UpdateLossyLines(EngineState& state, DeviceList& list) {
  if (const int result = InitLossyLineModels(state, list); result != kOk) return result;
  (void)ComputeLossyLineConstants(state, list);
  return kOk;
}

// Every line reserves the elements of its operating-point form and then those of its
// time-point form (the RG form serves both), so one set-up serves the whole analysis.
namespace {

using LossyElementList = std::array<std::array<int, 2>, 16>;

int LossyOperatingPointElements(const LossyLine& l, LossyElementList& at) {
  const int p1 = l.pos1, n1 = l.neg1, p2 = l.pos2, n2 = l.neg2, b1 = l.branch1, b2 = l.branch2;
  if (l.model->Case() == kLossyCaseRg) {
    at = {{{b1, p1}, {b1, n1}, {b1, p2}, {b1, n2}, {b1, b2}, {b2, b2}, {b2, p2}, {b2, n2}, {b2, b1}, {p1, b1}, {n1, b1},
           {p2, b2}, {n2, b2}}};
    return 13;
  }
  at = {{{p1, b1}, {n1, b1}, {p2, b2}, {n2, b2}, {b1, b1}, {b1, b2}, {b2, p1}, {b2, p2}, {b2, b1}}};
  return 9;
}

int LossyTimePointElements(const LossyLine& l, LossyElementList& at) {
  const int p1 = l.pos1, n1 = l.neg1, p2 = l.pos2, n2 = l.neg2, b1 = l.branch1, b2 = l.branch2;
  switch (l.model->Case()) {
    case kLossyCaseRlc:
      at = {{{b1, p1}, {b1, n1}, {b2, p2}, {b2, n2}, {b1, p1}, {b1, n1}, {b1, b1}, {p1, b1}, {n1, b1}, {b2, p2}, {b2, n2},
             {b2, b2}, {p2, b2}, {n2, b2}}};
      return 14;
    case kLossyCaseLc:
      at = {{{b1, p1}, {b1, n1}, {b1, b1}, {p1, b1}, {n1, b1}, {b2, p2}, {b2, n2}, {b2, b2}, {p2, b2}, {n2, b2}}};
      return 10;
    case kLossyCaseRc:
      at = {{{b1, b1}, {p1, b1}, {n1, b1}, {b2, b2}, {p2, b2}, {n2, b2}, {b1, p1}, {b1, n1}, {b2, p2}, {b2, n2}, {b1, b2},
             {b2, b1}, {b1, p2}, {b1, n2}, {b2, p1}, {b2, n1}}};
      return 16;
    default:
      return 0;
  }
}

void TakeLossyValues(EngineState& state, const LossyElementList& at, int count, const double* values) {
  for (int k = 0; k < count; ++k) {
    state.TakeElement(at[static_cast<size_t>(k)][0], at[static_cast<size_t>(k)][1]) += values != nullptr ? values[k] : 0.0;
  }
}

}  // namespace

int SetupLossyLines(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<LossyLine*>(node);
    state.BeginDevice(line);
    const int kind = line->model->Case();
    if (kind != kLossyCaseRlc && kind != kLossyCaseRc && kind != kLossyCaseLc && kind != kLossyCaseRg) {
      return kLossyLineUnsupported;
    }
    LossyElementList at{};
    for (const auto form : {&LossyOperatingPointElements, &LossyTimePointElements}) {
      const int count = form(*line, at);
      for (int k = 0; k < count; ++k) {
        if (const int error = ReserveMatrixElement(state, at[static_cast<size_t>(k)][0], at[static_cast<size_t>(k)][1]);
            error != kOk) {
          return error;
        }
      }
    }
  }
  return kOk;
}

int LoadLossyLines(EngineState& state, DeviceList& list) {
  const bool operating_point = LossyAtOperatingPoint(state);
  const double gmin = state.run.expr.values.gmin;
  // The model work: the RG constants at the operating point, the coefficients and delayed-point
  // weights at each new time point, computed once for the models of equal kernels.
  std::vector<const LossyLineModel*> computed;
  if (const int result = ForEachLossyModel(list, [&](LossyLineModel& model, LossyLine&) {
        if (operating_point) {
          if (model.Case() == kLossyCaseRg) ComputeLossyRgConstants(model.values);
          return kOk;
        }
        if (model.times.empty()) return kOk;
        if (model.coefficientsValid && model.coefficientsTime == state.time) {
          if (model.coefficientsOwner == nullptr) computed.push_back(&model);
          return kOk;
        }
        ++model.coefficientsSerial;
        for (const LossyLineModel* twin : computed) {
          if (LossySameCoefficients(model, *twin)) {
            ShareLossyCoefficients(model, *twin, state.time);
            return kOk;
          }
        }
        computed.push_back(&model);
        return PrepareLossyCoefficients(model, state.time);
      });
      result != kOk) {
    if (result == kLossyLineNoDelayedPoint) ShowMessage("E", kLossyLineNoDelayedPoint);
    return result == kLossyLineNoDelayedPoint ? kErrorReported : result;
  }
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<LossyLine*>(node);
    state.BeginDevice(line);
    LossyLineModel& model = *line->model;
    const double* v = model.values;
    const int kind = model.Case();
    LossyElementList op{};
    LossyElementList tp{};
    const int op_count = LossyOperatingPointElements(*line, op);
    const int tp_count = LossyTimePointElements(*line, tp);
    if (kind == kLossyCaseRg) {
      const double ch = v[kLossyCosh];
      const double z = (1.0 + gmin) * v[kLossyRgImpedance];
      const double y = (1.0 + gmin) * v[kLossyRgAdmittance];
      const double values[13] = {1.0, -1.0, -ch, ch, z, ch, -y, y, 1.0, 1.0, -1.0, 1.0, -1.0};
      TakeLossyValues(state, op, op_count, values);
      line->input1 = line->input2 = 0.0;
      continue;
    }
    if (operating_point || model.times.empty()) {
      // The DC form: the currents of both ports sum to zero, and V(pos1) - V(pos2) = R LEN I1.
      const double values[9] = {1.0, -1.0, 1.0, -1.0, 1.0, 1.0, 1.0, -1.0, -v[kLossyR] * v[kLossyLen]};
      TakeLossyValues(state, op, op_count, values);
      TakeLossyValues(state, tp, tp_count, nullptr);
      line->input1 = line->input2 = 0.0;
      continue;
    }
    TakeLossyValues(state, op, op_count, nullptr);
    const double h1 = v[kLossyH1First], h2 = v[kLossyH2First], h3 = v[kLossyH3First];
    if (kind == kLossyCaseRc) {
      const double values[16] = {-1.0, 1.0, -1.0, -1.0, 1.0, -1.0, h1, -h1, h1, -h1, -h2, -h2, -h3, h3, -h3, h3};
      TakeLossyValues(state, tp, tp_count, values);
    } else {
      const double y0 = v[kLossyY0];
      const double lc[10] = {y0, -y0, -1.0, 1.0, -1.0, y0, -y0, -1.0, 1.0, -1.0};
      if (kind == kLossyCaseRlc) {
        const double values[14] = {y0 * h1, -y0 * h1, y0 * h1, -y0 * h1, lc[0], lc[1], lc[2], lc[3], lc[4],
                                   lc[5],   lc[6],    lc[7],   lc[8],    lc[9]};
        TakeLossyValues(state, tp, tp_count, values);
      } else {
        TakeLossyValues(state, tp, tp_count, lc);
      }
    }
    if (line->inputsSerial != model.coefficientsSerial) {
      ComputeLossyInputs(*line);
      line->inputsSerial = model.coefficientsSerial;
    }
    state.rightHandSide[static_cast<size_t>(line->branch1)] += line->input1;
    state.rightHandSide[static_cast<size_t>(line->branch2)] += line->input2;
  }
  return kOk;
}

namespace {

// With the TRYTOCOMPACT option: when the middle one of the last three points can go, it is
// dropped from every history and from every model's times, so that a wave which runs straight
// keeps only its ends. It can go when, in the port voltages and currents of every line, the
// straight line from the kept point before it to the new point passes within the tolerance
// (the model's straight-line RELTOL times the value, plus its ABSTOL, in the history's own
// units) of the middle point and of every point dropped since that kept point. Testing the
// middle point alone would let a slow curve be cut to one chord point by point, each step
// within the tolerance and the sum far from it.
void CompactLossyHistories(DeviceList& list) {
  const auto slope_window = [](const std::vector<double>& ts, const std::vector<double>& y, double rel, double abs,
                               double& low, double& high) {
    const size_t n = ts.size();
    const double run = ts[n - 2] - ts[n - 3];
    const double tolerance = rel * std::fabs(y[n - 2]) + abs;
    low = std::max(low, (y[n - 2] - tolerance - y[n - 3]) / run);
    high = std::min(high, (y[n - 2] + tolerance - y[n - 3]) / run);
  };
  bool straight = true;
  for (DeviceRecord* node = list.items.head; node != nullptr && straight; node = node->next) {
    const auto* line = static_cast<const LossyLine*>(node);
    const LossyLineModel& model = *line->model;
    const std::vector<double>& ts = model.times;
    const size_t n = ts.size();
    if (n < 3 || line->v1History.size() != n || !(ts[n - 2] > ts[n - 3]) || !(ts[n - 1] > ts[n - 2])) {
      straight = false;
      break;
    }
    const double rel = model.Value(kLossyStraightRelTol), abs = model.Value(kLossyStraightAbsTol);
    const std::vector<double>* histories[4] = {&line->v1History, &line->v2History, &line->i1History, &line->i2History};
    for (int k = 0; k < 4 && straight; ++k) {
      const std::vector<double>& y = *histories[k];
      double low = line->compactLow[k], high = line->compactHigh[k];
      slope_window(ts, y, rel, abs, low, high);
      const double slope = (y[n - 1] - y[n - 3]) / (ts[n - 1] - ts[n - 3]);
      straight = slope >= low && slope <= high;
    }
  }
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<LossyLine*>(node);
    std::vector<double>* histories[4] = {&line->v1History, &line->v2History, &line->i1History, &line->i2History};
    for (int k = 0; k < 4; ++k) {
      if (straight) {
        // The window narrows to the slopes that also pass the point about to go.
        const LossyLineModel& model = *line->model;
        slope_window(model.times, *histories[k], model.Value(kLossyStraightRelTol), model.Value(kLossyStraightAbsTol),
                     line->compactLow[k], line->compactHigh[k]);
        std::vector<double>& y = *histories[k];
        y[y.size() - 2] = y.back();
        y.pop_back();
      } else {
        // The middle point stays and becomes the kept point: nothing is dropped after it yet.
        line->compactLow[k] = -HUGE_VAL;
        line->compactHigh[k] = HUGE_VAL;
      }
    }
  }
  if (!straight) return;
  ForEachLossyModel(list, [&](LossyLineModel& model, LossyLine&) {
    model.times[model.times.size() - 2] = model.times.back();
    model.times.pop_back();
    return kOk;
  });
}

}  // namespace

int AcceptLossyLines(EngineState& state, DeviceList& list, const AcceptedTimePoint& point) {
  try {
    if (point.first) {
      ForEachLossyModel(list, [&](LossyLineModel& model, LossyLine&) {
        DropLossyModelLists(model);
        model.times.reserve(kLossyFirstListSize + 1);
        // Every lag of the run lies between 0 and its stop less its first point.
        model.runSpan = point.stop - point.time;
        return kOk;
      });
    }
    ForEachLossyModel(list, [&](LossyLineModel& model, LossyLine&) {
      model.times.push_back(point.time);
      model.coefficientsValid = false;
      return kOk;
    });
    for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
      auto* line = static_cast<LossyLine*>(node);
      const double v1 = LossyPortVoltage(state, line->pos1, line->neg1), v2 = LossyPortVoltage(state, line->pos2, line->neg2);
      const double i1 = LossyBranchCurrent(state, line->branch1), i2 = LossyBranchCurrent(state, line->branch2);
      if (point.first) {
        DropLossyHistories(*line);
        line->initVolt1 = v1;
        line->initCur1 = i1;
        line->initVolt2 = v2;
        line->initCur2 = i2;
      }
      line->v1History.push_back(v1);
      line->i1History.push_back(i1);
      line->v2History.push_back(v2);
      line->i2History.push_back(i2);
      line->historySize = static_cast<int>(line->v1History.capacity());
    }
  } catch (const std::bad_alloc&) {
    return kErrorOutOfMemory;
  }
  if (state.run.options.TRYTOCOMPACT != 0) CompactLossyHistories(list);

  // Breakpoints: a corner in the wave entering a port reaches the other port one delay later.
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<LossyLine*>(node);
    const LossyLineModel& model = *line->model;
    const std::vector<double>& ts = model.times;
    const size_t n = ts.size();
    if (n < 3 || point.queue == nullptr) continue;
    const double* v = model.values;
    const double z0 = v[kLossyZ0], attenuation = v[kLossyAttenuation];
    if (z0 == 0.0 || attenuation == 0.0) continue;
    for (const auto& [vh, ih] : {std::pair{&line->v1History, &line->i1History}, std::pair{&line->v2History, &line->i2History}}) {
      double w[3];
      for (size_t k = 0; k < 3; ++k) w[k] = ((*vh)[n - 3 + k] + z0 * (*ih)[n - 3 + k]) * attenuation;
      const double d1 = (w[2] - w[1]) / (ts[n - 1] - ts[n - 2]);
      const double d2 = (w[1] - w[0]) / (ts[n - 2] - ts[n - 3]);
      const double spread = std::max({w[0], w[1], w[2]}) - std::min({w[0], w[1], w[2]});
      const double band =
          std::fabs(kLossyBreakpointBand * (state.run.options.RELTOL * (w[0] + w[1] + w[2]) / 3.0 + state.run.options.ABSTOL));
      if (std::fabs(d1 - d2) >= v[kLossySlopeAbsTol] + v[kLossySlopeRelTol] * std::max(std::fabs(d1), std::fabs(d2)) &&
          spread >= band) {
        const double corner = ts[n - 2] + v[kLossyTd];
        if (corner < point.stop && corner > point.time) {
          const double ticks = std::trunc((corner - point.start) / point.queue->base.unit);
          if (const int error = point.queue->ScheduleBreakpoint(static_cast<uint32_t>(ticks)); error != kOk) return error;
        }
        break;
      }
    }
  }
  return kOk;
}

double LossyLineDelayLimit(EngineState& state, DeviceList& list) {
  (void)state;
  double limit = 1e30;
  ForEachLossyModel(list, [&](LossyLineModel& model, LossyLine&) {
    const double* v = model.values;
    const int kind = model.Case();
    if ((kind == kLossyCaseRlc || kind == kLossyCaseLc) && v[kLossyStepLimitMode] == kLossyStepLimitTd) {
      limit = std::min(limit, v[kLossyTd]);
    }
    if (kind == kLossyCaseRlc && v[kLossyNoSafeStep] == 0.0 && v[kLossySafeStep] > 0.0) {
      limit = std::min(limit, v[kLossySafeStep]);
    }
    return kOk;
  });
  return limit;
}

namespace {

// The error of taking a waveform as straight over the present interval, convolved with a
// kernel of second integral h2: |x''| / 2 times the kernel's weight t (delta - t) over the
// interval, (2/3) delta H2(delta) - (4/3) delta H2(delta / 2).
template <class H2>
double LossyInterpolationError(const std::vector<double>& ts, const std::vector<double>& x, double t, double present,
                          H2 h2) {
  const size_t n = ts.size();
  if (n < 2 || x.size() < n) return 0.0;
  const double d0 = t - ts[n - 1], d1 = ts[n - 1] - ts[n - 2];
  if (d0 <= 0.0 || d1 <= 0.0) return 0.0;
  const double second = 2.0 * ((present - x[n - 1]) / d0 - (x[n - 1] - x[n - 2]) / d1) / (d0 + d1);
  const double weight = (2.0 / 3.0) * d0 * h2(d0) - (4.0 / 3.0) * d0 * h2(0.5 * d0);
  return 0.5 * std::fabs(second * weight);
}

}  // namespace

int LossyLineStepLimit(EngineState& state, DeviceList& list, double& step) {
  step = std::min(step, LossyLineDelayLimit(state, list));
  const SimulationOptionValues& options = state.run.options;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<LossyLine*>(node);
    const LossyLineModel& model = *line->model;
    const double* v = model.values;
    const int kind = model.Case();
    if (kind != kLossyCaseRlc && kind != kLossyCaseRc && kind != kLossyCaseLc && kind != kLossyCaseRg) {
      return kLossyLineUnsupported;
    }
    if (v[kLossyTruncationMode] == kLossyTruncationOff || (kind != kLossyCaseRlc && kind != kLossyCaseRc)) continue;
    const std::vector<double>& ts = model.times;
    const double t = state.time;
    const double pv1 = LossyPortVoltage(state, line->pos1, line->neg1), pv2 = LossyPortVoltage(state, line->pos2, line->neg2);
    const double pi1 = LossyBranchCurrent(state, line->branch1), pi2 = LossyBranchCurrent(state, line->branch2);
    double error1 = 0.0, error2 = 0.0;
    if (kind == kLossyCaseRlc) {
      const double alpha = v[kLossyAlpha], y0 = v[kLossyY0];
      const auto h1 = [&](double lag) { return RlcH1dashTwiceIntegral(lag, alpha); };
      error1 = y0 * LossyInterpolationError(ts, line->v1History, t, pv1, h1);
      error2 = y0 * LossyInterpolationError(ts, line->v2History, t, pv2, h1);
    } else {
      const double cr = v[kLossyCOverR], k2 = v[kLossyRcLen2];
      const auto yc = [&](double lag) { return RcYcTwiceIntegral(lag, cr); };
      const auto p = [&](double lag) { return RcPTwiceIntegral(lag, k2); };
      const auto pyc = [&](double lag) { return RcPYcTwiceIntegral(lag, cr, k2); };
      error1 = LossyInterpolationError(ts, line->v1History, t, pv1, yc) + LossyInterpolationError(ts, line->i2History, t, pi2, p) +
               LossyInterpolationError(ts, line->v2History, t, pv2, pyc);
      error2 = LossyInterpolationError(ts, line->v2History, t, pv2, yc) + LossyInterpolationError(ts, line->i1History, t, pi1, p) +
               LossyInterpolationError(ts, line->v1History, t, pv1, pyc);
    }
    const double tolerance =
        options.TRTOL * (options.RELTOL * (std::fabs(line->input1) + std::fabs(line->input2)) + options.ABSTOL);
    if (std::max(error1, error2) >= tolerance) step = std::min(step, 0.5 * state.step);
  }
  return kOk;
}

void FreeLossyLineHistories(DeviceList& list) {
  ForEachLossyModel(list, [](LossyLineModel& model, LossyLine&) {
    DropLossyModelLists(model);
    model.times.shrink_to_fit();
    return kOk;
  });
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* line = static_cast<LossyLine*>(node);
    DropLossyHistories(*line);
    for (std::vector<double>* h : {&line->v1History, &line->v2History, &line->i1History, &line->i2History}) {
      h->shrink_to_fit();
    }
  }
}

void SetLossyLineConvolution(LossyLineConvolution method) { LossyConvolutionMethod() = method; }

void LossyLineDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& line = static_cast<const LossyLine&>(device);
  sink.Join(line.pos1, line.pos2);
  sink.Join(line.neg1, line.neg2);
  if (line.model != nullptr && line.model->Case() == kLossyCaseRg) sink.Join(line.pos1, line.neg1);
}
