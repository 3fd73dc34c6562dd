// The BSIM1 channel evaluation as published with SPICE3: threshold with its K1/K2 body effect and
// drain-induced lowering, the body-effect factor with its constants 1.744 and 0.8364, the
// mobility degradation by the gate and drain fields, the quadratic beta interpolation over the
// drain voltage, the triode and saturation currents, the subthreshold current that is always
// added (unless N0 >= 200), and the gate, bulk and drain charges with the 0/100 (XPART >= 1) or
// 40/60 drain/source partition.
//
// Written once for doubles and for MosDual: on MosDual the drain current carries gm, gds and
// gmbs, and each charge its capacitance coefficients against vgs, vds and vbs.
#pragma once

#include <cmath>

#include "models/bsim12.h"
#include "models/mosfet_dual.h"

namespace bsim1 {

// The drain current and each of its conductances are kept at or above zero.
inline void KeepBsim1CurrentPositive(double& ids) { ids = std::fmax(ids, 0.0); }
inline void KeepBsim1CurrentPositive(MosDual& ids) {
  ids.v = std::fmax(ids.v, 0.0);
  ids.dg = std::fmax(ids.dg, 0.0);
  ids.dd = std::fmax(ids.dd, 0.0);
  ids.db = std::fmax(ids.db, 0.0);
}

template <class T>
using Result = Bsim12Channel<T>;

// The channel at vgs, vds >= 0 and vbs of the conducting direction.
template <class T>
Result<T> EvaluateBsim1(const Bsim1InstanceData& p, const T& vgs, const T& vds, const T& vbs, bool charges) {
  using std::sqrt;
  Result<T> r;
  const double vdd = p.vdd;

  // Mobility degradation by the gate field (Ugs) and the drain field (Uds), both at least 0.
  T ugs = p.ugs + p.ugsB * vbs;
  if (Value(ugs) <= 0.0) ugs = 0.0;
  T uds = p.uds + p.udsB * vbs + p.udsD * (vds - vdd);
  if (Value(uds) <= 0.0) {
    uds = 0.0;
  } else {
    uds = uds / p.leffMicron;
  }
  // Drain-induced barrier lowering, kept within 0..1.
  T eta = p.eta + p.etaB * vbs + p.etaD * (vds - vdd);
  if (Value(eta) <= 0.0) {
    eta = 0.0;
  } else if (Value(eta) > 1.0) {
    eta = 1.0;
  }
  const T vpb = Value(vbs) < 0.0 ? p.phi - vbs : T(p.phi);
  const T sqrtVpb = sqrt(vpb);
  const T vth = p.vfb + p.phi + p.k1 * sqrtVpb - p.k2 * vpb - eta * vds;
  const T vgsVth = vgs - vth;
  const T g = 1.0 - 1.0 / (1.744 + 0.8364 * vpb);
  const T a = MosMax(1.0 + 0.5 * g * p.k1 / sqrtVpb, 1.0);
  const T arg = MosMax(1.0 + ugs * vgsVth, 1.0);
  r.von = Value(vth);

  T ids = 0.0;
  if (Value(vgsVth) >= 0.0) {
    // Beta at the drain voltage: linear above VDD, a quadratic from beta0 at vds = 0 below it.
    const T betaVdd = p.betaVdd + p.betaVddB * vbs;
    const double dBetaVdd = std::fmax(p.betaVddD, 0.0);
    T beta0 = 0.0;
    if (Value(vds) > vdd || vdd <= 0.0) {
      beta0 = betaVdd + dBetaVdd * (vds - vdd);
    } else {
      const T betaVds0 = p.betaZero + p.betaZeroB * vbs;
      const double vddSquare = vdd * vdd;
      const T c1 = (-betaVdd + betaVds0 + dBetaVdd * vdd) / vddSquare;
      const T c2 = 2.0 * (betaVdd - betaVds0) / vdd - dBetaVdd;
      beta0 = (c1 * vds + c2) * vds + betaVds0;
    }
    const T beta = beta0 / arg;
    T vc = uds * vgsVth / a;
    if (Value(vc) < 0.0) vc = 0.0;
    const T term1 = sqrt(1.0 + 2.0 * vc);
    const T k = 0.5 * (1.0 + vc + term1);
    const T vdsSat = MosMax(vgsVth / (a * sqrt(k)), 0.0);
    r.vdsat = Value(vdsSat);
    if (Value(vds) < Value(vdsSat)) {
      const T argl1 = MosMax(1.0 + uds * vds, 1.0);
      const T argl2 = vgsVth - 0.5 * a * vds;
      ids = beta * argl2 * vds / argl1;
    } else {
      ids = 0.5 * beta * vgsVth * vgsVth / (a * k);
    }
  }

  // The subthreshold current, limited towards strong inversion by Ilimit.
  if (p.n0 < 200.0) {
    T n = p.n0 + p.nB * vbs + p.nD * vds;
    if (Value(n) < 0.5) n = 0.5;
    const double vt = p.vt;
    const T wds = 1.0 - MosSafeExp(-vds / vt);
    const T wgs = MosSafeExp(vgsVth / (n * vt));
    const double vtSquare = vt * vt;
    const double warg2 = 6.04965 * vtSquare * p.betaZero;
    const double ilimit = 4.5 * vtSquare * p.betaZero;
    const T iexp = warg2 * wgs * wds;
    if (ilimit + Value(iexp) != 0.0) ids = ids + ilimit * iexp / (ilimit + iexp);
  }
  r.ids = ids;
  KeepBsim1CurrentPositive(r.ids);

  if (!charges) return r;
  const double wlCox = p.wlCox;
  const double vfb = p.vfb, phi = std::fmax(p.phi, 0.1), k1 = p.k1;
  const T vth0 = vfb + phi + k1 * sqrtVpb;
  const T vgsVth0 = vgs - vth0;
  const T arg1 = a * vds;
  const T arg2 = vgsVth0 - 0.5 * arg1;
  const T arg3 = vds - arg1;
  const T ent = MosMax(arg2, 1.0e-8);
  const T vcom = vgsVth0 * vgsVth0 / 6.0 - 0.125 * arg1 * vgsVth0 + 0.025 * arg1 * arg1;
  const T vdsPinchoff = MosMax(vgsVth0 / a, 0.0);
  const T vgbVfb = vgs - vbs - vfb;
  const bool drainTakesNone = p.xpart >= 1.0;
  if (Value(vgbVfb) < 0.0) {
    // Accumulation.
    r.qgate = wlCox * vgbVfb;
    r.qbulk = -r.qgate;
    r.qdrn = 0.0;
  } else if (Value(vgs) < Value(vth0)) {
    // Depletion below the threshold.
    const double k1Square = k1 * k1;
    r.qgate = k1Square > 0.0 ? 0.5 * wlCox * k1Square * (-1.0 + sqrt(1.0 + 4.0 * vgbVfb / k1Square)) : T(0.0);
    r.qbulk = -r.qgate;
    r.qdrn = 0.0;
  } else if (Value(vds) < Value(vdsPinchoff)) {
    // Triode.
    const bool entFinite = Value(ent) > 1.0e-8;
    const T argl5 = entFinite ? arg1 / ent : T(2.0);
    const T argl7 = argl5 / 12.0;
    r.qgate = wlCox * (vgs - vfb - phi - 0.5 * vds + vds * argl7);
    r.qbulk = wlCox * (-vth0 + vfb + phi + 0.5 * arg3 - arg3 * argl7);
    if (drainTakesNone) {
      r.qdrn = -wlCox * (0.5 * vgsVth0 - 0.75 * arg1 + 0.125 * arg1 * argl5);
    } else {
      const T argl6 = entFinite ? vcom / (ent * ent) : T(4.0 / 15.0);
      r.qdrn = -wlCox * (0.5 * (vgsVth0 - arg1) + arg1 * argl6);
    }
  } else {
    // Saturation.
    const T args1 = 1.0 / (3.0 * a);
    r.qgate = wlCox * (vgs - vfb - phi - vgsVth0 * args1);
    r.qbulk = wlCox * (vfb + phi - vth0 + (1.0 - a) * vgsVth0 * args1);
    r.qdrn = drainTakesNone ? T(0.0) : T(-4.0 / 15.0 * wlCox * vgsVth0);
  }
  return r;
}

}  // namespace bsim1
