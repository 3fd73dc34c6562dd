/*
 * Computes normalized low-pass prototypes and the orders that elliptic and Bessel specifications
 * need. ComputePrototype sends the response to its routine, which writes poles and, for the
 * elliptic and inverse Chebyshev responses, squared zero frequencies into the shared
 * PrototypeTable; it then derives the Q values if the filter wants them. The table holds one
 * prototype at a time, so a caller must use it before the next computation. The elliptic routine
 * goes through a polynomial that BairstowFactors splits into quadratics.
 */
#include "filter/prototypes.h"

#include <cmath>
#include <numbers>

#include "core/error_codes.h"
#include "filter/design_state.h"
#include "filter/filter_checks.h"
#include "filter/filter_data.h"
#include "filter/filter_messages.h"

// Row N - 1 holds the factors a2 s^2 + a1 s + a0 of order N, padded with zeros. For N = 3 they are
// s^2 + 3.67781 s + 6.45943 and s + 2.32219, whose product is s^3 + 6 s^2 + 15 s + 15. The linear
// factor of an odd order must come last: BesselPrototype relies on it.
const std::array<std::array<BesselFactor, 5>, kMaxBesselOrder> BesselDelayTable = {{
    {{{0, 1, 1}}},
    {{{1, 3, 3}}},
    {{{1, 3.67781, 6.45943}, {0, 1, 2.32219}}},
    {{{1, 4.20758, 11.4878}, {1, 5.79242, 9.140131}}},
    {{{1, 4.64935, 18.1563}, {1, 6.70391, 14.2725}, {0, 1, 3.64674}}},
    {{{1, 5.03186, 26.514}, {1, 7.47142, 20.8528}, {1, 8.49672, 18.8011}}},
    {{{1, 5.37135, 36.5968}, {1, 8.14028, 28.9365}, {1, 9.51658, 25.6664}, {0, 1, 4.97179}}},
    {{{1, 5.67797, 48.432}, {1, 8.73658, 38.5693}, {1, 10.4097, 33.9347}, {1, 11.1758, 31.9772}}},
    {{{1, 5.95852, 62.0141}, {1, 9.27688, 49.7885}, {1, 11.2088, 43.6466}, {1, 12.2587, 40.5893},
      {0, 1, 6.29702}}},
    {{{1, 6.21783, 77.4427}, {1, 9.77244, 62.6256}, {1, 11.93506, 54.8392}, {1, 13.2306, 50.5824},
      {1, 13.8441, 48.6675}}},
}};

// Entry N - 2 belongs to order N, from 2 to 9: the frequency at which the unit-delay response has
// lost 3 dB.
const std::array<double, 8> BesselCutoffTable = {1.359, 1.753, 2.111, 2.424,
                                                 2.699, 2.947, 3.174, 3.386};

namespace {

constexpr double kPiPrototypes = std::numbers::pi;

// Entries 0 .. N-1 may be written; the table has room for the largest order a design accepts.
bool OrderFits(int N) { return N >= 1 && N <= kFilterStageSlots; }

// The pole pair -sigma +- j omega as the quadratic s^2 + B1 s + W0Sq. A second-order Butterworth
// has sigma = omega = 0.7071, hence B1 = 1.414 and W0Sq = 1.
void SetPole(int entry, double sigma, double omega) {
  PrototypeTable.ProtoSigma[entry] = sigma;
  PrototypeTable.ProtoOmega[entry] = omega;
  PrototypeTable.ProtoB1[entry] = 2 * sigma;
  PrototypeTable.ProtoW0Sq[entry] = sigma * sigma + omega * omega;
}

}  // namespace

int ComputePrototype(CFilter& filter, int response, int N, double ripple, double steepness,
                     double stopbandAtten) {
  if (!OrderFits(N)) return kOk;
  switch (response) {
    case kResponseButterworth:
      ButterworthPrototype(N);
      break;
    case kResponseChebyshev:
      ChebyshevPrototype(N, ripple);
      break;
    case kResponseBessel:
      BesselPrototype(N);
      break;
    case kResponseElliptic: {
      const int result = EllipticPrototype(filter, N, ripple, steepness);
      if (result != kOk) return result;
      // EllipticPrototype writes just sigma and omega of its poles; this derives the quadratic
      // coefficients from them.
      for (int j = 0; j < N; ++j) SetPole(j, PrototypeTable.ProtoSigma[j], PrototypeTable.ProtoOmega[j]);
      break;
    }
    case kResponseInverseChebyshev:
      InverseChebyshevPrototype(N, stopbandAtten);
      break;
    default:
      break;
  }
  if (filter.SetArrays) {
    for (int j = 0; j < N; ++j) {
      // Q is w0 / B1; an entry with B1 = 0 keeps its earlier Q0, as the quotient would be
      // infinite.
      if (PrototypeTable.ProtoB1[j] != 0)
        filter.Q0[j] = std::sqrt(PrototypeTable.ProtoW0Sq[j]) / PrototypeTable.ProtoB1[j];
    }
  }
  return kOk;
}

