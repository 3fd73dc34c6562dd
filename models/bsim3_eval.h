// The BSIM3 version 3.2 channel evaluation, written once for doubles and for MosDual: evaluated on
// MosDual the drain current, substrate current and terminal charges carry their exact partial
// derivatives against Vgs, Vds and Vbs, which are the conductances and capacitance coefficients
// of the load. The voltages are those of the conducting direction (Vds >= 0).
#pragma once

#include <cmath>

#include "models/bsim3.h"
#include "models/mosfet_dual.h"

namespace bsim3 {

constexpr double kEpsOx = 3.453133e-11;
constexpr double kEpsSi = 1.03594e-10;
constexpr double kCharge = 1.60219e-19;
constexpr double kKboQ = 8.617087e-5;
// kMinExp and kMaxExp are exp(-34) and exp(34). The three constants must change together, or the
// guarded exponentials jump where they switch to the constant.
constexpr double kExpThreshold = 34.0;
constexpr double kMinExp = 1.713908431e-15;
constexpr double kMaxExp = 5.834617425e14;
constexpr double kDelta1 = 0.02;
// Smoothing widths in volts for the charge models: kDelta3 rounds the flat-band limit and kDelta4
// the passage of VdseffCV into saturation.
constexpr double kDelta3 = 0.02;
constexpr double kDelta4 = 0.02;

// Members of type T carry derivatives when T is MosDual, while the doubles are values only. The
// source charge has no member; it is the negative sum of qgate, qbulk and qdrn. Charges stay zero
// when Evaluate returns before computing them.
template <class T>
struct Result {
  T ids{}, isub{};
  T qgate{}, qbulk{}, qdrn{}, qinv{};
  double von = 0.0, vdsat = 0.0, ueff = 0.0, abulk = 0.0, vgsteff = 0.0, thetavth = 0.0;
};

// Branches are chosen on the plain value, and the derivatives then follow from the formula of the
// branch taken.
inline double Val(double x) { return x; }
inline double Val(const MosDual& x) { return x.v; }

// exp through the engine's guarded exponential.
template <class T>
T Exp(const T& x) {
  return MosSafeExp(x);
}

// Works from bulk bias to threshold, Vgsteff, mobility, Vdsat and current, then to one of four
// charge models if charges are wanted. The numbered temporaries are reused with new meanings, so
// moving a statement can silently feed it another quantity.
template <class T>
Result<T> Evaluate(const Bsim3InstanceData& p, const T& Vgs, const T& Vds, const T& Vbs, bool charges) {
  using std::log;
  using std::sqrt;
  Result<T> r;
  // Effective bulk voltage.
  T T0 = Vbs - p.vbsc - 0.001;
  // Keeps Vbseff smoothly above vbsc, which must be negative for the added term to be positive.
  // With vbsc -30 and Vbs 0, T0 is 29.999, T1 is 30.001 and Vbseff comes out as 0.
  T T1 = sqrt(T0 * T0 - 0.004 * p.vbsc);
  T Vbseff = p.vbsc + 0.5 * (T0 + T1);
  // For a positive Vbs the smoothing falls slightly below Vbs, so forward bias passes through
  // unchanged.
  if (Val(Vbseff) < Val(Vbs)) Vbseff = Vbs;

  T Phis, sqrtPhis;
  // Forward bias uses a quotient because phi - Vbseff could go negative. With phi 0.8 and Vbseff
  // 1.0, Phis is 0.64 / 1.8 = 0.356 instead of -0.2; at zero bias both forms give phi with the
  // same slope.
  if (Val(Vbseff) > 0.0) {
    T0 = p.phi / (p.phi + Vbseff);
    Phis = p.phi * T0;
    sqrtPhis = p.phis3 / (p.phi + 0.5 * Vbseff);
  } else {
    Phis = p.phi - Vbseff;
    sqrtPhis = sqrt(Phis);
  }
  const T Xdep = p.xdep0 * sqrtPhis / p.sqrtPhi;
  const double Leff = p.leff;
  const double Vtm = p.vtm;

  // Threshold voltage.
  T T3 = sqrt(Xdep);
  const double V0 = p.vbi - p.phi;
  T0 = p.dvt2 * Vbseff;
  if (Val(T0) >= -0.5) {
    T1 = 1.0 + T0;
  } else {
    const T T4 = 1.0 / (3.0 + 8.0 * T0);
    T1 = (1.0 + 3.0 * T0) * T4;
  }
  const T lt1 = p.factor1 * T3 * T1;
  T0 = p.dvt2w * Vbseff;
  if (Val(T0) >= -0.5) {
    T1 = 1.0 + T0;
  } else {
    const T T4 = 1.0 / (3.0 + 8.0 * T0);
    T1 = (1.0 + 3.0 * T0) * T4;
  }
  const T ltw = p.factor1 * T3 * T1;

  T0 = -0.5 * p.dvt1 * Leff / lt1;
  T Theta0;
  // Past the threshold the term is a constant, so its derivatives are zero there.
  if (Val(T0) > -kExpThreshold) {
    T1 = Exp(T0);
    Theta0 = T1 * (1.0 + 2.0 * T1);
  } else {
    Theta0 = T(kMinExp * (1.0 + 2.0 * kMinExp));
  }
  r.thetavth = p.dvt0 * Val(Theta0);
  const T Delt_vth = p.dvt0 * Theta0 * V0;

  T0 = -0.5 * p.dvt1w * p.weff * Leff / ltw;
  T T2;
  if (Val(T0) > -kExpThreshold) {
    T1 = Exp(T0);
    T2 = T1 * (1.0 + 2.0 * T1);
  } else {
    T2 = T(kMinExp * (1.0 + 2.0 * kMinExp));
  }
  T0 = p.dvt0w * T2;
  T2 = T0 * V0;

  const double TempRatio = p.temp / p.tnom - 1.0;
  const double sqrtNlx = std::sqrt(1.0 + p.nlx / Leff);
  T1 = p.k1ox * (sqrtNlx - 1.0) * p.sqrtPhi + (p.kt1 + p.kt1l / Leff + p.kt2 * Vbseff) * TempRatio;
  const double tmp2w = p.tox * p.phi / (p.weff + p.w0);
  T3 = p.eta0 + p.etab * Vbseff;
  // Keeps the drain-bias coefficient positive. The replacement equals 1e-4 at the switch, gives
  // 6.7e-5 for an input of 0 and tends to 5e-5.
  if (Val(T3) < 1.0e-4) {
    const T T9 = 1.0 / (3.0 - 2.0e4 * T3);
    T3 = (2.0e-4 - T3) * T9;
  }
  const T DIBL_Sft = T3 * p.theta0vb0 * Vds;
  // Vgs does not enter Vth, and Vds enters only through DIBL_Sft, so Vth is complete before the
  // gate overdrive is formed.
  const T Vth = p.type * p.vth0 - p.k1 * p.sqrtPhi + p.k1ox * sqrtPhis - p.k2ox * Vbseff - Delt_vth - T2 +
                (p.k3 + p.k3b * Vbseff) * tmp2w + T1 - DIBL_Sft;
  r.von = Val(Vth);

  // Subthreshold swing factor n.
  const T tmp2 = p.nfactor * kEpsSi / Xdep;
  const T tmp3 = p.cdsc + p.cdscb * Vbseff + p.cdscd * Vds;
  const T tmp4 = (tmp2 + tmp3 * Theta0 + p.cit) / p.cox;
  T n;
  // Uses the same limit as the dvt2 factor, so n stays above 0.375 and can serve as a divisor in
  // the Vgsteff formulas.
  if (Val(tmp4) >= -0.5) {
    n = 1.0 + tmp4;
  } else {
    T0 = 1.0 / (3.0 + 8.0 * tmp4);
    n = (1.0 + 3.0 * tmp4) * T0;
  }

  // Poly gate depletion.
  T Vgs_eff = Vgs;
  const double vfbPhi = p.vfb + p.phi;
  // Outside this doping range, including ngate 0, the gate voltage is used as it is.
  if (p.ngate > 1.e18 && p.ngate < 1.e25 && Val(Vgs) > vfbPhi) {
    const double T1p = 1.0e6 * kCharge * kEpsSi * p.ngate / (p.cox * p.cox);
    const T T4 = sqrt(1.0 + 2.0 * (Vgs - vfbPhi) / T1p);
    const T T2p = T1p * (T4 - 1.0);
    const T T3p = 0.5 * T2p * T2p / T1p;
    // The constants make the correction start at zero. With T3p 0, T7 is 1.07, T6 is sqrt(1.3689)
    // = 1.17, and T5 is 1.12 - 1.12 = 0, so Vgs_eff joins Vgs at vfbPhi. For a large T3p, T5 stays
    // below 1.12.
    const T T7 = 1.12 - T3p - 0.05;
    const T T6 = sqrt(T7 * T7 + 0.224);
    const T T5 = 1.12 - 0.5 * (T7 + T6);
    Vgs_eff = Vgs - T5;
  }
  const T Vgst = Vgs_eff - Vth;

  // Effective Vgst.
  const T T10 = 2.0 * n * Vtm;
  const T VgstNVt = Vgst / T10;
  const T ExpArg = (2.0 * p.voff - Vgst) / T10;
  T Vgsteff;
  // In strong inversion log(1 + exp(x)) is practically x, so Vgst is used directly and a large
  // exponential is avoided.
  if (Val(VgstNVt) > kExpThreshold) {
    Vgsteff = Vgst;
  } else if (Val(ExpArg) > kExpThreshold) {
    // This is the limit of the general quotient below when both exponentials dominate: their
    // exponents combine to (Vgst - voff) / (n * Vtm), and the prefactors leave Vtm * cdep0 / cox.
    T0 = (Vgst - p.voff) / (n * Vtm);
    const T ExpVgst = Exp(T0);
    Vgsteff = Vtm * p.cdep0 / p.cox * ExpVgst;
  } else {
    const T ExpVgst = Exp(VgstNVt);
    T1 = T10 * log(1.0 + ExpVgst);
    // Despite its name this is an ordinary term of the denominator; being negative, it makes T2
    // larger than 1.
    const T dT2_dVg = -p.cox / (Vtm * p.cdep0) * Exp(ExpArg);
    T2 = 1.0 - T10 * dT2_dVg;
    Vgsteff = T1 / T2;
  }
  r.vgsteff = Val(Vgsteff);

  // Effective channel geometry.
  T T9 = sqrtPhis - p.sqrtPhi;
  T Weff = p.weff - 2.0 * (p.dwg * Vgsteff + p.dwb * T9);
  // Keeps the width positive under strong bias. The replacement equals 2e-8 at the switch, is
  // 1.33e-8 for a computed width of 0 and tends to 1e-8.
  if (Val(Weff) < 2.0e-8) {
    T0 = 1.0 / (6.0e-8 - 2.0 * Weff);
    Weff = 2.0e-8 * (4.0e-8 - Weff) * T0;
  }
  T0 = p.prwg * Vgsteff + p.prwb * T9;
  T Rds;
  // The alternative form meets 1 + T0 at 0.1 and tends to 0.05, so a positive rds0 cannot turn
  // into a negative resistance.
  if (Val(T0) >= -0.9) {
    Rds = p.rds0 * (1.0 + T0);
  } else {
    T1 = 1.0 / (17.0 + 20.0 * T0);
    Rds = p.rds0 * (0.8 + T0) * T1;
  }

  // Abulk.
  T1 = 0.5 * p.k1ox / sqrtPhis;
  T9 = sqrt(p.xj * Xdep);
  const T tmp1 = Leff + 2.0 * T9;
  const T T5 = Leff / tmp1;
  const T tmp2a = p.a0 * T5;
  const double tmp3a = p.weff + p.b1;
  const double tmp4a = p.b0 / tmp3a;
  T2 = tmp2a + tmp4a;
  const T T6 = T5 * T5;
  const T T7 = T5 * T6;
  T Abulk0 = 1.0 + T1 * T2;
  const T T8 = p.ags * p.a0 * T7;
  T Abulk = Abulk0 - T1 * T8 * Vgsteff;
  // Abulk0 omits the gate-bias term and is kept for the charge models, while Abulk serves the
  // current. Both are limited alike: the replacement starts at 0.1 and tends to 0.05.
  if (Val(Abulk0) < 0.1) {
    T9 = 1.0 / (3.0 - 20.0 * Abulk0);
    Abulk0 = (0.2 - Abulk0) * T9;
  }
  if (Val(Abulk) < 0.1) {
    T9 = 1.0 / (3.0 - 20.0 * Abulk);
    Abulk = (0.2 - Abulk) * T9;
  }
  T2 = p.keta * Vbseff;
  // The factor 1 / (1 + T2) reaches 10 at T2 = -0.9. The other form continues from 10 and tends to
  // 20 instead of running into the pole at -1.
  if (Val(T2) >= -0.9) {
    T0 = 1.0 / (1.0 + T2);
  } else {
    T1 = 1.0 / (0.8 + T2);
    T0 = (17.0 + 20.0 * T2) * T1;
  }
  Abulk = Abulk * T0;
  Abulk0 = Abulk0 * T0;
  r.abulk = Val(Abulk);

  // Mobility.
  T T5m;
  // Mode 2 uses Vgsteff alone, whereas the others add twice Vth. Every value other than 1 and 2
  // takes the last form, where body bias scales the whole expression.
  if (p.mobMod == 1) {
    T0 = Vgsteff + Vth + Vth;
    T2 = p.ua + p.uc * Vbseff;
    T3 = T0 / p.tox;
    T5m = T3 * (T2 + p.ub * T3);
  } else if (p.mobMod == 2) {
    T5m = Vgsteff / p.tox * (p.ua + p.uc * Vbseff + p.ub * Vgsteff / p.tox);
  } else {
    T0 = Vgsteff + Vth + Vth;
    T2 = 1.0 + p.uc * Vbseff;
    T3 = T0 / p.tox;
    const T T4 = T3 * (p.ua + p.ub * T3);
    T5m = T4 * T2;
  }
  T Denomi;
  // The replacement starts at 0.2 and tends to 0.1, so ueff stays below ten times u0temp.
  if (Val(T5m) >= -0.8) {
    Denomi = 1.0 + T5m;
  } else {
    T9 = 1.0 / (7.0 + 10.0 * T5m);
    Denomi = (0.6 + T5m) * T9;
  }
  const T ueff = p.u0temp / Denomi;
  r.ueff = Val(ueff);

  // Saturation voltage.
  const T WVCox = Weff * p.vsattemp * p.cox;
  const T WVCoxRds = WVCox * Rds;
  const T Esat = 2.0 * p.vsattemp / ueff;
  const T EsatL = Esat * Leff;
  T Lambda;
  // Both nonzero cases start at a2 when Vgsteff is 0. A positive a1 lets Lambda rise smoothly
  // towards 1, a negative one lets it fall towards 0.
  if (p.a1 == 0.0) {
    Lambda = T(p.a2);
  } else if (p.a1 > 0.0) {
    const double T0l = 1.0 - p.a2;
    T1 = T0l - p.a1 * Vgsteff - 0.0001;
    T2 = sqrt(T1 * T1 + 0.0004 * T0l);
    Lambda = p.a2 + T0l - 0.5 * (T1 + T2);
  } else {
    T1 = p.a2 + p.a1 * Vgsteff - 0.0001;
    T2 = sqrt(T1 * T1 + 0.0004 * p.a2);
    Lambda = 0.5 * (T1 + T2);
  }
  const T Vgst2Vtm = Vgsteff + 2.0 * Vtm;
  T Vdsat;
  // This case needs its own formula: with Rds 0 and Lambda 1, the T0 of the general branch is 2 *
  // Abulk * (0 - 1 + 1) = 0 and would be divided by. The general branch takes the smaller root of
  // its quadratic.
  if (Val(Rds) == 0.0 && Val(Lambda) == 1.0) {
    T0 = 1.0 / (Abulk * EsatL + Vgst2Vtm);
    T3 = EsatL * Vgst2Vtm;
    Vdsat = T3 * T0;
  } else {
    T9 = Abulk * WVCoxRds;
    const T T7v = Vgst2Vtm * T9;
    const T T6v = Vgst2Vtm * WVCoxRds;
    T0 = 2.0 * Abulk * (T9 - 1.0 + 1.0 / Lambda);
    T1 = Vgst2Vtm * (2.0 / Lambda - 1.0) + Abulk * EsatL + 3.0 * T7v;
    T2 = Vgst2Vtm * (EsatL + 2.0 * T6v);
    T3 = sqrt(T1 * T1 - 2.0 * T0 * T2);
    Vdsat = (T1 - T3) / T0;
  }
  r.vdsat = Val(Vdsat);

  // Effective Vds.
  T1 = Vdsat - Vds - p.delta;
  // A smooth minimum of Vds and Vdsat, with delta setting the width of the bend. With Vdsat 0.5,
  // delta 0.01 and Vds 0, T1 is 0.49, T2 is 0.51 and the result is 0.
  T2 = sqrt(T1 * T1 + 4.0 * p.delta * Vdsat);
  T Vdseff = Vdsat - 0.5 * (T1 + T2);
  if (Val(Vds) == 0.0) Vdseff = T(0.0);

  // Vasat.
  const T tmp4v = 1.0 - 0.5 * Abulk * Vdsat / Vgst2Vtm;
  T9 = WVCoxRds * Vgsteff;
  T0 = EsatL + Vdsat + 2.0 * T9 * tmp4v;
  T9 = WVCoxRds * Abulk;
  T1 = 2.0 / Lambda - 1.0 + T9;
  const T Vasat = T0 / T1;
  // Removes rounding overshoot, so diffVds cannot be negative in the output-resistance and
  // substrate terms.
  if (Val(Vdseff) > Val(Vds)) Vdseff = Vds;
  const T diffVds = Vds - Vdseff;

  // Channel-length modulation.
  T VACLM;
  if (p.pclm > 0.0 && Val(diffVds) > 1.0e-10) {
    T0 = 1.0 / (p.pclm * Abulk * p.litl);
    T2 = Vgsteff / EsatL;
    T1 = Leff * (Abulk + T2);
    T9 = T0 * T1;
    VACLM = T9 * diffVds;
  } else {
    // A huge voltage stands for an absent effect, since it adds almost nothing when combined with
    // the other one.
    VACLM = T(kMaxExp);
  }
  // Drain-induced barrier lowering.
  T VADIBL;
  if (p.thetaRout > 0.0) {
    const T T8d = Abulk * Vdsat;
    T0 = Vgst2Vtm * T8d;
    T1 = Vgst2Vtm + T8d;
    VADIBL = (Vgst2Vtm - T0 / T1) / p.thetaRout;
    const T T7d = p.pdiblb * Vbseff;
    if (Val(T7d) >= -0.9) {
      T3 = 1.0 / (1.0 + T7d);
      VADIBL = VADIBL * T3;
    } else {
      const T T4 = 1.0 / (0.8 + T7d);
      T3 = (17.0 + 20.0 * T7d) * T4;
      VADIBL = VADIBL * T3;
    }
  } else {
    VADIBL = T(kMaxExp);
  }
  // Early voltage.
  const T T8a = p.pvag / EsatL;
  T9 = T8a * Vgsteff;
  if (Val(T9) > -0.9) {
    T0 = 1.0 + T9;
  } else {
    T1 = 1.0 / (17.0 + 20.0 * T9);
    T0 = (0.8 + T9) * T1;
  }
  const T tmp3v = VACLM + VADIBL;
  // The two voltages combine like parallel resistors: 20 and 30 give 600 / 50 = 12. If one is
  // kMaxExp, the result is practically the other.
  T1 = VACLM * VADIBL / tmp3v;
  const T Va = Vasat + T0 * T1;
  // Substrate current induced body effect.
  T VASCBE;
  if (p.pscbe2 > 0.0) {
    // The test keeps the exponent below 34. For a nonnegative pscbe1 * litl it also sends diffVds
    // 0 to the constant branch, which has the same value at the limit and does not divide by
    // diffVds.
    if (Val(diffVds) > p.pscbe1 * p.litl / kExpThreshold) {
      T0 = p.pscbe1 * p.litl / diffVds;
      VASCBE = Leff * Exp(T0) / p.pscbe2;
    } else {
      VASCBE = T(kMaxExp * Leff / p.pscbe2);
    }
  } else {
    VASCBE = T(kMaxExp);
  }

  // Drain current.
  const T CoxWovL = p.cox * Weff / Leff;
  const T beta = ueff * CoxWovL;
  const T fgche1 = Vgsteff * (1.0 - 0.5 * Vdseff * Abulk / Vgst2Vtm);
  const T fgche2 = 1.0 + Vdseff / EsatL;
  const T gche = beta * fgche1 / fgche2;
  // Places Rds in series with the channel: gche 1e-3, Rds 1000 and Vdseff 1 give 1e-3 / 2 = 5e-4.
  const T Idl = gche * Vdseff / (1.0 + gche * Rds);
  const T Idsa = Idl * (1.0 + diffVds / Va);
  r.ids = Idsa * (1.0 + diffVds / VASCBE);

  // Substrate current.
  const double tmpa = p.alpha0 + p.alpha1 * Leff;
  if (tmpa <= 0.0 || p.beta0 <= 0.0) {
    r.isub = T(0.0);
  } else {
    T2 = T(tmpa / Leff);
    // Small drops replace the exponential by its value at the limit but keep the factor diffVds,
    // so isub goes to zero without a division by zero. It is scaled by Idsa, the current before
    // the VASCBE factor.
    if (Val(diffVds) > p.beta0 / kExpThreshold) {
      T0 = -p.beta0 / diffVds;
      T1 = T2 * diffVds * Exp(T0);
    } else {
      T1 = T2 * kMinExp * diffVds;
    }
    r.isub = T1 * Idsa;
  }

  // A negative xpart also skips the charges, leaving them at zero.
  if (!charges || p.xpart < 0.0) return r;

  const double CoxWL = p.cox * p.weffCV * p.leffCV;
  if (p.capMod == 0) {
    const T VbseffC = Val(Vbseff) < 0.0 ? Vbs : T(p.phi - Phis);
    const double Vfb = p.vfbcv;
    const T VthC = Vfb + p.phi + p.k1ox * sqrtPhis;
    const T VgstC = Vgs_eff - VthC;
    const T Arg1 = Vgs_eff - VbseffC - Vfb;
    // The three regions are accumulation, depletion and inversion. In the first two the bulk
    // mirrors the gate and the drain gets nothing; the depletion formula is zero at Arg1 = 0, so
    // it joins the accumulation line.
    if (Val(Arg1) <= 0.0) {
      r.qgate = CoxWL * Arg1;
      r.qbulk = -r.qgate;
      r.qdrn = T(0.0);
    } else if (Val(VgstC) <= 0.0) {
      const double T1c = 0.5 * p.k1ox;
      T2 = sqrt(T1c * T1c + Arg1);
      r.qgate = CoxWL * p.k1ox * (T2 - T1c);
      r.qbulk = -r.qgate;
      r.qdrn = T(0.0);
    } else {
      const double Two_Third_CoxWL = 2.0 * CoxWL / 3.0;
      const T AbulkCV = Abulk0 * p.abulkCVfactor;
      const T VdsatC = VgstC / AbulkCV;
      // xpart selects the drain's share of the channel charge in saturation: none above 0.5, 40
      // percent below it and half at exactly 0.5. With VgstC 0.9 the channel holds -0.6 * CoxWL,
      // of which the drain gets 0, -0.24 or -0.3.
      if (p.xpart > 0.5) {
        if (Val(VdsatC) <= Val(Vds)) {
          T1 = VdsatC / 3.0;
          r.qgate = CoxWL * (Vgs_eff - Vfb - p.phi - T1);
          T2 = -Two_Third_CoxWL * VgstC;
          r.qbulk = -(r.qgate + T2);
          r.qdrn = T(0.0);
        } else {
          // The triode formulas meet the saturation ones at Vds = VdsatC: T1 is then VdsatC and T3
          // a third of it, so the gate term 0.5 * (Vds - T3) becomes VdsatC / 3.
          const T Alphaz = VgstC / VdsatC;
          T1 = 2.0 * VdsatC - Vds;
          T2 = Vds / (3.0 * T1);
          T3 = T2 * Vds;
          const T T4 = 0.25 * CoxWL * Alphaz;
          const T T7c = 2.0 * Vds - T1 - 3.0 * T3;
          const T T8c = T3 - T1 - 2.0 * Vds;
          r.qgate = CoxWL * (Vgs_eff - Vfb - p.phi - 0.5 * (Vds - T3));
          const T T10c = T4 * T8c;
          r.qdrn = T4 * T7c;
          r.qbulk = -(r.qgate + r.qdrn + T10c);
        }
      } else if (p.xpart < 0.5) {
        if (Val(Vds) >= Val(VdsatC)) {
          T1 = VdsatC / 3.0;
          r.qgate = CoxWL * (Vgs_eff - Vfb - p.phi - T1);
          T2 = -Two_Third_CoxWL * VgstC;
          r.qbulk = -(r.qgate + T2);
          r.qdrn = 0.4 * T2;
        } else {
          const T Alphaz = VgstC / VdsatC;
          T1 = 2.0 * VdsatC - Vds;
          T2 = Vds / (3.0 * T1);
          T3 = T2 * Vds;
          const T T4 = 0.25 * CoxWL * Alphaz;
          r.qgate = CoxWL * (Vgs_eff - Vfb - p.phi - 0.5 * (Vds - T3));
          const T T6c = 8.0 * VdsatC * VdsatC - 6.0 * VdsatC * Vds + 1.2 * Vds * Vds;
          const T T8c = T2 / T1;
          T T7c = Vds - T1 - T8c * T6c;
          r.qdrn = T4 * T7c;
          T7c = 2.0 * (T1 + T3);
          r.qbulk = -(r.qgate - T4 * T7c);
        }
      } else {
        if (Val(Vds) >= Val(VdsatC)) {
          T1 = VdsatC / 3.0;
          r.qgate = CoxWL * (Vgs_eff - Vfb - p.phi - T1);
          T2 = -Two_Third_CoxWL * VgstC;
          r.qbulk = -(r.qgate + T2);
          r.qdrn = 0.5 * T2;
        } else {
          const T Alphaz = VgstC / VdsatC;
          T1 = 2.0 * VdsatC - Vds;
          T2 = Vds / (3.0 * T1);
          T3 = T2 * Vds;
          const T T4 = 0.25 * CoxWL * Alphaz;
          r.qgate = CoxWL * (Vgs_eff - Vfb - p.phi - 0.5 * (Vds - T3));
          const T T7c = T1 + T3;
          r.qdrn = -T4 * T7c;
          // The drain charge is counted twice because the source holds an equal share.
          r.qbulk = -(r.qgate + r.qdrn + r.qdrn);
        }
      }
    }
    r.qinv = -(r.qgate + r.qbulk);
    return r;
  }

  // CAPMOD 1 to 3: the C-V effective Vgst with NOFF and VOFFCV.
  const T VbseffCV = Val(Vbseff) < 0.0 ? Vbseff : T(p.phi - Phis);
  const T noff = n * p.noff;
  T0 = Vtm * noff;
  const T VgstNVtC = (Vgst - p.voffcv) / T0;
  T VgsteffCV;
  // Beyond either threshold the exponential is not evaluated. The lower branch leaves a tiny
  // positive value instead of zero, so Vgf stays usable in the divisions that follow.
  if (Val(VgstNVtC) > kExpThreshold) {
    VgsteffCV = Vgst - p.voffcv;
  } else if (Val(VgstNVtC) < -kExpThreshold) {
    VgsteffCV = T0 * std::log(1.0 + kMinExp);
  } else {
    VgsteffCV = T0 * log(1.0 + Exp(VgstNVtC));
  }
  const T& Vgf = VgsteffCV;

  if (p.capMod == 1) {
    const double Vfb = p.vfbzb;
    const T Arg1 = Vgs_eff - VbseffCV - Vfb - Vgf;
    T qgate, qbulk, qsrc;
    if (Val(Arg1) <= 0.0) {
      qgate = CoxWL * Arg1;
    } else {
      const double T0c = 0.5 * p.k1ox;
      T1 = sqrt(T0c * T0c + Arg1);
      qgate = CoxWL * p.k1ox * (T1 - T0c);
    }
    qbulk = -qgate;
    const T AbulkCV = Abulk0 * p.abulkCVfactor;
    const T VdsatCV = Vgf / AbulkCV;
    const T V4 = VdsatCV - Vds - kDelta4;
    T0 = sqrt(V4 * V4 + 4.0 * kDelta4 * VdsatCV);
    T VdseffCV = VdsatCV - 0.5 * (V4 + T0);
    if (Val(Vds) == 0.0) VdseffCV = T(0.0);
    T0 = AbulkCV * VdseffCV;
    // The 1e-20 keeps the divisor from being zero when Vgf and T0 vanish. The factor 12 is part of
    // T1 from here on, and the partition code below has to allow for it.
    T1 = 12.0 * (Vgf - 0.5 * T0 + 1e-20);
    T2 = VdseffCV / T1;
    T3 = T0 * T2;
    r.qinv = -CoxWL * (Vgf - 0.5 * T0 + AbulkCV * T3);
    qgate = qgate + CoxWL * (Vgf - 0.5 * VdseffCV + T3);
    const T T7c = 1.0 - AbulkCV;
    qbulk = qbulk + CoxWL * T7c * (0.5 * VdseffCV - T3);
    if (p.xpart > 0.5) {
      T1 = T1 + T1;
      qsrc = -CoxWL * (0.5 * Vgf + 0.25 * T0 - T0 * T0 / T1);
    } else if (p.xpart < 0.5) {
      // Takes the factor 12 out again. In saturation, with T0 equal to Vgf, T1 is Vgf / 2 and T3
      // is 0.2 * Vgf cubed, so qsrc is -0.4 * CoxWL * Vgf, 60 percent of the channel's two thirds.
      T1 = T1 / 12.0;
      T2 = 0.5 * CoxWL / (T1 * T1);
      T3 = Vgf * (2.0 * T0 * T0 / 3.0 + Vgf * (Vgf - 4.0 * T0 / 3.0)) - 2.0 * T0 * T0 * T0 / 15.0;
      qsrc = -T2 * T3;
    } else {
      qsrc = -0.5 * (qgate + qbulk);
    }
    r.qgate = qgate;
    r.qbulk = qbulk;
    r.qdrn = -(qgate + qbulk + qsrc);
    return r;
  }

  if (p.capMod == 2) {
    const double Vfb = p.vfbzb;
    const T V3 = Vfb - Vgs_eff + VbseffCV - kDelta3;
    // The sign of the added term follows Vfb, so the radicand cannot be negative for either
    // polarity.
    if (Vfb <= 0.0) {
      T0 = sqrt(V3 * V3 - 4.0 * kDelta3 * Vfb);
    } else {
      T0 = sqrt(V3 * V3 + 4.0 * kDelta3 * Vfb);
    }
    const T Vfbeff = Vfb - 0.5 * (V3 + T0);
    const T Qac0 = CoxWL * (Vfbeff - Vfb);
    const double T0k = 0.5 * p.k1ox;
    T3 = Vgs_eff - Vfbeff - VbseffCV - Vgf;
    // Avoids dividing by a zero k1ox. For a negative T3 the square root is continued by its
    // tangent at 0, whose slope is 1 / k1ox.
    if (p.k1ox == 0.0) {
      T1 = T(0.0);
    } else if (Val(T3) < 0.0) {
      T1 = T0k + T3 / p.k1ox;
    } else {
      T1 = sqrt(T0k * T0k + T3);
    }
    const T Qsub0 = CoxWL * p.k1ox * (T1 - T0k);
    const T AbulkCV = Abulk0 * p.abulkCVfactor;
    const T VdsatCV = Vgf / AbulkCV;
    const T V4 = VdsatCV - Vds - kDelta4;
    T0 = sqrt(V4 * V4 + 4.0 * kDelta4 * VdsatCV);
    T VdseffCV = VdsatCV - 0.5 * (V4 + T0);
    if (Val(Vds) == 0.0) VdseffCV = T(0.0);
    T0 = AbulkCV * VdseffCV;
    T1 = 12.0 * (Vgf - 0.5 * T0 + 1e-20);
    T2 = VdseffCV / T1;
    T3 = T0 * T2;
    r.qinv = -CoxWL * (Vgf - 0.5 * T0 + AbulkCV * T3);
    T qgate = CoxWL * (Vgf - 0.5 * VdseffCV + T3);
    const T T7c = 1.0 - AbulkCV;
    T qbulk = CoxWL * T7c * (0.5 * VdseffCV - T3);
    T qsrc;
    if (p.xpart > 0.5) {
      T1 = T1 + T1;
      qsrc = -CoxWL * (0.5 * Vgf + 0.25 * T0 - T0 * T0 / T1);
    } else if (p.xpart < 0.5) {
      T1 = T1 / 12.0;
      T2 = 0.5 * CoxWL / (T1 * T1);
      T3 = Vgf * (2.0 * T0 * T0 / 3.0 + Vgf * (Vgf - 4.0 * T0 / 3.0)) - 2.0 * T0 * T0 * T0 / 15.0;
      qsrc = -T2 * T3;
    } else {
      qsrc = -0.5 * (qgate + qbulk);
    }
    // Both charges enter gate and bulk with opposite signs, so the sum, and with it qdrn, does not
    // change.
    qgate = qgate + Qac0 + Qsub0;
    qbulk = qbulk - (Qac0 + Qsub0);
    r.qgate = qgate;
    r.qbulk = qbulk;
    r.qdrn = -(qgate + qbulk + qsrc);
    return r;
  }

  // CAPMOD 3: the charge-thickness model.
  const double vfbzb = p.vfbzb;
  T V3 = vfbzb - Vgs_eff + VbseffCV - kDelta3;
  if (vfbzb <= 0.0) {
    T0 = sqrt(V3 * V3 - 4.0 * kDelta3 * vfbzb);
  } else {
    T0 = sqrt(V3 * V3 + 4.0 * kDelta3 * vfbzb);
  }
  const T Vfbeff = vfbzb - 0.5 * (V3 + T0);
  const double Cox = p.cox;
  // Scales the thickness so that volts divided by Tox are in MV/cm: 1 V over 1e-8 m gives 1.
  double Tox = 1.0e8 * p.tox;
  T0 = (Vgs_eff - VbseffCV - vfbzb) / Tox;
  const T tmpc = T0 * p.acde;
  T Tcen;
  if (-kExpThreshold < Val(tmpc) && Val(tmpc) < kExpThreshold) {
    Tcen = p.ldeb * Exp(tmpc);
  } else if (Val(tmpc) <= -kExpThreshold) {
    Tcen = T(p.ldeb * kMinExp);
  } else {
    Tcen = T(p.ldeb * kMaxExp);
  }
  const double LINK = 1.0e-3 * p.tox;
  // Limits Tcen smoothly to at most ldeb, with LINK setting the width of the bend.
  V3 = p.ldeb - Tcen - LINK;
  T V4 = sqrt(V3 * V3 + 4.0 * LINK * p.ldeb);
  Tcen = p.ldeb - 0.5 * (V3 + V4);
  T Ccen = kEpsSi / Tcen;
  // Puts Cox and Ccen in series; two equal capacitances give half. Qac0 and Qsub0 must be formed
  // with this CoxWLcen before it is recomputed for the inversion layer.
  T2 = Cox / (Cox + Ccen);
  T Coxeff = T2 * Ccen;
  T CoxWLcen = CoxWL * Coxeff / Cox;
  const T Qac0 = CoxWLcen * (Vfbeff - vfbzb);
  const double T0k = 0.5 * p.k1ox;
  T3 = Vgs_eff - Vfbeff - VbseffCV - Vgf;
  if (p.k1ox == 0.0) {
    T1 = T(0.0);
  } else if (Val(T3) < 0.0) {
    T1 = T0k + T3 / p.k1ox;
  } else {
    T1 = sqrt(T0k * T0k + T3);
  }
  const T Qsub0 = CoxWLcen * p.k1ox * (T1 - T0k);

  // Gate-bias dependent surface potential shift.
  double Denomi3, T0p;
  // Without a positive k1ox, the constants are those of k1ox = 0.5, which keeps Denomi3 from
  // becoming zero.
  if (p.k1ox <= 0.0) {
    Denomi3 = 0.25 * p.moin * Vtm;
    T0p = 0.5 * p.sqrtPhi;
  } else {
    Denomi3 = p.moin * Vtm * p.k1ox * p.k1ox;
    T0p = p.k1ox * p.sqrtPhi;
  }
  T1 = 2.0 * T0p + Vgf;
  const T DeltaPhi = Vtm * log(1.0 + T1 * Vgf / Denomi3);

  T3 = 4.0 * (Vth - vfbzb - p.phi);
  Tox += Tox;
  // Tox has just been doubled. Dropping a negative T3 and adding 1e-20 keeps the argument of the
  // logarithm below positive.
  if (Val(T3) >= 0.0) {
    T0 = (Vgf + T3) / Tox;
  } else {
    T0 = (Vgf + 1.0e-20) / Tox;
  }
  const T tmpe = Exp(0.7 * log(T0));
  T1 = 1.0 + tmpe;
  // The charge thickness is at most 1.9e-9 m and shrinks as the field grows; T0 = 1 gives 0.95e-9.
  Tcen = 1.9e-9 / T1;
  Ccen = kEpsSi / Tcen;
  T0 = Cox / (Cox + Ccen);
  Coxeff = T0 * Ccen;
  CoxWLcen = CoxWL * Coxeff / Cox;

  const T AbulkCV = Abulk0 * p.abulkCVfactor;
  const T VdsatCV = (Vgf - DeltaPhi) / AbulkCV;
  V4 = VdsatCV - Vds - kDelta4;
  T0 = sqrt(V4 * V4 + 4.0 * kDelta4 * VdsatCV);
  T VdseffCV = VdsatCV - 0.5 * (V4 + T0);
  if (Val(Vds) == 0.0) VdseffCV = T(0.0);
  T0 = AbulkCV * VdseffCV;
  T1 = Vgf - DeltaPhi;
  T2 = 12.0 * (T1 - 0.5 * T0 + 1.0e-20);
  T3 = T0 / T2;
  T qgate = CoxWLcen * (T1 - T0 * (0.5 - T3));
  // Taken while qgate still holds the inversion charge alone, as does the even split of qsrc
  // below.
  r.qinv = -qgate;
  const T T7c = 1.0 - AbulkCV;
  T qbulk = CoxWLcen * T7c * (0.5 * VdseffCV - T0 * VdseffCV / T2);
  T qsrc;
  if (p.xpart > 0.5) {
    qsrc = -CoxWLcen * (T1 / 2.0 + T0 / 4.0 - 0.5 * T0 * T0 / T2);
  } else if (p.xpart < 0.5) {
    T2 = T2 / 12.0;
    T3 = 0.5 * CoxWLcen / (T2 * T2);
    const T T4 = T1 * (2.0 * T0 * T0 / 3.0 + T1 * (T1 - 4.0 * T0 / 3.0)) - 2.0 * T0 * T0 * T0 / 15.0;
    qsrc = -T3 * T4;
  } else {
    qsrc = -0.5 * qgate;
  }
  // The gate update must come first, because it needs qbulk before Qac0 and Qsub0 are folded in;
  // swapping the two lines would count them twice.
  qgate = qgate + Qac0 + Qsub0 - qbulk;
  qbulk = qbulk - (Qac0 + Qsub0);
  r.qgate = qgate;
  r.qbulk = qbulk;
  r.qdrn = -(qgate + qbulk + qsrc);
  return r;
}

}  // namespace bsim3
