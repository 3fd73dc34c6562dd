#include "models/mosfet.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "core/error_codes.h"
#include "core/real_complex_math.h"
#include "engine/convergence.h"
#include "engine/engine_state.h"
#include "engine/integration.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"
#include "engine/run_context.h"
#include "engine/simulation_options.h"
#include "engine/state_integration.h"
#include "expr/expr_engine_values.h"
#include "models/bsim3.h"
#include "models/fet_temperature.h"
#include "models/jfet.h"

namespace {


constexpr double kSqrtTwoMosfet = 1.414213538169861;

// Doubles of the device's state block: the five charges, then the Meyer half capacitances.
constexpr int kMosQgs = 0, kMosQgd = 4, kMosQgb = 8, kMosQbd = 12, kMosQbs = 16;
constexpr int kHalfGsGd = 20;  // gate-source in the charge vector, gate-drain in the current vector
constexpr int kHalfGb = 24;

double VoltMosfet(const std::vector<double>& v, int node) { return v[static_cast<size_t>(node)]; }

// The model conductance when there is one, else the sheet conductance over the squares.
double SeriesConductanceMosfet(double conductance, double sheet, double squares) {
  if (conductance > 0.0) return conductance;
  if (squares > 0.0) return sheet / squares;
  return 0.0;
}

// The 32 elements of a device with these nodes, in reservation order.
constexpr std::array<std::array<int, 2>, 32> MosfetElementPositions(int dn, int g, int s, int b, int dp, int gp,
                                                                    int sp, int bp) {
  return {{{dp, sp}, {sp, dp}, {dp, dp}, {sp, sp}, {dn, dn}, {gp, gp}, {gp, g},  {g, gp},
           {g, g},   {s, s},   {bp, bp}, {bp, b},  {b, bp},  {b, b},   {dp, dp}, {sp, sp},
           {dn, dp}, {gp, bp}, {gp, dp}, {gp, sp}, {s, sp},  {bp, dp}, {bp, sp}, {dp, sp},
           {dp, dn}, {bp, gp}, {dp, gp}, {sp, gp}, {sp, s},  {dp, bp}, {sp, bp}, {sp, dp}}};
}

std::array<std::array<int, 2>, 32> ElementsOfMosfet(const MosfetDevice& d) {
  return MosfetElementPositions(d.drainNode, d.gateNode, d.sourceNode, d.bulkNode, d.drainPrimeNode,
                                d.gatePrimeNode, d.sourcePrimeNode, d.bulkPrimeNode);
}

// The positions among those 32 whose load value is a series conductance or the drain-source shunt
// (give or take the sign) and nothing else: a device without those resistances leaves them out.
constexpr uint32_t kMosfetResistanceValues = (1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 6) |
                                             (1u << 7) | (1u << 8) | (1u << 9) | (1u << 11) | (1u << 12) |
                                             (1u << 13) | (1u << 16) | (1u << 20) | (1u << 24) | (1u << 28);

// The element patterns of devices without resistances (no inner nodes) that a load adds through a
// fixed plan: source and bulk on ground (an N channel device of a CMOS gate), source tied to the
// bulk elsewhere (its P channel partner), four separate terminals.
constexpr FixedStampPlan<32> kMosfetGroundedSourcePlan =
    FixedPlanOfPositions(MosfetElementPositions(1, 2, 0, 0, 1, 2, 0, 0), kMosfetResistanceValues);
constexpr FixedStampPlan<32> kMosfetTiedSourcePlan =
    FixedPlanOfPositions(MosfetElementPositions(1, 2, 3, 3, 1, 2, 3, 3), kMosfetResistanceValues);
constexpr FixedStampPlan<32> kMosfetFourTerminalPlan =
    FixedPlanOfPositions(MosfetElementPositions(1, 2, 3, 4, 1, 2, 3, 4), kMosfetResistanceValues);
constexpr std::array<FixedStampPlan<32>, 3> kMosfetFixedPlans = {kMosfetGroundedSourcePlan, kMosfetTiedSourcePlan,
                                                                 kMosfetFourTerminalPlan};

#ifndef NDEBUG
// Whether the model rows the temperature update kept in the device are still its model's: a
// change of a model value that no temperature update followed would leave stale ones.
bool MosfetModelRowsKept(const MosfetDevice& d) {
  const double* v = d.model;
  const Mos123InstanceData& mos = d.mos;
  const auto same = [](double kept, double row) { return std::bit_cast<uint64_t>(kept) == std::bit_cast<uint64_t>(row); };
  return same(mos.gamma, v[mos_slot::kGamma]) && same(mos.lambda, v[mos_slot::kLambda]) &&
         same(mos.rds, v[mos_slot::kRds]) && same(mos.pb, v[mos_slot::kPb]) && same(mos.mj, v[mos_slot::kMj]) &&
         same(mos.mjsw, v[mos_slot::kMjsw]) && same(mos.tt, v[mos_slot::kTt]);
}
#endif

// A magnitude above 1e10 becomes 1e10, one below 1e-10 becomes 1e-10, each with its sign (an
// exact 0 becomes +1e-10).
double ClampTerminalVoltage(double v) {
  const double magnitude = std::fabs(v);
  if (magnitude > 1e10) return std::copysign(1e10, v);
  if (magnitude < 1e-10) return v < 0.0 ? -1e-10 : 1e-10;
  return v;
}

// std::fmax(x, 0.0) and std::fmin(x, limit) as the C library gives them (a NaN gives the other
// value, -0 stays -0), worked out in place: the library's are calls on the load's path.
double AtLeastZero(double x) { return x >= 0.0 ? x : 0.0; }
double AtMost(double x, double limit) { return x <= limit ? x : limit; }

double FloorJunctionCurrent(double c) {
  if (std::fabs(c) <= 1e-100) return c < 0.0 ? -1e-100 : 1e-100;
  return c;
}

struct BulkJunction {
  double current;
  double conductance;
};

BulkJunction BulkJunctionAt(double v, double isat, double vt, double gmin, JunctionExponential& exponential) {
  if (v <= 0.0) {
    const double g = isat / vt + gmin;
    return {g * v, g};
  }
  const double e = exponential.At(AtMost(v / vt, 300.0));
  return {isat * (e - 1.0) + gmin * v, isat * e / vt + gmin};
}

// The depletion and transit-time charge of a bulk junction and its capacitance.
void BulkCharge(double v, double czb, double czbsw, double pb, double mj, double mjsw, double dep_cap,
                double f2, double f3, double f4, double tt, double current, double conductance,
                double& charge, double& capacitance) {
  if (czb == 0.0 && czbsw == 0.0) {
    charge = 0.0;
    capacitance = 0.0;
    return;
  }
  if (v < dep_cap) {
    const double arg = 1.0 - v / pb;
    auto power = [&](double grading) {
      return grading == 0.5 ? 1.0 / std::sqrt(std::fabs(arg)) : std::pow(arg, -grading);
    };
    const double sarg = power(mj);
    const double sargsw = mjsw == mj ? sarg : power(mjsw);
    charge = pb * (czb * (1.0 - arg * sarg) / (1.0 - mj) + czbsw * (1.0 - arg * sargsw) / (1.0 - mjsw)) +
             tt * current;
    capacitance = czb * sarg + czbsw * sargsw + tt * conductance;
    return;
  }
  charge = f4 + v * (f2 + v * f3 / 2.0) + tt * current;
  capacitance = f2 + f3 * v + tt * conductance;
}

// The junction coefficients above the depletion threshold (bottom and sidewall together).
void JunctionCoefficients(double czb, double czbsw, double fc, double mj, double mjsw, double pb,
                          double dep_cap, double& f2, double& f3, double& f4) {
  const double a = 1.0 - fc;
  const double s = SafeExp(-mj * std::log(a));
  const double ssw = SafeExp(-mjsw * std::log(a));
  f2 = czb * (1.0 - fc * (1.0 + mj)) * s / a + czbsw * (1.0 - fc * (1.0 + mjsw)) * ssw / a;
  f3 = (czb * mj * s / a + czbsw * mjsw * ssw / a) / pb;
  f4 = czb * pb * (1.0 - a * s) / (1.0 - mj) + czbsw * pb * (1.0 - a * ssw) / (1.0 - mjsw) -
       f3 * dep_cap * dep_cap / 2.0 - dep_cap * f2;
}

// Whether the bypass holds a device: each of vbs, vgs, vds, vbd moved from its stored value by less
// than tol_b x the larger of the two magnitudes + vntol, the predicted bulk current by less than
// tol_b x (the larger magnitude + abstol) from the stored one, the predicted drain current by less
// than tol_b x the larger magnitude + abstol. Every test is made (which one fails changes from
// load to load), two in each SSE2 operation: a lane does the scalar test's operations in the
// same order (std::max(a, b) is maxpd(b, a), NaN included), so the answer is the same.
bool MosfetBypassHolds(const MosfetDevice& d, double vbs, double vgs, double vds, double vbd, double cbhat,
                       double cdhat, double tol_b, double vntol, double abstol) {
#ifndef __SSE2__
  const auto settled = [&](double now, double old) {
    return std::fabs(now - old) < tol_b * std::max(std::fabs(now), std::fabs(old)) + vntol;
  };
  const double cb_old = d.cbs + d.cbd;
  return settled(vbs, d.vbs) & settled(vgs, d.vgs) & settled(vds, d.vds) & settled(vbd, d.vbd) &
         (std::fabs(cbhat - cb_old) < tol_b * (std::max(std::fabs(cbhat), std::fabs(cb_old)) + abstol)) &
         (std::fabs(cdhat - d.cd) < tol_b * std::max(std::fabs(cdhat), std::fabs(d.cd)) + abstol);
#else
  const __m128d sign = _mm_set1_pd(-0.0);
  const __m128d tol = _mm_set1_pd(tol_b);
  const auto magnitude = [&](__m128d x) { return _mm_andnot_pd(sign, x); };
  const auto larger = [](__m128d a, __m128d b) { return _mm_max_pd(b, a); };
  const __m128d vn = _mm_set1_pd(vntol);
  const auto settled = [&](__m128d now, __m128d old) {
    return _mm_cmplt_pd(magnitude(_mm_sub_pd(now, old)),
                        _mm_add_pd(_mm_mul_pd(tol, larger(magnitude(now), magnitude(old))), vn));
  };
  const __m128d bs_gs = settled(_mm_set_pd(vgs, vbs), _mm_set_pd(d.vgs, d.vbs));
  const __m128d ds_bd = settled(_mm_set_pd(vbd, vds), _mm_set_pd(d.vbd, d.vds));
  // The currents: bulk in the low lane, drain in the high one; tol_b x (m + abstol) is worked out
  // as (m + abstol) x tol_b + 0 and tol_b x m + abstol as (m + 0) x tol_b + abstol (m >= +0).
  const __m128d predicted = _mm_set_pd(cdhat, cbhat);
  const __m128d stored = _mm_set_pd(d.cd, d.cbs + d.cbd);
  const __m128d m = larger(magnitude(predicted), magnitude(stored));
  const __m128d bound =
      _mm_add_pd(_mm_mul_pd(_mm_add_pd(m, _mm_set_pd(0.0, abstol)), tol), _mm_set_pd(abstol, 0.0));
  const __m128d currents = _mm_cmplt_pd(magnitude(_mm_sub_pd(predicted, stored)), bound);
  return _mm_movemask_pd(_mm_and_pd(_mm_and_pd(bs_gs, ds_bd), currents)) == 3;
#endif
}

// The kept sums added again, with the group count of a fixed plan known when compiling. (The
// plan the kept sums came from does not matter: AddAgain adds every group's kept sum.)
void AddMosfetStampAgain(const MergedStamp<32>& stamp) {
  switch (stamp.fixedPlan) {
    case 1:
      stamp.AddAgainFixed<kMosfetGroundedSourcePlan.distinct>();
      break;
    case 2:
      stamp.AddAgainFixed<kMosfetTiedSourcePlan.distinct>();
      break;
    case 3:
      stamp.AddAgainFixed<kMosfetFourTerminalPlan.distinct>();
      break;
    default:
      stamp.AddAgain();
      break;
  }
}

// The channel's equivalent current in the device's mode.
double ChannelEquivalentCurrent(bool normal, double t, double cdrain, double gds, double gm, double gmbs, double vds,
                                double vgs, double vbs, double vgd, double vbd) {
  return normal ? t * (cdrain - gds * vds - gm * vgs - gmbs * vbs) : -t * (cdrain + gds * vds - gm * vgd - gmbs * vbd);
}

// The channel's equivalent current of the state a held load keeps: the drain current and
// voltages the device stored.
double HeldChannelCurrent(const MosfetDevice& d) {
  return ChannelEquivalentCurrent(d.mode > 0.0, d.typeSign, d.mode * (d.cd + d.cbd), d.gds, d.gm, d.gmbs, d.vds, d.vgs,
                                  d.vbs, d.vgs - d.vds, d.vbd);
}

// A device's right-hand side: subtracted at the gate and the bulk, added at the drain and the
// source.
void AddMosfetRightHandSide(std::vector<double>& rhs, int gp, int bp, int dp, int sp,
                            const MosfetRightHandSideParts& parts) {
  rhs[static_cast<size_t>(gp)] -= parts.gate;
  rhs[static_cast<size_t>(bp)] -= parts.bulk;
  rhs[static_cast<size_t>(dp)] += parts.drainJunction - parts.channel + parts.drainGate;
  rhs[static_cast<size_t>(sp)] += parts.channel + parts.sourceJunction + parts.sourceGate;
}

void AddMosfetPowers(EngineState& state, const MosfetDevice& d) {
  state.powerDissipated += std::fabs(d.powerDissipated);
  state.powerStored += d.powerStored;
}

// The level-1 channel and the Meyer capacitances, written into the load (it calls them at every
// evaluation) and behind Mos1DrainCurrent and MeyerCapacitances for the other callers.
[[gnu::always_inline]] inline MosChannel Level1Channel(const MosfetDevice& d, double vgs, double vds, double vbs) {
  const Mos123InstanceData& mos = d.mos;
  const double gamma = mos.gamma;
  const double lambda = mos.lambda;
  double sarg = 0.0;
  if (vbs <= 0.0) {
    sarg = GuardedSqrt(mos.tPhi - vbs);
  } else {
    const double root = mos.sqrtPhi;
    sarg = AtLeastZero(root - vbs / (2.0 * root));
  }
  MosChannel c;
  c.von = d.typeSign * mos.tVbi + gamma * sarg;
  const double vgst = vgs - c.von;
  c.vdsat = AtLeastZero(vgst);
  const double arg = sarg > 0.0 ? gamma / (2.0 * sarg) : 0.0;
  if (vgst <= 0.0) {
    c.condition = kFetConditionOff;
    return c;
  }
  const double beta = mos.beta;
  const double betap = beta * (1.0 + lambda * vds);
  if (vgst > vds) {
    c.cdrain = betap * vds * (vgst - 0.5 * vds);
    c.gm = betap * vds;
    c.gds = betap * (vgst - vds) + lambda * beta * vds * (vgst - 0.5 * vds);
    c.condition = kFetConditionLinear;
  } else {
    c.cdrain = 0.5 * betap * vgst * vgst;
    c.gm = betap * vgst;
    c.gds = 0.5 * lambda * beta * vgst * vgst;
    c.condition = kFetConditionSaturated;
  }
  c.gmbs = c.gm * arg;
  return c;
}

[[gnu::always_inline]] inline MeyerHalves MeyerHalvesAt(double vgs, double vgd, double von, double vdsat, double phi,
                                                        double cox) {
  MeyerHalves h;
  const double vgst = vgs - von;
  if (vgst <= -phi) {
    h.capgbHalf = cox / 2.0;
  } else if (vgst <= -phi / 2.0) {
    h.capgbHalf = -vgst * cox / (2.0 * phi);
  } else if (vgst <= 0.0) {
    h.capgbHalf = -vgst * cox / (2.0 * phi);
    h.capgsHalf = vgst * cox / (1.5 * phi) + cox / 3.0;
  } else {
    const double vds = vgs - vgd;
    if (vds < vdsat) {
      const double d = 2.0 * vdsat - vds;
      const double d2 = d * d;
      h.capgsHalf = cox * (1.0 - (vdsat - vds) * (vdsat - vds) / d2) / 3.0;
      h.capgdHalf = cox * (1.0 - vdsat * vdsat / d2) / 3.0;
    } else {
      h.capgsHalf = cox / 3.0;
    }
  }
  return h;
}

}  // namespace

