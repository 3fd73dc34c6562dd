// The level-2 channel current: the Grove-Frohman charge-sheet model (bulk charge with the
// short-channel factor of the junction depth XJ and the narrow-width factor DELTA), mobility
// reduction by the critical field UCRIT/UEXP, the saturation voltage of the Grove-Frohman
// equation or, with VMAX, of Baum's scattering-limited velocity (the root of a quartic),
// channel-length modulation by LAMBDA or from the depletion width, and weak inversion by NFS.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/real_complex_math.h"
#include "models/fet_temperature.h"
#include "models/jfet.h"
#include "models/model_temperature.h"
#include "models/mosfet.h"
#include "models/mosfet_current_slopes.h"

namespace {


// sqrt(phi - v) for v <= 0, continued above 0 by sqrt(phi) / (1 + v / (2 phi)).
double RootPotential(double phi, double v) {
  if (v <= 0.0) return std::sqrt(std::fabs(phi - v));
  const double sphi = std::sqrt(std::fabs(phi));
  return sphi / (1.0 + 0.5 * v / phi);
}

// The smallest positive root x of x^4 + a1 x^3 + b1 x^2 + c1 x + d1 (Ferrari's method through the
// resolvent cubic), kept only where the quartic is within 1e-6 of zero there; false when there is
// none.
bool SmallestQuarticRoot(double a1, double b1, double c1, double d1, double& root) {
  const double a = -b1;
  const double b = a1 * c1 - 4.0 * d1;
  const double c = -d1 * (a1 * a1 - 4.0 * b1) - c1 * c1;
  const double r = -a * a / 3.0 + b;
  const double s = 2.0 * a * a * a / 27.0 - a * b / 3.0 + c;
  const double p = s * s / 4.0 + r * r * r / 27.0;
  const double p2 = std::sqrt(std::fabs(p));
  double y3 = 0.0;
  if (p < 0.0) {
    const double ro = std::cbrt(std::sqrt(s * s / 4.0 + std::fabs(p)));
    const double fi = std::atan(-2.0 * p2 / s);
    y3 = 2.0 * ro * std::cos(fi / 3.0) - a / 3.0;
  } else {
    y3 = std::cbrt(std::fabs(-s / 2.0 + p2)) + std::cbrt(std::fabs(-s / 2.0 - p2)) - a / 3.0;
  }
  const double a3 = std::sqrt(std::fabs(a1 * a1 / 4.0 - b1 + y3));
  const double b3 = std::sqrt(std::fabs(y3 * y3 / 4.0 - d1));
  constexpr std::array<double, 4> kSign1 = {1.0, -1.0, 1.0, -1.0};
  constexpr std::array<double, 4> kSign2 = {1.0, 1.0, -1.0, -1.0};
  bool found = false;
  for (size_t i = 0; i < 4; ++i) {
    const double a4 = a1 / 2.0 + kSign1[i] * a3;
    const double b4 = y3 / 2.0 + kSign2[i] * b3;
    const double delta = a4 * a4 / 4.0 - b4;
    if (delta < 0.0) continue;
    for (const double x : {-a4 / 2.0 + std::sqrt(delta), -a4 / 2.0 - std::sqrt(delta)}) {
      if (x <= 0.0) continue;
      const double poly = (((x + a1) * x + b1) * x + c1) * x + d1;
      if (std::fabs(poly) > 1e-6) continue;
      if (!found || x < root) root = x;
      found = true;
    }
  }
  return found;
}

// The current, threshold, saturation voltage and condition at one bias (normal mode).
MosChannel Mos2Evaluate(const MosfetDevice& d, double vgs, double vds, double vbs) {
  const double* v = d.model;
  const Mos123InstanceData& mos = d.mos;
  const double leff = d.leff;
  const double weff = d.m != 0.0 ? d.weff / d.m : d.weff;
  const double phi = mos.tPhi;
  const double vt = v[mos_slot::kVt];
  const double gamma = v[mos_slot::kGamma];
  const double cox = v[mos_slot::kTox];  // the oxide capacitance per area, in working units
  const double nsub = v[mos_slot::kNsub];
  const double xd = nsub > 0.0 ? v[mos_slot::kDepletionWidth] : 0.0;
  const double xj = v[mos_slot::kXj];
  const double vmax = v[mos_slot::kVmax];
  const double nfs = v[mos_slot::kNfs];
  const bool weak = nfs != 0.0 && mos.oxideCap != 0.0;
  MosChannel c;

  const double phi_min_vbs = phi - vbs;
  const double sarg = RootPotential(phi, vbs);
  const double barg = RootPotential(phi, vbs - vds);

  // Narrow-width factor and the built-in term.
  const double factor = cox != 0.0 && weff != 0.0 ? 0.25 * v[mos_slot::kDelta] * std::numbers::pi * kEpsSilicon / (cox * weff) : 0.0;
  const double eta = 1.0 + factor;
  const double vbin = mos.tVbi * d.typeSign + factor * phi_min_vbs;

  // Short-channel reduction of the body factor: the depletion regions of source and drain
  // share the bulk charge over the junction depth.
  auto short_channel_gamma = [&](double vb) {
    if (!((gamma > 0.0 || nsub > 0.0) && xj > 0.0)) return gamma;
    const double tmp = 0.5 * xj / leff;
    const double argss = tmp * (std::sqrt(1.0 + 2.0 * xd * RootPotential(phi, vb) / xj) - 1.0);
    const double argsd = tmp * (std::sqrt(1.0 + 2.0 * xd * RootPotential(phi, vb - vds) / xj) - 1.0);
    return gamma * (1.0 - argss - argsd);
  };
  const double gamasd = short_channel_gamma(vbs);

  double von = vbin + gamasd * sarg;
  double xn = 1.0;
  if (weak) {
    const double dsrgdb = vbs <= 0.0 ? -0.5 / sarg : -0.5 * sarg * sarg / (phi * std::sqrt(phi));
    const double csonco = kElectronCharge * nfs * leff * weff * d.m / mos.oxideCap;
    // The bulk charge's slope against vbs, the short-channel factor's included.
    const double hb = 1e-6 * (1.0 + std::fabs(vbs));
    const double dgddvb = (short_channel_gamma(vbs + hb) - short_channel_gamma(vbs - hb)) / (2.0 * hb);
    xn = 1.0 + csonco - (gamasd * dsrgdb + dgddvb * sarg) + factor;
    von += vt * xn;
  } else if (vgs <= von) {
    c.von = von;
    c.condition = kFetConditionOff;
    return c;
  }
  c.von = von;
  const double vgst = vgs - von;
  const double sarg3 = sarg * sarg * sarg;

  // Mobility reduction by the critical field.
  double ufact = 1.0;
  if (cox != 0.0 && v[mos_slot::kUcrit] > 0.0) {
    const double critical = v[mos_slot::kUcrit] * kEpsSilicon / cox;
    if (vgst > critical) ufact = std::exp(v[mos_slot::kUexp] * std::log(critical / vgst));
  }
  const double ueff = v[mos_slot::kUo] * ufact;

  // Saturation voltage: Grove-Frohman, or Baum's with velocity saturation.
  const double vgsx = weak ? std::max(vgs, von) : vgs;
  double gammad = gamasd / eta;
  double vdsat = 0.0;
  if (gammad > 0.0) {
    const double gammd2 = gammad * gammad;
    const double argv = (vgsx - vbin) / eta + phi_min_vbs;
    if (argv > 0.0) {
      const double arg = std::sqrt(1.0 + 4.0 * argv / gammd2);
      vdsat = std::max((vgsx - vbin) / eta + gammd2 * (1.0 - arg) / 2.0, 0.0);
    }
  } else {
    vdsat = std::max((vgsx - vbin) / eta, 0.0);
  }
  if (vmax > 0.0) {
    const double v1 = (vgsx - vbin) / eta + phi_min_vbs;
    const double v2 = phi_min_vbs;
    const double xv = vmax * leff / ueff;
    const double a1 = gammad / 0.75;
    const double b1 = -2.0 * (v1 + xv);
    const double c1 = -2.0 * gammad * xv;
    const double d1 = 2.0 * v1 * (v2 + xv) - v2 * v2 - 4.0 / 3.0 * gammad * sarg3;
    double x = 0.0;
    if (SmallestQuarticRoot(a1, b1, c1, d1, x)) vdsat = x * x - phi_min_vbs;
  }
  c.vdsat = vdsat;

  // Channel-length modulation: LAMBDA when given, else from the depletion width in the
  // pinched-off region.
  gammad = gamasd;
  double xlamda = v[mos_slot::kLambda];
  const double bsarg = RootPotential(phi, vbs - vdsat);
  const double bodys = bsarg * bsarg * bsarg - sarg3;
  if (vds != 0.0 && nsub != 0.0 && !(xlamda > 0.0)) {
    if (vmax <= 0.0) {
      const double argv = (vds - vdsat) / 4.0;
      const double sargv = std::sqrt(1.0 + argv * argv);
      xlamda = xd / (leff * vds) * std::sqrt(std::fabs(argv + sargv));
    } else {
      const double xdv = xd / std::sqrt(std::fabs(v[mos_slot::kNeff]));
      const double xlv = vmax * xdv / (2.0 * ueff);
      const double xls = std::sqrt(std::fabs(xlv * xlv + std::max(vds - vdsat, 0.0)));
      xlamda = xdv / (leff * vds) * (xls - xlv);
    }
  }
  double xwb = xd * std::sqrt(std::fabs(v[mos_slot::kPb]));
  const double xld = leff - xwb;
  double clfact = 1.0 - xlamda * vds;
  double xleff = leff * clfact;
  const double deltal = xlamda * vds * leff;
  if (nsub == 0.0) xwb = 0.25e-6;
  if (xleff < xwb) {
    xleff = xwb / (2.0 - deltal / xld);
    clfact = xleff / leff;
  }
  const double beta1 = mos.beta * ufact / clfact;

  double cdrain = 0.0;
  if (vds <= 1e-10) {
    c.condition = vgs <= von ? kFetConditionOff : kFetConditionLinear;
  } else if (vgs <= von) {
    // Weak inversion: the current at von, falling off exponentially below it. The condition
    // stays as it was.
    if (vdsat > 0.0) {
      const double vdson = std::min(vdsat, vds);
      const double body = vds > vdsat ? bodys : barg * barg * barg - sarg3;
      const double cdson = beta1 * ((von - vbin - eta * vdson * 0.5) * vdson - gammad * body / 1.5);
      cdrain = cdson * SafeExp((vgs - von) / (vt * xn));
    }
  } else if (vds <= vdsat) {
    const double body = barg * barg * barg - sarg3;
    cdrain = beta1 * ((vgs - vbin - eta * vds / 2.0) * vds - gammad * body / 1.5);
    c.condition = kFetConditionLinear;
  } else {
    cdrain = beta1 * ((vgs - vbin - eta * vdsat / 2.0) * vdsat - gammad * bodys / 1.5);
    c.condition = kFetConditionSaturated;
  }
  c.cdrain = cdrain;
  return c;
}

}  // namespace

// The conductances are the slopes of the current itself (models/mosfet_current_slopes.h).
MosChannel Mos2DrainCurrent(const MosfetDevice& d, double vgs, double vds, double vbs) {
  MosChannel c = Mos2Evaluate(d, vgs, vds, vbs);
  const auto current = [&](double g, double ds, double b) { return Mos2Evaluate(d, g, ds, b).cdrain; };
  SetSlopeConductances(c, current, vgs, vds, vbs, /*one_sided_at_small_vds=*/true);
  return c;
}
