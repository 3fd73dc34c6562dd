// The level-3 channel current: the semi-empirical short-channel model (threshold with
// short-channel and narrow-width body factors and static drain feedback ETA, mobility reduction
// by THETA, velocity saturation VMAX, channel-length modulation by KAPPA, weak inversion by NFS).
#include <algorithm>
#include <cmath>

#include "core/real_complex_math.h"
#include "models/fet_temperature.h"
#include "models/jfet.h"
#include "models/mosfet.h"
#include "models/mosfet_current_slopes.h"

namespace {


// The fit of the depletion width at the junction's corner.
constexpr double kCoeff0 = 0.0631353;
constexpr double kCoeff1 = 0.8013292;
constexpr double kCoeff2 = -0.01110777;

// The current, threshold, saturation voltage and condition at one bias, with the conductances the
// published equations give (their slopes beyond saturation are incomplete; see Mos3DrainCurrent).
MosChannel Mos3Evaluate(const MosfetDevice& d, double vgs, double vds, double vbs) {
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
  MosChannel c;
  const double oneoverxl = 1.0 / leff;
  const double eta = v[mos_slot::kUexp] / (leff * leff * leff);

  // Square root term.
  double phibs = 0.0, sqphbs = 0.0, dsqdvb = 0.0;
  if (vbs <= 0.0) {
    phibs = phi - vbs;
    sqphbs = std::sqrt(std::fabs(phibs));
    dsqdvb = -0.5 / sqphbs;
  } else {
    const double sqphis = std::sqrt(std::fabs(phi));
    const double sqphs3 = phi * sqphis;
    sqphbs = sqphis / (1.0 + vbs / (phi + phi));
    phibs = sqphbs * sqphbs;
    dsqdvb = -phibs / (sqphs3 + sqphs3);
  }
  // Short-channel factor.
  double fshort = 1.0, dfsdvb = 0.0;
  if (xj != 0.0 && coeff_dep != 0.0) {
    const double wps = coeff_dep * sqphbs;
    const double oneoverxj = 1.0 / xj;
    const double xjonxl = xj * oneoverxl;
    const double djonxj = ld * oneoverxj;
    const double wponxj = wps * oneoverxj;
    const double wconxj = kCoeff0 + kCoeff1 * wponxj + kCoeff2 * wponxj * wponxj;
    const double arga = wconxj + djonxj;
    const double argc = wponxj / (1.0 + wponxj);
    const double argb = std::sqrt(std::fabs(1.0 - argc * argc));
    fshort = 1.0 - xjonxl * (arga * argb - djonxj);
    const double dwpdvb = coeff_dep * dsqdvb;
    const double dadvb = (kCoeff1 + kCoeff2 * (wponxj + wponxj)) * dwpdvb * oneoverxj;
    const double dbdvb = -argc * argc * (1.0 - argc) * dwpdvb / (argb * wps);
    dfsdvb = -xjonxl * (dadvb * argb + arga * dbdvb);
  }
  // Body effect.
  const double gammas = gamma * fshort;
  const double fbodys = 0.5 * gammas / (sqphbs + sqphbs);
  const double fbody = fbodys + narrow / weff;
  const double onfbdy = 1.0 / (1.0 + fbody);
  const double dfbdvb = -fbodys * dsqdvb / sqphbs + fbodys * dfsdvb / fshort;
  const double qbonco = gammas * sqphbs + narrow * phibs / weff;
  const double dqbdvb = gammas * dsqdvb + gamma * dfsdvb * sqphbs - narrow / weff;
  // Static feedback and threshold.
  const double vbix = mos.tVbi * d.typeSign - eta * vds;
  const double vth = vbix + qbonco;
  const double dvtdvd = -eta;
  const double dvtdvb = dqbdvb;
  double von = vth;
  double xn = 1.0, dxndvb = 0.0, dvodvd = 0.0, dvodvb = 0.0;
  c.von = von;
  if (nfs != 0.0 && mos.oxideCap != 0.0) {
    const double csonco = kElectronCharge * nfs * leff * weff * d.m / mos.oxideCap;
    const double cdonco = qbonco / (phibs + phibs);
    xn = 1.0 + csonco + cdonco;
    von = vth + vt * xn;
    dxndvb = dqbdvb / (phibs + phibs) - qbonco * dsqdvb / (phibs * sqphbs);
    dvodvd = dvtdvd;
    dvodvb = dvtdvb + vt * dxndvb;
    c.von = von;
  } else if (vgs <= von) {
    c.condition = kFetConditionOff;
    return c;
  }
  // The device is on.
  const double vgsx = std::max(vgs, von);
  const double onfg = 1.0 + theta * (vgsx - vth);
  const double fgate = 1.0 / onfg;
  const double us = v[mos_slot::kUo] * fgate;
  const double dfgdvg = -theta * fgate * fgate;
  const double dfgdvd = -dfgdvg * dvtdvd;
  const double dfgdvb = -dfgdvg * dvtdvb;
  // Saturation voltage.
  double vdsat = (vgsx - vth) * onfbdy;
  double dvsdvg = 0.0, dvsdvd = 0.0, dvsdvb = 0.0, onvdsc = 0.0;
  if (vmax <= 0.0) {
    dvsdvg = onfbdy;
    dvsdvd = -dvsdvg * dvtdvd;
    dvsdvb = -dvsdvg * dvtdvb - vdsat * dfbdvb * onfbdy;
  } else {
    const double vdsc = leff * vmax / us;
    onvdsc = 1.0 / vdsc;
    const double arga = (vgsx - vth) * onfbdy;
    const double argb = std::sqrt(arga * arga + vdsc * vdsc);
    vdsat = arga + vdsc - argb;
    const double dvsdga = (1.0 - arga / argb) * onfbdy;
    dvsdvg = dvsdga - (1.0 - vdsc / argb) * vdsc * dfgdvg * onfg;
    dvsdvd = -dvsdvg * dvtdvd;
    dvsdvb = -dvsdvg * dvtdvb - arga * dvsdga * dfbdvb;
  }
  c.vdsat = vdsat;
  double beta = mos.beta;
  const double vdsx = std::min(vds, vdsat);
  if (vdsx == 0.0) {
    // vds exactly 0: no current, the output conductance of the linear region.
    beta *= fgate;
    c.gds = beta * (vgsx - vth);
    if (nfs != 0.0 && vgs < von) c.gds *= SafeExp((vgs - von) / (vt * xn));
    c.condition = kFetConditionLinear;
    return c;
  }
  // Linear-region current factors.
  const double cdo = vgsx - vth - 0.5 * (1.0 + fbody) * vdsx;
  const double dcodvb = -dvtdvb - 0.5 * dfbdvb * vdsx;
  const double cdnorm = cdo * vdsx;
  double gm = vdsx;
  double gds = vds > vdsat ? -dvtdvd * vdsx : vgsx - vth - (1.0 + fbody + dvtdvd) * vdsx;
  double gmbs = dcodvb * vdsx;
  const double cd1 = beta * cdnorm;
  beta *= fgate;
  double cdrain = beta * cdnorm;
  gm = beta * gm + dfgdvg * cd1;
  gds = beta * gds + dfgdvd * cd1;
  gmbs = beta * gmbs + dfgdvb * cd1;
  // Velocity saturation.
  double fdrain = 0.0, dfddvg = 0.0, dfddvd = 0.0, dfddvb = 0.0;
  if (vmax > 0.0) {
    fdrain = 1.0 / (1.0 + vdsx * onvdsc);
    const double fd2 = fdrain * fdrain;
    const double arga = fd2 * vdsx * onvdsc * onfg;
    dfddvg = -dfgdvg * arga;
    dfddvd = vds > vdsat ? -dfgdvd * arga : -dfgdvd * arga - fd2 * onvdsc;
    dfddvb = -dfgdvb * arga;
    gm = fdrain * gm + dfddvg * cdrain;
    gds = fdrain * gds + dfddvd * cdrain;
    gmbs = fdrain * gmbs + dfddvb * cdrain;
    cdrain *= fdrain;
  }
  c.condition = vds > vdsat ? kFetConditionSaturated : kFetConditionLinear;
  // Channel-length modulation.
  double gds0 = 0.0;
  bool modulated = false;
  double delxl = 0.0, dldvd = 0.0, ddldvg = 0.0, ddldvd = 0.0, ddldvb = 0.0;
  if (vds > vdsat) {
    if (vmax <= 0.0) {
      delxl = std::sqrt(kappa * (vds - vdsat) * alpha);
      dldvd = delxl != 0.0 ? 0.5 * delxl / (vds - vdsat) : 0.0;
      ddldvd = -dldvd;
      modulated = true;
    } else if (alpha != 0.0) {
      const double cdsat = cdrain;
      double gdsat = cdsat * (1.0 - fdrain) * onvdsc;
      gdsat = std::max(1.0e-12, gdsat);
      const double gdoncd = gdsat / cdsat;
      const double gdonfd = gdsat / (1.0 - fdrain);
      const double gdonfg = gdsat * onfg;
      const double dgdvg = gdoncd * gm - gdonfd * dfddvg + gdonfg * dfgdvg;
      const double dgdvd = gdoncd * gds - gdonfd * dfddvd + gdonfg * dfgdvd;
      const double dgdvb = gdoncd * gmbs - gdonfd * dfddvb + gdonfg * dfgdvb;
      const double emax = cdsat * oneoverxl / gdsat;
      const double emoncd = emax / cdsat;
      const double emongd = emax / gdsat;
      const double demdvg = emoncd * gm - emongd * dgdvg;
      const double demdvd = emoncd * gds - emongd * dgdvd;
      const double demdvb = emoncd * gmbs - emongd * dgdvb;
      const double arga = 0.5 * emax * alpha;
      const double argc = kappa * alpha;
      const double argb = std::sqrt(arga * arga + argc * (vds - vdsat));
      delxl = argb - arga;
      dldvd = argc / (argb + argb);
      const double dldem = 0.5 * (arga / argb - 1.0) * alpha;
      ddldvg = dldem * demdvg;
      ddldvd = dldem * demdvd - dldvd;
      ddldvb = dldem * demdvb;
      modulated = true;
    }
  }
  if (modulated) {
    // Punch-through.
    if (delxl > 0.5 * leff) {
      delxl = leff - leff * leff / (4.0 * delxl);
      const double arga = 4.0 * (leff - delxl) * (leff - delxl) / (leff * leff);
      ddldvg *= arga;
      ddldvd *= arga;
      ddldvb *= arga;
      dldvd *= arga;
    }
    const double dlonxl = delxl * oneoverxl;
    const double xlfact = 1.0 / (1.0 - dlonxl);
    cdrain *= xlfact;
    const double diddl = cdrain / (leff - delxl);
    gm = gm * xlfact + diddl * ddldvg;
    gds0 = gds * xlfact + diddl * ddldvd;
    gmbs = gmbs * xlfact + diddl * ddldvb;
    gm += gds0 * dvsdvg;
    gmbs += gds0 * dvsdvb;
    gds = gds0 * dvsdvd + diddl * dldvd;
  }
  // Weak inversion.
  if (vgs < von) {
    const double onxn = 1.0 / xn;
    const double ondvt = onxn / vt;
    const double wfact = SafeExp((vgs - von) * ondvt);
    cdrain *= wfact;
    const double gms = gm * wfact;
    const double gmw = cdrain * ondvt;
    gm = gmw;
    if (vds > vdsat) gm += gds0 * dvsdvg * wfact;
    gds = gds * wfact + (gms - gmw) * dvodvd;
    gmbs = gmbs * wfact + (gms - gmw) * dvodvb - gmw * (vgs - von) * onxn * dxndvb;
    c.condition = kFetConditionWeak;
  }
  c.cdrain = cdrain;
  c.gm = gm;
  c.gds = gds;
  c.gmbs = gmbs;
  return c;
}

}  // namespace

// The conductances are the slopes of the current itself (models/mosfet_current_slopes.h).
MosChannel Mos3DrainCurrent(const MosfetDevice& d, double vgs, double vds, double vbs) {
  MosChannel c = Mos3Evaluate(d, vgs, vds, vbs);
  const auto current = [&](double g, double ds, double b) { return Mos3Evaluate(d, g, ds, b).cdrain; };
  SetSlopeConductances(c, current, vgs, vds, vbs, /*one_sided_at_small_vds=*/false);
  return c;
}