double JunctionExponential::At(double x) {
  if (x != argument) {
    argument = x;
    value = SafeExp(x);
  }
  return value;
}

namespace {

void UpdateMosfetTemperature(MosfetDevice& d, const SimulationOptionValues& o) {
  const double* v = d.model;
  // The geometry: the instance's, else the model's, else the options' defaults.
  d.workW = d.wGiven != 0 && d.w != 0.0 ? d.w : v[mos_slot::kW] != 0.0 ? v[mos_slot::kW] : o.DEFW;
  d.workL = d.lGiven != 0 && d.l != 0.0 ? d.l : v[mos_slot::kL] != 0.0 ? v[mos_slot::kL] : o.DEFL;
  d.workAd = d.ad != 0.0 ? d.ad : o.DEFAD;
  d.workAs = d.as != 0.0 ? d.as : o.DEFAS;
  d.workPd = d.pd;
  d.workPs = d.ps;
  const double m = d.m;
  if (m != 1.0) {
    d.workAd *= m;
    d.workAs *= m;
    d.workPd *= m;
    d.workPs *= m;
    d.workW *= m;
  }
  const double rmin = o.RMIN;
  d.drainConductance = CapConductance(SeriesConductanceMosfet(v[mos_slot::kRd], v[mos_slot::kRsh], d.nrd) * m, rmin);
  d.sourceConductance = CapConductance(SeriesConductanceMosfet(v[mos_slot::kRs], v[mos_slot::kRsh], d.nrs) * m, rmin);
  d.gateConductance = CapConductance(SeriesConductanceMosfet(v[mos_slot::kRg], v[mos_slot::kRsh], d.nrg) * m, rmin);
  d.bulkConductance = CapConductance(SeriesConductanceMosfet(v[mos_slot::kRb], v[mos_slot::kRsh], d.nrb) * m, rmin);

  // Level 1 to 3 values at the model's device temperature (the model rows are already there).
  const double type = d.typeSign;
  const double tk = v[mos_slot::kTMeasured] + kKelvinOffset;
  const double tt = v[mos_slot::kTdev] + kKelvinOffset;
  const double vt = v[mos_slot::kVt];
  const double phi = v[mos_slot::kPhi];
  const double gamma = v[mos_slot::kGamma];
  Mos123InstanceData& mos = d.mos;
  mos.tPhi = (phi - PotentialTerm(tk)) / (tk / 300.15) * (tt / 300.15) + PotentialTerm(tt);
  mos.sqrtPhi = GuardedSqrt(mos.tPhi);
  mos.tVbi = v[mos_slot::kVto] - type * gamma * GuardedSqrt(phi, v, tt) + 0.5 * (BandGap(tk) - BandGap(tt)) +
             0.5 * type * (mos.tPhi - phi);
  d.vth0 = mos.tVbi + type * gamma * GuardedSqrt(mos.tPhi, v, tt);
  d.vt = v[mos_slot::kN] * vt;
  const double pb = v[mos_slot::kPb];
  mos.tDepCap = v[mos_slot::kFc] * pb;
  const double js = v[mos_slot::kJs];
  const bool by_area = js != 0.0 && d.workAd != 0.0 && d.workAs != 0.0;
  if (by_area) {
    d.drainVcrit = vt * std::log(vt / (kSqrtTwoMosfet * js * d.workAd));
    d.sourceVcrit = vt * std::log(vt / (kSqrtTwoMosfet * js * d.workAs));
    d.drainSatCur = js * d.workAd + (v[mos_slot::kJssw] != 0.0 ? v[mos_slot::kJssw] * d.workPd : 0.0);
    d.sourceSatCur = js * d.workAs + (v[mos_slot::kJssw] != 0.0 ? v[mos_slot::kJssw] * d.workPs : 0.0);
  } else {
    d.drainVcrit = d.sourceVcrit = vt * std::log(vt / (kSqrtTwoMosfet * v[mos_slot::kIs]));
    d.drainSatCur = d.sourceSatCur = v[mos_slot::kIs];
  }
  d.czbd = v[mos_slot::kCbd] != 0.0 ? v[mos_slot::kCbd] : v[mos_slot::kCj] * d.workAd;
  d.czbs = v[mos_slot::kCbs] != 0.0 ? v[mos_slot::kCbs] : v[mos_slot::kCj] * d.workAs;
  d.czbdsw = v[mos_slot::kCjsw] * d.workPd;
  d.czbssw = v[mos_slot::kCjsw] * d.workPs;
  JunctionCoefficients(d.czbd, d.czbdsw, v[mos_slot::kFc], v[mos_slot::kMj], v[mos_slot::kMjsw], pb, mos.tDepCap, mos.f2d, mos.f3d, mos.f4d);
  JunctionCoefficients(d.czbs, d.czbssw, v[mos_slot::kFc], v[mos_slot::kMj], v[mos_slot::kMjsw], pb, mos.tDepCap, mos.f2s, mos.f3s, mos.f4s);
  d.leff = d.workL - 2.0 * v[mos_slot::kLd];
  d.weff = d.workW - 2.0 * v[mos_slot::kWd] * m;
  d.overlapGs = v[mos_slot::kCgso] * d.workW;
  d.overlapGd = v[mos_slot::kCgdo] * d.workW;
  d.overlapGb = v[mos_slot::kCgbo] * d.leff;
  mos.oxideCap = v[mos_slot::kTox] * d.weff * d.leff;
  mos.beta = v[mos_slot::kKp] * d.weff / d.leff;
  mos.gamma = gamma;
  mos.lambda = v[mos_slot::kLambda];
  mos.rds = v[mos_slot::kRds];
  mos.pb = pb;
  mos.mj = v[mos_slot::kMj];
  mos.mjsw = v[mos_slot::kMjsw];
  mos.tt = v[mos_slot::kTt];
  d.mode = 1.0;
  d.reversalCount = 0;
}

}  // namespace

