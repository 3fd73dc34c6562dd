#include "filter/prototypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#include "core/program_state.h"
#include "filter/design_state.h"
#include "filter/filter_data.h"

namespace {

struct Pole {
  double sigma;
  double omega;
};

// The pole pairs and the real pole of the prototype in the table (entries 0 .. N/2).
std::vector<Pole> TablePoles(int N) {
  std::vector<Pole> poles;
  for (int j = 0; j <= N / 2 - (N % 2 == 0 ? 1 : 0); ++j)
    poles.push_back({PrototypeTable.ProtoSigma[j], std::fabs(PrototypeTable.ProtoOmega[j])});
  return poles;
}

void ExpectPoles(const std::vector<Pole>& expected, int N, const char* what) {
  const std::vector<Pole> poles = TablePoles(N);
  ASSERT_EQ(poles.size(), expected.size()) << what;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_NEAR(poles[k].sigma, expected[k].sigma, 1e-4) << what << " pole " << k;
    EXPECT_NEAR(poles[k].omega, expected[k].omega, 1e-4) << what << " pole " << k;
  }
}

}  // namespace

// Pole positions of the normalized prototypes against the published tables (4 decimals).
TEST(PrototypesTest, PolesMatchPublishedTables) {
  struct Case {
    const char* what;
    int response;
    int N;
    double ripple;
    std::vector<Pole> poles;
  };
  const Case cases[] = {
      {"Butterworth 3", kResponseButterworth, 3, 0, {{0.5, 0.8660}, {1.0, 0}}},
      {"Butterworth 4", kResponseButterworth, 4, 0, {{0.3827, 0.9239}, {0.9239, 0.3827}}},
      {"Chebyshev 0.5 dB 3", kResponseChebyshev, 3, 0.5, {{0.3132, 1.0219}, {0.6265, 0}}},
      {"Chebyshev 0.5 dB 4", kResponseChebyshev, 4, 0.5, {{0.1754, 1.0163}, {0.4233, 0.4209}}},
      {"Chebyshev 1 dB 2", kResponseChebyshev, 2, 1.0, {{0.5489, 0.8951}}},
      {"Chebyshev 1 dB 3", kResponseChebyshev, 3, 1.0, {{0.2471, 0.9660}, {0.4942, 0}}},
      {"Chebyshev 3 dB 3", kResponseChebyshev, 3, 3.0, {{0.1493, 0.9038}, {0.2986, 0}}},
      {"Bessel 3", kResponseBessel, 3, 0, {{1.8389, 1.7544}, {2.3222, 0}}},
      {"Bessel 4", kResponseBessel, 4, 0, {{2.1038, 2.6574}, {2.8962, 0.8672}}},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    CFilter filter;
    ASSERT_EQ(ComputePrototype(filter, c.response, c.N, c.ripple, 1.5, 20), 0) << c.what;
    ExpectPoles(c.poles, c.N, c.what);
  }
}

TEST(PrototypesTest, ChebyshevRippleOfZeroIsTakenAsAThousandthOfADecibel) {
  ChebyshevPrototype(3, 0);
  const double sigma_zero = PrototypeTable.ProtoSigma[1];
  ChebyshevPrototype(3, 0.001);
  EXPECT_EQ(PrototypeTable.ProtoSigma[1], sigma_zero);
}

TEST(PrototypesTest, BesselTableEntriesKeepTheirFactors) {
  ResetProgramState();
  BesselPrototype(3);
  EXPECT_DOUBLE_EQ(PrototypeTable.ProtoB1[0], 3.67781);
  EXPECT_DOUBLE_EQ(PrototypeTable.ProtoW0Sq[0], 6.45943);
  EXPECT_DOUBLE_EQ(PrototypeTable.ProtoSigma[1], 2.32219);
  // Each row is normalized to 1 s of group delay at DC: the sum of a1/a0 is 1.
  for (int N = 1; N <= kMaxBesselOrder; ++N) {
    double delay = 0;
    for (const BesselFactor& f : BesselDelayTable[N - 1])
      if (f.a0 != 0) delay += f.a1 / f.a0;
    EXPECT_NEAR(delay, 1.0, 1e-4) << N;
  }
}

// Inverse Chebyshev: the zeros lie at 1/cos(theta) and the attenuation at the stopband edge
// (1 rad/s) is the stopband attenuation.
TEST(PrototypesTest, InverseChebyshevHasItsAttenuationAtTheStopbandEdge) {
  for (int N : {3, 4, 5}) {
    ResetProgramState();
    InverseChebyshevPrototype(N, 40);
    std::complex<double> h(1, 0);
    const std::complex<double> s(0, 1);
    for (int k = 0; k < N; ++k) {
      const double theta = (2 * k + 1) * std::numbers::pi / (2 * N);
      if (std::fabs(std::cos(theta)) > 1e-9) {
        EXPECT_NEAR(PrototypeTable.ProtoZeroSq[k], 1 / (std::cos(theta) * std::cos(theta)), 1e-9);
        // One zero pair per pole pair: the conjugate entries repeat it.
        if (k < N / 2) h *= (s * s + PrototypeTable.ProtoZeroSq[k]) / PrototypeTable.ProtoZeroSq[k];
      }
      const std::complex<double> pole(-PrototypeTable.ProtoSigma[k], PrototypeTable.ProtoOmega[k]);
      h *= -pole / (s - pole);
    }
    EXPECT_NEAR(-20 * std::log10(std::abs(h)), 40.0, 1e-4) << N;
  }
}

