// The level-3 channel current: the semi-empirical short-channel model (threshold with
// short-channel and narrow-width body factors and static drain feedback ETA, mobility reduction
// by THETA, velocity saturation VMAX, channel-length modulation by KAPPA, weak inversion by NFS).
// The equations are written once for doubles and for MosDual: the conductances are the current's
// own derivatives, carried through every step by the chain rule.
#include <algorithm>
#include <cmath>

#include "core/real_complex_math.h"
#include "models/fet_temperature.h"
#include "models/jfet.h"
#include "models/mosfet.h"
#include "models/mosfet_dual.h"

namespace {


// The fit of the depletion width at the junction's corner.
constexpr double kCoeff0 = 0.0631353;
constexpr double kCoeff1 = 0.8013292;
constexpr double kCoeff2 = -0.01110777;

template <class T>
struct Mos3Result {
  T cdrain = 0.0;
  double von = 0.0, vdsat = 0.0;
  int condition = 0;
};

// The current, threshold, saturation voltage and condition at one bias (normal mode).
template <class T>
Mos3Result<T> Mos3Evaluate(const MosfetDevice& d, const T& vgs, const T& vds, const T& vbs) {
  using std::sqrt;
  using std::fabs;
  const double* v = d.model;
  const Mos123InstanceData& mos = d.mos;
  const double leff = d.leff;
  const double weff = d.m != 0.0 ? d.weff / d.m : d.weff;
  const double phi = mos.tPhi;
  const double vt = v[mos_slot::kVt];
  const double gamma = v[mos_slot::kGamma];
  const double narrow = v[mos_slot::kDelta];  // the narrow-width factor DELTA pi EPSSIL / (2 COX)
  const double theta = v[mos_slot::kUcrit];
  const double kappa = v[mos_slot::kUtra];
  const double alpha = v[mos_slot::kNsub] > 0.0 ? v[mos_slot::kLambda] : 0.0;
  const double vmax = v[mos_slot::kVmax];
  const double nfs = v[mos_slot::kNfs];
  const double xj = v[mos_slot::kXj];
  const double ld = v[mos_slot::kLd];
  const double coeff_dep = v[mos_slot::kNsub] > 0.0 ? v[mos_slot::kDepletionWidth] : 0.0;
  Mos3Result<T> c;
  const double eta = v[mos_slot::kUexp] / (leff * leff * leff);

  // Square root term.
  T phibs = 0.0, sqphbs = 0.0;
  if (Value(vbs) <= 0.0) {
    phibs = phi - vbs;
    sqphbs = sqrt(fabs(phibs));
  } else {
    const double sqphis = std::sqrt(std::fabs(phi));
    sqphbs = sqphis / (1.0 + vbs / (phi + phi));
    phibs = sqphbs * sqphbs;
  }
  // Short-channel factor.
  T fshort = 1.0;
  if (xj != 0.0 && coeff_dep != 0.0) {
    const T wps = coeff_dep * sqphbs;
    const T wponxj = wps / xj;
    const T wconxj = kCoeff0 + kCoeff1 * wponxj + kCoeff2 * wponxj * wponxj;
    const double djonxj = ld / xj;
    const T arga = wconxj + djonxj;
    const T argc = wponxj / (1.0 + wponxj);
    const T argb = sqrt(fabs(1.0 - argc * argc));
    fshort = 1.0 - xj / leff * (arga * argb - djonxj);
  }
  // Body effect.
  const T gammas = gamma * fshort;
  const T fbodys = 0.5 * gammas / (sqphbs + sqphbs);
  const T fbody = fbodys + narrow / weff;
  const T qbonco = gammas * sqphbs + narrow * phibs / weff;
  // Static feedback and threshold.
  const T vbix = mos.tVbi * d.typeSign - eta * vds;
  const T vth = vbix + qbonco;
  T von = vth;
  T xn = 1.0;
  const bool weak = nfs != 0.0 && mos.oxideCap != 0.0;
  if (weak) {
    const double csonco = kElectronCharge * nfs * leff * weff * d.m / mos.oxideCap;
    const T cdonco = qbonco / (phibs + phibs);
    xn = 1.0 + csonco + cdonco;
    von = vth + vt * xn;
  }
  c.von = Value(von);
  if (!weak && Value(vgs) <= Value(von)) {
    c.condition = kFetConditionOff;
    return c;
  }
  // The device is on.
  const T vgsx = MosMax(vgs, von);
  const T onfg = 1.0 + theta * (vgsx - vth);
  const T us = v[mos_slot::kUo] / onfg;
  // Saturation voltage.
  T vdsat = (vgsx - vth) / (1.0 + fbody);
  T onvdsc = 0.0;
  if (vmax > 0.0) {
    const T vdsc = leff * vmax / us;
    onvdsc = 1.0 / vdsc;
    const T arga = (vgsx - vth) / (1.0 + fbody);
    const T argb = sqrt(arga * arga + vdsc * vdsc);
    vdsat = arga + vdsc - argb;
  }
  c.vdsat = Value(vdsat);
  const T vdsx = MosMin(vds, vdsat);
  // Linear-region current, mobility reduction and velocity saturation.
  const T cdo = vgsx - vth - 0.5 * (1.0 + fbody) * vdsx;
  T cdrain = mos.beta / onfg * cdo * vdsx;
  T fdrain = 1.0;
  if (vmax > 0.0) {
    fdrain = 1.0 / (1.0 + vdsx * onvdsc);
    cdrain = cdrain * fdrain;
  }
  c.condition = Value(vds) > Value(vdsat) ? kFetConditionSaturated : kFetConditionLinear;
  // Channel-length modulation beyond saturation, as the published model has it: the velocity-
  // saturated form from the field at the pinch-off point, else the square-root form.
  bool modulated = false;
  T delxl = 0.0;
  if (Value(vds) > Value(vdsat)) {
    if (vmax <= 0.0) {
      delxl = sqrt(kappa * (vds - vdsat) * alpha);
      modulated = true;
    } else if (alpha != 0.0) {
      const T cdsat = cdrain;
      T gdsat = cdsat * (1.0 - fdrain) * onvdsc;
      gdsat = MosMax(gdsat, 1.0e-12);
      const T emax = cdsat / leff / gdsat;
      const T arga = 0.5 * emax * alpha;
      const double argc = kappa * alpha;
      const T argb = sqrt(arga * arga + argc * (vds - vdsat));
      delxl = argb - arga;
      modulated = true;
    }
  }
  if (modulated) {
    // Punch-through.
    if (Value(delxl) > 0.5 * leff) delxl = leff - leff * leff / (4.0 * delxl);
    cdrain = cdrain / (1.0 - delxl / leff);
  }
  // Weak inversion.
  if (Value(vgs) < Value(von)) {
    cdrain = cdrain * MosSafeExp((vgs - von) / (vt * xn));
    c.condition = kFetConditionWeak;
  }
  c.cdrain = cdrain;
  return c;
}

}  // namespace

MosChannel Mos3DrainCurrent(const MosfetDevice& d, double vgs, double vds, double vbs) {
  const Mos3Result<MosDual> r =
      Mos3Evaluate(d, MosDual(vgs, 1.0, 0.0, 0.0), MosDual(vds, 0.0, 1.0, 0.0), MosDual(vbs, 0.0, 0.0, 1.0));
  MosChannel c;
  c.cdrain = r.cdrain.v;
  c.gm = r.cdrain.dg;
  c.gds = r.cdrain.dd;
  c.gmbs = r.cdrain.db;
  c.von = r.von;
  c.vdsat = r.vdsat;
  c.condition = r.condition;
  return c;
}