int UpdateMos123InstanceTemps(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (d->level < 4) UpdateMosfetTemperature(*d, state.run.options);
  }
  return kOk;
}

MosChannel Mos1DrainCurrent(const MosfetDevice& d, double vgs, double vds, double vbs) {
  return Level1Channel(d, vgs, vds, vbs);
}

MeyerHalves MeyerCapacitances(double vgs, double vgd, double von, double vdsat, double phi, double cox) {
  return MeyerHalvesAt(vgs, vgd, von, vdsat, phi, cox);
}

int SetupMosfets(EngineState& state, DeviceList& list) {
  const int count = list.items.count;
  // The MOSFETs' states follow every other device's, seven per device in list order.
  const int first = static_cast<int>(state.charges.size()) - 4 * kMosfetStateCount * count;
  int k = 0;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next, ++k) {
    auto* d = static_cast<MosfetDevice*>(node);
    d->stateIndex = std::max(first, 0) + 4 * kMosfetStateCount * k;
    if (d->level >= 4) continue;
    state.BeginDevice(d);
    const auto positions = ElementsOfMosfet(*d);
    std::array<double*, 32> reserved{};
    for (size_t i = 0; i < positions.size(); ++i) {
      const auto& [row, column] = positions[i];
      reserved[i] = ReserveStampElement(state, row, column);
      if (reserved[i] == nullptr) return kErrorOutOfMemory;
    }
    d->stamp.Make(positions, reserved, kMosfetResistanceValues);
    d->stamp.ChooseFixedPlan(kMosfetFixedPlans);
    d->loadKept = kMosfetKeptNothing;
  }
  return kOk;
}

