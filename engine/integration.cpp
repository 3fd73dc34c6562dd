#include "engine/integration.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/simulation_options.h"

namespace {

// Truncation-error constants by order (index 0 unused).
constexpr std::array<double, kMaxGearOrder + 1> kGearErrorFactor = {
    0.0, 0.5, 0.2222222222, 0.1363636364, 0.096, 0.07299270073, 0.0583090379};
constexpr std::array<double, 3> kTrapezoidErrorFactor = {0.0, 0.5, 0.08333333333};

bool TrapezoidOrder(int order) { return order == 1 || order == 2; }
bool GearOrder(int order) { return order >= 1 && order <= kMaxGearOrder; }

// The start of the step estimate when nothing is tested: its root, 1e10 s, is far above any
// maximum step.
constexpr double kNoStateEstimate = 1e20;

}  // namespace

double TruncationErrorFactor(int method, int order) {
  if (method == kMethodGear && GearOrder(order)) return kGearErrorFactor[order];
  if (method == kMethodTrapezoid && TrapezoidOrder(order)) return kTrapezoidErrorFactor[order];
  return 0.0;
}

bool ComputeIntegrationCoefficients(int method, int order, std::span<const double> stepHistory,
                                    IntegrationCoefficients& ag) {
  if (stepHistory.empty() || !(stepHistory[0] > 0)) return false;
  const double h = stepHistory[0];
  if (method == kMethodTrapezoid) {
    if (!TrapezoidOrder(order)) return false;
    ag.fill(0.0);
    if (order == 1) {
      ag[0] = 1 / h;
      ag[1] = -1 / h;
    } else {
      ag[0] = 2 / h;
      ag[1] = 1;
    }
    return true;
  }
  if (method != kMethodGear || !GearOrder(order)) return false;
  if (stepHistory.size() < static_cast<size_t>(order)) return false;
  for (int i = 0; i < order; ++i) {
    if (!(stepHistory[i] > 0)) return false;
  }
  // Exactness on 1, x, ..., x^k at the points x_i = s_i / h (s_i the sum of the i newest steps,
  // x_0 = 0) gives sum(ag[i]) = 0, sum(ag[i] x_i) = -1/h and sum(ag[i] x_i^j) = 0 for j >= 2:
  // row j of the matrix holds the j-th powers of the step ratios, row 0 the ones.
  const int k = order;
  double m[kIntegrationCoefficientCount][kIntegrationCoefficientCount] = {};
  for (int i = 0; i <= k; ++i) m[0][i] = 1.0;
  double s = 0.0;
  for (int i = 1; i <= k; ++i) {
    s += stepHistory[i - 1];
    const double ratio = s / h;
    double power = 1.0;
    for (int j = 1; j <= k; ++j) {
      power *= ratio;
      m[j][i] = power;
    }
  }
  IntegrationCoefficients x{};
  x[1] = -1 / h;
  // LU without pivoting: column 0 has ones only in row 0, and the step ratios grow strictly, so
  // every pivot of the remaining Vandermonde block is non-zero.
  for (int col = 1; col < k; ++col) {
    for (int row = col + 1; row <= k; ++row) {
      const double factor = m[row][col] / m[col][col];
      for (int j = col; j <= k; ++j) m[row][j] -= factor * m[col][j];
      x[row] -= factor * x[col];
    }
  }
  for (int row = k; row >= 0; --row) {
    double sum = x[row];
    for (int j = row + 1; j <= k; ++j) sum -= m[row][j] * x[j];
    x[row] = sum / m[row][row];
  }
  ag = x;
  return true;
}

bool ComputeStateCurrent(const IntegrationStep& step, const double* q, double* c) {
  const IntegrationCoefficients& ag = step.ag;
  if (step.method == kMethodTrapezoid) {
    if (step.order == 1) {
      c[0] = ag[1] * q[1] + ag[0] * q[0];
    } else if (step.order == 2) {
      c[0] = ag[0] * (q[0] - q[1]) - ag[1] * c[1];
    } else {
      return false;
    }
    return true;
  }
  if (step.method != kMethodGear || step.order < 1 || step.order >= kStateSlots) return false;
  double sum = 0.0;
  for (int j = 0; j <= step.order; ++j) sum += ag[j] * q[j];
  c[0] = sum;
  return true;
}

