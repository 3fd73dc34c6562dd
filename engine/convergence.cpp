/*
 * Judges whether iterated values have settled, against a relative plus an absolute tolerance, and
 * computes junction charge with its matching capacitance. The counting tests raise the engine
 * state's shared NonConvergenceCount, which nothing here resets.
 */
#include "engine/convergence.h"

#include <algorithm>
#include <cmath>

#include "engine/engine_state.h"

namespace {

constexpr double kTinyValue = 1e-20;

// The bound is inclusive, so equal values settle even at zero tolerances; a NaN fails the
// comparison and counts as unsettled.
bool Settled(double a, double b, double reltol, double absolute) {
  return std::fabs(a - b) <= reltol * std::max(std::fabs(a), std::fabs(b)) + absolute;
}

}  // namespace

bool WithinCurrentTolerance(const EngineState& state, double a, double b) {
  return std::fabs(a - b) < state.reltol * std::max(std::fabs(a), std::fabs(b)) + state.abstol;
}

bool WithinVoltageTolerance(const EngineState& state, double a, double b) {
  return std::fabs(a - b) < state.reltol * std::max(std::fabs(a), std::fabs(b)) + state.vntol;
}

int CountCurrentNonConvergence(EngineState& state, double a, double b) {
  if (Settled(a, b, state.reltol, state.abstol)) return 0;
  ++state.NonConvergenceCount;
  return 1;
}

int CountVoltageNonConvergence(EngineState& state, double a, double b) {
  if (Settled(a, b, state.reltol, state.vntol)) return 0;
  ++state.NonConvergenceCount;
  return 1;
}

int CheckValueChange(EngineState& state, double new_value, double& old_value) {
  // Compare before the next line overwrites old_value, or the change would always be zero.
  const bool moved = !Settled(new_value, old_value, state.reltol, kTinyValue);
  old_value = new_value;
  if (!moved) return 0;
  ++state.NonConvergenceCount;
  return 1;
}

double MaxOfTwo(double a, double b) { return a > b ? a : b; }
double MinOfTwo(double a, double b) { return a < b ? a : b; }
// The winner keeps its sign: -3 and 2 give -3. Equal magnitudes give b.
double MaxAbsOfTwo(double a, double b) { return std::fabs(a) > std::fabs(b) ? a : b; }

void ComputeDepletionCharge(const DepletionChargeInput& in, double& charge, double& capacitance,
                            bool accumulate) {
  double q = 0.0;
  double c = 0.0;
  if (in.tt > 0.0) {
    q = in.tt * in.id;
    c = in.tt * in.gd;
  }
  if (in.cj0 > 0.0) {
    if (in.v < in.threshold) {
      double arg = 1.0 - in.v / in.pb;
      // Keeps the root and the power finite when v reaches pb.
      if (arg <= 0.0) arg = 1e-100;
      double s;
      if (in.m == 0.0) {
        s = 1.0;
      } else if (in.m == 0.5) {
        s = 1.0 / std::sqrt(arg);
      } else {
        s = std::pow(arg, -in.m);
      }
      const double one_minus_m = in.m == 1.0 ? 1e-50 : 1.0 - in.m;
      // arg * s is arg^(1-m). With pb 1, m 0.5 and v -3, arg is 4 and s 0.5, giving charge -2 cj0
      // and capacitance 0.5 cj0.
      q += in.pb * in.cj0 * (1.0 - arg * s) / one_minus_m;
      c += in.cj0 * s;
    } else {
      // The capacitance below is this charge's derivative in v; change both together.
      q += in.cj0 * (in.f2 + in.v * in.f0 + 0.5 * in.f1 * in.v * in.v);
      c += in.cj0 * (in.f0 + in.v * in.f1);
    }
  }
  if (accumulate) {
    charge += q;
    capacitance += c;
  } else {
    charge = q;
    capacitance = c;
  }
}