void ButterworthPrototype(int N) {
  if (!OrderFits(N)) return;
  for (int k = 1; k <= N; ++k) {
    // Angles come in mirrored pairs, so entries k - 1 and N - k are conjugates. N = 3 gives 30, 90
    // and 150 degrees: the pair (0.5, +-0.866) in entries 0 and 2, the real pole 1 in entry 1,
    // which is N / 2.
    const double theta = (2 * k - 1) * kPiPrototypes / (2 * N);
    SetPole(k - 1, std::sin(theta), std::cos(theta));
  }
}

void ChebyshevPrototype(int N, double ripple) {
  if (!OrderFits(N)) return;
  // Without ripple epsilon would be 0 and 1 / epsilon infinite.
  const double r = ripple < 0.001 ? 0.001 : ripple;
  const double epsilon = std::sqrt(std::pow(10.0, 0.1 * r) - 1);
  const double v = std::asinh(1 / epsilon) / N;
  for (int k = 1; k <= N; ++k) {
    const double theta = (2 * k - 1) * kPiPrototypes / (2 * N);
    // The Butterworth circle squeezed to an ellipse: N = 2 with 3 dB has epsilon = 0.998 and v =
    // 0.441, so sigma is 0.322 and omega 0.777 in size.
    SetPole(k - 1, std::sinh(v) * std::sin(theta), -std::cosh(v) * std::cos(theta));
  }
}

void InverseChebyshevPrototype(int N, double stopbandAtten) {
  if (!OrderFits(N)) return;
  const double epsilon = std::sqrt(std::pow(10.0, 0.1 * stopbandAtten) - 1);
  const double v = std::asinh(epsilon) / N;
  for (int k = 1; k <= N; ++k) {
    const double theta = (2 * k - 1) * kPiPrototypes / (2 * N);
    const double sigma_c = -std::sin(theta) * std::sinh(v);
    const double omega_c = std::cos(theta) * std::cosh(v);
    // The poles are the reciprocals of Chebyshev poles, so both parts are divided by the squared
    // length D and the squared pole frequency is 1 / D.
    double D = sigma_c * sigma_c + omega_c * omega_c;
    if (D == 0) D = 1.0;
    const int entry = k - 1;
    PrototypeTable.ProtoSigma[entry] = -sigma_c / D;
    PrototypeTable.ProtoOmega[entry] = omega_c / D;
    PrototypeTable.ProtoB1[entry] = -2 * sigma_c / D;
    PrototypeTable.ProtoW0Sq[entry] = 1 / D;
    double c = std::cos(theta);
    if (c == 0) c = 1.0;
    // The zeros lie at 1 / cos(theta): N = 2 has cos^2 = 0.5 and stores 2. A cosine of exactly 0
    // is replaced by 1 to avoid the division by zero.
    PrototypeTable.ProtoZeroSq[entry] = 1 / (c * c);
  }
}

void BesselPrototype(int N) {
  if (N < 1 || N > kMaxBesselOrder) return;
  const int m = N / 2;
  const auto& row = BesselDelayTable[N - 1];
  for (int j = 0; j < 5; ++j) {
    const BesselFactor& factor = row[j];
    // The first padding entry ends the row.
    if (factor.a1 == 0 && factor.a0 == 0) break;
    PrototypeTable.ProtoB1[j] = factor.a1;
    PrototypeTable.ProtoW0Sq[j] = factor.a0;
    if (factor.a2 == 0) {  // the linear factor s + a0 of an odd order
      PrototypeTable.ProtoSigma[m] = factor.a0;
      PrototypeTable.ProtoOmega[m] = 0;
      continue;
    }
    // A negative discriminant means a complex pair: s^2 + 3 s + 3 has d = -3, so sigma = 1.5 and
    // omega = 0.866. Otherwise the root nearer to 0 is kept as a real pole.
    const double d = factor.a1 * factor.a1 - 4 * factor.a0;
    if (d < 0) {
      PrototypeTable.ProtoSigma[j] = factor.a1 / 2;
      PrototypeTable.ProtoOmega[j] = std::sqrt(-d) / 2;
    } else {
      PrototypeTable.ProtoSigma[j] = factor.a1 / 2 - std::sqrt(d) / 2;
      PrototypeTable.ProtoOmega[j] = 0;
    }
  }
}