MosVoltages MosfetVoltagesIn(const MosfetDevice& d, const std::vector<double>& v, double type) {
  const double vs = VoltMosfet(v, d.sourcePrimeNode);
  return {type * (VoltMosfet(v, d.bulkPrimeNode) - vs), type * (VoltMosfet(v, d.gatePrimeNode) - vs),
          type * (VoltMosfet(v, d.drainPrimeNode) - vs)};
}

MosVoltages MosfetJunctionStart(const EngineState& state, const MosfetDevice& d, double type,
                                const MosVoltages& fallback) {
  const MosVoltages ic{type * d.icVbs, type * d.icVgs, type * d.icVds};
  const bool taken = state.AnalysisPhase != kAnalysisTransient && state.OperatingPointKind == kDcTransientOperatingPoint &&
                     state.UicFlag != 0;
  return ic.vbs == 0.0 && ic.vgs == 0.0 && ic.vds == 0.0 && !taken ? fallback : ic;
}

namespace {

// The prediction from the voltages of the newer point, already read, and the older point's.
MosVoltages PredictedMosfetVoltagesFrom(const EngineState& state, const MosfetDevice& d, double type,
                                        const MosVoltages& newer) {
  const MosVoltages older = MosfetVoltagesIn(d, state.olderTimePoint, type);
  const double f = state.predictorFactor;
  return {(1.0 + f) * newer.vbs - f * older.vbs, (1.0 + f) * newer.vgs - f * older.vgs,
          (1.0 + f) * newer.vds - f * older.vds};
}

}  // namespace

MosVoltages PredictedMosfetVoltages(const EngineState& state, const MosfetDevice& d, double type) {
  return PredictedMosfetVoltagesFrom(state, d, type, MosfetVoltagesIn(d, state.newerTimePoint, type));
}

