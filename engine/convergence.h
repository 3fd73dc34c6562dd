// The numeric toolkit that device loads and the Newton iteration share: tolerance tests that
// decide whether a value has settled (counting a non-convergence in the engine state when it has
// not), clamps that keep resistances and capacitances away from zero, the voltage limiting that
// keeps junction and FET voltages from jumping between iterations, and the depletion charge of a
// junction. The tolerances are the run's copies of RELTOL, ABSTOL, VNTOL and RMIN.
#pragma once

#include <cmath>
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

// std::fmax and std::fmin as the C library gives them, worked out in place (the limiters below
// sit on every transistor load's path, where the library's are calls): a NaN argument gives the
// other one (both NaN the second), equal arguments (+0 and -0) the first.
inline double LibraryFmax(double x, double y) { return x >= y || (y != y && x == x) ? x : y; }
inline double LibraryFmin(double x, double y) { return x <= y || (y != y && x == x) ? x : y; }

// The limiters are inline: the device loads call them for every transistor they evaluate.
namespace convergence_detail {

// The junction rule shared by both junction limiters; true when it changed the voltage.
inline bool LimitJunction(double& v, double old, double vt, double vcrit) {
  if (!(v > vcrit && std::fabs(v - old) > 2.0 * vt)) return false;
  if (old > 0.0) {
    const double arg = 1.0 + (v - old) / vt;
    v = arg > 0.0 ? old + vt * std::log(arg) : vcrit;
  } else {
    v = vt * std::log(v / vt);
  }
  return true;
}

// The gate rule; `fet_rule` selects the JFET variant of the falling branch above vtox.
inline double LimitGate(double v, double old, double vto, bool fet_rule) {
  const double vtsthi = std::fabs(2.0 * (old - vto)) + 2.0;
  const double vtstlo = vtsthi / 2.0 + 2.0;
  const double vtox = vto + 3.5;
  const double delv = v - old;
  if (old >= vtox) {
    if (delv <= 0.0) {
      if (fet_rule) {
        if (v >= vtox && -delv > vtstlo) v = old - vtstlo;
        v = LibraryFmax(v, vto + 2.0);
      } else if (v < vtox) {
        v = LibraryFmax(v, vto + 2.0);
      } else if (-delv > vtstlo) {
        v = old - vtstlo;
      }
    } else if (delv >= vtsthi) {
      v = old + vtsthi;
    }
  } else if (old >= vto) {
    v = delv <= 0.0 ? LibraryFmax(v, vto - 0.5) : LibraryFmin(v, vto + 4.0);
  } else if (delv <= 0.0) {
    if (-delv > vtsthi) v = old - vtsthi;
  } else if (v > vto + 0.5) {
    v = vto + 0.5;
  } else if (delv > vtstlo) {
    v = old + vtstlo;
  }
  return v;
}

}  // namespace convergence_detail

// Junction limiting: a forward voltage above vcrit that moved by more than 2 vt is pulled back to
// a logarithmic step. LimitJunctionVoltage leaves `limited` as the caller set it when it limits
// and clears it otherwise; LimitMosJunctionVoltage sets it to 1 or 0.
inline void LimitJunctionVoltage(double& new_voltage, double old_voltage, double vt, double vcrit, int& limited) {
  if (!convergence_detail::LimitJunction(new_voltage, old_voltage, vt, vcrit)) limited = 0;
}
inline double LimitMosJunctionVoltage(double new_voltage, double old_voltage, double vt, double vcrit,
                                      int& limited) {
  limited = convergence_detail::LimitJunction(new_voltage, old_voltage, vt, vcrit) ? 1 : 0;
  return new_voltage;
}
// FET gate limiting around the threshold vto.
inline double LimitMosfetGateVoltage(double new_voltage, double old_voltage, double vto) {
  return convergence_detail::LimitGate(new_voltage, old_voltage, vto, false);
}
inline void LimitFetVoltage(double& new_voltage, double old_voltage, double vto) {
  new_voltage = convergence_detail::LimitGate(new_voltage, old_voltage, vto, true);
}
inline double LimitDrainSourceVoltage(double new_voltage, double old_voltage) {
  if (old_voltage >= 3.5) {
    if (new_voltage > old_voltage) return LibraryFmin(new_voltage, 3.0 * old_voltage + 2.0);
    if (new_voltage < 3.5) return LibraryFmax(new_voltage, 2.0);
    return new_voltage;
  }
  if (new_voltage > old_voltage) return LibraryFmin(new_voltage, 4.0);
  return LibraryFmax(new_voltage, -0.5);
}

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