double EllipticIntegralK(double k) {
  // Written as a negation so that NaN is caught too; the integral grows without bound as the
  // modulus approaches 1.
  if (!(k < 1)) return HUGE_VAL;
  // Each step squares the modulus roughly, so a few dozen steps reach any double.
  double product = 1;
  double kn = std::fabs(k);
  // Landen's transformation: K(k) = (1 + k1) K(k1), repeated until the modulus vanishes and K(0) =
  // pi / 2 remains. For k = 0.5 the factors 1.0718 and 1.0013 already give 1.6858.
  for (int step = 0; step < 64 && kn > 1e-50; ++step) {
    const double root = std::sqrt(1 - kn * kn);
    kn = (1 - root) / (1 + root);
    product *= 1 + kn;
  }
  return kPiPrototypes / 2 * product;
}

// Multiplies the factors (x + root), so an entry is the negative of the actual root. The lowest
// power comes first: {1, 2} gives {2, 3, 1} for x^2 + 3 x + 2.
std::vector<double> PolynomialFromRoots(const std::vector<double>& roots) {
  if (roots.empty()) return {1.0};
  std::vector<double> c{roots[0], 1.0};
  for (std::size_t j = 1; j < roots.size(); ++j) {
    std::vector<double> t(j + 2, 0.0);
    t[0] = roots[j] * c[0];
    for (std::size_t i = 1; i <= j; ++i) t[i] = roots[j] * c[i] + c[i - 1];
    t[j + 1] = 1.0;
    c = std::move(t);
  }
  return c;
}

// Splits V, leading coefficient first, into factors x^2 + p x + q by Bairstow's iteration,
// dividing each one out before looking for the next. An odd degree leaves one real root. Dividing
// x^3 - 6 x^2 + 11 x - 6 by p = -3, q = 2 leaves x - 3, so realRoot is 3.
int BairstowFactors(CFilter& filter, std::vector<double> V, std::vector<QuadraticFactor>& factors,
                    double& realRoot) {
  factors.clear();
  realRoot = 0;
  int n = static_cast<int>(V.size()) - 1;
  if (n < 1 || V[0] == 0) return kOk;
  for (int i = 1; i <= n; ++i) V[i] /= V[0];
  V[0] = 1;
  std::vector<double> b(n + 1);
  std::vector<double> c(n + 1);
  while (n > 2) {
    double p = 0;
    double q = 0;
    double dp = 1;
    double dq = 1;
    int iterations = 0;
    while (std::fabs(dp) + std::fabs(dq) > 1e-15) {
      if (++iterations > 10000) {
        FilterError(filter, kMessageOrderTooHigh, 0, 0);
        return kErrorReported;
      }
      // b is V divided by the trial quadratic, its last two entries holding the remainder; c
      // divides b once more and supplies the derivatives for the Newton step in p and q.
      b[0] = 1;
      b[1] = V[1] - p;
      for (int i = 2; i <= n; ++i) b[i] = V[i] - p * b[i - 1] - q * b[i - 2];
      c[0] = 1;
      c[1] = b[1] - p;
      for (int i = 2; i <= n - 1; ++i) c[i] = b[i] - p * c[i - 1] - q * c[i - 2];
      double det = c[n - 2] * c[n - 2] + c[n - 3] * (b[n - 1] - c[n - 1]);
      // A singular step is replaced by a large finite one, so the iteration can move on.
      if (det == 0) det = 0.001;
      dp = (b[n - 1] * c[n - 2] - b[n] * c[n - 3]) / det;
      dq = (b[n] * c[n - 2] - (c[n - 1] - b[n - 1]) * b[n - 1]) / det;
      p += dp;
      q += dq;
    }
    factors.push_back({p, q});
    n -= 2;
    V[1] = V[1] - p;
    // Runs upward in place: V[i - 1] and V[i - 2] must already be coefficients of the quotient.
    for (int i = 2; i <= n; ++i) V[i] = V[i] - p * V[i - 1] - q * V[i - 2];
  }
  if (n == 2) factors.push_back({V[1], V[2]});
  if (n == 1) realRoot = -V[1];
  return kOk;
}

