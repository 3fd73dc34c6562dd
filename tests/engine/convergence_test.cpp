#include "engine/convergence.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/engine_state.h"
#include "engine/run_context.h"

namespace {

TEST(ConvergenceTest, JunctionLimitingTakesALogarithmicStep) {
  double v = 5.0;
  int limited = 1;
  LimitJunctionVoltage(v, 0.5, 0.025, 0.6, limited);
  EXPECT_DOUBLE_EQ(v, 0.5 + 0.025 * std::log(181.0));
  EXPECT_EQ(limited, 1);  // kept as the caller set it
  v = 0.55;
  LimitJunctionVoltage(v, 0.5, 0.025, 0.6, limited);
  EXPECT_EQ(v, 0.55);
  EXPECT_EQ(limited, 0);
  // From a reverse-biased start the step is vt ln(v / vt).
  int mos_limited = 0;
  EXPECT_DOUBLE_EQ(LimitMosJunctionVoltage(2.0, -1.0, 0.025, 0.6, mos_limited),
                   0.025 * std::log(2.0 / 0.025));
  EXPECT_EQ(mos_limited, 1);
}

struct DrainSourceCase {
  double old_v, new_v, limited;
};

const DrainSourceCase kDrainSourceCases[] = {
    {1.0, 10.0, 4.0}, {5.0, 30.0, 17.0}, {5.0, 1.0, 2.0}, {1.0, -3.0, -0.5}, {5.0, 4.0, 4.0},
};

TEST(ConvergenceTest, DrainSourceLimiting) {
  for (const DrainSourceCase& c : kDrainSourceCases) {
    EXPECT_EQ(LimitDrainSourceVoltage(c.new_v, c.old_v), c.limited) << c.old_v << " " << c.new_v;
  }
}

struct GateCase {
  double new_v, old_v, vto, mos, fet;
};

// vto = 1: vtox = 4.5.
const GateCase kGateCases[] = {
    {0.0, 6.0, 1.0, 3.0, 3.0},     // falls below vtox: at least vto + 2
    {5.0, 12.0, 1.0, 5.0, 5.0},    // stays above vtox, fall within vtstlo
    {6.0, 20.0, 1.0, 6.0, 6.0},    // above vtox, a fall within vtstlo = 22
    {40.0, 6.0, 1.0, 18.0, 18.0},  // a rise of vtsthi = 12 or more
    {0.0, 2.0, 1.0, 0.5, 0.5},     // between vto and vtox, falling: at least vto - 0.5
    {9.0, 2.0, 1.0, 5.0, 5.0},     // rising: at most vto + 4
    {3.0, 0.0, 1.0, 1.5, 1.5},     // below vto: at most vto + 0.5
    {-9.0, 0.0, 1.0, -4.0, -4.0},  // falls more than vtsthi = 4
};

TEST(ConvergenceTest, GateLimiting) {
  for (const GateCase& c : kGateCases) {
    EXPECT_EQ(LimitMosfetGateVoltage(c.new_v, c.old_v, c.vto), c.mos) << c.new_v << " " << c.old_v;
    double v = c.new_v;
    LimitFetVoltage(v, c.old_v, c.vto);
    EXPECT_EQ(v, c.fet) << c.new_v << " " << c.old_v;
  }
}

// The limiters' fmax and fmin give the C library's bits for every pair of signed zeros, NaNs of
// either sign, infinities and ordinary values, in both orders.
TEST(ConvergenceTest, InlineFmaxAndFminAreTheLibrarys) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const double values[] = {0.0, -0.0, nan, -nan, inf, -inf, 1.0, -1.0, 2.0, 1e-310};
  for (const double a : values) {
    for (const double b : values) {
      // Read through volatiles, so that the library is called rather than folded when compiling.
      volatile double x = a, y = b;
      EXPECT_EQ(std::bit_cast<uint64_t>(LibraryFmax(x, y)), std::bit_cast<uint64_t>(std::fmax(x, y))) << a << " " << b;
      EXPECT_EQ(std::bit_cast<uint64_t>(LibraryFmin(x, y)), std::bit_cast<uint64_t>(std::fmin(x, y))) << a << " " << b;
    }
  }
}

TEST(ConvergenceTest, ClampsKeepTheSignAndRaiseZero) {
  RunContext run;
  EngineState state(run);
  state.rmin = 1e-6;
  EXPECT_EQ(ClampToRmin(state, -0.0), 1e-6);
  EXPECT_FALSE(std::signbit(ClampToRmin(state, -0.0)));
  EXPECT_EQ(ClampToRmin(state, -1e-9), -1e-6);
  EXPECT_EQ(ClampToRmin(state, 5.0), 5.0);
  EXPECT_EQ(ClampTinyValue(0.0), 1e-20);
  EXPECT_EQ(ClampTinyValue(-1e-30), -1e-20);
}