bool IntegrateChargeState(const IntegrationStep& step, double capacitance, const double* q, double* c,
                          double& geq, double& ceq) {
  if (!ComputeStateCurrent(step, q, c)) return false;
  ceq = c[0] - step.ag[0] * q[0];
  geq = step.ag[0] * capacitance;
  return true;
}

bool IntegrateFluxState(const IntegrationStep& step, double value, const double* q, double* c, double& geq) {
  if (!ComputeStateCurrent(step, q, c)) return false;
  geq = step.ag[0] * value;
  return true;
}

namespace {

// What the estimate of every state shares, worked out once per estimate: the tolerances' options,
// the method's constant and the spans the divided differences divide by (span[n][j] is the
// divisor of pass n at point j), with their reciprocals for the screening of the states.
// `order` is 0 when the estimate cannot be formed.
struct TruncationErrorPlan {
  int order = 0;
  double factor = 0.0;
  double abstol = 0.0, reltol = 0.0, chgtol = 0.0, trtol = 0.0;
  double newestStep = 0.0;
  double inverseNewestStep = 0.0;
  double span[kStateSlots - 1][kStateSlots - 1] = {};
  double inverseSpan[kStateSlots - 1][kStateSlots - 1] = {};
};

TruncationErrorPlan PlanTruncationError(const TruncationErrorInput& input) {
  TruncationErrorPlan plan;
  const int order = input.order;
  const double factor = TruncationErrorFactor(input.method, order);
  // The divided differences read q[0] to q[order + 1].
  if (factor == 0.0 || order + 1 >= kStateSlots || input.options == nullptr ||
      input.stepHistory.size() < static_cast<size_t>(order + 1)) {
    return plan;
  }
  const std::span<const double> h = input.stepHistory;
  for (int j = 0; j <= order; ++j) {
    if (!(h[j] > 0)) return plan;
  }
  const SimulationOptionValues& o = *input.options;
  plan.order = order;
  plan.factor = factor;
  plan.abstol = o.ABSTOL;
  plan.reltol = o.RELTOL;
  plan.chgtol = o.CHGTOL;
  plan.trtol = o.TRTOL;
  plan.newestStep = h[0];
  // After pass n, the difference at j spans points j to j + n + 1: the sum of the steps between.
  double t[kStateSlots];
  for (int j = 0; j <= order; ++j) t[j] = h[j];
  for (int pass = 0, m = order; m >= 0; ++pass, --m) {
    for (int j = 0; j <= m; ++j) {
      plan.span[pass][j] = t[j];
      plan.inverseSpan[pass][j] = 1.0 / t[j];
    }
    for (int j = 0; j < m; ++j) t[j] = t[j + 1] + h[j];
  }
  plan.inverseNewestStep = 1.0 / plan.newestStep;
  return plan;
}

// The divided difference of the order's degree over one state's charges, pass by pass as the
// plan's spans say; written out per order, so that the values stay in registers.
template <int kOrder>
double HighestDividedDifference(const TruncationErrorPlan& plan, const double* q);

template <>
inline double HighestDividedDifference<1>(const TruncationErrorPlan& plan, const double* q) {
  const double a0 = (q[0] - q[1]) / plan.span[0][0];
  const double a1 = (q[1] - q[2]) / plan.span[0][1];
  return (a0 - a1) / plan.span[1][0];
}

template <>
inline double HighestDividedDifference<2>(const TruncationErrorPlan& plan, const double* q) {
  const double a0 = (q[0] - q[1]) / plan.span[0][0];
  const double a1 = (q[1] - q[2]) / plan.span[0][1];
  const double a2 = (q[2] - q[3]) / plan.span[0][2];
  const double b0 = (a0 - a1) / plan.span[1][0];
  const double b1 = (a1 - a2) / plan.span[1][1];
  return (b0 - b1) / plan.span[2][0];
}

// One state's estimate with the order fixed.
template <int kOrder>
inline double PlannedTruncationError(const TruncationErrorPlan& plan, const double* q, const double* c,
                                     double runningMinimum) {
  const double currentTolerance = plan.abstol + plan.reltol * std::max(std::fabs(c[0]), std::fabs(c[1]));
  const double chargeTolerance =
      plan.reltol * std::max({std::fabs(q[0]), std::fabs(q[1]), plan.chgtol}) / plan.newestStep;
  const double tolerance = std::max(currentTolerance, chargeTolerance);
  const double difference = HighestDividedDifference<kOrder>(plan, q);
  double del = plan.trtol * tolerance / std::max(plan.abstol, plan.factor * std::fabs(difference));
  if (kOrder == 2) del = std::sqrt(del);
  return std::min(runningMinimum, del * del);
}

// Whether one state's squared estimate may lie below `runningMinimum`. The estimate is bounded
// from below with products by the plan's reciprocals in place of its divisions: the tolerance
// lowered and the divided difference raised by far more than the two ways of rounding can differ
// (the difference by a multiple of the rounding unit times the magnitudes it was formed from,
// which holds through any cancellation). False only when the estimate cannot lower the minimum,
// so screening the states first leaves the minimum exactly as it was; most states of a large
// circuit are far from the smallest step and skip the divisions.
template <int kOrder>
bool MayLowerEstimate(const TruncationErrorPlan& plan, const double* q, const double* c, double runningMinimum) {
  constexpr double kUnit = 0x1p-52;
  const double currentTolerance = plan.abstol + plan.reltol * std::max(std::fabs(c[0]), std::fabs(c[1]));
  const double chargeTolerance =
      plan.reltol * std::max({std::fabs(q[0]), std::fabs(q[1]), plan.chgtol}) * plan.inverseNewestStep;
  const double low = plan.trtol * std::max(currentTolerance, chargeTolerance) * (1.0 - 16.0 * kUnit);
  const double a0 = (q[0] - q[1]) * plan.inverseSpan[0][0];
  const double a1 = (q[1] - q[2]) * plan.inverseSpan[0][1];
  double difference = 0.0;
  double magnitude = 0.0;
  if constexpr (kOrder == 1) {
    difference = (a0 - a1) * plan.inverseSpan[1][0];
    magnitude = (std::fabs(a0) + std::fabs(a1)) * plan.inverseSpan[1][0];
  } else {
    const double a2 = (q[2] - q[3]) * plan.inverseSpan[0][2];
    const double b0 = (a0 - a1) * plan.inverseSpan[1][0];
    const double b1 = (a1 - a2) * plan.inverseSpan[1][1];
    difference = (b0 - b1) * plan.inverseSpan[2][0];
    magnitude = ((std::fabs(a0) + std::fabs(a1)) * plan.inverseSpan[1][0] +
                 (std::fabs(a1) + std::fabs(a2)) * plan.inverseSpan[1][1]) *
                plan.inverseSpan[2][0];
  }
  const double high =
      std::max(plan.abstol, plan.factor * (std::fabs(difference) + 64.0 * kUnit * magnitude)) * (1.0 + 16.0 * kUnit);
  // The squared estimate is (low / high)^2 at order 1 and low / high at order 2, or more; compared
  // without dividing, with a margin far above the rounding of the comparison's own products. A
  // bound that is not a number never screens a state out.
  constexpr double kMargin = 1.0 + 1e-12;
  if constexpr (kOrder == 1) return !(low * low >= runningMinimum * high * high * kMargin);
  return !(low >= runningMinimum * high * kMargin);
}

// MayLowerEstimate for two states at once, one a lane: the same operations in the same order on
// each lane, so that each lane decides as MayLowerEstimate does for its state. Bit 0 for the
// state at qa, ca; bit 1 for the one at qb, cb.
template <int kOrder>
[[gnu::always_inline]] inline int MayLowerEstimates(const TruncationErrorPlan& plan, const double* qa,
                                                    const double* ca, const double* qb, const double* cb,
                                                    double runningMinimum) {
#ifdef __SSE2__
  constexpr double kUnit = 0x1p-52;
  const __m128d magnitudeBits = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  auto pair = [](const double* a, const double* b) { return _mm_loadh_pd(_mm_load_sd(a), b); };
  auto absolute = [&](__m128d x) { return _mm_and_pd(x, magnitudeBits); };
  // std::max(a, b) is a < b ? b : a, which _mm_max_pd(b, a) is, NaN lanes included.
  auto larger = [](__m128d a, __m128d b) { return _mm_max_pd(b, a); };
  auto times = [](__m128d x, double y) { return _mm_mul_pd(x, _mm_set1_pd(y)); };
  const __m128d q0 = pair(qa, qb);
  const __m128d q1 = pair(qa + 1, qb + 1);
  const __m128d q2 = pair(qa + 2, qb + 2);
  const __m128d currentTolerance = _mm_add_pd(
      _mm_set1_pd(plan.abstol),
      _mm_mul_pd(_mm_set1_pd(plan.reltol), larger(absolute(pair(ca, cb)), absolute(pair(ca + 1, cb + 1)))));
  const __m128d chargeTolerance = times(
      _mm_mul_pd(_mm_set1_pd(plan.reltol), larger(larger(absolute(q0), absolute(q1)), _mm_set1_pd(plan.chgtol))),
      plan.inverseNewestStep);
  const __m128d low =
      times(_mm_mul_pd(_mm_set1_pd(plan.trtol), larger(currentTolerance, chargeTolerance)), 1.0 - 16.0 * kUnit);
  const __m128d a0 = times(_mm_sub_pd(q0, q1), plan.inverseSpan[0][0]);
  const __m128d a1 = times(_mm_sub_pd(q1, q2), plan.inverseSpan[0][1]);
  __m128d difference;
  __m128d magnitude;
  if constexpr (kOrder == 1) {
    difference = times(_mm_sub_pd(a0, a1), plan.inverseSpan[1][0]);
    magnitude = times(_mm_add_pd(absolute(a0), absolute(a1)), plan.inverseSpan[1][0]);
  } else {
    const __m128d a2 = times(_mm_sub_pd(q2, pair(qa + 3, qb + 3)), plan.inverseSpan[0][2]);
    const __m128d b0 = times(_mm_sub_pd(a0, a1), plan.inverseSpan[1][0]);
    const __m128d b1 = times(_mm_sub_pd(a1, a2), plan.inverseSpan[1][1]);
    difference = times(_mm_sub_pd(b0, b1), plan.inverseSpan[2][0]);
    magnitude = times(_mm_add_pd(times(_mm_add_pd(absolute(a0), absolute(a1)), plan.inverseSpan[1][0]),
                                 times(_mm_add_pd(absolute(a1), absolute(a2)), plan.inverseSpan[1][1])),
                      plan.inverseSpan[2][0]);
  }
  const __m128d high =
      times(larger(_mm_set1_pd(plan.abstol),
                   times(_mm_add_pd(absolute(difference), times(magnitude, 64.0 * kUnit)), plan.factor)),
            1.0 + 16.0 * kUnit);
  constexpr double kMargin = 1.0 + 1e-12;
  const __m128d minimum = _mm_set1_pd(runningMinimum);
  if constexpr (kOrder == 1) {
    return _mm_movemask_pd(
        _mm_cmpnge_pd(_mm_mul_pd(low, low), times(_mm_mul_pd(_mm_mul_pd(minimum, high), high), kMargin)));
  }
  return _mm_movemask_pd(_mm_cmpnge_pd(low, times(_mm_mul_pd(minimum, high), kMargin)));
#else
  return (MayLowerEstimate<kOrder>(plan, qa, ca, runningMinimum) ? 1 : 0) |
         (MayLowerEstimate<kOrder>(plan, qb, cb, runningMinimum) ? 2 : 0);
#endif
}

double PlannedTruncationError(const TruncationErrorPlan& plan, const double* q, const double* c,
                              double runningMinimum) {
  switch (plan.order) {
    case 1:
      return PlannedTruncationError<1>(plan, q, c, runningMinimum);
    case 2:
      return PlannedTruncationError<2>(plan, q, c, runningMinimum);
    default:
      return runningMinimum;
  }
}

}  // namespace

