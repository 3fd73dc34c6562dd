#include "filter/stage_designs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

#include "core/message_routes.h"
#include "core/program_state.h"
#include "core/recording_message_sink.h"
#include "filter/design_state.h"
#include "filter/filter_data.h"
#include "filter/filter_design.h"
#include "filter/passive_ladder.h"
#include "filter/prototypes.h"
#include "filter/stage_transforms.h"

namespace {

constexpr double kPi = std::numbers::pi;

class StageDesignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    ResetMessageRoutes();
    ProgramMessageRoutes().sink = &sink_;
  }
  void TearDown() override { ResetMessageRoutes(); }

  // Presets the stage values and scale factors as the design run does, for a design at F.
  void Prepare(CFilter& filter, int type, int response, int circuit, double F) {
    SetActiveFilterDefaults(filter);
    filter.Spec.Type = type;
    filter.Spec.Response = response;
    for (int& c : filter.Spec.StageCircuit[type][response]) c = circuit;
    for (int row = 0; row < kStageValueRows; ++row)
      filter.StageValues[row].fill(row < kResistorRows ? kOpenResistor : 1.0);
    DesignFrequency = F;
    filter.ResistorScale = F * 1000 / (20 * kPi);
    filter.RadianFrequency = 2 * kPi * F;
    filter.ReferenceResistor = 10000 / filter.ResistorScale;
    filter.CapacitorUnit = 1e-8;
  }

  RecordingMessageSink sink_;
};

void ExpectRelative(double value, double expected, const char* what) {
  EXPECT_NEAR(value / expected, 1.0, 1e-6) << what << ": " << value << " vs " << expected;
}

// The two roots of s^2 + b s + 1 (complex b: the transform of one low-pass pole) are a pole of
// each of the two sections in entries 0 and 1, the lower pole frequency first.
void ExpectSectionsOfRoots(std::complex<double> b) {
  const std::complex<double> root1 = (-b + std::sqrt(b * b - 4.0)) / 2.0;
  const std::complex<double> root2 = (-b - std::sqrt(b * b - 4.0)) / 2.0;
  double w0sq[2] = {std::norm(root1), std::norm(root2)};
  double b1[2] = {-2 * root1.real(), -2 * root2.real()};
  if (w0sq[0] > w0sq[1]) {
    std::swap(w0sq[0], w0sq[1]);
    std::swap(b1[0], b1[1]);
  }
  for (int e = 0; e < 2; ++e) {
    ExpectRelative(PrototypeTable.ProtoW0Sq[e], w0sq[e], "section w0^2");
    ExpectRelative(PrototypeTable.ProtoB1[e], b1[e], "section b1");
  }
}

}  // namespace

// Sallen-Key low-pass stage (C1 from the + input to ground, C2 from the middle node to the
// output, gain 1 + R4/R3): its denominator s^2 R1 R2 C1 C2 + s (R1 C1 + R2 C1 + R1 C2 (1 - K)) + 1
// must be the prototype factor, and its DC gain the stage gain.
TEST_F(StageDesignTest, SallenKeyLowPassStagesRealizeThePrototypePairs) {
  for (double gain : {1.0, 4.0}) {
    CFilter filter;
    Prepare(filter, kFilterLowPass, kResponseButterworth, kCircuitSallenKey, 1000);
    ASSERT_EQ(DesignLowPassStages(filter, 4, 1, 0, gain, 1.5, 10), 0);
    for (int i = 1; i <= 2; ++i) {
      const auto& v = filter.StageValues;
      const double R1 = v[kRowR1][i], R2 = v[kRowR2][i], C1 = v[kRowC1][i], C2 = v[kRowC2][i];
      const double K = gain == 1 ? 1.0 : 1 + v[kRowR4][i] / v[kRowR3][i];
      const double A = PrototypeTable.ProtoW0Sq[i - 1];
      const double B = PrototypeTable.ProtoB1[i - 1];
      ExpectRelative(1 / (R1 * R2 * C1 * C2), A, "w0^2");
      ExpectRelative((R1 * C1 + R2 * C1 + R1 * C2 * (1 - K)) / (R1 * R2 * C1 * C2), B, "b1");
      ExpectRelative(K, std::sqrt(gain), "stage gain");
      EXPECT_NEAR(filter.F0[i - 1], 1000.0, 1e-9);
    }
    if (gain == 1.0) {
      EXPECT_EQ(filter.StageValues[kRowR4][1], kShortResistor);
      EXPECT_EQ(filter.StageValues[kRowR3][1], kOpenResistor);
    }
    EXPECT_EQ(filter.LowPassDefineText.substr(filter.LowPassDefineText.size() - 3), "1\r\n");
  }
}

