// The level-2 channel current: the Grove-Frohman charge-sheet model (bulk charge with the
// short-channel factor of the junction depth XJ and the narrow-width factor DELTA), mobility
// reduction by the critical field UCRIT/UEXP, the saturation voltage of the Grove-Frohman
// equation or, with VMAX, of Baum's scattering-limited velocity (the root of a quartic),
// channel-length modulation by LAMBDA or from the depletion width, and weak inversion by NFS.
// The equations are written once for doubles and for MosDual: the conductances are the current's
// own derivatives, carried through every step by the chain rule.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/real_complex_math.h"
#include "models/fet_temperature.h"
#include "models/jfet.h"
#include "models/model_temperature.h"
#include "models/mosfet.h"
#include "models/mosfet_dual.h"

namespace {


// sqrt(phi - v) for v <= 0, continued above 0 by sqrt(phi) / (1 + v / (2 phi)).
template <class T>
T RootPotential(double phi, const T& v) {
  using std::sqrt;
  using std::fabs;
  if (Value(v) <= 0.0) return sqrt(fabs(phi - v));
  const double sphi = std::sqrt(std::fabs(phi));
  return sphi / (1.0 + 0.5 * v / phi);
}

// The slope of RootPotential against v.
template <class T>
T RootPotentialSlope(double phi, const T& root, const T& v) {
  if (Value(v) <= 0.0) return -0.5 / root;
  return -0.5 * root * root / (phi * std::sqrt(std::fabs(phi)));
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

// The quartic's root with the slopes its coefficients give it: for P(x) = 0, dx = -dP / P'(x)
// (the coefficients' slopes at the root found).
MosDual QuarticRootOf(double root, const MosDual& a1, const MosDual& b1, const MosDual& c1, const MosDual& d1) {
  const double x = root;
  const double slope = ((4.0 * x + 3.0 * a1.v) * x + 2.0 * b1.v) * x + c1.v;
  if (slope == 0.0) return MosDual(root);
  const double x2 = x * x, x3 = x2 * x;
  auto d = [&](double da, double db, double dc, double dd) { return -(da * x3 + db * x2 + dc * x + dd) / slope; };
  return {root, d(a1.dg, b1.dg, c1.dg, d1.dg), d(a1.dd, b1.dd, c1.dd, d1.dd), d(a1.db, b1.db, c1.db, d1.db)};
}

template <class T>
struct Mos2Result {
  T cdrain = 0.0;
  double von = 0.0, vdsat = 0.0;
  int condition = 0;
};

// The current, threshold, saturation voltage and condition at one bias (normal mode).
template <class T>
Mos2Result<T> Mos2Evaluate(const MosfetDevice& d, const T& vgs, const T& vds, const T& vbs) {
  using std::sqrt;
  using std::fabs;
  using std::exp;
  using std::log;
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
  Mos2Result<T> c;

  const T phi_min_vbs = phi - vbs;
  const T sarg = RootPotential(phi, vbs);
  const T barg = RootPotential(phi, vbs - vds);

  // Narrow-width factor and the built-in term.
  const double factor = cox != 0.0 && weff != 0.0 ? 0.25 * v[mos_slot::kDelta] * std::numbers::pi * kEpsSilicon / (cox * weff) : 0.0;
  const double eta = 1.0 + factor;
  const T vbin = mos.tVbi * d.typeSign + factor * phi_min_vbs;

  // Short-channel reduction of the body factor: the depletion regions of source and drain
  // share the bulk charge over the junction depth. dgddvb is its slope against vbs.
  T gamasd = gamma;
  T dgddvb = 0.0;
  if ((gamma > 0.0 || nsub > 0.0) && xj > 0.0) {
    const double tmp = 0.5 * xj / leff;
    const T args = sqrt(1.0 + 2.0 * xd * sarg / xj);
    const T argd = sqrt(1.0 + 2.0 * xd * barg / xj);
    gamasd = gamma * (1.0 - tmp * (args - 1.0) - tmp * (argd - 1.0));
    const T dsrgdb = RootPotentialSlope(phi, sarg, vbs);
    const T dbrgdb = RootPotentialSlope(phi, barg, vbs - vds);
    dgddvb = -gamma * tmp * (xd / xj) * (dsrgdb / args + dbrgdb / argd);
  }

  T von = vbin + gamasd * sarg;
  T xn = 1.0;
  if (weak) {
    const double csonco = kElectronCharge * nfs * leff * weff * d.m / mos.oxideCap;
    const T dsrgdb = RootPotentialSlope(phi, sarg, vbs);
    xn = 1.0 + csonco - (gamasd * dsrgdb + dgddvb * sarg) + factor;
    von = von + vt * xn;
  } else if (Value(vgs) <= Value(von)) {
    c.von = Value(von);
    c.condition = kFetConditionOff;
    return c;
  }
  c.von = Value(von);
  const T vgst = vgs - von;
  const T sarg3 = sarg * sarg * sarg;

  // Mobility reduction by the critical field.
  T ufact = 1.0;
  if (cox != 0.0 && v[mos_slot::kUcrit] > 0.0) {
    const double critical = v[mos_slot::kUcrit] * kEpsSilicon / cox;
    if (Value(vgst) > critical) ufact = exp(v[mos_slot::kUexp] * log(critical / vgst));
  }
  const T ueff = v[mos_slot::kUo] * ufact;

  // Saturation voltage: Grove-Frohman, or Baum's with velocity saturation.
  const T vgsx = weak ? MosMax(vgs, von) : vgs;
  T gammad = gamasd / eta;
  T vdsat = 0.0;
  if (Value(gammad) > 0.0) {
    const T gammd2 = gammad * gammad;
    const T argv = (vgsx - vbin) / eta + phi_min_vbs;
    if (Value(argv) > 0.0) {
      const T arg = sqrt(1.0 + 4.0 * argv / gammd2);
      vdsat = MosMax((vgsx - vbin) / eta + gammd2 * (1.0 - arg) / 2.0, 0.0);
    }
  } else {
    vdsat = MosMax((vgsx - vbin) / eta, 0.0);
  }
  if (vmax > 0.0) {
    const T v1 = (vgsx - vbin) / eta + phi_min_vbs;
    const T v2 = phi_min_vbs;
    const T xv = vmax * leff / ueff;
    const T a1 = gammad / 0.75;
    const T b1 = -2.0 * (v1 + xv);
    const T c1 = -2.0 * gammad * xv;
    const T d1 = 2.0 * v1 * (v2 + xv) - v2 * v2 - 4.0 / 3.0 * gammad * sarg3;
    double x = 0.0;
    if (SmallestQuarticRoot(Value(a1), Value(b1), Value(c1), Value(d1), x)) {
      const T root = QuarticRootOf(x, a1, b1, c1, d1);
      vdsat = root * root - phi_min_vbs;
    }
  }
  c.vdsat = Value(vdsat);

  // Channel-length modulation: LAMBDA when given, else from the depletion width in the
  // pinched-off region.
  gammad = gamasd;
  T xlamda = v[mos_slot::kLambda];
  const T bsarg = RootPotential(phi, vbs - vdsat);
  const T bodys = bsarg * bsarg * bsarg - sarg3;
  if (Value(vds) != 0.0 && nsub != 0.0 && !(v[mos_slot::kLambda] > 0.0)) {
    if (vmax <= 0.0) {
      const T argv = (vds - vdsat) / 4.0;
      const T sargv = sqrt(1.0 + argv * argv);
      xlamda = xd / (leff * vds) * sqrt(fabs(argv + sargv));
    } else {
      const double xdv = xd / std::sqrt(std::fabs(v[mos_slot::kNeff]));
      const T xlv = vmax * xdv / (2.0 * ueff);
      const T xls = sqrt(fabs(xlv * xlv + MosMax(vds - vdsat, 0.0)));
      xlamda = xdv / (leff * vds) * (xls - xlv);
    }
  }
  double xwb = xd * std::sqrt(std::fabs(v[mos_slot::kPb]));
  const double xld = leff - xwb;
  T clfact = 1.0 - xlamda * vds;
  const T xleff = leff * clfact;
  const T deltal = xlamda * vds * leff;
  if (nsub == 0.0) xwb = 0.25e-6;
  // The shortening is limited at punch-through: the remaining length approaches the depletion
  // width smoothly.
  if (Value(xleff) < xwb) clfact = xwb / (1.0 + (deltal - xld) / xwb) / leff;
  const T beta1 = mos.beta * ufact / clfact;

  T cdrain = 0.0;
  if (Value(vgs) <= Value(von)) {
    // Weak inversion: the current at von, falling off exponentially below it. The condition
    // stays as it was.
    if (Value(vdsat) > 0.0) {
      const T vdson = MosMin(vdsat, vds);
      const T body = Value(vds) > Value(vdsat) ? bodys : barg * barg * barg - sarg3;
      const T cdson = beta1 * ((von - vbin - eta * vdson * 0.5) * vdson - gammad * body / 1.5);
      cdrain = cdson * MosSafeExp((vgs - von) / (vt * xn));
    }
  } else if (Value(vds) <= Value(vdsat)) {
    const T body = barg * barg * barg - sarg3;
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

MosChannel Mos2DrainCurrent(const MosfetDevice& d, double vgs, double vds, double vbs) {
  const Mos2Result<MosDual> r =
      Mos2Evaluate(d, MosDual(vgs, 1.0, 0.0, 0.0), MosDual(vds, 0.0, 1.0, 0.0), MosDual(vbs, 0.0, 0.0, 1.0));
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