double TruncationError(const TruncationErrorInput& input, const double* q, const double* c,
                       double runningMinimum) {
  return PlannedTruncationError(PlanTruncationError(input), q, c, runningMinimum);
}

namespace {

// The running minimum of the squared estimates over every tested state.
template <int kOrder>
double SquaredStepEstimate(const TruncationErrorPlan& plan, const TimestepStates& states) {
  double r = kNoStateEstimate;
  const size_t size = std::min(states.charges.size(), states.currents.size());
  const double* charges = states.charges.data();
  const double* currents = states.currents.data();
  // The states are screened two at a time, the second with the minimum from before the first's
  // exact estimate: a larger minimum only lets more states through to their exact estimates, and
  // the smallest of those is the same.
  constexpr size_t kNoState = SIZE_MAX;
  size_t held = kNoState;
  auto test = [&](size_t index) {
    if (index + kStateSlots > size) return;
    if (held == kNoState) {
      held = index;
      return;
    }
    const int lanes =
        MayLowerEstimates<kOrder>(plan, charges + held, currents + held, charges + index, currents + index, r);
    if ((lanes & 1) != 0) r = PlannedTruncationError<kOrder>(plan, charges + held, currents + held, r);
    if ((lanes & 2) != 0) r = PlannedTruncationError<kOrder>(plan, charges + index, currents + index, r);
    held = kNoState;
  };
  const size_t simple = static_cast<size_t>(std::max(states.chargeStateCount, 0));
  for (size_t index = 0; index < simple; index += kStateSlots) test(index);
  size_t first = simple;
  auto transistors = [&](int count, int statesEach) {
    for (int device = 0; device < count; ++device) {
      for (int k = 0; k < kTestedTransistorStates; ++k) test(first + static_cast<size_t>(k) * kStateSlots);
      first += static_cast<size_t>(statesEach) * kStateSlots;
    }
  };
  transistors(states.bipolarCount, kBipolarStateCount);
  if (states.mosfetFirst >= 0) first = static_cast<size_t>(states.mosfetFirst);
  transistors(states.mosfetCount, kMosfetStateCount);
  if (held != kNoState && MayLowerEstimate<kOrder>(plan, charges + held, currents + held, r)) {
    r = PlannedTruncationError<kOrder>(plan, charges + held, currents + held, r);
  }
  return r;
}

double SquaredStepEstimate(const TruncationErrorInput& input, const TimestepStates& states) {
  const TruncationErrorPlan plan = PlanTruncationError(input);
  switch (plan.order) {
    case 1:
      return SquaredStepEstimate<1>(plan, states);
    case 2:
      return SquaredStepEstimate<2>(plan, states);
    default:
      return kNoStateEstimate;
  }
}

}  // namespace

double ComputeTimestepFromLteAlt(const TruncationErrorInput& input, const TimestepStates& states,
                                 double maxStep) {
  return std::min(std::sqrt(SquaredStepEstimate(input, states)), maxStep);
}

double ComputeTimestepFromLte(const TruncationErrorInput& input, const TimestepStates& states, double maxStep) {
  double step = ComputeTimestepFromLteAlt(input, states, maxStep);
  if (!input.stepHistory.empty()) step = std::min(step, 2 * input.stepHistory[0]);
  return step;
}

void ShiftStateHistory(std::span<double> vector) {
  for (size_t base = vector.size() / kStateSlots * kStateSlots; base >= kStateSlots;) {
    base -= kStateSlots;
    double* s = &vector[base];
    s[3] = s[2];
    s[2] = s[1];
    s[1] = s[0];
  }
}

void SeedStateHistory(std::span<double> vector) {
  for (size_t base = 0; base + kStateSlots <= vector.size(); base += kStateSlots) {
    double* s = &vector[base];
    s[1] = s[2] = s[3] = s[0];
  }
}

void ClearStateVector(std::span<double> vector) { std::fill(vector.begin(), vector.end(), 0.0); }
