#include "models/lossy_line_kernels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/solve_underflow_guard.h"

namespace {

constexpr double kLineBesselSplit = 3.75;
constexpr double kLineExpLimit = 350.0;

double LineClampedExp(double x) { return std::exp(std::clamp(x, -kLineExpLimit, kLineExpLimit)); }

// 9.8.1 and 9.8.3: I0(x) and I1(x) / x for |x| <= 3.75.
double LineSmallI0(double x) {
  const double t = x / kLineBesselSplit;
  const double t2 = t * t;
  return 1.0 + t2 * (3.5156229 + t2 * (3.0899424 + t2 * (1.2067492 + t2 * (0.2659732 + t2 * (0.0360768 + t2 * 0.0045813)))));
}
double LineSmallI1OverX(double x) {
  const double t = x / kLineBesselSplit;
  const double t2 = t * t;
  return 0.5 + t2 * (0.87890594 + t2 * (0.51498869 + t2 * (0.15084934 + t2 * (0.02658733 + t2 * (0.00301532 + t2 * 0.00032411)))));
}
// 9.8.2 and 9.8.4: sqrt(x) e^-x I0(x) and sqrt(x) e^-x I1(x) for x >= 3.75.
double LineLargeI0(double x) {
  const double u = kLineBesselSplit / x;
  return 0.39894228 + u * (0.01328592 + u * (0.00225319 + u * (-0.00157565 + u * (0.00916281 + u * (-0.02057706 +
         u * (0.02635537 + u * (-0.01647633 + u * 0.00392377)))))));
}
double LineLargeI1(double x) {
  const double u = kLineBesselSplit / x;
  return 0.39894228 + u * (-0.03988024 + u * (-0.00362018 + u * (0.00163801 + u * (-0.01031555 + u * (0.02282967 +
         u * (-0.02895312 + u * (0.01787654 + u * -0.00420059)))))));
}

// I2(x) / x^2 for |x| <= 3.75: (I0(x) - 2 I1(x) / x) / x^2 term by term from 9.8.1 and 9.8.3,
// so the small difference is never formed.
double LineSmallI2OverX2(double x) {
  const double t = x / kLineBesselSplit;
  const double t2 = t * t;
  constexpr double kScale = 1.0 / (kLineBesselSplit * kLineBesselSplit);
  return kScale * ((3.5156229 - 2.0 * 0.87890594) +
                   t2 * ((3.0899424 - 2.0 * 0.51498869) +
                         t2 * ((1.2067492 - 2.0 * 0.15084934) +
                               t2 * ((0.2659732 - 2.0 * 0.02658733) +
                                     t2 * ((0.0360768 - 2.0 * 0.00301532) + t2 * (0.0045813 - 2.0 * 0.00032411))))));
}

// e^(-a) I0(z) and e^(-a) I1(z) / z for z >= 0 and a >= z, without overflow.
double LineDampedI0(double z, double a) {
  if (z <= kLineBesselSplit) return LineSmallI0(z) * LineClampedExp(-a);
  return LineLargeI0(z) / std::sqrt(z) * LineClampedExp(z - a);
}
double LineDampedI1OverZ(double z, double a) {
  if (z <= kLineBesselSplit) return LineSmallI1OverX(z) * LineClampedExp(-a);
  return LineLargeI1(z) / (z * std::sqrt(z)) * LineClampedExp(z - a);
}

}  // namespace

double LossyLineErfc(double x) {
  if (x < 0.0) return 2.0 - LossyLineErfc(-x);
  const double t = 1.0 / (1.0 + 0.3275911 * x);
  return t * (0.254829592 + t * (-0.284496736 + t * (1.421413741 + t * (-1.453152027 + 1.061405429 * t)))) *
         LineClampedExp(-x * x);
}

