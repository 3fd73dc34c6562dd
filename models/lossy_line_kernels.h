// The numerical routines of the lossy line: the approximations of erfc and of the modified
// Bessel functions I0 and I1 (Abramowitz and Stegun 7.1.26 and 9.8.1 to 9.8.4), the line's
// impulse responses and their second integrals, the interpolation of delayed values, and the
// straight-line test of three points.
//
// A convolution (h * x)(t_n) with x taken as straight between its time points is, with
// H2(t) = the second integral of h from 0, a sum over the points:
//
//   (h * x)(t_n) = K(0) x(t_0) + sum_j c_j (x_j - x(t_0)),
//   c_j = [H2(t_n - t_(j-1)) - H2(t_n - t_j)] / (t_j - t_(j-1))
//       - [H2(t_n - t_j) - H2(t_n - t_(j+1))] / (t_(j+1) - t_j)
//
// (the second bracket is absent for the present point j = n, the first for j = 0), K(0) being
// the kernel's integral. So each kernel needs only its H2.
#pragma once

#include <functional>
#include <vector>

double LossyLineErfc(double x);
// e^-x I0(x) and e^-x I1(x) for x >= 0: finite for every x.
double ScaledBesselI0(double x);
double ScaledBesselI1(double x);
double BesselI0(double x);
double BesselI1(double x);

// The RLC line (alpha = R / 2L, delay td), for t > 0:
//   H1'(t) = -alpha e^(-alpha t) (I0(alpha t) - I1(alpha t)), with H2 in closed form;
//   H2(t)  = alpha td e^(-alpha t) I1(alpha u) / u,                 u = sqrt(t^2 - td^2), t >= td;
//   H3'(t) = alpha e^(-alpha t) (t I1(alpha u) / u - I0(alpha u)),  t >= td
// (zero before td; at td the values just after it).
double RlcH1dashTwiceIntegral(double t, double alpha);
double RlcH2(double t, double td, double alpha);
double RlcH3dash(double t, double td, double alpha);
// Both at once (they share their Bessel terms).
struct KernelPair {
  double first = 0.0;
  double second = 0.0;
};
KernelPair RlcH2AndH3dash(double t, double td, double alpha);

// The RC line: second integrals of Yc = sqrt(sC/R), P = exp(-k sqrt(s)) and P Yc, with
// k = LEN sqrt(RC) (so k^2 is R C LEN^2) and cr = C/R.
double RcYcTwiceIntegral(double t, double cr);
double RcPTwiceIntegral(double t, double k2);
double RcPYcTwiceIntegral(double t, double cr, double k2);

// The RC line's step responses (the first integrals of its kernels) less their final values, at
// a lag s > 0: for Yc sqrt(cr / (pi s)), for P erfc(k / (2 sqrt s)) - 1, for P Yc
// sqrt(cr / (pi s)) e^(-k^2 / 4s). Each falls off as 1 / sqrt(s).
double RcYcStepResponse(double s, double cr);
double RcPStepResponse(double s, double k2);
double RcPYcStepResponse(double s, double cr, double k2);

// The coefficients c_0..c_n of the sum above for the stored times (t_0..t_(n-1)) and the present
// time t_n, from a kernel's H2 at a lag. `coefficients` gets n + 1 entries.
void ConvolutionCoefficients(const std::vector<double>& times, double t, const std::function<double(double)>& h2,
                             std::vector<double>& coefficients);
// The same for a kernel known by its values only, zero below the lag `start` and smooth after
// it: its H2 at the lags is integrated numerically (three Gauss points per interval).
void ConvolutionCoefficientsOfKernel(const std::vector<double>& times, double t, double start,
                                     const std::function<double(double)>& kernel, std::vector<double>& coefficients);
// The same for two kernels evaluated together.
void ConvolutionCoefficientsOfKernelPair(const std::vector<double>& times, double t, double start,
                                         const std::function<KernelPair(double)>& kernels,
                                         std::vector<double>& first, std::vector<double>& second);