void LimitBsimVoltages(const MosfetDevice& d, double von, MosVoltages& v, int& limited) {
  // The junction limiter takes the bulk-drain voltage of the voltages as they came.
  const double vbd = v.vbs - v.vds;
  double vgd = v.vgs - v.vds;
  if (d.vds >= 0.0) {
    v.vgs = LimitMosfetGateVoltage(v.vgs, d.vgs, von);
    v.vds = LimitDrainSourceVoltage(v.vgs - vgd, d.vds);
  } else {
    vgd = LimitMosfetGateVoltage(vgd, d.vgs - d.vds, von);
    v.vds = -LimitDrainSourceVoltage(-(v.vgs - vgd), -d.vds);
    v.vgs = vgd + v.vds;
  }
  if (v.vds >= 0.0) {
    v.vbs = LimitMosJunctionVoltage(v.vbs, d.vbs, d.vt, d.sourceVcrit, limited);
  } else {
    v.vbs = LimitMosJunctionVoltage(vbd, d.vbd, d.vt, d.drainVcrit, limited) + v.vds;
  }
}

int TestMosfetConvergence(EngineState& state, MosfetDevice* d, int limited, double cdhat, double cd, double cbhat,
                          double cb, int drain_code) {
  int code = 0;
  double predicted = 0.0;
  if (limited != 0) {
    code = kNonConvergenceMosJunction;
  } else if (std::fabs(cdhat - cd) >= state.reltol * std::max(std::fabs(cdhat), std::fabs(cd)) + state.abstol) {
    code = drain_code;
    predicted = cdhat;
  } else if (std::fabs(cbhat - cb) > state.reltol * std::max(std::fabs(cbhat), std::fabs(cb)) + state.abstol) {
    code = kNonConvergenceMosBulk;
    predicted = cbhat;
  }
  if (code != 0) {
    ++state.NonConvergenceCount;
    RecordNonConvergence(state, d, code, predicted);
  }
  return code;
}

int AcceptMosfets(EngineState&, DeviceList& list, const AcceptedTimePoint&) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (d->level >= 4) continue;
    d->earlierVbs = d->lastVbs;
    d->earlierVgs = d->lastVgs;
    d->earlierVds = d->lastVds;
    d->lastVbs = d->vbs;
    d->lastVgs = d->vgs;
    d->lastVds = d->vds;
    // The accepted point's charges move into the history: nothing kept holds after it.
    d->loadKept = kMosfetKeptNothing;
  }
  return kOk;
}

