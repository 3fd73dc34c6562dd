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
  const std::complex<double> b = -p / bandQ;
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

// The notch sections are the roots of s^2 - s / (bandQ p) + 1.
TEST_F(StageDesignTest, NotchTransformGivesTheSectionsOfEachPole) {
  CFilter filter;
  Prepare(filter, kFilterNotch, kResponseChebyshev, kCircuitMfb, 1000);
  filter.Gain.fill(1.0);
  const double bandQ = 5;
  const double sigma = 0.5489, omega = 0.8951;
  NotchStagePair(filter, 2, 1, bandQ, 1 / (2 * kPi), sigma, omega, sigma, 0, 0);
  const std::complex<double> p(-sigma, omega);
  const std::complex<double> b = -1.0 / (bandQ * p);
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
  EXPECT_EQ(filter.FN[0], 1000.0);
}

// A delay filter of Tow-Thomas all-pass sections: each section (R1 = Q / (L0 C1), R2 = R1 / Q)
// delays DC by 2 / (Q L0); the cascade must delay DC by the wanted Delay, for odd orders too.
TEST_F(StageDesignTest, DelayFilterDelaysDcByTheWantedDelay) {
  for (int order : {4, 5, 6}) {
    CFilter filter;
    SetActiveFilterDefaults(filter);
    filter.Spec.Type = kFilterDelay;
    filter.Spec.Response = kResponseBessel;
    for (int& c : filter.Spec.StageCircuit[kFilterDelay][kResponseBessel]) c = kCircuitTowThomas;
    filter.Spec.DelayMode2.Order = order;
    filter.Spec.DelayMode2.Delay = 0.002;
    ASSERT_EQ(DesignFilter(filter, 0), 0) << order;
    double delay = 0;
    for (int i = 1; i <= order / 2; ++i) {
      const auto& v = filter.StageValues;
      const double Q = v[kRowR1][i] / v[kRowR2][i];
      const double L0 = 1 / (v[kRowR2][i] * v[kRowC1][i]);
      delay += 2 / (Q * L0);
    }
    ExpectRelative(delay, 0.002, "group delay at DC");
  }
}

TEST_F(StageDesignTest, PassiveLadderValuesMatchPublishedTables) {
  struct Case {
    int N;
    double ripple;  // 0: Butterworth
    std::vector<double> g;
  };
  const Case cases[] = {
      {3, 0, {1, 2, 1}},
      {5, 0, {0.6180, 1.6180, 2.0, 1.6180, 0.6180}},
      {3, 0.1, {1.0316, 1.1474, 1.0316}},
      {3, 0.5, {1.5963, 1.0967, 1.5963}},
      {3, 1.0, {2.0236, 0.9941, 2.0236}},
      {5, 0.5, {1.7058, 1.2296, 2.5408, 1.2296, 1.7058}},
      {5, 1.0, {2.1349, 1.0911, 3.0009, 1.0911, 2.1349}},
  };
  for (const Case& c : cases) {
    const std::vector<double> g =
        c.ripple == 0 ? ButterworthLadderValues(c.N) : ChebyshevLadderValues(c.N, c.ripple);
    ASSERT_EQ(g.size(), c.g.size());
    for (std::size_t k = 0; k < g.size(); ++k)
      // 2e-4: the ladder formula's 17.37 stands for 40 / ln 10 = 17.3718.
      EXPECT_NEAR(g[k], c.g[k], 2e-4) << c.N << " " << c.ripple << " g" << k + 1;
  }
  CFilter filter;
  SetPassiveFilterDefaults(filter);
  filter.IsActive = 0;
  PassiveLadderDesign(filter, 3, 0, 50, 1000, 1000);
  EXPECT_NEAR(filter.StageValues[kRowC1][1], 3.1831e-6, 1e-10);
  EXPECT_NEAR(filter.StageValues[kRowL1][1], 15.915e-3, 1e-6);
  EXPECT_NEAR(filter.StageValues[kRowC1][2], 3.1831e-6, 1e-10);
}

TEST_F(StageDesignTest, DesignRunOrderEstimatesAndRefusals) {
  CFilter filter;
  SetActiveFilterDefaults(filter);
  ASSERT_EQ(DesignFilter(filter, 0), 0);
  EXPECT_EQ(filter.Order, 4);  // Butterworth 1000/2000 Hz, 20 dB

  filter.Spec.Response = kResponseChebyshev;
  filter.Spec.LowPassMode1 = {0, 1, 1000, 40, 1500};
  ASSERT_EQ(DesignFilter(filter, 0), 0);
  EXPECT_EQ(filter.Order, 7);

  filter.Spec.Response = kResponseElliptic;
  ASSERT_EQ(DesignFilter(filter, 0), 0);
  EXPECT_EQ(filter.Order, 5);

  filter.Spec.Mode[kFilterLowPass] = 2;
  filter.Spec.LowHighMode2.Order = 33;
  EXPECT_EQ(DesignFilter(filter, 0), 15055);
  filter.Spec.LowHighMode2.Order = 4;
  filter.Spec.ImpedanceScaleFactor = 0;
  EXPECT_EQ(DesignFilter(filter, 0), 15055);
  filter.Spec.ImpedanceScaleFactor = 1;
  EXPECT_EQ(DesignFilter(filter, 1), 15055);  // the circuit build is not there yet
  ASSERT_EQ(sink_.Messages().size(), 3u);
  EXPECT_EQ(sink_.Messages()[0].message_id, 13631);
  EXPECT_EQ(sink_.Messages()[1].message_id, 13653);
  EXPECT_EQ(sink_.Messages()[2].message_id, 13656);
}
