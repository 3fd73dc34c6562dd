/*
 * Tests the integration of a charge state into a current and its linearised form, a conductance
 * geq and a constant part ceq. Each state owns four consecutive slots in the charge and current
 * vectors, the newest first. A time step shifts the history, computes the coefficients for the
 * recent step sizes, writes the new charge to slot 0 and then integrates, which fills slot 0 of
 * the current. Results are held against closed formulas, against the general overload working on
 * plain arrays, and against an order that needs more history than is kept.
 */
#include "engine/state_integration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/error_codes.h"
#include "core/last_error.h"
#include "engine/engine_state.h"
#include "engine/integration.h"
#include "engine/simulation_options.h"
#include "engine/run_context.h"

namespace {

// A capacitor charged through a resistor from a step: q(t) = C V (1 - exp(-t / tau)), and its
// current C V / tau exp(-t / tau). The state under test is the second one of the vectors, so a
// slot mix-up shows in the first one's untouched values.
constexpr double kC = 1e-9;
constexpr double kV = 5.0;
constexpr double kTau = 1e-6;
// The final charge is 5e-9 C and the current starts at 5e-3 A, so a tolerance of 5e-4 allows an
// error of 2.5e-6 A.
double Charge(double t) { return kC * kV * (1 - std::exp(-t / kTau)); }
double Current(double t) { return kC * kV / kTau * std::exp(-t / kTau); }

struct MethodCase {
  int method;
  int order;
  double tolerance;  // of the current, relative to its value at t = 0
};

TEST(StateIntegrationTest, ACapacitorChargeFollowsTheClosedFormOverSeveralSteps) {
  for (const MethodCase& k : {MethodCase{kMethodTrapezoid, 2, 5e-4}, MethodCase{kMethodGear, 2, 1e-3}}) {
    SCOPED_TRACE(k.method);
    RunContext run;
    EngineState state(run);
    state.SizeVectors(1, 0, 2);
    constexpr int kStateIndex = 4;
    // Both pointers are taken after SizeVectors, since resizing the vectors could move their
    // storage.
    double* q = &state.charges[kStateIndex];
    double* c = &state.chargeCurrents[kStateIndex];
    // History seeded with the exact values at 0 and before (uneven steps).
    const std::vector<double> steps = {2e-8, 1.5e-8, 2.5e-8, 1e-8, 3e-8, 2e-8, 1.5e-8, 2e-8};
    // The formulas are continued smoothly to negative time, where the current at -1e-8 s is about
    // 5.05e-3 A. The step at t = 0 thus puts no kink into the history.
    double t = 0.0;
    q[0] = Charge(t);
    c[0] = Current(t);
    q[1] = Charge(t - 1e-8);
    c[1] = Current(t - 1e-8);
    std::vector<double> history = {1e-8};
    state.integrationMethod = k.method;
    state.integrationOrder = k.order;
    for (const double h : steps) {
      // The shift must come before the new charge is written, or the previous value in slot 0
      // would be lost. It moves the computed current too, so the trapezoidal rule builds on its
      // own earlier result and an error can carry over.
      ShiftStateHistory(state.charges);
      ShiftStateHistory(state.chargeCurrents);
      t += h;
      // The newest step goes first, matching the slots: at the first pass the list is {2e-8,
      // 1e-8}, the gaps from q[0] to q[1] and from q[1] to q[2].
      history.insert(history.begin(), h);
      ASSERT_TRUE(ComputeIntegrationCoefficients(k.method, k.order, history, state.ag));
      q[0] = Charge(t);
      double geq = 0.0;
      double ceq = 0.0;
      ASSERT_EQ(IntegrateChargeState(state, kC, kStateIndex, geq, ceq), kOk);
      EXPECT_NEAR(c[0], Current(t), k.tolerance * Current(0)) << "t = " << t;
      EXPECT_DOUBLE_EQ(geq, state.ag[0] * kC);
      // With q = C v, the sum geq * v + ceq gives back c[0], which is what lets the pair stand in
      // for the capacitor in a linear system.
      EXPECT_DOUBLE_EQ(ceq, c[0] - state.ag[0] * q[0]);
    }
    for (int slot = 0; slot < 4; ++slot) {
      EXPECT_EQ(state.charges[static_cast<size_t>(slot)], 0.0);
      EXPECT_EQ(state.chargeCurrents[static_cast<size_t>(slot)], 0.0);
    }
  }
}

TEST(StateIntegrationTest, AQuadraticChargeIsExactForBothMethods) {
  // q = C t^2 has the linear current 2 C t, which trapezoid and Gear 2 both form exactly.
  for (const int method : {kMethodTrapezoid, kMethodGear}) {
    RunContext run;
    EngineState state(run);
    state.SizeVectors(1, 0, 1);
    state.integrationMethod = method;
    state.integrationOrder = 2;
    const double h = 1e-3;
    const double t = 3 * h;
    // The time is 3h, so the charges are 9, 4, 1 and 0 times C h^2. Trapezoid gives 2 (9 - 4) - 4
    // = 6 and Gear 2 gives 1.5 * 9 - 2 * 4 + 0.5 * 1 = 6, both in units of C h, which equals 2 C
    // t.
    state.charges = {kC * t * t, kC * 4 * h * h, kC * h * h, 0.0};
    state.chargeCurrents = {0.0, 2 * kC * 2 * h, 2 * kC * h, 0.0};
    ASSERT_TRUE(ComputeIntegrationCoefficients(method, 2, std::vector<double>{h, h}, state.ag));
    double geq = 0.0;
    double ceq = 0.0;
    ASSERT_EQ(IntegrateChargeState(state, kC, 0, geq, ceq), kOk);
    EXPECT_NEAR(state.chargeCurrents[0], 2 * kC * t, 1e-12 * kC);
  }
}

// The loads' own working of the trapezoidal rule and the general integration give the same bits.
TEST(StateIntegrationTest, EveryMethodAndOrderMatchesTheGeneralIntegration) {
  for (const auto& [method, order] : {std::pair{kMethodTrapezoid, 1}, std::pair{kMethodTrapezoid, 2},
                                      std::pair{kMethodGear, 1}, std::pair{kMethodGear, 2},
                                      std::pair{kMethodGear, 3}}) {
    SCOPED_TRACE(testing::Message() << "method " << method << " order " << order);
    RunContext run;
    EngineState state(run);
    state.SizeVectors(1, 0, 2);
    state.integrationMethod = method;
    state.integrationOrder = order;
    // Order 3 looks back over three steps, so three uneven ones are given; the lower orders use
    // fewer.
    ASSERT_TRUE(ComputeIntegrationCoefficients(method, order, std::vector<double>{1.3e-9, 0.7e-9, 2.1e-9},
                                               state.ag));
    const std::vector<double> charges = {3.1e-12, 2.7e-12, 1.9e-12, 0.4e-12};
    const std::vector<double> currents = {0.0, 1.1e-3, -0.6e-3, 0.2e-3};
    std::copy(charges.begin(), charges.end(), state.charges.begin() + 4);
    std::copy(currents.begin(), currents.end(), state.chargeCurrents.begin() + 4);
    double geq = 0.0;
    double ceq = 0.0;
    ASSERT_EQ(IntegrateChargeState(state, 2.2e-12, 4, geq, ceq), kOk);

    IntegrationStep step;
    step.method = method;
    step.order = order;
    step.ag = state.ag;
    // A copy, because the call writes its result into slot 0 of the currents.
    std::vector<double> c = currents;
    double general_geq = 0.0;
    double general_ceq = 0.0;
    ASSERT_TRUE(IntegrateChargeState(step, 2.2e-12, charges.data(), c.data(), general_geq, general_ceq));
    // EXPECT_EQ is meant here: EXPECT_DOUBLE_EQ would let the last few bits differ.
    EXPECT_EQ(state.chargeCurrents[4], c[0]);
    EXPECT_EQ(geq, general_geq);
    EXPECT_EQ(ceq, general_ceq);
  }
}

TEST(StateIntegrationTest, AnOrderBeyondTheKeptHistoryFailsAndChangesNothing) {
  // Clears any id left by earlier code, so that the one found below must come from this call.
  ClearLastError();
  RunContext run;
  EngineState state(run);
  state.SizeVectors(1, 0, 1);
  state.charges = {1, 2, 3, 4};
  state.chargeCurrents = {-1, -1, -1, -1};
  state.integrationMethod = kMethodGear;
  state.integrationOrder = 4;
  // The coefficients for order 4 can be computed, so the failure comes from the integration: Gear
  // 4 needs the new charge and four past ones, while a state keeps four slots in all.
  ASSERT_TRUE(ComputeIntegrationCoefficients(kMethodGear, 4, std::vector<double>(4, 1e-6), state.ag));
  // Starting values that differ from zero and from each other, so that any write by the failing
  // call would show.
  double geq = -2.0;
  double ceq = -3.0;
  EXPECT_NE(IntegrateChargeState(state, 1e-9, 0, geq, ceq), kOk);
  EXPECT_EQ(LastErrorId(), kIntegrationOrderUnavailableMessage);
  EXPECT_EQ(state.chargeCurrents[0], -1);
  EXPECT_EQ(geq, -2.0);
  EXPECT_EQ(ceq, -3.0);
  ClearLastError();
}

}  // namespace