// MFB low-pass stage (C2 grounded, C1 feedback): -(R2/R1) / (s^2 R2 R3 C1 C2 +
// s C2 (R2 + R3 + R2 R3 / R1) + 1).
TEST_F(StageDesignTest, MfbLowPassStageRealizesThePrototypePair) {
  CFilter filter;
  Prepare(filter, kFilterLowPass, kResponseChebyshev, kCircuitMfb, 500);
  ASSERT_EQ(DesignLowPassStages(filter, 3, 1, 1.0, 10.0, 1.5, 10), 0);
  const auto& v = filter.StageValues;
  const double R1 = v[kRowR1][1], R2 = v[kRowR2][1], R3 = v[kRowR3][1], C1 = v[kRowC1][1],
               C2 = v[kRowC2][1];
  ExpectRelative(1 / (R2 * R3 * C1 * C2), PrototypeTable.ProtoW0Sq[0], "w0^2");
  ExpectRelative((R2 + R3 + R2 * R3 / R1) / (R2 * R3 * C2), PrototypeTable.ProtoB1[0], "b1");
  ExpectRelative(R2 / R1, 10.0, "gain");
  // The first-order stage of the odd order follows the pair: C1 = 1 / sigma of the real pole.
  ExpectRelative(v[kRowC1][2], 1 / PrototypeTable.ProtoSigma[1], "first-order C1");
  EXPECT_NE(filter.StageText[1].find("Pole = "), std::string::npos);
}

TEST_F(StageDesignTest, SallenKeyCapacitorSearchEndsOneDecadeBelowTheFirstPositiveDiscriminant) {
  CFilter filter;
  Prepare(filter, kFilterLowPass, kResponseButterworth, kCircuitSallenKey, 1000);
  ASSERT_EQ(DesignLowPassStages(filter, 2, 1, 0, 1.0, 1.5, 10), 0);
  EXPECT_DOUBLE_EQ(filter.StageValues[kRowC1][1], 0.01);
}

// The bandpass sections are the roots of s^2 - p s / bandQ + 1 for each low-pass pole p.
TEST_F(StageDesignTest, BandpassTransformGivesTheSectionsOfEachPole) {
  CFilter filter;
  Prepare(filter, kFilterBandpass, kResponseButterworth, kCircuitMfb, 1000);
  filter.Gain.fill(1.0);
  const double bandQ = 10;
  BandpassStagePair(filter, 2, 1, bandQ, 1 / (2 * kPi), std::sqrt(0.5), std::sqrt(0.5),
                    std::sqrt(0.5), 0, 0);
  EXPECT_NEAR(filter.Q0[0], 14.151, 1e-3);
  EXPECT_NEAR(filter.F0[1] / 1000, 1.036003, 1e-6);
  const std::complex<double> p(-std::sqrt(0.5), std::sqrt(0.5));
  ExpectSectionsOfRoots(-p / bandQ);
}

// The notch sections are the roots of s^2 - s / (bandQ p) + 1.
TEST_F(StageDesignTest, NotchTransformGivesTheSectionsOfEachPole) {
  CFilter filter;
  Prepare(filter, kFilterNotch, kResponseChebyshev, kCircuitMfb, 1000);
  filter.Gain.fill(1.0);
  const double bandQ = 5;
  const double sigma = 0.5489, omega = 0.8951;
  NotchStagePair(filter, 2, 1, bandQ, 1 / (2 * kPi), sigma, omega, sigma, 0, 0);
  const std::complex<double> p(-sigma, omega);
  ExpectSectionsOfRoots(-1.0 / (bandQ * p));
  EXPECT_EQ(filter.FN[0], 1000.0);
}

// Sallen-Key high-pass stage with equal unit capacitors: G s^2 / (s^2 + s (2/R2 + (1 - G)/R1) +
// 1/(R1 R2)) must be the inverted prototype pair U^2 + (B/A) U + 1/A.
TEST_F(StageDesignTest, SallenKeyHighPassStagesRealizeTheInvertedPairs) {
  CFilter filter;
  Prepare(filter, kFilterHighPass, kResponseChebyshev, kCircuitSallenKey, 2000);
  ASSERT_EQ(DesignHighPassStages(filter, 4, 1, 0.5, 4.0, 1.5, 10), 0);
  for (int i = 1; i <= 2; ++i) {
    const auto& v = filter.StageValues;
    const double R1 = v[kRowR1][i], R2 = v[kRowR2][i];
    const double K = 1 + v[kRowR4][i] / v[kRowR3][i];
    const double A = PrototypeTable.ProtoW0Sq[i - 1];
    const double B = PrototypeTable.ProtoB1[i - 1];
    ExpectRelative(1 / (R1 * R2), 1 / A, "w0^2");
    ExpectRelative(2 / R2 + (1 - K) / R1, B / A, "b1");
    ExpectRelative(K, 2.0, "stage gain");
  }
}

TEST_F(StageDesignTest, HighPassSallenKeyRefusesALossyGain) {
  CFilter filter;
  Prepare(filter, kFilterHighPass, kResponseButterworth, kCircuitSallenKey, 2000);
  EXPECT_EQ(DesignHighPassStages(filter, 2, 1, 0, 0.5, 1.5, 10), 15055);
  EXPECT_EQ(sink_.Messages().back().message_id, 13637);
}