double ScaledBesselI0(double x) {
  x = std::fabs(x);
  return x <= kLineBesselSplit ? LineSmallI0(x) * LineClampedExp(-x) : LineLargeI0(x) / std::sqrt(x);
}
double ScaledBesselI1(double x) {
  const double a = std::fabs(x);
  const double value = a <= kLineBesselSplit ? a * LineSmallI1OverX(a) * LineClampedExp(-a) : LineLargeI1(a) / std::sqrt(a);
  return x < 0.0 ? -value : value;
}
double BesselI0(double x) {
  x = std::fabs(x);
  return x <= kLineBesselSplit ? LineSmallI0(x) : LineLargeI0(x) / std::sqrt(x) * LineClampedExp(x);
}
double BesselI1(double x) {
  const double a = std::fabs(x);
  const double value = a <= kLineBesselSplit ? a * LineSmallI1OverX(a) : LineLargeI1(a) / std::sqrt(a) * LineClampedExp(a);
  return x < 0.0 ? -value : value;
}

namespace {

// RlcH1dashTwiceIntegral with e^-x (x = alpha t) given when known (else negative): e^-x (I0(x) +
// I1(x)), the damping worked out once for both.
double LineH1dashTwiceIntegral(double t, double alpha, double damping) {
  if (t <= 0.0) return 0.0;
  const double x = std::fabs(alpha * t);
  if (x > kLineBesselSplit) return t * ((LineLargeI0(x) + LineLargeI1(x)) / std::sqrt(x) - 1.0);
  if (damping < 0.0) damping = LineClampedExp(-x);
  return t * ((LineSmallI0(x) + x * LineSmallI1OverX(x)) * damping - 1.0);
}

}  // namespace

double RlcH1dashTwiceIntegral(double t, double alpha) { return LineH1dashTwiceIntegral(t, alpha, -1.0); }

double RlcH2(double t, double td, double alpha) {
  // At td itself: the value just after the delay (the kernel starts with a step there).
  if (t < td || alpha == 0.0) return 0.0;
  const double u = std::sqrt(t * t - td * td);
  return alpha * alpha * td * LineDampedI1OverZ(alpha * u, alpha * t);
}

double RlcH3dash(double t, double td, double alpha) {
  if (t < td || alpha == 0.0) return 0.0;
  const double u = std::sqrt(t * t - td * td);
  const double z = alpha * u;
  const double a = alpha * t;
  return alpha * (alpha * t * LineDampedI1OverZ(z, a) - LineDampedI0(z, a));
}

KernelPair RlcH2AndH3dash(double t, double td, double alpha) {
  if (t < td || alpha == 0.0) return {};
  const double u = std::sqrt(t * t - td * td);
  const double z = alpha * u;
  const double a = alpha * t;
  const double i1 = LineDampedI1OverZ(z, a);
  return {alpha * alpha * td * i1, alpha * (alpha * t * i1 - LineDampedI0(z, a))};
}

double RcYcTwiceIntegral(double t, double cr) {
  if (t <= 0.0) return 0.0;
  return std::sqrt(cr) * 2.0 * std::sqrt(t / std::numbers::pi);
}

double RcPTwiceIntegral(double t, double k2) {
  if (t <= 0.0) return 0.0;
  const double k = std::sqrt(k2);
  const double x = k / (2.0 * std::sqrt(t));
  return (t + 0.5 * k2) * LossyLineErfc(x) - k * std::sqrt(t / std::numbers::pi) * LineClampedExp(-x * x);
}

double RcPYcTwiceIntegral(double t, double cr, double k2) {
  if (t <= 0.0) return 0.0;
  const double k = std::sqrt(k2);
  const double x = k / (2.0 * std::sqrt(t));
  return std::sqrt(cr) * (2.0 * std::sqrt(t / std::numbers::pi) * LineClampedExp(-x * x) - k * LossyLineErfc(x));
}

double RcYcStepResponse(double s, double cr) {
  if (s <= 0.0) return 0.0;
  return std::sqrt(cr / (std::numbers::pi * s));
}

double RcPStepResponse(double s, double k2) {
  if (s <= 0.0) return -1.0;
  return LossyLineErfc(0.5 * std::sqrt(k2 / s)) - 1.0;
}