// Elliptic: the response built from the table's poles and zeros ripples between 0 and -Ap dB
// in the passband (reaching -Ap at the edge 1 rad/s), and its zeros lie beyond the steepness.
TEST(PrototypesTest, EllipticResponseIsEquirippleInThePassband) {
  for (int N : {3, 4, 5, 6}) {
    for (double ripple : {0.5, 1.0}) {
      ResetProgramState();
      CFilter filter;
      ASSERT_EQ(ComputePrototype(filter, kResponseElliptic, N, ripple, 1.5, 20), 0);
      auto magnitude = [N](double w) {
        const std::complex<double> s(0, w);
        std::complex<double> h(1, 0);
        for (int j = 0; j < N / 2; ++j) {
          const double A = PrototypeTable.ProtoW0Sq[j];
          const double B = PrototypeTable.ProtoB1[j];
          const double Z = PrototypeTable.ProtoZeroSq[j];
          h *= (A / Z) * (s * s + Z) / (s * s + B * s + A);
        }
        if (N % 2 == 1) h *= PrototypeTable.ProtoSigma[N / 2] / (s + PrototypeTable.ProtoSigma[N / 2]);
        return std::abs(h);
      };
      double top = 0;
      double bottom = 1e9;
      for (int k = 0; k <= 2000; ++k) {
        const double m = magnitude(k / 2000.0);
        top = std::max(top, m);
        bottom = std::min(bottom, m);
      }
      EXPECT_NEAR(20 * std::log10(top / bottom), ripple, 1e-3) << N << " " << ripple;
      EXPECT_NEAR(20 * std::log10(top / magnitude(1.0)), ripple, 1e-4) << N << " " << ripple;
      for (int j = 0; j < N / 2; ++j) EXPECT_GE(std::sqrt(PrototypeTable.ProtoZeroSq[j]), 1.5);
    }
  }
}

TEST(PrototypesTest, EllipticRefusesASteepnessOfOne) {
  ResetProgramState();
  CFilter filter;
  EXPECT_EQ(EllipticPrototype(filter, 4, 1, 1.0), 15055);
}

TEST(PrototypesTest, OrderEstimates) {
  EXPECT_EQ(EllipticOrder(1, 1, 40, 1.5), 5);
  EXPECT_EQ(BesselOrder(12, 2), 4);
  EXPECT_EQ(BesselOrder(15, 2), 10);
  const double at_two[] = {9.79, 11.97, 13.37, 14.02, 14.12, 13.93, 13.62, 13.33};
  for (int N = 2; N <= 9; ++N) {
    EXPECT_NEAR(BesselLoss(N, 1), 3.0, 0.02) << N;
    EXPECT_NEAR(BesselLoss(N, 2), at_two[N - 2], 0.01) << N;
  }
}

TEST(PrototypesTest, PolynomialFromRootsMultipliesTheFactors) {
  EXPECT_EQ(PolynomialFromRoots({1, 2, 3}), (std::vector<double>{6, 11, 6, 1}));
}

// Elliptic poles and zeros for a ripple of 1 dB and a steepness of 1.5 against values computed
// independently with the Jacobi elliptic functions (cd and sn by Landen transformation, the
// pole offset from the inverse sn of j/epsilon at the modulus of the degree equation). Pole
// pairs are compared by their imaginary parts, zeros by size: the stages pair them their own way.
TEST(PrototypesTest, EllipticPolesAndZerosMatchJacobiFunctionValues) {
  struct Case {
    int N;
    std::vector<Pole> poles;  // pairs by rising omega, then the real pole
    std::vector<double> zeros;
  };
  const Case cases[] = {
      {3, {{0.187698, 0.994225}, {0.591015, 0}}, {1.675116}},
      {4, {{0.364988, 0.480692}, {0.104409, 0.993937}}, {1.592342, 3.478406}},
      {5, {{0.228875, 0.681678}, {0.066541, 0.995254}, {0.337846, 0}}, {1.557406, 2.331876}},
  };
  for (const Case& c : cases) {
    ResetProgramState();
    CFilter filter;
    ASSERT_EQ(ComputePrototype(filter, kResponseElliptic, c.N, 1.0, 1.5, 20), 0);
    std::vector<Pole> pairs = TablePoles(c.N);
    const bool odd = c.N % 2 == 1;
    std::sort(pairs.begin(), pairs.end() - (odd ? 1 : 0),
              [](const Pole& a, const Pole& b) { return a.omega < b.omega; });
    std::vector<double> zeros;
    for (int j = 0; j < c.N / 2; ++j) zeros.push_back(std::sqrt(PrototypeTable.ProtoZeroSq[j]));
    std::sort(zeros.begin(), zeros.end());
    ASSERT_EQ(pairs.size(), c.poles.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
      EXPECT_NEAR(pairs[k].sigma, c.poles[k].sigma, 1e-5) << c.N << " pole " << k;
      EXPECT_NEAR(pairs[k].omega, c.poles[k].omega, 1e-5) << c.N << " pole " << k;
    }
    for (std::size_t k = 0; k < zeros.size(); ++k)
      EXPECT_NEAR(zeros[k], c.zeros[k], 1e-5) << c.N << " zero " << k;
  }
}
