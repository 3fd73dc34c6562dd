// Normalized low-pass prototypes of the five responses and the order estimates that have no
// closed formula. A prototype of order N fills the PrototypeTable: entries 0 .. m-1 (m = N/2)
// are the pole pairs, entry m of an odd order is the real pole. Butterworth, Chebyshev and
// Inverse Chebyshev also fill the conjugates above m; Bessel and Elliptic fill 0 .. m only.
#pragma once

#include <array>
#include <vector>

class CFilter;

// One factor a2 s^2 + a1 s + a0 of a Bessel polynomial normalized to 1 s group delay at DC.
struct BesselFactor {
  double a2;
  double a1;
  double a0;
};
constexpr int kMaxBesselOrder = 10;
// Row N-1: the factors of order N, quadratic ones first in increasing a1, the linear factor of an
// odd order last; missing factors are zero.
extern const std::array<std::array<BesselFactor, 5>, kMaxBesselOrder> BesselDelayTable;
// The 3 dB frequency of the delay-normalized Bessel filter of order 2 .. 9 (index N-2).
extern const std::array<double, 8> BesselCutoffTable;

// Fills the PrototypeTable for the response; with SetArrays set also the pole Q of each entry
// into Q0. 0, or 15055 when the Elliptic factoring fails (after its message).
int ComputePrototype(CFilter& filter, int response, int N, double ripple, double steepness,
                     double stopbandAtten);

void ButterworthPrototype(int N);
void ChebyshevPrototype(int N, double ripple);
void InverseChebyshevPrototype(int N, double stopbandAtten);
void BesselPrototype(int N);
int EllipticPrototype(CFilter& filter, int N, double ripple, double steepness);

// The complete elliptic integral of the first kind K(k), by descending Landen transformation.
double EllipticIntegralK(double k);
// The coefficients (lowest power first) of the product of (x + r[j]).
std::vector<double> PolynomialFromRoots(const std::vector<double>& roots);

// Quadratic factors z^2 + p z + q of a polynomial given leading coefficient first, found by
// Bairstow's method, and the real root that remains of an odd degree.
struct QuadraticFactor {
  double p;
  double q;
};
int BairstowFactors(CFilter& filter, std::vector<double> coefficients,
                    std::vector<QuadraticFactor>& factors, double& realRoot);

// The Bessel order (2 .. 10) that gives more than stopbandAtten dB at the normalized frequency w.
int BesselOrder(double stopbandAtten, double w);
// The loss in dB of the Bessel filter of order N (scaled to its 3 dB point) at frequency w.
double BesselLoss(int N, double w);

// The Elliptic order for the ripple, stopband attenuation and band edges.
int EllipticOrder(double ripple, double passEdge, double stopbandAtten, double stopEdge);
// ln(x + 2x^5 + 15x^9) / pi.
double EllipticNomeLog(double x);