int LoadMosfets(EngineState& state, DeviceList& list) {
  const int mode = state.EngineInitMode;
  const double gmin = state.run.expr.values.gmin;
  const bool transient = state.AnalysisPhase == kAnalysisTransient;
  const bool transient_op = state.AnalysisPhase == kAnalysisDc && state.OperatingPointKind == kDcTransientOperatingPoint;
  const bool charges_wanted = transient || transient_op || mode == kLoadSmallSignal;
  // Loads that keep what a held load may add again: a time point's, and a DC sweep point's, each
  // of which starts with a predictor load that evaluates every device (after the sweep has
  // brought models and temperatures to the point).
  const bool keeps_loads = transient || (state.AnalysisPhase == kAnalysisDc && state.OperatingPointKind == kDcSweep);
  const double tol_b = 0.001 * state.reltol;
  const PassIntegration integration(state);
  // The record after next is fetched ahead, as far as its load is likely to read it (the next
  // one's link, fetched by the device before, has arrived by now, and a record fetched one device
  // ahead arrived only while the load already waited for it on a circuit too large for the
  // caches): at an iteration of a time or sweep point the bypass holds most devices, which read
  // their first lines and the stamp only; an evaluation reads the lines after them, up to the
  // charges' values unless it forms charges (levels 2 and 3 read some of those at every
  // evaluation). Lines that no load reads stay out, so that memory carries only what is used.
  // The lines are the same for every record; which of them an evaluation reads depends on
  // whether the list holds level 2 or 3 devices (counted by the kind's passes).
  const auto* first = static_cast<const MosfetDevice*>(list.items.head);
  const bool mostly_held = keeps_loads && mode == kLoadFloat;
  const size_t record_bytes = first == nullptr ? 0
                              : mostly_held   ? first->HeldLoadBytes()
                                              : first->EvaluationBytes(charges_wanted || list.mosLevel23Count > 0);
  const size_t stamp_offset = first == nullptr ? 0 : first->StampOffset();
  const size_t stamp_bytes = first == nullptr ? 0 : first->StampLoadBytes();
  const auto fetch_ahead = [&](const DeviceRecord* record) {
    PrefetchDeviceRecord(record, record_bytes);
    PrefetchDeviceRecordPart(record, stamp_offset, stamp_bytes);
  };
  fetch_ahead(first != nullptr ? first->next : nullptr);
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (node->next != nullptr) fetch_ahead(node->next->next);
    if (d->level >= 4) continue;
    state.BeginDevice(d);
    assert(MosfetModelRowsKept(*d));
    const Mos123InstanceData& mos = d->mos;
    const double t = d->typeSign;
    const int dp = d->drainPrimeNode, gp = d->gatePrimeNode, sp = d->sourcePrimeNode, bp = d->bulkPrimeNode;
    const size_t si = static_cast<size_t>(d->stateIndex);
    double* q = &state.charges[si];
    double* iq = &state.chargeCurrents[si];
    // What the last load kept. It is written where this load ends (an error return clears it), and
    // only when it changes: a held load of a device held before leaves its lines unwritten.
    const int kept = d->loadKept;

    // 1. Voltages by the load mode.
    double vbs = 0.0, vgs = 0.0, vds = 0.0;
    bool read_solution = false;
    bool initial = false;  // junction initialisation or an OFF device at its start
    if (mode == kLoadPredictor && transient) {
      // The device's own voltages of the last two accepted points.
      const double f = state.predictorFactor;
      d->vbs = d->lastVbs;
      d->vgs = d->lastVgs;
      d->vds = d->lastVds;
      d->vbd = d->vbs - d->vds;
      vbs = (1.0 + f) * d->lastVbs - f * d->earlierVbs;
      vgs = (1.0 + f) * d->lastVgs - f * d->earlierVgs;
      vds = (1.0 + f) * d->lastVds - f * d->earlierVds;
    } else if (mode == kLoadPredictor) {
      const MosVoltages previous = MosfetVoltagesIn(*d, state.newerTimePoint, t);
      d->vbs = previous.vbs;
      d->vgs = previous.vgs;
      d->vds = previous.vds;
      d->vbd = d->vbs - d->vds;
      const MosVoltages predicted = PredictedMosfetVoltagesFrom(state, *d, t, previous);
      vbs = predicted.vbs;
      vgs = predicted.vgs;
      vds = predicted.vds;
    } else if (mode == kLoadTransientInit || mode == kLoadSmallSignal) {
      vbs = d->vbs;
      vgs = d->vgs;
      vds = d->vds;
    } else if (mode == kLoadFloat || (mode == kLoadInitFix && d->off == 0)) {
      const MosVoltages now = MosfetVoltagesIn(*d, state.solution, t);
      vbs = now.vbs;
      vgs = now.vgs;
      vds = now.vds;
      read_solution = true;
    } else {
      initial = true;
      if (mode == kLoadJunctionInit && d->off == 0) {
        const MosVoltages start = MosfetJunctionStart(state, *d, t, {-1.0, t * d->vth0, 0.0});
        vbs = start.vbs;
        vgs = start.vgs;
        vds = start.vds;
      }
    }

    double cdhat = 0.0, cbhat = 0.0;
    bool bypassed = false;
    int limited = 0;
    if (!initial) {
      // 2. A sign reversal of vds outside the operating point keeps the old voltages once.
      if (read_solution && transient) {
        if (vds * d->vds < 0.0) {
          if (d->reversalCount < 1) {
            vbs = d->vbs;
            vgs = d->vgs;
            vds = d->vds;
            d->reversalCount = 1;
          } else {
            d->reversalCount = 0;
          }
        } else {
          d->reversalCount = 0;
        }
      }
      // 3. Clamps.
      vbs = ClampTerminalVoltage(vbs);
      vgs = ClampTerminalVoltage(vgs);
      vds = ClampTerminalVoltage(vds);
      // 4. Predicted currents and bypass.
      const double vbd = vbs - vds;
      const double vgd = vgs - vds;
      const double vgdo = d->vgs - d->vds;
      const double delvbs = vbs - d->vbs;
      const double delvbd = vbd - d->vbd;
      const double delvgs = vgs - d->vgs;
      const double delvds = vds - d->vds;
      const double delvgd = vgd - vgdo;
      if (d->mode >= 0.0) {
        cdhat = d->cd - d->gbd * delvbd + d->gmbs * delvbs + d->gm * delvgs + d->gds * delvds;
      } else {
        cdhat = d->cd - (d->gbd - d->gmbs) * delvbd - d->gm * delvgd + d->gds * delvds;
      }
      cbhat = d->cbs + d->cbd + d->gbd * delvbd + d->gbs * delvbs;
      if (read_solution) {
        bypassed = MosfetBypassHolds(*d, vbs, vgs, vds, vbd, cbhat, cdhat, tol_b, state.vntol, state.abstol);
      }
      // Held in the same time point as the last load, which kept its stamp's sums and its
      // right-hand side's parts: a held load works its values out from the stored values,
      // charges and integration coefficients, the very ones the last load had or made, so they
      // are those sums and parts; only the channel current of an evaluation is its own, and the
      // held one is worked out once.
      if (bypassed && kept != kMosfetKeptNothing && mode == kLoadFloat && keeps_loads) {
        if (kept == kMosfetKeptEvaluation) d->keptRhs.channel = HeldChannelCurrent(*d);
        PassElements(state, ElementsOfMosfet(*d));
        AddMosfetStampAgain(d->stamp);
        AddMosfetRightHandSide(state.rightHandSide, gp, bp, dp, sp, d->keptRhs);
        if (kept != kMosfetKeptHeld) d->loadKept = kMosfetKeptHeld;
        if (list.flagB != 0) AddMosfetPowers(state, *d);
        continue;
      }
      // 5. Limiting.
      if (!bypassed && mode != kLoadSmallSignal) {
        const double von = t * d->von;
        double vgd_l = vgd;
        if (d->vds >= 0.0) {
          vgs = LimitMosfetGateVoltage(vgs, d->vgs, von);
          vds = LimitDrainSourceVoltage(vgs - vgd_l, d->vds);
        } else {
          vgd_l = LimitMosfetGateVoltage(vgd_l, vgdo, von);
          vds = -LimitDrainSourceVoltage(-(vgs - vgd_l), -d->vds);
          vgs = vgd_l + vds;
        }
        if (vds >= 0.0) {
          vbs = LimitMosJunctionVoltage(vbs, d->vbs, d->vt, d->sourceVcrit, limited);
        } else {
          const double vbd_l = LimitMosJunctionVoltage(vbd, d->vbd, d->vt, d->drainVcrit, limited);
          vbs = vbd_l + vds;
        }
      }
    }

    double cdrain = 0.0;
    double vbd = 0.0, vgd = 0.0, vgb = 0.0;
    double capgs = 0.0, capgd = 0.0, capgb = 0.0;
    if (bypassed) {
      vbs = d->vbs;
      vgs = d->vgs;
      vds = d->vds;
      vbd = d->vbd;
      vgd = vgs - vds;
      vgb = vgs - vbs;
      cdrain = d->mode * (d->cd + d->cbd);
      if (transient || transient_op) {
        capgs = q[kHalfGsGd] + q[kHalfGsGd + 1] + d->overlapGs;
        capgd = iq[kHalfGsGd] + iq[kHalfGsGd + 1] + d->overlapGd;
        capgb = q[kHalfGb] + q[kHalfGb + 1] + d->overlapGb;
        d->capgs = capgs;
        d->capgd = capgd;
        d->capgb = capgb;
      }
    } else {
      // 6. Bulk junction currents.
      vbd = vbs - vds;
      vgd = vgs - vds;
      vgb = vgs - vbs;
      const BulkJunction bs = BulkJunctionAt(vbs, d->sourceSatCur, d->vt, gmin, d->sourceJunctionExp);
      const BulkJunction bd = BulkJunctionAt(vbd, d->drainSatCur, d->vt, gmin, d->drainJunctionExp);
      double cbs = FloorJunctionCurrent(bs.current), gbs = bs.conductance;
      double cbd = FloorJunctionCurrent(bd.current), gbd = bd.conductance;

      // 7. The channel, in the direction that conducts.
      d->mode = vds < 0.0 ? -1.0 : 1.0;
      const bool normal = d->mode > 0.0;
      const double cvgs = normal ? vgs : vgd;
      const double cvbs = normal ? vbs : vbd;
      const double cvds = normal ? vds : -vds;
      MosChannel ch;
      switch (d->level) {
        case 2:
          ch = Mos2DrainCurrent(*d, cvgs, cvds, cvbs);
          break;
        case 3:
          ch = Mos3DrainCurrent(*d, cvgs, cvds, cvbs);
          break;
        default:
          ch = Level1Channel(*d, cvgs, cvds, cvbs);
          break;
      }
      cdrain = ch.cdrain;
      if (ch.condition != 0) d->condition = ch.condition;
      d->von = t * ch.von;
      d->vdsat = t * ch.vdsat;
      double cd = d->mode * cdrain - cbd;

      // 8. Bulk junction charges.
      if (charges_wanted) {
        double capbs = 0.0, capbd = 0.0;
        const double pb = mos.pb, mj = mos.mj, mjsw = mos.mjsw, tt = mos.tt;
        BulkCharge(vbs, d->czbs, d->czbssw, pb, mj, mjsw, mos.tDepCap, mos.f2s, mos.f3s, mos.f4s, tt, cbs,
                   gbs, q[kMosQbs], capbs);
        BulkCharge(vbd, d->czbd, d->czbdsw, pb, mj, mjsw, mos.tDepCap, mos.f2d, mos.f3d, mos.f4d, tt, cbd,
                   gbd, q[kMosQbd], capbd);
        d->capbs = capbs;
        d->capbd = capbd;
        if (transient) {
          if (mode == kLoadTransientInit) {
            for (const int at : {kMosQbd, kMosQbs}) q[at + 1] = q[at + 2] = q[at + 3] = q[at];
          }
          double geq = 0.0, ceq = 0.0;
          if (const int error = IntegrateChargeState(state, integration, capbd, d->stateIndex + kMosQbd, geq, ceq);
              error != kOk) {
            d->loadKept = kMosfetKeptNothing;
            return error;
          }
          gbd += geq;
          cbd += iq[kMosQbd];
          cd -= iq[kMosQbd];
          if (const int error = IntegrateChargeState(state, integration, capbs, d->stateIndex + kMosQbs, geq, ceq);
              error != kOk) {
            d->loadKept = kMosfetKeptNothing;
            return error;
          }
          gbs += geq;
          cbs += iq[kMosQbs];
          if (mode == kLoadTransientInit) {
            for (const int at : {kMosQbd, kMosQbs}) iq[at + 1] = iq[at];
          }
        }
      }

      // 9. Convergence test and store.
      if (!(d->off != 0 && (mode == kLoadInitFix || mode == kLoadSmallSignal)) && !initial) {
        TestMosfetConvergence(state, d, limited, cdhat, cd, cbhat, cbs + cbd);
      }
      d->vbs = vbs;
      d->vbd = vbd;
      d->vgs = vgs;
      d->vds = vds;
      d->cbs = cbs;
      d->gbs = gbs;
      d->cbd = cbd;
      d->gbd = gbd;
      d->cd = cd;
      d->gm = ch.gm;
      d->gds = ch.gds;
      d->gmbs = ch.gmbs;

      // 10. Gate capacitances and charges.
      if (charges_wanted) {
        MeyerHalves h;
        if (mos.oxideCap > 0.0) {
          h = normal ? MeyerHalvesAt(vgs, vgd, ch.von, ch.vdsat, mos.tPhi, mos.oxideCap)
                     : MeyerHalvesAt(vgd, vgs, ch.von, ch.vdsat, mos.tPhi, mos.oxideCap);
          if (!normal) std::swap(h.capgsHalf, h.capgdHalf);
        }
        if (mode == kLoadTransientInit) {
          // The first time point starts from the operating point's values.
          q[kHalfGsGd + 1] = q[kHalfGsGd];
          iq[kHalfGsGd + 1] = iq[kHalfGsGd];
          q[kHalfGb + 1] = q[kHalfGb];
        }
        q[kHalfGsGd] = h.capgsHalf;
        iq[kHalfGsGd] = h.capgdHalf;
        q[kHalfGb] = h.capgbHalf;
        if (transient_op || mode == kLoadSmallSignal) {
          capgs = 2.0 * h.capgsHalf + d->overlapGs;
          capgd = 2.0 * h.capgdHalf + d->overlapGd;
          capgb = 2.0 * h.capgbHalf + d->overlapGb;
        } else {
          capgs = h.capgsHalf + q[kHalfGsGd + 1] + d->overlapGs;
          capgd = h.capgdHalf + iq[kHalfGsGd + 1] + d->overlapGd;
          capgb = h.capgbHalf + q[kHalfGb + 1] + d->overlapGb;
        }
        d->capgs = capgs;
        d->capgd = capgd;
        d->capgb = capgb;
        if (mode == kLoadTransientInit || mode == kLoadPredictor) {
          if (mode == kLoadTransientInit) {
            for (const int at : {kMosQgs, kMosQgd, kMosQgb}) q[at + 1] = q[at + 2] = q[at];
          }
          const double f = state.predictorFactor;
          for (const int at : {kMosQgs, kMosQgd, kMosQgb}) q[at] = (1.0 + f) * q[at + 1] - f * q[at + 2];
        } else if (transient) {
          q[kMosQgs] = capgs * (vgs - d->lastVgs) + q[kMosQgs + 1];
          q[kMosQgd] = capgd * (vgd - (d->lastVgs - d->lastVds)) + q[kMosQgd + 1];
          q[kMosQgb] = capgb * (vgb - (d->lastVgs - d->lastVbs)) + q[kMosQgb + 1];
        } else {
          q[kMosQgs] = vgs * capgs;
          q[kMosQgd] = vgd * capgd;
          q[kMosQgb] = vgb * capgb;
        }
      }
    }

    // 11. Gate-charge integration.
    double gcgs = 0.0, gcgd = 0.0, gcgb = 0.0, ceqgs = 0.0, ceqgd = 0.0, ceqgb = 0.0;
    if (transient && mode != kLoadTransientInit) {
      double ceq = 0.0;
      const std::array<std::pair<double, int>, 3> gates = {{{capgs, kMosQgs}, {capgd, kMosQgd}, {capgb, kMosQgb}}};
      std::array<double, 3> g{};
      for (size_t i = 0; i < gates.size(); ++i) {
        const auto& [cap, at] = gates[i];
        if (cap == 0.0) iq[at] = 0.0;
        if (const int error = IntegrateChargeState(state, integration, cap, d->stateIndex + at, g[i], ceq);
            error != kOk) {
          d->loadKept = kMosfetKeptNothing;
          return error;
        }
      }
      gcgs = g[0];
      gcgd = g[1];
      gcgb = g[2];
      ceqgs = iq[kMosQgs] - gcgs * vgs;
      ceqgd = iq[kMosQgd] - gcgd * vgd;
      ceqgb = iq[kMosQgb] - gcgb * vgb;
    }
    if (mode == kLoadTransientInit) {
      for (const int at : {kMosQgs, kMosQgd, kMosQgb}) iq[at + 1] = iq[at + 2] = iq[at + 3] = iq[at];
    }

    // 12. Right-hand side.
    const double cbs = d->cbs, cbd = d->cbd, gbs = d->gbs, gbd = d->gbd, gm = d->gm, gds = d->gds,
                 gmbs = d->gmbs;
    const double ceqbs = t * (cbs - gbs * vbs);
    const double ceqbd = t * (cbd - gbd * vbd);
    const bool normal = d->mode > 0.0;
    const MosfetRightHandSideParts rhs_parts = {
        t * (ceqgs + ceqgb + ceqgd), ceqbs + ceqbd - t * ceqgb,  ceqbd, t * ceqgd, ceqbs, t * ceqgs,
        ChannelEquivalentCurrent(normal, t, cdrain, gds, gm, gmbs, vds, vgs, vbs, vgd, vbd)};
    AddMosfetRightHandSide(state.rightHandSide, gp, bp, dp, sp, rhs_parts);

    // 13. Matrix.
    const double xnrm = normal ? 1.0 : 0.0;
    const double xrev = normal ? 0.0 : 1.0;
    const double grds = mos.rds;
    const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance,
                 gB = d->bulkConductance;
    // Made where the stamp adds them: a fixed plan reads only some, and only those are formed.
    const auto values = [&] {
      return std::array<double, 32>{
          -grds, -grds, grds, grds, gD, gcgd + gcgs + gcgb + gG, -gG, -gG, gG, gS,
          gbd + gbs + gcgb + gB, -gB, -gB, gB,
          gD + gds + gbd + xrev * (gm + gmbs) + gcgd,
          gS + gds + gbs + xnrm * (gm + gmbs) + gcgs,
          -gD, -gcgb, -gcgd, -gcgs, -gS, -gbd, -gbs, -gds - xnrm * (gm + gmbs), -gD, -gcgb,
          (xnrm - xrev) * gm - gcgd, -(xnrm - xrev) * gm - gcgs, -gS, -gbd + (xnrm - xrev) * gmbs,
          -gbs - (xnrm - xrev) * gmbs, -gds - xrev * (gm + gmbs)};
    };
    PassElements(state, ElementsOfMosfet(*d));
    // All five are zero (+0 or -0): their bits but the sign are.
    const bool no_resistances = ((std::bit_cast<uint64_t>(grds) | std::bit_cast<uint64_t>(gD) |
                                  std::bit_cast<uint64_t>(gS) | std::bit_cast<uint64_t>(gG) |
                                  std::bit_cast<uint64_t>(gB)) << 1) == 0;
    switch (no_resistances ? d->stamp.fixedPlan : 0) {
      case 1:
        d->stamp.AddFixed<kMosfetGroundedSourcePlan>(values());
        break;
      case 2:
        d->stamp.AddFixed<kMosfetTiedSourcePlan>(values());
        break;
      case 3:
        d->stamp.AddFixed<kMosfetFourTerminalPlan>(values());
        break;
      default:
        d->stamp.Add(values(), no_resistances);
        break;
    }
    if (keeps_loads && (mode == kLoadFloat || mode == kLoadPredictor)) {
      d->keptRhs = rhs_parts;
      d->loadKept = bypassed ? kMosfetKeptHeld : kMosfetKeptEvaluation;
    } else if (kept != kMosfetKeptNothing) {
      d->loadKept = kMosfetKeptNothing;
    }

    // 14. Terminal currents, 15. power.
    if (!bypassed) {
      const double cqgs = iq[kMosQgs], cqgd = iq[kMosQgd], cqgb = iq[kMosQgb];
      const double cqbs = iq[kMosQbs], cqbd = iq[kMosQbd];
      if (list.flagA != 0) {
        d->ig = t * (cqgs + cqgd + cqgb);
        d->id = d->idCopy = t * (d->cd - cqgd + grds * vds);
        d->ib = t * (cbd + cbs - cqgb);
        d->is = -d->id - d->ig - d->ib;
      }
      if (list.flagB != 0) {
        double pd = std::fabs((cbd - cqbd) * vbd) + std::fabs((cbs - cqbs) * vbs) + grds * vds * vds +
                    std::fabs(vds * cdrain);
        if (gD != 0.0) pd += d->id * d->id / gD;
        if (gS != 0.0) pd += d->is * d->is / gS;
        if (gG != 0.0) pd += d->ig * d->ig / gG;
        if (gB != 0.0) pd += d->ib * d->ib / gB;
        d->powerDissipated = pd;
        d->powerStored = vbs * cqbs + vgs * cqgs + vgd * cqgd + vbd * cqbd + vgb * cqgb;
        if (pd > 0.1) d->condition = kFetConditionHot;
      }
    }
    if (list.flagB != 0) AddMosfetPowers(state, *d);
  }
  return kOk;
}

