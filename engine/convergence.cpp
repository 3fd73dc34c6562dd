#include "engine/convergence.h"

#include <algorithm>
#include <cmath>

#include "engine/engine_state.h"

namespace {

constexpr double kTinyValue = 1e-20;

bool Settled(double a, double b, double reltol, double absolute) {
  return std::fabs(a - b) <= reltol * std::max(std::fabs(a), std::fabs(b)) + absolute;
}

// The junction rule shared by both junction limiters; true when it changed the voltage.
bool LimitJunction(double& v, double old, double vt, double vcrit) {
  if (!(v > vcrit && std::fabs(v - old) > 2.0 * vt)) return false;
  if (old > 0.0) {
    const double arg = 1.0 + (v - old) / vt;
    v = arg > 0.0 ? old + vt * std::log(arg) : vcrit;
  } else {
    v = vt * std::log(v / vt);
  }
  return true;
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
  ++state.nonConvergenceCount;
  return 1;
}

int CountVoltageNonConvergence(EngineState& state, double a, double b) {
  if (Settled(a, b, state.reltol, state.vntol)) return 0;
  ++state.nonConvergenceCount;
  return 1;
}

int CheckValueChange(EngineState& state, double new_value, double& old_value) {
  const bool moved = !Settled(new_value, old_value, state.reltol, kTinyValue);
  old_value = new_value;
  if (!moved) return 0;
  ++state.nonConvergenceCount;
  return 1;
}

double MaxOfTwo(double a, double b) { return a > b ? a : b; }
double MinOfTwo(double a, double b) { return a < b ? a : b; }
double MaxAbsOfTwo(double a, double b) { return std::fabs(a) > std::fabs(b) ? a : b; }

void LimitJunctionVoltage(double& new_voltage, double old_voltage, double vt, double vcrit,
                          int& limited) {
  if (!LimitJunction(new_voltage, old_voltage, vt, vcrit)) limited = 0;
}

double LimitMosJunctionVoltage(double new_voltage, double old_voltage, double vt, double vcrit,
                               int& limited) {
  limited = LimitJunction(new_voltage, old_voltage, vt, vcrit) ? 1 : 0;
  return new_voltage;
}

namespace {

// The gate rule; `fet_rule` selects the JFET variant of the falling branch above vtox.
double LimitGate(double v, double old, double vto, bool fet_rule) {
  const double vtsthi = std::fabs(2.0 * (old - vto)) + 2.0;
  const double vtstlo = vtsthi / 2.0 + 2.0;
  const double vtox = vto + 3.5;
  const double delv = v - old;
  if (old >= vtox) {
    if (delv <= 0.0) {
      if (fet_rule) {
        if (v >= vtox && -delv > vtstlo) v = old - vtstlo;
        v = std::fmax(v, vto + 2.0);
      } else if (v < vtox) {
        v = std::fmax(v, vto + 2.0);
      } else if (-delv > vtstlo) {
        v = old - vtstlo;
      }
    } else if (delv >= vtsthi) {
      v = old + vtsthi;
    }
  } else if (old >= vto) {
    v = delv <= 0.0 ? std::fmax(v, vto - 0.5) : std::fmin(v, vto + 4.0);
  } else if (delv <= 0.0) {
    if (-delv > vtsthi) v = old - vtsthi;
  } else if (v > vto + 0.5) {
    v = vto + 0.5;
  } else if (delv > vtstlo) {
    v = old + vtstlo;
  }
  return v;
}

}  // namespace

double LimitMosfetGateVoltage(double new_voltage, double old_voltage, double vto) {
  return LimitGate(new_voltage, old_voltage, vto, false);
}

void LimitFetVoltage(double& new_voltage, double old_voltage, double vto) {
  new_voltage = LimitGate(new_voltage, old_voltage, vto, true);
}

double LimitDrainSourceVoltage(double new_voltage, double old_voltage) {
  if (old_voltage >= 3.5) {
    if (new_voltage > old_voltage) return std::fmin(new_voltage, 3.0 * old_voltage + 2.0);
    if (new_voltage < 3.5) return std::fmax(new_voltage, 2.0);
    return new_voltage;
  }
  if (new_voltage > old_voltage) return std::fmin(new_voltage, 4.0);
  return std::fmax(new_voltage, -0.5);
}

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
      q += in.pb * in.cj0 * (1.0 - arg * s) / one_minus_m;
      c += in.cj0 * s;
    } else {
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