TEST(ConvergenceTest, TolerancesCountNonConvergence) {
  RunContext run;
  EngineState state(run);
  state.reltol = 1e-3;
  state.vntol = 1e-6;
  state.abstol = 1e-12;
  EXPECT_TRUE(WithinVoltageTolerance(state, 1.0, 1.0005));
  EXPECT_FALSE(WithinVoltageTolerance(state, 1.0, 1.002));
  EXPECT_EQ(CountVoltageNonConvergence(state, 1.0, 1.0005), 0);
  EXPECT_EQ(CountVoltageNonConvergence(state, 1.0, 1.002), 1);
  EXPECT_EQ(CountCurrentNonConvergence(state, 1e-12, 1.5e-12), 0);
  EXPECT_EQ(CountCurrentNonConvergence(state, 1e-9, 2e-9), 1);
  EXPECT_EQ(state.NonConvergenceCount, 2);

  double old_value = 3.0;
  EXPECT_EQ(CheckValueChange(state, 3.0, old_value), 0);
  EXPECT_EQ(state.NonConvergenceCount, 2);
  EXPECT_EQ(CheckValueChange(state, 4.0, old_value), 1);
  EXPECT_EQ(old_value, 4.0);
  EXPECT_EQ(state.NonConvergenceCount, 3);
}

// A value has settled when it moved by no more than RELTOL times the larger of the two
// magnitudes plus the absolute tolerance (VNTOL for voltages, ABSTOL for currents). Each row
// sits where one wrong reading of that rule gives the other answer: the larger of the two
// bounds in place of their sum, the first or second magnitude in place of the larger, a signed
// maximum, the relative or absolute term alone.
TEST(ConvergenceTest, SettledWithinTheRelativeBoundOnTheLargerMagnitudePlusTheAbsoluteOne) {
  struct Case {
    double a, b, reltol, absolute;
    bool settled;
  };
  const Case cases[] = {
      {1.0, 1.0015, 1e-3, 1e-3, true},    // within the sum, beyond either bound alone
      {1.0, 1.0025, 1e-3, 1e-3, false},   // beyond the sum
      {1.0, 1.8, 0.5, 1e-3, true},        // within RELTOL of |b| only
      {1.8, 1.0, 0.5, 1e-3, true},        // within RELTOL of |a| only
      {-1.0, -1.8, 0.5, 1e-3, true},      // magnitudes, not signed values
      {0.0, 0.5e-3, 1e-3, 1e-3, true},    // the absolute term alone
      {-1e-3, 1e-3, 1e-3, 1e-3, false},   // a sign change larger than the absolute term
  };
  for (const Case& c : cases) {
    RunContext voltages_run;
    EngineState voltages(voltages_run);
    voltages.reltol = c.reltol;
    voltages.vntol = c.absolute;
    voltages.abstol = 1e3;  // a tolerance that settles everything, were it read for voltages
    EXPECT_EQ(WithinVoltageTolerance(voltages, c.a, c.b), c.settled) << c.a << " " << c.b;
    EXPECT_EQ(CountVoltageNonConvergence(voltages, c.a, c.b), c.settled ? 0 : 1) << c.a << " " << c.b;
    RunContext currents_run;
    EngineState currents(currents_run);
    currents.reltol = c.reltol;
    currents.abstol = c.absolute;
    currents.vntol = 1e3;
    EXPECT_EQ(WithinCurrentTolerance(currents, c.a, c.b), c.settled) << c.a << " " << c.b;
    EXPECT_EQ(CountCurrentNonConvergence(currents, c.a, c.b), c.settled ? 0 : 1) << c.a << " " << c.b;
    EXPECT_EQ(voltages.NonConvergenceCount + currents.NonConvergenceCount, c.settled ? 0 : 2);
  }
}

TEST(ConvergenceTest, DepletionCharge) {
  // Reverse bias with M = 0.5: Q = PB CJ0 (1 - sqrt(arg)) / 0.5, C = CJ0 / sqrt(arg).
  DepletionChargeInput in{-3.0, 1.0, 0.5, 0.0, 0.0, 1e-12, 0.0, 0.5, 0.0, 0.0, 0.0};
  double q = 0.0;
  double c = 0.0;
  ComputeDepletionCharge(in, q, c, false);
  EXPECT_NEAR(q, 1e-12 * (1.0 - 2.0) / 0.5, 1e-24);
  EXPECT_NEAR(c, 1e-12 / 2.0, 1e-24);
  // Forward beyond the threshold with the transit time: the polynomial plus TT x ID.
  in = {1.0, 1.0, 0.5, 1e-9, 1e-3, 1e-12, 0.04, 0.5, 2.0, 3.0, 0.1};
  ComputeDepletionCharge(in, q, c, true);
  EXPECT_NEAR(q, -2e-12 + 1e-12 + 1e-12 * (0.1 + 2.0 + 1.5), 1e-24);
  EXPECT_NEAR(c, 0.5e-12 + 4e-11 + 1e-12 * (2.0 + 3.0), 1e-24);
}

}  // namespace