double RcPYcStepResponse(double s, double cr, double k2) {
  if (s <= 0.0) return 0.0;
  return std::sqrt(cr / (std::numbers::pi * s)) * LineClampedExp(-0.25 * k2 / s);
}

namespace {

// c_j from H2 at the lags: lags[j] = t - t_j, lags[n] = 0.
void LineCoefficientsFromLags(const std::vector<double>& times, double t, const std::vector<double>& h2,
                          std::vector<double>& coefficients) {
  const size_t n = times.size();
  coefficients.assign(n + 1, 0.0);
  const auto time_of = [&](size_t j) { return j < n ? times[j] : t; };
  for (size_t j = 1; j <= n; ++j) {
    const double interval = time_of(j) - time_of(j - 1);
    if (interval <= 0.0) continue;
    // The slope of interval j, (x_j - x_(j-1)) / interval, weighs H2(lag_(j-1)) - H2(lag_j).
    const double weight = (h2[j - 1] - h2[j]) / interval;
    coefficients[j] += weight;
    coefficients[j - 1] -= weight;
  }
}

}  // namespace

void ConvolutionCoefficients(const std::vector<double>& times, double t, const std::function<double(double)>& h2,
                             std::vector<double>& coefficients) {
  const size_t n = times.size();
  std::vector<double> values(n + 1, 0.0);
  for (size_t j = 0; j < n; ++j) values[j] = h2(t - times[j]);
  LineCoefficientsFromLags(times, t, values, coefficients);
}

