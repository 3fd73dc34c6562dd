// The numeric toolkit that device loads and the Newton iteration share: tolerance tests that
// decide whether a value has settled (counting a non-convergence in the engine state when it has
// not), clamps that keep resistances and capacitances away from zero, the voltage limiting that
// keeps junction and FET voltages from jumping between iterations, and the depletion charge of a
// junction. The tolerances are the run's copies of RELTOL, ABSTOL, VNTOL and RMIN.
#pragma once

#include <span>

#include "engine/engine_state.h"

bool WithinCurrentTolerance(const EngineState& state, double a, double b);
bool WithinVoltageTolerance(const EngineState& state, double a, double b);
// 1 and the non-convergence count raised when the value has not settled, else 0.
int CountCurrentNonConvergence(EngineState& state, double a, double b);
int CountVoltageNonConvergence(EngineState& state, double a, double b);
// 1 and the count raised when the value moved by more than RELTOL (relative, with a 1e-20
// floor); the new value is stored as the old one in every case.
int CheckValueChange(EngineState& state, double new_value, double& old_value);

double MaxOfTwo(double a, double b);
double MinOfTwo(double a, double b);
double MaxAbsOfTwo(double a, double b);
// A magnitude below the floor becomes the floor with its sign; zero of either sign becomes the
// positive floor. ClampTinyValue's floor is 1e-20, ClampToRmin's the RMIN option. (Inline: the
// resistor and capacitor loads call them for every device.)
inline double ClampMagnitude(double value, double floor) {
  if (value == 0.0) return floor;
  if (value < floor && value > -floor) return value < 0.0 ? -floor : floor;
  return value;
}
inline double ClampTinyValue(double value) { return ClampMagnitude(value, 1e-20); }
inline double ClampToRmin(const EngineState& state, double value) {
  return ClampMagnitude(value, state.rmin);
}

// Junction limiting: a forward voltage above vcrit that moved by more than 2 vt is pulled back to
// a logarithmic step. LimitJunctionVoltage leaves `limited` as the caller set it when it limits
// and clears it otherwise; LimitMosJunctionVoltage sets it to 1 or 0.
void LimitJunctionVoltage(double& new_voltage, double old_voltage, double vt, double vcrit,
                          int& limited);
double LimitMosJunctionVoltage(double new_voltage, double old_voltage, double vt, double vcrit,
                               int& limited);
// FET gate limiting around the threshold vto.
double LimitMosfetGateVoltage(double new_voltage, double old_voltage, double vto);
void LimitFetVoltage(double& new_voltage, double old_voltage, double vto);
double LimitDrainSourceVoltage(double new_voltage, double old_voltage);

// The depletion (and diffusion) charge and capacitance of a junction at voltage v.
struct DepletionChargeInput {
  double v;
  double pb;
  double m;
  double tt;
  double id;
  double cj0;
  double gd;
  double threshold;  // FC x PB
  double f0, f1, f2; // the forward-bias coefficients
};
// Writes the charge into `charge` and the capacitance into `capacitance`, or adds them when
// `accumulate` is set.
void ComputeDepletionCharge(const DepletionChargeInput& in, double& charge, double& capacitance,
                            bool accumulate);