// MFB bandpass section with equal unit capacitors: -(s/R1) / (s^2 + 2 s/R2 + (1/R1 + 1/R3)/R2)
// must be -Nn s / (s^2 + B s + A) of the section.
TEST_F(StageDesignTest, MfbBandpassSectionsRealizeTheTransformedSections) {
  CFilter filter;
  Prepare(filter, kFilterBandpass, kResponseButterworth, kCircuitMfb, 1000);
  ASSERT_EQ(DesignBandpassStages(filter, 3, 8, 0, 2.0, 1.5, 10), 0);
  for (int i = 1; i <= 3; ++i) {
    const auto& v = filter.StageValues;
    const double R1 = v[kRowR1][i], R2 = v[kRowR2][i], R3 = v[kRowR3][i];
    ExpectRelative(2 / R2, PrototypeTable.ProtoB1[i - 1], "b1");
    ExpectRelative((1 / R1 + 1 / R3) / R2, PrototypeTable.ProtoW0Sq[i - 1], "w0^2");
    ExpectRelative(1 / R1, PrototypeTable.ProtoGain[i - 1], "numerator");
  }
  // The sections' gains at the centre multiply to the wanted gain.
  std::complex<double> h(1, 0);
  for (int i = 1; i <= 3; ++i) {
    const std::complex<double> U(0, 1);
    h *= PrototypeTable.ProtoGain[i - 1] * U /
         (U * U + PrototypeTable.ProtoB1[i - 1] * U + PrototypeTable.ProtoW0Sq[i - 1]);
  }
  EXPECT_NEAR(std::abs(h), 2.0, 1e-9);
}

TEST_F(StageDesignTest, OddLowPassTextsCarryTheFirstOrderStage) {
  CFilter filter;
  Prepare(filter, kFilterLowPass, kResponseButterworth, kCircuitTowThomas, 1000);
  filter.LowPassDefineText = ".define LP \r\n";
  ASSERT_EQ(DesignLowPassStages(filter, 3, 1, 0, 1.0, 1.5, 10), 0);
  EXPECT_EQ(filter.StageText[0],
            "F1 = 1/(U*U+1*U+1)\r\nPoles = -0.5, +-0.86603j\r\nPoles = -0.5, +-0.86603j\r\n");
  EXPECT_EQ(filter.StageText[1], "F2=1/(U+1)\r\nPole = -1,0j\r\n");
  EXPECT_EQ(filter.LowPassDefineText, ".define LP \r\n1/(U*U+1*U+1)*\r\n1/(U+1)\r\n");
  EXPECT_EQ(filter.StageValues[kRowR2][2], 1);
  filter.Spec.OddLowPassStage = 1;
  ASSERT_EQ(DesignLowPassStages(filter, 3, 1, 0, 1.0, 1.5, 10), 0);
  EXPECT_EQ(filter.StageValues[kRowR3][2], kShortResistor);
  EXPECT_EQ(filter.StageValues[kRowR2][2], kOpenResistor);
}

// A low-pass zero at j Wz maps to the band zeros x with x^2 - (Wz / bandQ) x - 1 = 0 (bandpass:
// both zeros are Z and 1/Z) and to the notch zeros with Wz (1 - x^2) = +-x / bandQ.
TEST_F(StageDesignTest, BandTransformsPlaceTheTransmissionZeros) {
  const double bandQ = 4;
  const double zero = 1.6;
  const double two_pi = 2 * kPi;
  CFilter filter;
  Prepare(filter, kFilterBandpass, kResponseElliptic, kCircuitMfb, 1000);
  filter.Gain.fill(1.0);
  BandpassStagePair(filter, 2, 1, bandQ, 1 / two_pi, 0.3, 0.9, 0.3, zero, 1);
  const double high = filter.FN[1] / 1000;
  EXPECT_NEAR(high * high - zero / bandQ * high - 1, 0, 1e-12);
  EXPECT_NEAR(filter.FN[0] * filter.FN[1], 1e6, 1e-6);
  EXPECT_NEAR(PrototypeTable.ProtoZeroSq[1] * two_pi * two_pi, high * high, 1e-12);

  Prepare(filter, kFilterNotch, kResponseElliptic, kCircuitMfb, 1000);
  filter.Gain.fill(1.0);
  NotchStagePair(filter, 2, 1, bandQ, 1 / two_pi, 0.3, 0.9, 0.3, zero, 1);
  const double r1 = filter.FN[0] / 1000;
  const double r2 = filter.FN[1] / 1000;
  EXPECT_NEAR(zero * (1 - r1 * r1) - r1 / bandQ, 0, 1e-12);
  EXPECT_NEAR(zero * (r2 * r2 - 1) - r2 / bandQ, 0, 1e-12);
  EXPECT_NEAR(PrototypeTable.ProtoZeroSq[0] * two_pi * two_pi, r1 * r1, 1e-12);
}