// The RLC line's three coefficient lists at once. H1' from the closed form of its second
// integral. The delayed kernels H2 and H3' from one Bessel pair per stored point: H3' has the
// closed first integral e^(-alpha t) I0(alpha u) - e^(-alpha td), and H2 and that integral are
// known with their slopes at both ends of each interval, so each interval is integrated as the
// cubic through those values and slopes (the interval that holds td is integrated from td,
// where the kernels start).
void RlcCoefficients(const std::vector<double>& times, double t, double td, double alpha,
                     std::vector<double>& h1_coefficients, std::vector<double>& h2_coefficients,
                     std::vector<double>& h3_coefficients);

// Interpolation weights at t. False when two of the times are equal (and t is none of them).
bool LinearWeights(double t, double t1, double t2, double weights[2]);
bool QuadraticWeights(double t, double t1, double t2, double t3, double weights[3]);

// Whether the three points lie on a straight line within the tolerances: the trapezoid areas
// A1 (points 1-2), A2 (2-3) and A3 (1-3) of the magnitudes agree, (A1 + A2) rel + abs >
// |A3 - A1 - A2|.
bool StraightLineTest(double x1, double y1, double x2, double y2, double x3, double y3, double rel, double abs);

// A kernel over the lags [0, span] as a sum of decaying exponentials, sum_k a_k e^(-p_k s). Its
// convolution with a waveform that is straight between its time points then runs recursively:
// one state per exponential, carried from point to point at a fixed cost, instead of a sum over
// the whole history at every point.
struct ExponentialSum {
  std::vector<double> amplitudes;
  std::vector<double> rates;
  double span = 0.0;
  double At(double s) const;
};
// Fits `kernel` (smooth on [0, span]) with rates spaced evenly in their logarithm from about
// 1 / span to a few times `fastest` (the kernel's fastest rate of change). True when the fit's
// error, integrated over the span, is at most `tolerance` times the kernel's own integral of
// magnitudes there and its largest pointwise error at most `tolerance` times the kernel's peak
// (the convolution's error is then at most that fraction of the waveform's range).
bool FitExponentialSum(const std::function<double(double)>& kernel, double span, double fastest, double tolerance,
                       ExponentialSum& fit);
// Fits the RC line's three step responses (each less its final value) over the lags
// [least, span] with sums of exponentials of one set of rates: 0, then rates spaced evenly in
// their logarithm from a hundredth of 1 / span to well past 1 / least. True when every fit stays
// within `tolerance` times its envelope at every lag (sqrt(cr / (pi s)) for Yc and P Yc,
// min(1, k / sqrt(pi s)) for P), so that a history's slopes convolved with the fits stray from
// the exact convolutions by at most that fraction of the terms' own size.
bool FitRcStepResponses(double cr, double k2, double least, double span, double tolerance, ExponentialSum fits[3]);
// One piece of constant slope and width w folded into the state of rate p (the integral over
// the past of e^(-p (now - tau)) times the slope): state' = decay * state + gain * slope, with
// gain = (1 - e^(-p w)) / p, which is w at p = 0.
struct SlopePiece {
  double decay = 1.0;
  double gain = 0.0;
};
SlopePiece SlopePieceWeights(double rate, double w);

// One straight piece of length w, from the value `start` to the value `end`, folded into the
// state of rate p: state' = decay * state + start_weight * start + end_weight * end, so that the
// state is the integral over the past of e^(-p (now - tau)) x(tau).
struct ExponentialPiece {
  double decay = 1.0;
  double startWeight = 0.0;
  double endWeight = 0.0;
};
ExponentialPiece ExponentialPieceWeights(double rate, double w);

// One recursive convolution of a fitted kernel with a stored waveform (its differences from an
// initial value): the states hold, for each rate p, the integral from the first stored point
// to the point `reached` of e^(-p (t_reached - tau)) (x(tau) - initial).
struct RecursiveConvolution {
  std::vector<double> states;
  size_t reached = 0;
  void Reset() {
    states.clear();
    reached = 0;
  }
};
// Carries the states forward to the stored point `commit` (kept for the next call; points up to
// it must not change any more) and returns the integral of fit(to - tau) (x(tau) - initial) from
// the first stored point to `to`, x straight between the stored points. `last` is the last point
// at or before `to`; past it x runs straight to point last + 1 when `partial` is set and there
// is one, and else the integral stops at point `last` (only its lag grows).
double ConvolveRecursively(RecursiveConvolution& conv, const ExponentialSum& fit, const std::vector<double>& times,
                           const std::vector<double>& x, double initial, size_t commit, size_t last, double to,
                           bool partial);