int EllipticPrototype(CFilter& filter, int N, double ripple, double steepness) {
  if (!OrderFits(N)) return kOk;
  // A steepness of 0 counts as 1 and is therefore refused by the next test.
  double B = steepness == 0 ? 1.0 : steepness;
  // A selectivity of 1 leaves no transition band: the elliptic functions have no finite value.
  if (!(B > 1)) {
    FilterErrorValue(filter, kMessageEllipticSteepness, B);
    return kErrorReported;
  }
  const double k = 1 / B;
  const double k_complement = std::sqrt(1 - k * k);
  const double K = EllipticIntegralK(k);
  const double K_complement = EllipticIntegralK(k_complement);
  // The nome of the modulus k = 1 / B. For B = 1.414 both integrals are equal and q = exp(-pi) =
  // 0.0432, so the series below converges within a few dozen terms.
  const double q = std::exp(-kPiPrototypes * K_complement / K);
  const int m = N / 2;
  const int odd = N % 2;
  const int e = odd ? 0 : 1;

  std::vector<double> zero_frequency(m + 1);
  std::vector<double> dn(m + 1);
  for (int i = 1; i <= m; ++i) {
    // Odd orders use multiples of pi / N, even orders the odd multiples of pi / (2 N): N = 3 has
    // pi / 3, N = 4 has pi / 8 and 3 pi / 8.
    const double u = (2 * i - e) * kPiPrototypes / (2 * N);
    double sum = 0;
    for (int n = 0; n < 100000; ++n) {
      const double qn = std::pow(q, n + 0.5);
      sum += qn * std::sin((2 * n + 1) * u) / (1 - std::pow(q, 2 * n + 1));
      if (!(qn > 1e-50)) break;
    }
    const double sn = 2 * kPiPrototypes * B * sum / K;
    // sn is at most 1, so a zero never lies below B, which is above 1; the square root for dn
    // therefore has a positive argument.
    zero_frequency[i] = B / sn;
    dn[i] = std::sqrt(1 - 1 / (zero_frequency[i] * zero_frequency[i]));
  }
  const double epsilon = std::sqrt(std::pow(10.0, 0.1 * ripple) - 1);

  // C(x) = (x + 1)^(N mod 2) * product of (x + dn_i)^2.
  std::vector<double> roots;
  if (odd) roots.push_back(1);
  for (int i = 1; i <= m; ++i) roots.push_back(dn[i]);
  for (int i = 1; i <= m; ++i) roots.push_back(dn[i]);
  const std::vector<double> C = PolynomialFromRoots(roots);

  // S = (epsilon * even part of C)^2, in powers of x.
  std::vector<double> S(2 * N + 1, 0.0);
  for (int i = 0; i <= 2 * m; i += 2) {
    for (int j = 0; j <= 2 * m; j += 2) S[i + j] += epsilon * C[i] * epsilon * C[j];
  }
  // U(x) = (-1)^(N mod 2) * C2(x^2), C2 with the roots -1 (odd N) and -dn_i^2 twice.
  std::vector<double> roots2;
  if (odd) roots2.push_back(-1);
  for (int i = 1; i <= m; ++i) roots2.push_back(-dn[i] * dn[i]);
  for (int i = 1; i <= m; ++i) roots2.push_back(-dn[i] * dn[i]);
  const std::vector<double> C2 = PolynomialFromRoots(roots2);
  std::vector<double> U(2 * N + 1, 0.0);
  for (int i = 0; i <= N; ++i) U[2 * i] = (odd ? -1 : 1) * C2[i];
  if (odd) S[2 * N] = 0;

  // V(z) of degree N, leading coefficient first.
  std::vector<double> V(N + 1);
  // S and U contribute even powers only, so the polynomial is taken in z = x^2. The index is
  // reversed because BairstowFactors wants the leading coefficient first.
  for (int kz = 0; kz <= N; ++kz) V[N - kz] = S[2 * kz] + U[2 * kz];

  std::vector<QuadraticFactor> factors;
  double real_root = 0;
  const int result = BairstowFactors(filter, V, factors, real_root);
  if (result != kOk) return result;

  for (int f = 0; f < static_cast<int>(factors.size()) && f < m; ++f) {
    const double p = factors[f].p;
    // Poles and roots are linked by s^2 = 1 / (z - 1). Putting z = 1 + 1 / s^2 into z^2 + p z + q
    // gives a quartic in s with w0^4 = 1 / X. For p = 0 and q = 3, X is 4, w0 = 0.707 and Q = 1,
    // so sigma = 0.354 and omega = 0.612.
    const double X = 1 + p + factors[f].q;
    const double w0 = std::pow(X, -0.25);
    const double Q = 1 / std::sqrt(2 * (1 - (1 + p / 2) / std::sqrt(X)));
    // Slots fill from m - 1 downward while the zeros are taken upward, so which pole meets which
    // zero depends on the order in which BairstowFactors returns its factors.
    const int entry = m - 1 - f;
    if (Q != 0) {
      PrototypeTable.ProtoSigma[entry] = w0 / (2 * Q);
      PrototypeTable.ProtoOmega[entry] = w0 * std::sqrt(1 - 0.25 / (Q * Q));
    }
    PrototypeTable.ProtoZeroSq[entry] = zero_frequency[f + 1] * zero_frequency[f + 1];
  }
  if (odd) {
    // The same link s^2 = 1 / (z - 1) for the real root; its slot m follows the m pairs.
    PrototypeTable.ProtoSigma[m] = std::sqrt(1 / (real_root - 1));
    PrototypeTable.ProtoOmega[m] = 0;
  }
  return kOk;
}