// The terminals through their resistances, the channel and the bulk junctions.
void MosfetDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& m = static_cast<const MosfetDevice&>(device);
  sink.Join(m.gateNode, m.gatePrimeNode);
  sink.Join(m.drainNode, m.drainPrimeNode);
  sink.Join(m.sourceNode, m.sourcePrimeNode);
  sink.Join(m.bulkNode, m.bulkPrimeNode);
  sink.Join(m.drainPrimeNode, m.sourcePrimeNode);
  sink.Join(m.drainPrimeNode, m.bulkPrimeNode);
  sink.Join(m.sourcePrimeNode, m.bulkPrimeNode);
  // A non-quasi-static BSIM3 device's charge node relaxes to zero through its gtau at DC.
  if (m.bsim3 != nullptr && m.bsim3->nqsNode > 0) sink.Join(m.bsim3->nqsNode, 0);
}

void MosfetDevice::NonConvergenceValues(int code, std::span<double, 4> values) const {
  if (code == kNonConvergenceMosJunction) {
    values[0] = vbs;
    values[1] = vbd;
    values[2] = sourceVcrit;
    values[3] = drainVcrit;
  } else if (code == kNonConvergenceMosBulk) {
    values[0] = cbs + cbd;
  } else if (code == kNonConvergenceMosDrain || code == kNonConvergenceMosDrainTotal) {
    values[0] = cd;
  } else {
    values[0] = vds;
  }
}
