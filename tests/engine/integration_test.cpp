#include "engine/integration.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "engine/simulation_options.h"

namespace {

// The default tolerances: ABSTOL 1pA, RELTOL 1m, CHGTOL .01pC, TRTOL 7.
SimulationOptionValues DefaultTolerances() {
  SimulationOptionValues o;
  o.ABSTOL = 1e-12;
  o.RELTOL = 1e-3;
  o.CHGTOL = 1e-14;
  o.TRTOL = 7;
  return o;
}

TEST(IntegrationCoefficientsTest, TrapezoidRules) {
  IntegrationCoefficients ag{};
  const std::vector<double> steps = {1e-9};
  ASSERT_TRUE(ComputeIntegrationCoefficients(kMethodTrapezoid, 2, steps, ag));
  EXPECT_DOUBLE_EQ(ag[0], 2e9);
  EXPECT_DOUBLE_EQ(ag[1], 1.0);
  ASSERT_TRUE(ComputeIntegrationCoefficients(kMethodTrapezoid, 1, steps, ag));
  EXPECT_DOUBLE_EQ(ag[0], 1e9);
  EXPECT_DOUBLE_EQ(ag[1], -1e9);
}

// Backward-difference weights at a constant step h, times h (the textbook table).
TEST(IntegrationCoefficientsTest, GearAtAConstantStepMatchesTheBackwardDifferenceTable) {
  const std::vector<std::vector<double>> table = {
      {1, -1},
      {1.5, -2, 0.5},
      {11.0 / 6, -3, 1.5, -1.0 / 3},
      {25.0 / 12, -4, 3, -4.0 / 3, 0.25},
      {137.0 / 60, -5, 5, -10.0 / 3, 1.25, -0.2},
      {147.0 / 60, -6, 7.5, -20.0 / 3, 3.75, -1.2, 1.0 / 6},
  };
  const double h = 2e-6;
  const std::vector<double> steps(kMaxGearOrder, h);
  for (int order = 1; order <= kMaxGearOrder; ++order) {
    IntegrationCoefficients ag{};
    ASSERT_TRUE(ComputeIntegrationCoefficients(kMethodGear, order, steps, ag)) << order;
    for (int j = 0; j <= kMaxGearOrder; ++j) {
      const double expected = j <= order ? table[order - 1][j] / h : 0.0;
      EXPECT_NEAR(ag[j], expected, 1e-9 / h) << "order " << order << " ag" << j;
    }
  }
}

// With variable steps the weights must differentiate every polynomial of degree up to the order
// exactly at the present point: sum ag[j] p(t - s_j) = p'(t), checked on p(x) = (x - t)^m.
TEST(IntegrationCoefficientsTest, GearAtVariableStepsDifferentiatesPolynomialsExactly) {
  const std::vector<double> steps = {1.0e-6, 2.5e-6, 0.7e-6, 1.3e-6, 3.0e-6, 0.4e-6};
  for (int order = 1; order <= kMaxGearOrder; ++order) {
    IntegrationCoefficients ag{};
    ASSERT_TRUE(ComputeIntegrationCoefficients(kMethodGear, order, steps, ag));
    for (int m = 0; m <= order; ++m) {
      double sum = 0.0;
      double s = 0.0;
      double scale = 0.0;
      for (int j = 0; j <= order; ++j) {
        const double term = ag[j] * std::pow(-s / steps[0], m);  // p scaled by h^m
        sum += term;
        scale += std::fabs(term);
        if (j < order) s += steps[j];
      }
      const double expected = m == 1 ? 1.0 / steps[0] : 0.0;  // p'(t) / h^m
      EXPECT_NEAR(sum, expected, 1e-10 * scale) << "order " << order << " degree " << m;
    }
  }
}

TEST(IntegrationCoefficientsTest, UnknownMethodsOrdersAndStepsLeaveTheCoefficients) {
  struct Case {
    int method;
    int order;
    std::vector<double> steps;
  };
  const std::vector<Case> cases = {
      {2, 1, {1e-9}},                   // no such method
      {kMethodTrapezoid, 3, {1e-9}},    // the trapezoid has orders 1 and 2
      {kMethodGear, 7, std::vector<double>(7, 1e-9)},
      {kMethodGear, 0, {1e-9}},
      {kMethodGear, 3, {1e-9, 1e-9}},   // history too short
      {kMethodGear, 2, {1e-9, 0}},      // a zero step would make the matrix singular
      {kMethodTrapezoid, 1, {0}},
      {kMethodGear, 1, {}},
  };
  for (const Case& c : cases) {
    IntegrationCoefficients ag;
    ag.fill(42.0);
    EXPECT_FALSE(ComputeIntegrationCoefficients(c.method, c.order, c.steps, ag)) << c.method << "/" << c.order;
    for (double a : ag) EXPECT_EQ(a, 42.0);
  }
}

TEST(IntegrateStateTest, CompanionModelsOfTheMethods) {
  const double h = 1e-6;
  const double q[kStateSlots] = {3e-12, 2e-12, 1.5e-12, 1e-12};
  const double capacitance = 1e-9;
  struct Case {
    int method;
    int order;
    double expectedCurrent;  // c[0] with c[1] = 4e-7
  };
  const std::vector<Case> cases = {
      {kMethodTrapezoid, 1, (3e-12 - 2e-12) / h},
      {kMethodTrapezoid, 2, 2 / h * (3e-12 - 2e-12) - 4e-7},
      {kMethodGear, 1, (3e-12 - 2e-12) / h},
      {kMethodGear, 2, (1.5 * 3e-12 - 2 * 2e-12 + 0.5 * 1.5e-12) / h},
      {kMethodGear, 3, (11.0 / 6 * 3e-12 - 3 * 2e-12 + 1.5 * 1.5e-12 - 1e-12 / 3) / h},
  };
  const std::vector<double> steps(3, h);
  for (const Case& k : cases) {
    IntegrationStep step;
    step.method = k.method;
    step.order = k.order;
    ASSERT_TRUE(ComputeIntegrationCoefficients(k.method, k.order, steps, step.ag));
    double c[kStateSlots] = {0, 4e-7, 0, 0};
    double geq = 0;
    double ceq = 0;
    ASSERT_TRUE(IntegrateChargeState(step, capacitance, q, c, geq, ceq));
    EXPECT_NEAR(c[0], k.expectedCurrent, 1e-12 * std::fabs(k.expectedCurrent) + 1e-20);
    EXPECT_DOUBLE_EQ(geq, step.ag[0] * capacitance);
    EXPECT_DOUBLE_EQ(ceq, c[0] - step.ag[0] * q[0]);

    double flux[kStateSlots] = {0, 4e-7, 0, 0};
    double fluxGeq = 0;
    ASSERT_TRUE(IntegrateFluxState(step, 2e-3, q, flux, fluxGeq));
    EXPECT_DOUBLE_EQ(flux[0], c[0]);
    EXPECT_DOUBLE_EQ(fluxGeq, step.ag[0] * 2e-3);
  }
}

TEST(IntegrateStateTest, OrdersBeyondTheKeptHistoryComputeNothing) {
  // Gear of order 4 would read a fifth charge slot, which belongs to the next state.
  IntegrationStep step;
  step.method = kMethodGear;
  step.order = 4;
  ASSERT_TRUE(ComputeIntegrationCoefficients(kMethodGear, 4, std::vector<double>(4, 1e-6), step.ag));
  const double q[kStateSlots] = {1, 2, 3, 4};
  double c[kStateSlots] = {-1, -1, -1, -1};
  double geq = -2;
  double ceq = -3;
  EXPECT_FALSE(IntegrateChargeState(step, 1e-9, q, c, geq, ceq));
  EXPECT_EQ(c[0], -1);
  EXPECT_EQ(geq, -2);
  EXPECT_EQ(ceq, -3);
  step.method = 5;
  step.order = 1;
  EXPECT_FALSE(ComputeStateCurrent(step, q, c));
  EXPECT_EQ(c[0], -1);
}

TEST(TruncationErrorTest, AConstantChargeGivesTrtolTimesToleranceOverAbstol) {
  const SimulationOptionValues o = DefaultTolerances();
  const std::vector<double> steps = {1e-9, 1e-9, 1e-9};
  const double q[kStateSlots] = {0, 0, 0, 0};
  const double c[kStateSlots] = {0, 0, 0, 0};
  TruncationErrorInput input{kMethodTrapezoid, 1, steps, &o};
  // tol = max(ABSTOL, RELTOL * CHGTOL / h) = max(1e-12, 1e-8) = 1e-8.
  const double del = o.TRTOL * 1e-8 / o.ABSTOL;
  EXPECT_NEAR(TruncationError(input, q, c, 1e20), del * del, 1e-9 * del * del);
  EXPECT_GE(std::sqrt(TruncationError(input, q, c, 1e20)), 7.0);
  // The running minimum wins when smaller.
  EXPECT_EQ(TruncationError(input, q, c, 4.0), 4.0);

  // The twice-the-present-step limit and the maximum step decide then.
  std::vector<double> charges(8, 0.0);
  std::vector<double> currents(8, 0.0);
  const TimestepStates states{charges, currents, 8, 0, 0};
  EXPECT_DOUBLE_EQ(ComputeTimestepFromLte(input, states, 1e-6), 2e-9);
  EXPECT_DOUBLE_EQ(ComputeTimestepFromLteAlt(input, states, 1e-6), 1e-6);
}

// A charge growing as a * t^2 sampled at equal steps: the second divided difference of the
// order-1 estimate is a, and the step follows by hand.
TEST(TruncationErrorTest, StepEstimateFromTheDividedDifferences) {
  const SimulationOptionValues o = DefaultTolerances();
  const double h = 1e-6;
  const double a = 1e3;  // C/s^2
  const double t0 = 10e-6;
  double q[kStateSlots];
  double c[kStateSlots];
  for (int j = 0; j < kStateSlots; ++j) {
    const double t = t0 - j * h;
    q[j] = a * t * t;
    c[j] = 2 * a * t;
  }
  const std::vector<double> steps = {h, h, h};
  const double tolerance = std::max(o.ABSTOL + o.RELTOL * std::fabs(c[0]),
                                    o.RELTOL * std::fabs(q[0]) / h);

  struct Case {
    int method;
    int order;
    double dividedDifference;  // |d[0]| after order + 1 passes
    double factor;
  };
  const std::vector<Case> cases = {
      {kMethodTrapezoid, 1, a, 0.5},
      {kMethodGear, 1, a, 0.5},
  };
  for (const Case& k : cases) {
    TruncationErrorInput input{k.method, k.order, steps, &o};
    double del = o.TRTOL * tolerance / std::max(o.ABSTOL, k.factor * k.dividedDifference);
    if (k.order == 2) del = std::sqrt(del);
    EXPECT_NEAR(TruncationError(input, q, c, 1e20), del * del, 1e-6 * del * del)
        << k.method << "/" << k.order;
  }

  // Order 2 takes the third divided difference, b for the cubic b * t^3.
  const double b = 1e9;
  for (int j = 0; j < kStateSlots; ++j) {
    const double t = t0 - j * h;
    q[j] = b * t * t * t;
  }
  TruncationErrorInput gear2{kMethodGear, 2, steps, &o};
  const double cubicTolerance =
      std::max(o.ABSTOL + o.RELTOL * std::fabs(c[0]), o.RELTOL * std::fabs(q[0]) / h);
  const double del = std::sqrt(o.TRTOL * cubicTolerance / (0.2222222222 * b));
  EXPECT_NEAR(TruncationError(gear2, q, c, 1e20), del * del, 1e-6 * del * del);
}

TEST(TruncationErrorTest, OrdersBeyondTheKeptHistoryAndUnknownMethodsLeaveTheMinimum) {
  const SimulationOptionValues o = DefaultTolerances();
  const std::vector<double> steps(6, 1e-9);
  const double q[kStateSlots] = {1, 2, 3, 4};
  const double c[kStateSlots] = {1, 2, 3, 4};
  for (const TruncationErrorInput& input : {TruncationErrorInput{kMethodGear, 3, steps, &o},
                                            TruncationErrorInput{kMethodTrapezoid, 3, steps, &o},
                                            TruncationErrorInput{7, 1, steps, &o}}) {
    EXPECT_EQ(TruncationError(input, q, c, 123.0), 123.0);
  }
}

TEST(TruncationErrorTest, TransistorStatesAfterTheSimpleOnesAreTestedFirstThreeEach) {
  const SimulationOptionValues o = DefaultTolerances();
  const std::vector<double> steps = {1e-9, 1e-9};
  TruncationErrorInput input{kMethodTrapezoid, 1, steps, &o};
  // One simple state, one bipolar (5 states), one MOSFET (7 states): 13 states in all.
  const int stateCount = 1 + kBipolarStateCount + kMosfetStateCount;
  std::vector<double> currents(stateCount * kStateSlots, 0.0);
  // A fast-changing charge in a given state makes the step small; only tested states count.
  auto stepWithRampIn = [&](int state) {
    std::vector<double> charges(stateCount * kStateSlots, 0.0);
    // q = t^2 shape over the slots gives a non-zero second difference.
    charges[state * kStateSlots + 0] = 4e-3;
    charges[state * kStateSlots + 1] = 1e-3;
    const TimestepStates states{charges, currents, kStateSlots, 1, 1};
    return ComputeTimestepFromLteAlt(input, states, 1.0);
  };
  EXPECT_LT(stepWithRampIn(1 + 2), 1e-3);                                // bipolar state 3
  EXPECT_LT(stepWithRampIn(0), 1e-3);                                    // the simple state
  EXPECT_DOUBLE_EQ(stepWithRampIn(1 + 3), 1.0);                          // bipolar state 4: not tested
  EXPECT_LT(stepWithRampIn(1 + kBipolarStateCount + 2), 1e-3);           // MOSFET state 3
  EXPECT_DOUBLE_EQ(stepWithRampIn(1 + kBipolarStateCount + 6), 1.0);     // MOSFET state 7
}

// The whole-circuit estimate passes over states that cannot lower the minimum without working
// their estimate out: the result must be the minimum over every state's own estimate, bit for
// bit, also where states tie or nearly tie, where the divided differences cancel to a few units
// of rounding, and at the tolerance floors.
TEST(TruncationErrorTest, TheCircuitEstimateIsExactlyTheSmallestStateEstimate) {
  const SimulationOptionValues o = DefaultTolerances();
  const std::vector<double> steps = {1e-9, 1.3e-9, 0.7e-9, 2e-9};
  std::mt19937_64 random(39);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> charges;
  std::vector<double> currents;
  auto add_state = [&](std::array<double, kStateSlots> q, std::array<double, kStateSlots> c) {
    charges.insert(charges.end(), q.begin(), q.end());
    currents.insert(currents.end(), c.begin(), c.end());
  };
  // The first state changes fastest: its estimate is the smallest, up to its near-copies.
  add_state({1e-13, -1e-13, 5e-12, -5e-12}, {0.0, 0.0, 0.0, 0.0});
  for (int k = 0; k < 400; ++k) {
    const double scale = std::pow(10.0, -16.0 + 6.0 * (unit(random) + 1.0));
    const double base = scale * unit(random);
    switch (k % 4) {
      case 0:  // a random history
        add_state({base, base + scale * unit(random), base + scale * unit(random), base + scale * unit(random)},
                  {scale * unit(random), scale * unit(random), 0.0, 0.0});
        break;
      case 1:  // a slow drift on a large charge: the differences cancel to a few digits
        add_state({base, base - 1e-9 * scale, base - 2.3e-9 * scale, base - 0.7e-9 * scale}, {scale, scale, 0.0, 0.0});
        break;
      case 2:  // nearly a ramp, a few units of rounding off
        add_state({base * (1.0 + 0x1p-50), base, base * (1.0 - 0x1p-51), base}, {0.0, 0.0, 0.0, 0.0});
        break;
      default: {  // the first state again, exactly or with one charge moved by a trillionth: ties, near-ties
        const double tie = k % 8 == 3 ? 1.0 : k % 16 == 7 ? 1.0 - 0x1p-40 : 1.0 + 0x1p-40;
        for (size_t j = 0; j < kStateSlots; ++j) {
          charges.push_back(j == 2 ? charges[j] * tie : charges[j]);
          currents.push_back(currents[j]);
        }
        break;
      }
    }
  }
  // The states are screened in pairs: a second pass with a flat state in front moves every state
  // into the other place of its pair.
  for (const bool shifted : {false, true}) {
    if (shifted) {
      charges.insert(charges.begin(), kStateSlots, 1e-12);
      currents.insert(currents.begin(), kStateSlots, 0.0);
    }
    const TimestepStates states{charges, currents, static_cast<int>(charges.size()), 0, 0};
    for (const int method : {kMethodTrapezoid, kMethodGear}) {
      for (const int order : {1, 2}) {
        const TruncationErrorInput input{method, order, steps, &o};
        double smallest = 1e20;
        for (size_t at = 0; at < charges.size(); at += kStateSlots) {
          smallest = TruncationError(input, &charges[at], &currents[at], smallest);
        }
        EXPECT_EQ(ComputeTimestepFromLteAlt(input, states, 1.0), std::min(std::sqrt(smallest), 1.0))
            << method << "/" << order << (shifted ? " shifted" : "");
      }
    }
  }
}

TEST(StateHistoryTest, ShiftSeedAndClear) {
  std::vector<double> v = {1, 2, 3, 4, 5, 6, 7, 8};
  ShiftStateHistory(v);
  EXPECT_EQ(v, (std::vector<double>{1, 1, 2, 3, 5, 5, 6, 7}));
  v = {1, 2, 3, 4, 5, 6, 7, 8};
  SeedStateHistory(v);
  EXPECT_EQ(v, (std::vector<double>{1, 1, 1, 1, 5, 5, 5, 5}));
  ClearStateVector(v);
  EXPECT_EQ(v, std::vector<double>(8, 0.0));
}

}  // namespace
