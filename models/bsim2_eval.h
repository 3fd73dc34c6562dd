// The BSIM2 channel evaluation as published with SPICE3: the threshold with its body effect and
// drain-induced lowering, the effective gate drive (the subthreshold exponential below VGLOW,
// the gate drive itself above VGHIGH, a cubic joining their values and slopes between them), the
// vertical-field mobility degradation Uvert, the velocity saturation U1 with its drain term U1D,
// beta with its tanh drain dependence, the triode and saturation currents, the impact ionisation
// factor in saturation, and the gate, bulk and drain charges with the 40/60 drain/source
// partition (no channel charge for XPART above 1). The bias is first held within the model's
// limits 2 VBB, 2 VGG and 2 VDD, and every exponential goes through SafeExp.
//
// Written once for doubles and for MosDual: on MosDual the drain current carries gm, gds and
// gmbs, and each charge its capacitance coefficients against vgs, vds and vbs.
#pragma once

#include <cmath>

#include "models/bsim12.h"
#include "models/mosfet_dual.h"

namespace bsim2 {

// The drain conductance is kept at 1e-20 S or more and the current at 1e-50 A or more.
inline void FloorBsim2Current(double& ids) { ids = std::fmax(ids, 1.0e-50); }
inline void FloorBsim2Current(MosDual& ids) {
  ids.v = std::fmax(ids.v, 1.0e-50);
  ids.dd = std::fmax(ids.dd, 1.0e-20);
}

template <class T>
using Result = Bsim12Channel<T>;

// The saturation voltage at the effective gate drive vg, with the vertical-field factor Uvert
// and the velocity-saturation factor Kk it takes.
template <class T>
struct Saturation {
  T uvert, kk, vdsat;
};

template <class T>
Saturation<T> SaturationAt(const T& vg, const T& ua, const T& ub, const T& u1s, const T& aa) {
  using std::sqrt;
  Saturation<T> s;
  s.uvert = MosMax(1.0 + vg * (ua + vg * ub), 0.2);
  const T vc = u1s * vg / (aa * s.uvert);
  s.kk = 0.5 * (1.0 + vc + sqrt(1.0 + 2.0 * vc));
  s.vdsat = vg / (aa * sqrt(s.kk));
  return s;
}

// The impact ionisation factor 1 + Ai exp(-Bi / (vds - vdsat)) beyond saturation.
template <class T>
T ImpactIonisation(const Bsim2InstanceData& p, const T& vds, const T& vbs, const T& vdsat) {
  const T ai = p.ai0 + p.aiB * vbs;
  const T bi = p.bi0 + p.biB * vbs;
  return 1.0 + ai * MosSafeExp(-MosMin(bi / (vds - vdsat), 30.0));
}

// The channel at vgs, vds >= 0 and vbs of the conducting direction.
template <class T>
Result<T> EvaluateBsim2(const Bsim2InstanceData& p, T vgs, T vds, T vbs, bool charges) {
  using std::sqrt;
  Result<T> r;
  if (Value(vbs) < p.vbb2) vbs = p.vbb2;
  if (Value(vgs) > p.vgg2) vgs = p.vgg2;
  if (Value(vds) > p.vdd2) vds = p.vdd2;

  // Threshold: the depletion charge's root T1s and the surface potential Phisb, continued for a
  // forward-biased bulk.
  const double phi = p.phi;
  T phisb = 0.0, t1s = 0.0;
  if (Value(vbs) <= 0.0) {
    phisb = phi - vbs;
    t1s = sqrt(phisb);
  } else {
    phisb = phi * phi / (phi + vbs);
    t1s = p.phis3 / (phi + 0.5 * vbs);
  }
  const T eta = p.eta0 + p.etaB * vbs;
  const T ua = p.ua0 + p.uaB * vbs;
  const T ub = p.ub0 + p.ubB * vbs;
  const T u1s = p.u10 + p.u1B * vbs;
  const T vth = p.vfb + phi + p.k1 * t1s - p.k2 * phisb - eta * vds;
  const T vgst = vgs - vth;
  const T gg = 1.0 - 1.0 / (1.744 + 0.8364 * phisb);
  const T aa = 1.0 + 0.5 * gg / t1s * p.k1;
  r.von = Value(vth);

  // The effective gate drive.
  const double vtm = p.vtm, vghigh = p.vghigh, vglow = p.vglow;
  T vgeff = vgst;
  T exp0 = 0.0, exp1 = 0.0;
  bool subthreshold = false;
  if (Value(vgst) < vghigh && p.n0 != 0.0) {
    const T vof = p.vof0 + p.vofB * vbs + p.vofD * vds;
    const T n = p.n0 + p.nB / t1s + p.nD * vds;
    const T slope = 0.5 / (n * vtm);
    exp1 = MosSafeExp(MosMax(-vds / vtm, -30.0));
    if (Value(vgst) <= vglow) {
      subthreshold = true;
      exp0 = MosSafeExp(0.5 * vof + MosMax(vgst * slope, -30.0));
      vgeff = sqrt(2.0 * aa * MosMax(1.0 - exp1, 1.0e-18)) * vtm * exp0;
    } else {
      // The cubic through (VGLOW, low) with the exponential's slope there and (VGHIGH, VGHIGH)
      // with slope 1.
      const T low = sqrt(2.0 * aa * (1.0 - exp1)) * vtm * MosSafeExp(0.5 * vof + MosMax(vglow * slope, -30.0));
      const T lowSlope = low * slope;
      const double highSquare = vghigh * vghigh, lowSquare = vglow * vglow;
      const double t0 = 2.0 * vghigh, t1 = 2.0 * vglow, t2 = 3.0 * highSquare, t3 = 3.0 * lowSquare;
      const double t4 = vghigh - vglow, t5 = highSquare - lowSquare, t6 = vghigh * highSquare - vglow * lowSquare;
      const T t7 = vghigh - low;
      const double delta = 1.0 / ((t1 - t0) * t6 + (t2 - t3) * t5 + (t0 * t3 - t1 * t2) * t4);
      const T coeffB = (t1 - lowSlope * t0) * t6 + (lowSlope * t2 - t3) * t5 + (t0 * t3 - t1 * t2) * t7;
      const T coeffC = (lowSlope - 1.0) * t6 + (t2 - t3) * t7 + (t3 - lowSlope * t2) * t4;
      const T coeffD = (t1 - t0) * t7 + (1.0 - lowSlope) * t5 + (lowSlope * t0 - t1) * t4;
      const T coeffA = highSquare * (coeffC + coeffD * t0);
      vgeff = (coeffA + vgst * (coeffB + vgst * (coeffC + vgst * coeffD))) * delta;
    }
  }

  T ids = 0.0;
  if (Value(vgeff) > 0.0) {
    const Saturation<T> s = SaturationAt(vgeff, ua, ub, u1s, aa);
    const T vdsat = MosMax(s.vdsat, 1.0e-18);
    r.vdsat = Value(vdsat);
    // Beta: its value at vds = 0, rising by the tanh of vds / vdsat towards its value at VDD,
    // with the linear and quadratic drain terms.
    const T beta0 = p.beta0 + p.beta0B * vbs;
    const T betas = p.betas0 + p.betasB * vbs;
    const T beta2 = p.beta20 + p.beta2B * vbs + p.beta2G * vgs;
    const T beta3 = p.beta30 + p.beta3B * vbs + p.beta3G * vgs;
    const T beta4 = p.beta40 + p.beta4B * vbs + p.beta4G * vgs;
    const T beta1 = betas - (beta0 + p.vdd * (beta3 - p.vdd * beta4));
    const T e = MosSafeExp(MosMin(vds * beta2 / vdsat, 30.0));
    const T e2 = e * e;
    const T tanh = (e2 - 1.0) / (e2 + 1.0);
    const T beta = beta0 + beta1 * tanh + vds * (beta3 - beta4 * vds);
    if (!subthreshold) {
      if (Value(vds) <= Value(vdsat)) {
        // Triode, with the velocity saturation growing towards vdsat.
        const T t4 = vds / vdsat - 1.0;
        const T u1 = u1s * (1.0 - p.u1D * t4 * t4);
        const T utot = MosMax(s.uvert + u1 * vds, 0.5);
        ids = beta / utot * (vgeff - 0.5 * aa * vds) * vds;
      } else {
        ids = beta / s.uvert * 0.5 * vgeff * vgeff / (aa * s.kk);
        if (p.ai0 != 0.0) ids = ids * ImpactIonisation(p, vds, vbs, vdsat);
      }
    } else {
      ids = beta * vtm * vtm * exp0 * exp0 * (1.0 - exp1);
      if (Value(vds) > Value(vdsat) && p.ai0 != 0.0) ids = ids * ImpactIonisation(p, vds, vbs, vdsat);
    }
  }
  r.ids = ids;
  FloorBsim2Current(r.ids);

  if (!charges || p.xpart > 1.0) return r;
  // Charges: accumulation, depletion, then the inversion charge of the triode or saturation
  // region at the saturation voltage of the gate drive itself.
  const double coxWL = p.wlCox;
  const T vbseff = Value(vbs) < 0.0 ? vbs : phi - phisb;
  const T arg1 = vgs - vbseff - p.vfb;
  const T arg2 = arg1 - vgst;
  const T qbulk = coxWL / 3.0 * arg2;
  if (Value(arg1) <= 0.0) {
    r.qgate = coxWL * arg1;
    r.qbulk = -r.qgate;
  } else if (Value(vgst) <= 0.0) {
    const T t2 = arg1 / arg2;
    r.qgate = coxWL * arg1 * (1.0 - t2 * (1.0 - t2 / 3.0));
    r.qbulk = -r.qgate;
  } else {
    const T vdsat = SaturationAt(vgst, ua, ub, u1s, aa).vdsat;
    const double twoThirds = 2.0 * coxWL / 3.0;
    r.qbulk = -qbulk;
    if (Value(vds) >= Value(vdsat)) {
      r.qgate = twoThirds * vgst + qbulk;
      r.qdrn = -0.4 * twoThirds * vgst;
    } else {
      const T vgdt = vgst * (1.0 - vds / vdsat);
      const T t0 = vgst / (vgst + vgdt);
      const T t1 = vgdt / (vgst + vgdt);
      const T t5 = t0 * t1;
      r.qgate = twoThirds * (vgst + vgdt - vgdt * t0) + qbulk;
      r.qdrn = -coxWL / 3.0 * (0.2 * vgdt + 0.8 * vgst + vgdt * t1 + 0.2 * t5 * (vgdt - vgst));
    }
  }
  return r;
}

}  // namespace bsim2