void ConvolutionCoefficientsOfKernelPair(const std::vector<double>& times, double t, double start,
                                         const std::function<KernelPair(double)>& kernels,
                                         std::vector<double>& first_coefficients,
                                         std::vector<double>& second_coefficients) {
  const size_t n = times.size();
  // From the present point back the lags grow; for each kernel, `once` is its integral up to
  // the lag and `twice` its second integral.
  std::vector<double> values_a(n + 1, 0.0);
  std::vector<double> values_b(n + 1, 0.0);
  static constexpr double kLineGaussNode = 0.7745966692414834;  // sqrt(3/5)
  static constexpr double kLineGaussWeights[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
  double once_a = 0.0, twice_a = 0.0, once_b = 0.0, twice_b = 0.0;
  double lag = 0.0;
  for (size_t step = 0; step < n; ++step) {
    const size_t j = n - 1 - step;
    const double next = t - times[j];
    if (next > lag) {
      twice_a += (next - lag) * once_a;
      twice_b += (next - lag) * once_b;
      if (next > start) {
        const double a = std::max(lag, start);
        const double half = 0.5 * (next - a);
        const double middle = 0.5 * (next + a);
        const double nodes[3] = {middle - kLineGaussNode * half, middle, middle + kLineGaussNode * half};
        for (int k = 0; k < 3; ++k) {
          const KernelPair h = kernels(nodes[k]);
          const double w = kLineGaussWeights[k] * half;
          once_a += h.first * w;
          twice_a += (next - nodes[k]) * h.first * w;
          once_b += h.second * w;
          twice_b += (next - nodes[k]) * h.second * w;
        }
      }
      lag = next;
    }
    values_a[j] = twice_a;
    values_b[j] = twice_b;
  }
  LineCoefficientsFromLags(times, t, values_a, first_coefficients);
  LineCoefficientsFromLags(times, t, values_b, second_coefficients);
}

void ConvolutionCoefficientsOfKernel(const std::vector<double>& times, double t, double start,
                                     const std::function<double(double)>& kernel, std::vector<double>& coefficients) {
  std::vector<double> unused;
  ConvolutionCoefficientsOfKernelPair(times, t, start, [&](double lag) { return KernelPair{kernel(lag), 0.0}; },
                                      coefficients, unused);
}

namespace {

// What one lag tells of the RLC line's delayed kernels: H2 and its slope, H3' and its first
// integral from td.
struct RlcDelayedValues {
  double h2 = 0.0;
  double h2Slope = 0.0;
  double h3 = 0.0;
  double h3Integral = 0.0;
  // e^(-alpha t) where it was worked out (else negative).
  double damping = -1.0;
};

// At a lag t >= td (at td itself the values just after it). With z = alpha u, u = sqrt(t^2 - td^2),
// and the damped e^(-alpha t) I0(z), I1(z) / z and I2(z) / z^2:
//   H2 = alpha^2 td e I1/z,   H2' = alpha^3 td (alpha t e I2/z^2 - e I1/z),
//   H3' = alpha (alpha t e I1/z - e I0),   integral of H3' = e I0 - e^(-alpha td).
RlcDelayedValues RlcDelayedAt(double t, double td, double alpha, double delay_damping) {
  const double u = std::sqrt(std::max(t * t - td * td, 0.0));
  const double z = alpha * u;
  const double a = alpha * t;
  double i0, i1, i2;
  RlcDelayedValues values;
  if (z <= kLineBesselSplit) {
    const double damping = LineClampedExp(-a);
    values.damping = damping;
    i0 = LineSmallI0(z) * damping;
    i1 = LineSmallI1OverX(z) * damping;
    i2 = LineSmallI2OverX2(z) * damping;
  } else {
    const double damping = LineClampedExp(z - a) / std::sqrt(z);
    i0 = LineLargeI0(z) * damping;
    i1 = LineLargeI1(z) * damping / z;
    i2 = (i0 - 2.0 * i1) / (z * z);
  }
  values.h2 = alpha * alpha * td * i1;
  values.h2Slope = alpha * alpha * alpha * td * (a * i2 - i1);
  values.h3 = alpha * (a * i1 - i0);
  values.h3Integral = i0 - delay_damping;
  return values;
}

// Integrals over [a, b] (width w) of the cubic p with values pa, pb and slopes sa, sb at the
// ends: of p itself, and of (b - x) p(x).
double LineCubicIntegral(double w, double pa, double sa, double pb, double sb) {
  constexpr double kTwelfth = 1.0 / 12.0;
  return 0.5 * w * (pa + pb) + w * w * kTwelfth * (sa - sb);
}
double LineCubicMomentToEnd(double w, double pa, double sa, double pb, double sb) {
  constexpr double kTwentieth = 1.0 / 20.0, kThirtieth = 1.0 / 30.0;
  return w * w * (0.35 * pa + 0.15 * pb) + w * w * w * (sa * kTwentieth - sb * kThirtieth);
}

}  // namespace

void RlcCoefficients(const std::vector<double>& times, double t, double td, double alpha,
                     std::vector<double>& h1_coefficients, std::vector<double>& h2_coefficients,
                     std::vector<double>& h3_coefficients) {
  const size_t n = times.size();
  std::vector<double> twice_h1(n + 1, 0.0);
  std::vector<double> twice_h2(n + 1, 0.0);
  std::vector<double> twice_h3(n + 1, 0.0);
  if (alpha == 0.0) {
    for (size_t j = 0; j < n; ++j) twice_h1[j] = RlcH1dashTwiceIntegral(t - times[j], alpha);
  } else {
    const double delay_damping = LineClampedExp(-alpha * td);
    const RlcDelayedValues at_td = RlcDelayedAt(td, td, alpha, delay_damping);
    // From the present point back the lags grow; `once` is H2's integral up to the lag, the
    // twice values the second integrals, `last` the kernels at the lag reached.
    double once = 0.0, twice2 = 0.0, twice3 = 0.0;
    double lag = 0.0;
    RlcDelayedValues last;
    for (size_t step = 0; step < n; ++step) {
      const size_t j = n - 1 - step;
      const double next = t - times[j];
      double damping = -1.0;  // e^(-alpha next), shared with H1' where the delayed kernels need it
      if (next > lag) {
        twice2 += (next - lag) * once;
        if (next > td) {
          const RlcDelayedValues end = RlcDelayedAt(next, td, alpha, delay_damping);
          const RlcDelayedValues& start = lag > td ? last : at_td;
          const double w = next - std::max(lag, td);
          once += LineCubicIntegral(w, start.h2, start.h2Slope, end.h2, end.h2Slope);
          twice2 += LineCubicMomentToEnd(w, start.h2, start.h2Slope, end.h2, end.h2Slope);
          twice3 += LineCubicIntegral(w, start.h3Integral, start.h3, end.h3Integral, end.h3);
          last = end;
          damping = end.damping;
        }
        lag = next;
      }
      twice_h1[j] = LineH1dashTwiceIntegral(next, alpha, damping);
      twice_h2[j] = twice2;
      twice_h3[j] = twice3;
    }
  }
  // The three lists from their second integrals, as LineCoefficientsFromLags does, each
  // interval's reciprocal worked out once for all three.
  h1_coefficients.assign(n + 1, 0.0);
  h2_coefficients.assign(n + 1, 0.0);
  h3_coefficients.assign(n + 1, 0.0);
  double before = n > 0 ? times[0] : t;
  for (size_t j = 1; j <= n; ++j) {
    const double at = j < n ? times[j] : t;
    const double interval = at - before;
    before = at;
    if (interval <= 0.0) continue;
    const double reciprocal = 1.0 / interval;
    const double w1 = (twice_h1[j - 1] - twice_h1[j]) * reciprocal;
    const double w2 = (twice_h2[j - 1] - twice_h2[j]) * reciprocal;
    const double w3 = (twice_h3[j - 1] - twice_h3[j]) * reciprocal;
    h1_coefficients[j] += w1;
    h1_coefficients[j - 1] -= w1;
    h2_coefficients[j] += w2;
    h2_coefficients[j - 1] -= w2;
    h3_coefficients[j] += w3;
    h3_coefficients[j - 1] -= w3;
  }
}

bool LinearWeights(double t, double t1, double t2, double weights[2]) {
  if (t1 == t2) return false;
  if (t == t1) {
    weights[0] = 1.0;
    weights[1] = 0.0;
  } else if (t == t2) {
    weights[0] = 0.0;
    weights[1] = 1.0;
  } else {
    const double h = (t - t1) / (t2 - t1);
    weights[0] = 1.0 - h;
    weights[1] = h;
  }
  return true;
}

bool QuadraticWeights(double t, double t1, double t2, double t3, double weights[3]) {
  const double ts[3] = {t1, t2, t3};
  for (int k = 0; k < 3; ++k) {
    if (t == ts[k]) {
      weights[0] = weights[1] = weights[2] = 0.0;
      weights[k] = 1.0;
      return true;
    }
  }
  if (t1 == t2 || t2 == t3 || t1 == t3) return false;
  weights[0] = (t - t2) * (t - t3) / ((t1 - t2) * (t1 - t3));
  weights[1] = (t - t1) * (t - t3) / ((t2 - t1) * (t2 - t3));
  weights[2] = (t - t1) * (t - t2) / ((t3 - t1) * (t3 - t2));
  return true;
}

bool StraightLineTest(double x1, double y1, double x2, double y2, double x3, double y3, double rel, double abs) {
  const double a1 = 0.5 * (std::fabs(y1) + std::fabs(y2)) * std::fabs(x2 - x1);
  const double a2 = 0.5 * (std::fabs(y2) + std::fabs(y3)) * std::fabs(x3 - x2);
  const double a3 = 0.5 * (std::fabs(y1) + std::fabs(y3)) * std::fabs(x3 - x1);
  return (a1 + a2) * rel + abs > std::fabs(a3 - a1 - a2);
}

double ExponentialSum::At(double s) const {
  double value = 0.0;
  for (size_t k = 0; k < rates.size(); ++k) value += amplitudes[k] * std::exp(-rates[k] * s);
  return value;
}

namespace {

// Least squares min |A x - b| for the m x n matrix A (column-major, m >= n) by Householder
// reflections, which stay sound where the columns are nearly dependent (neighbouring
// exponentials are). A and b are overwritten; false when a column vanishes.
bool LineLeastSquares(std::vector<double>& a, std::vector<double>& b, size_t m, size_t n, std::vector<double>& x) {
  const auto at = [&](size_t row, size_t column) -> double& { return a[column * m + row]; };
  std::vector<double> diagonal(n, 0.0);
  for (size_t k = 0; k < n; ++k) {
    double norm = 0.0;
    for (size_t i = k; i < m; ++i) norm += at(i, k) * at(i, k);
    norm = std::sqrt(norm);
    if (norm == 0.0) return false;
    const double alpha = at(k, k) > 0.0 ? -norm : norm;
    // v = column - alpha e_k, kept in place; H = I - 2 v v' / v'v.
    at(k, k) -= alpha;
    double vv = 0.0;
    for (size_t i = k; i < m; ++i) vv += at(i, k) * at(i, k);
    for (size_t j = k + 1; j < n; ++j) {
      double dot = 0.0;
      for (size_t i = k; i < m; ++i) dot += at(i, k) * at(i, j);
      const double f = 2.0 * dot / vv;
      for (size_t i = k; i < m; ++i) at(i, j) -= f * at(i, k);
    }
    double dot = 0.0;
    for (size_t i = k; i < m; ++i) dot += at(i, k) * b[i];
    const double f = 2.0 * dot / vv;
    for (size_t i = k; i < m; ++i) b[i] -= f * at(i, k);
    diagonal[k] = alpha;
  }
  x.assign(n, 0.0);
  for (size_t k = n; k-- > 0;) {
    double sum = b[k];
    for (size_t j = k + 1; j < n; ++j) sum -= at(k, j) * x[j];
    x[k] = sum / diagonal[k];
  }
  return true;
}

}  // namespace

bool FitExponentialSum(const std::function<double(double)>& kernel, double span, double fastest, double tolerance,
                       ExponentialSum& fit) {
  // Terms of fast rates decay below the smallest normal double over the span: they are zeros of
  // the fit, not a math fault of the run.
  const SolveUnderflowGuard underflow_guard;
  fit = ExponentialSum{};
  if (!(span > 0.0) || !(fastest > 0.0) || !std::isfinite(span * fastest)) return false;
  // The samples: 0, then lags spaced evenly in their logarithm from a millionth of the span, and
  // evenly over the span; each weighs as the stretch of lags it stands for (a least-squares fit
  // of the kernel's square integral), no less than a ten-thousandth of the span so that the
  // first lags, where the kernel is largest, are fitted as closely as the rest.
  constexpr int kLogSamples = 240, kEvenSamples = 160;
  std::vector<double> lags = {0.0};
  for (int i = 0; i <= kLogSamples; ++i) lags.push_back(span * std::pow(1e-6, 1.0 - double(i) / kLogSamples));
  for (int i = 1; i < kEvenSamples; ++i) lags.push_back(span * i / kEvenSamples);
  std::sort(lags.begin(), lags.end());
  lags.erase(std::unique(lags.begin(), lags.end()), lags.end());
  const size_t m = lags.size();
  std::vector<double> values(m), weights(m);
  double peak = 0.0;
  for (size_t i = 0; i < m; ++i) {
    values[i] = kernel(lags[i]);
    if (!std::isfinite(values[i])) return false;
    peak = std::max(peak, std::fabs(values[i]));
    const double before = i > 0 ? lags[i - 1] : lags[i], after = i + 1 < m ? lags[i + 1] : lags[i];
    weights[i] = std::sqrt(std::max(0.5 * (after - before), 1e-4 * span));
  }
  if (peak == 0.0) {
    fit.span = span;
    return true;
  }
  // Rates from a tenth of 1 / span up to several times the fastest, about nine to a decade.
  const double slowest = 0.1 / span, top = 8.0 * std::max(fastest, 1.0 / span);
  constexpr double kRateRatio = 1.3;
  std::vector<double> rates;
  for (double p = slowest; p < top * kRateRatio; p *= kRateRatio) rates.push_back(p);
  const size_t n = rates.size();
  if (n > m / 2) return false;
  std::vector<double> a(m * n), b(m);
  for (size_t i = 0; i < m; ++i) {
    b[i] = weights[i] * values[i] / peak;
    for (size_t k = 0; k < n; ++k) a[k * m + i] = weights[i] * std::exp(-rates[k] * lags[i]);
  }
  std::vector<double> amplitudes;
  if (!LineLeastSquares(a, b, m, n, amplitudes)) return false;
  for (double& amplitude : amplitudes) amplitude *= peak;
  fit.amplitudes = std::move(amplitudes);
  fit.rates = std::move(rates);
  fit.span = span;
  // The check, on a grid finer than the samples and offset from them.
  constexpr int kChecks = 4000;
  double error_integral = 0.0, magnitude_integral = 0.0, worst = 0.0;
  double previous_lag = 0.0;
  for (int i = 0; i <= kChecks; ++i) {
    // Denser near 0: the lags go as the square of an even grid.
    const double u = (i + 0.37) / (kChecks + 0.37);
    const double lag = i == 0 ? 0.0 : span * u * u;
    const double exact = kernel(lag);
    const double error = std::fabs(fit.At(lag) - exact);
    if (!std::isfinite(error)) return false;
    worst = std::max(worst, error);
    error_integral += error * (lag - previous_lag);
    magnitude_integral += std::fabs(exact) * (lag - previous_lag);
    previous_lag = lag;
  }
  return worst <= tolerance * peak && error_integral <= tolerance * magnitude_integral;
}

ExponentialPiece ExponentialPieceWeights(double rate, double w) {
  ExponentialPiece piece;
  const double x = rate * w;
  double once, moment;  // the integrals of e^(-p s) and s e^(-p s) over [0, w], over w and w^2
  if (x < 0.05) {
    once = 1.0 - x / 2.0 + x * x / 6.0 - x * x * x / 24.0 + x * x * x * x / 120.0 - x * x * x * x * x / 720.0;
    moment = 0.5 + x * (-1.0 / 3.0 + x * (1.0 / 8.0 + x * (-1.0 / 30.0 + x * (1.0 / 144.0 + x * (-1.0 / 840.0 +
             x / 5760.0)))));
    piece.decay = std::exp(-x);
  } else {
    piece.decay = std::exp(-x);
    once = -std::expm1(-x) / x;
    moment = (1.0 - piece.decay * (1.0 + x)) / (x * x);
  }
  piece.startWeight = w * moment;
  piece.endWeight = w * (once - moment);
  return piece;
}

namespace {

// Folds the straight piece from point j to point j + 1 into the states.
void LineFoldPiece(std::vector<double>& states, const ExponentialSum& fit, double w, double start, double end) {
  const size_t count = fit.rates.size();
  for (size_t k = 0; k < count; ++k) {
    const ExponentialPiece piece = ExponentialPieceWeights(fit.rates[k], w);
    states[k] = piece.decay * states[k] + piece.startWeight * start + piece.endWeight * end;
  }
}

}  // namespace

double ConvolveRecursively(RecursiveConvolution& conv, const ExponentialSum& fit, const std::vector<double>& times,
                           const std::vector<double>& x, double initial, size_t commit, size_t last, double to,
                           bool partial) {
  // A state of a fast rate decays to zero between points; its underflow is no math fault.
  const SolveUnderflowGuard underflow_guard;
  const size_t count = std::min(times.size(), x.size());
  const size_t rates = fit.rates.size();
  if (count == 0 || rates == 0) return 0.0;
  last = std::min(last, count - 1);
  if (conv.states.size() != rates || conv.reached > last) {
    conv.states.assign(rates, 0.0);
    conv.reached = 0;
  }
  commit = std::min(commit, last);
  for (; conv.reached < commit; ++conv.reached) {
    const size_t j = conv.reached;
    LineFoldPiece(conv.states, fit, times[j + 1] - times[j], x[j] - initial, x[j + 1] - initial);
  }
  // The rest on a copy: the points after `commit` may still be replaced.
  thread_local std::vector<double> scratch;
  scratch.assign(conv.states.begin(), conv.states.end());
  for (size_t j = conv.reached; j < last; ++j) {
    LineFoldPiece(scratch, fit, times[j + 1] - times[j], x[j] - initial, x[j + 1] - initial);
  }
  const double rest = to - times[last];
  if (rest > 0.0) {
    if (partial && last + 1 < count && times[last + 1] > times[last]) {
      const double f = rest / (times[last + 1] - times[last]);
      const double at_to = x[last] + f * (x[last + 1] - x[last]);
      LineFoldPiece(scratch, fit, rest, x[last] - initial, at_to - initial);
    } else {
      for (size_t k = 0; k < rates; ++k) scratch[k] *= std::exp(-fit.rates[k] * rest);
    }
  }
  double sum = 0.0;
  for (size_t k = 0; k < rates; ++k) sum += fit.amplitudes[k] * scratch[k];
  return sum;
}

bool FitRcStepResponses(double cr, double k2, double least, double span, double tolerance, ExponentialSum fits[3]) {
  const SolveUnderflowGuard underflow_guard;
  for (int kernel = 0; kernel < 3; ++kernel) fits[kernel] = ExponentialSum{};
  if (!(least > 0.0) || !(span > least) || !std::isfinite(span / least) || !(cr > 0.0) || !(k2 > 0.0)) return false;
  const auto response = [&](int kernel, double s) {
    return kernel == 0 ? RcYcStepResponse(s, cr) : kernel == 1 ? RcPStepResponse(s, k2) : RcPYcStepResponse(s, cr, k2);
  };
  const auto envelope = [&](int kernel, double s) {
    return kernel == 1 ? std::min(1.0, std::sqrt(k2 / (std::numbers::pi * s))) : std::sqrt(cr / (std::numbers::pi * s));
  };
  // Rate 0 (a constant over the span), then about six rates to a decade.
  constexpr double kRateRatio = 1.5;
  std::vector<double> rates = {0.0};
  for (double p = 0.01 / span; p < 20.0 / least * kRateRatio; p *= kRateRatio) rates.push_back(p);
  const size_t n = rates.size();
  // The samples: lags spaced evenly in their logarithm from `least` to the span, six to a rate,
  // each weighed by the reciprocal of its envelope (a fit of the relative error).
  const size_t m = 6 * n;
  const double ratio = span / least;
  std::vector<double> lags(m);
  for (size_t i = 0; i < m; ++i) lags[i] = least * std::pow(ratio, double(i) / double(m - 1));
  for (int kernel = 0; kernel < 3; ++kernel) {
    std::vector<double> a(m * n), b(m);
    for (size_t i = 0; i < m; ++i) {
      const double weight = 1.0 / envelope(kernel, lags[i]);
      b[i] = weight * response(kernel, lags[i]);
      if (!std::isfinite(b[i])) return false;
      for (size_t k = 0; k < n; ++k) a[k * m + i] = weight * std::exp(-rates[k] * lags[i]);
    }
    std::vector<double> amplitudes;
    if (!LineLeastSquares(a, b, m, n, amplitudes)) return false;
    fits[kernel].amplitudes = std::move(amplitudes);
    fits[kernel].rates = rates;
    fits[kernel].span = span;
  }
  // The check, on a finer grid offset from the samples.
  constexpr int kChecks = 4000;
  for (int i = 0; i < kChecks; ++i) {
    const double lag = least * std::pow(ratio, (i + 0.37) / kChecks);
    for (int kernel = 0; kernel < 3; ++kernel) {
      const double error = std::fabs(fits[kernel].At(lag) - response(kernel, lag));
      if (!(error <= tolerance * envelope(kernel, lag))) return false;
    }
  }
  return true;
}

SlopePiece SlopePieceWeights(double rate, double w) {
  const double x = rate * w;
  SlopePiece piece;
  piece.decay = std::exp(-x);
  piece.gain = x < 1e-8 ? w * (1.0 - 0.5 * x) : -std::expm1(-x) / rate;
  return piece;
}