// The order is the product of two integral ratios, each obtained as ln(nome) / pi; both are
// negative, so the product is positive. Ripple 1 dB, attenuation 40 dB and an edge ratio of 2 give
// 4.244 * 0.782 = 3.32, rounded up to 4. stopEdge must lie above passEdge, or q0 has no finite
// logarithm.
int EllipticOrder(double ripple, double passEdge, double stopbandAtten, double stopEdge) {
  const double L = (std::pow(10.0, 0.1 * stopbandAtten) - 1) / (std::pow(10.0, 0.1 * ripple) - 1);
  const double X = (1 + 1 / (2 * L)) / (16 * L);
  const double r = stopEdge / passEdge;
  const double q0 = (std::sqrt(r) - 1) / (2 * (std::sqrt(r) + 1));
  return static_cast<int>(std::ceil(EllipticNomeLog(X) * EllipticNomeLog(q0)));
}

double EllipticNomeLog(double x) {
  // The first terms of the series for the nome; they suffice for small x.
  return std::log(x + 2 * std::pow(x, 5) + 15 * std::pow(x, 9)) / kPiPrototypes;
}

// The first order from 2 to 9 whose loss at w exceeds the attenuation; 10 is returned without a
// test when none does. w is relative to the 3 dB frequency.
int BesselOrder(double stopbandAtten, double w) {
  for (int N = 2; N <= 9; ++N) {
    if (BesselLoss(N, w) > stopbandAtten) return N;
  }
  return 10;
}

double BesselLoss(int N, double w) {
  if (N < 2 || N > 9) return 0;
  // c_k = (2N - k)! / (2^(N - k) k! (N - k)!), built from c_N = 1 downwards.
  std::vector<double> c(N + 1);
  c[N] = 1;
  for (int k = N; k > 0; --k) {
    // From the factorials: c_(k-1) / c_k = (2N - k + 1) * k / (2 * (N - k + 1)).
    c[k - 1] = c[k] * (2.0 * N - k + 1) * k / (2.0 * (N - k + 1));
  }
  const double T = BesselCutoffTable[N - 2];
  double A = 0;
  double D = 0;
  double Tk = 1;
  double wk = 1;
  for (int k = 0; k <= N; ++k) {
    const double term = Tk * c[k] / c[0] * wk;
    // Powers of j run 1, j, -1, -j: even terms form the real part A, odd ones the imaginary part
    // D, with the sign changing every two terms.
    const double sign = (k / 2) % 2 == 0 ? 1.0 : -1.0;
    if (k % 2 == 0)
      A += sign * term;
    else
      D += sign * term;
    Tk *= T;
    wk *= w;
  }
  // 4.343 is 10 / ln 10, which turns the natural logarithm into decibels. For N = 2 and w = 1 the
  // coefficients are 3, 3, 1, so A = 0.384, D = 1.359 and the loss is 3.0 dB.
  return 4.343 * std::log(A * A + D * D);
}
