/*
 * Computes junction FETs for each iteration of the operating point and transient, and adds their
 * linearised form to the matrix and right-hand side. Setup reserves the matrix elements; each load
 * then chooses the gate voltages, limits them, finds the junction, channel and charge currents and
 * stamps them. The device record carries voltages, currents and conductances from one iteration to
 * the next, and bypass, limiting and the convergence test all compare against it. Voltages are
 * multiplied by typeSign, so a P-channel device is computed as an N-channel one.
 */
#include "models/jfet.h"

#include <cmath>

#include "core/error_codes.h"
#include "core/real_complex_math.h"
#include "engine/convergence.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"
#include "engine/run_context.h"
#include "engine/state_integration.h"
#include "expr/expr_engine_values.h"
#include "models/fet_temperature.h"

namespace {


double VoltJfet(const std::vector<double>& v, int node) { return v[static_cast<size_t>(node)]; }

// The series conductances of the device's drain and source (0 without resistance).
double DrainConductanceJfet(const JfetDevice& j) { return j.model[jfet_slot::kRd] * j.area; }
double SourceConductanceJfet(const JfetDevice& j) { return j.model[jfet_slot::kRs] * j.area; }

struct GateJunction {
  double current;
  double conductance;
};

// Below -5 vt the exponential gives way to a line through the origin: g v = -csat + gmin v, the
// full reverse saturation current. The conductance there is a chord, not the slope, and stays
// positive because v is negative. With gmin = 0, csat = 1e-14 and v = -1, g is 1e-14 and the
// current -1e-14.
GateJunction GateJunctionAt(double v, double csat, double vt, double gmin) {
  if (v > -5.0 * vt) {
    const double e = SafeExp(v / vt);
    return {csat * (e - 1.0) + gmin * v, csat * e / vt + gmin};
  }
  const double g = -csat / v + gmin;
  return {g * v, g};
}

// Channel current with its derivatives: gm by vgs at constant vds, gds by vds at constant vgs. The
// defaults are the cut-off result.
struct DrainCurrent {
  double cdrain = 0.0;
  double gm = 0.0;
  double gds = 0.0;
  int condition = kFetConditionOff;
};

// The Shichman-Hodges drain current with channel-length modulation, normal mode for vds >= 0.
DrainCurrent JfetDrainCurrent(double vgs, double vgd, double vto, double beta, double lambda) {
  DrainCurrent d;
  const double vds = vgs - vgd;
  if (vds >= 0.0) {
    // With vto = -2, beta = 1e-3, lambda = 0 and vgs = 0, a vgd of -5 gives vds = 5 and vgst = 2:
    // saturated, cdrain = 4e-3. A vgd of -1 gives vds = 1, below vgst, and the linear formula
    // yields 1e-3 * 1 * (4 - 1) = 3e-3.
    const double vgst = vgs - vto;
    if (vgst <= 0.0) return d;
    const double betap = beta * (1.0 + lambda * vds);
    const double twob = 2.0 * betap;
    if (vgst <= vds) {
      d.cdrain = betap * vgst * vgst;
      d.gm = twob * vgst;
      d.gds = lambda * beta * vgst * vgst;
      d.condition = kFetConditionSaturated;
    } else {
      d.cdrain = betap * vds * (2.0 * vgst - vds);
      d.gm = twob * vds;
      d.gds = twob * (vgst - vds) + lambda * beta * vds * (2.0 * vgst - vds);
      d.condition = kFetConditionLinear;
    }
    return d;
  }
  // Inverse mode: vgd opens the channel and the current is negative, but gm and gds stay
  // derivatives by vgs and vds. Since vgd = vgs - vds, raising vds lowers vgdt, which is why gds
  // in saturation contains -gm, a positive term.
  const double vgdt = vgd - vto;
  if (vgdt <= 0.0) return d;
  const double betap = beta * (1.0 - lambda * vds);
  const double twob = 2.0 * betap;
  if (vgdt <= -vds) {
    d.cdrain = -betap * vgdt * vgdt;
    d.gm = -twob * vgdt;
    d.gds = lambda * beta * vgdt * vgdt - d.gm;
    d.condition = kFetConditionSaturated;
  } else {
    d.cdrain = betap * vds * (2.0 * vgdt + vds);
    d.gm = twob * vds;
    d.gds = twob * vgdt - lambda * beta * vds * (2.0 * vgdt + vds);
    d.condition = kFetConditionLinear;
  }
  return d;
}

}  // namespace

// The pairs are reserved in the order in which LoadJfets takes them, under the same tests of the
// series conductances. Change both lists together.
int SetupJfets(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* j = static_cast<JfetDevice*>(node);
    state.BeginDevice(j);
    const int g = j->gateNode, d = j->drainNode, s = j->sourceNode, dp = j->drainPrime,
              sp = j->sourcePrime;
    ElementPattern p;
    auto add = [&](int row, int column) { p.at[static_cast<size_t>(p.count++)] = {row, column}; };
    if (DrainConductanceJfet(*j) > 0.0) {
      add(d, dp);
      add(dp, d);
      add(d, d);
    }
    if (SourceConductanceJfet(*j) > 0.0) {
      add(s, sp);
      add(sp, s);
      add(s, s);
    }
    if (const int error = ReservePattern(state, p); error != kOk) return error;
    ElementPattern core;
    for (const auto& [row, column] : {std::array<int, 2>{g, dp}, {g, sp}, {dp, g}, {dp, sp}, {sp, g},
                                      {sp, dp}, {g, g}, {dp, dp}, {sp, sp}}) {
      core.at[static_cast<size_t>(core.count++)] = {row, column};
    }
    if (const int error = ReservePattern(state, core); error != kOk) return error;
  }
  return kOk;
}

int LoadJfets(EngineState& state, DeviceList& list) {
  const LoadFlags& flags = state.flags;
  const int mode = state.EngineInitMode;
  const double gmin = state.run.expr.values.gmin;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* j = static_cast<JfetDevice*>(node);
    state.BeginDevice(j);
    const double* m = j->model;
    const double t = j->typeSign;
    const int g = j->gateNode, dp = j->drainPrime, sp = j->sourcePrime;
    const double beta = m[jfet_slot::kBeta] * j->area;
    const double csat = m[jfet_slot::kIs] * j->area;
    const double gdpr = DrainConductanceJfet(*j);
    const double gspr = SourceConductanceJfet(*j);
    const double vt = m[jfet_slot::kVt];
    const double vto = m[jfet_slot::kVto];
    const std::vector<double>& x = state.solution;

    // 1. Junction voltages by the load mode.
    double vgs = 0.0, vgd = 0.0;
    bool iterate = false;
    // In this mode a device marked off is held at zero gate voltages and left out of the
    // convergence test.
    const bool off_fix = mode == kLoadInitFix && j->off != 0;
    if (mode == kLoadFloat || (mode == kLoadInitFix && j->off == 0)) {
      vgs = t * (VoltJfet(x, g) - VoltJfet(x, sp));
      vgd = t * (VoltJfet(x, g) - VoltJfet(x, dp));
      iterate = true;
    } else if (mode == kLoadPredictor) {
      // Extrapolates from the last two time points as v1 + f (v1 - v2): with f = 1, 0.6 V after
      // 0.5 V gives 0.7 V. The record first takes the newer point's voltages, so limiting measures
      // the step from there.
      const std::vector<double>& v1 = state.newerTimePoint;
      const std::vector<double>& v2 = state.olderTimePoint;
      const double f = state.predictorFactor;
      j->vgs = t * (VoltJfet(v1, g) - VoltJfet(v1, sp));
      j->vgd = t * (VoltJfet(v1, g) - VoltJfet(v1, dp));
      vgs = (1.0 + f) * j->vgs - f * t * (VoltJfet(v2, g) - VoltJfet(v2, sp));
      vgd = (1.0 + f) * j->vgd - f * t * (VoltJfet(v2, g) - VoltJfet(v2, dp));
      iterate = true;
    } else if (mode == kLoadJunctionInit) {
      // Start values are the initial conditions if they are in use, otherwise -1 V on both
      // junctions, which reverse-biases the gate and makes vds 0. A device marked off starts at 0.
      if (flags.transientOpWithUic) {
        vgs = t * j->icVgs;
        vgd = vgs - t * j->icVds;
      } else if (j->off == 0) {
        vgs = vgd = -1.0;
      }
    } else if (mode != kLoadInitFix) {
      vgs = j->vgs;
      vgd = j->vgd;
    }

    // 2. Bypass, 3. limiting.
    int check = 1;
    double cghat = 0.0, cdhat = 0.0;
    bool bypassed = false;
    if (iterate) {
      const double delvgs = vgs - j->vgs;
      const double delvgd = vgd - j->vgd;
      const double delvds = delvgs - delvgd;
      // Predicts the gate and drain currents at the new voltages from the stored conductances. ggd
      // enters cdhat with a minus sign because cd is cdrain - cgd.
      cghat = j->cg + j->ggd * delvgd + j->ggs * delvgs;
      cdhat = j->cd + j->gm * delvgs + j->gds * delvds - j->ggd * delvgd;
      // The predictor pass is never bypassed, since bypass skips the charge integration that a new
      // time point needs.
      if (mode != kLoadPredictor && WithinVoltageTolerance(state, vgs, j->vgs) &&
          WithinVoltageTolerance(state, vgd, j->vgd) && WithinCurrentTolerance(state, cghat, j->cg) &&
          WithinCurrentTolerance(state, cdhat, j->cd)) {
        bypassed = true;
      } else {
        LimitJunctionVoltage(vgs, j->vgs, vt, m[jfet_slot::kVcrit], check);
        // A flag of its own keeps the gate-drain result from overwriting a limiting already found
        // at gate-source.
        int check_gd = 1;
        LimitJunctionVoltage(vgd, j->vgd, vt, m[jfet_slot::kVcrit], check_gd);
        if (check_gd == 1) check = 1;
        LimitFetVoltage(vgs, j->vgs, vto);
        LimitFetVoltage(vgd, j->vgd, vto);
      }
    }

    double cdrain = 0.0, iqgs = 0.0, iqgd = 0.0;
    double cg = 0.0, cd = 0.0, cgs = 0.0, cgd = 0.0, ggs = 0.0, ggd = 0.0, gm = 0.0, gds = 0.0;
    double cgs0 = 0.0, cgd0 = 0.0;
    if (bypassed) {
      vgs = j->vgs;
      vgd = j->vgd;
      cg = j->cg;
      cd = j->cd;
      cgs = j->cgs;
      cgd = j->cgd;
      gm = j->gm;
      gds = j->gds;
      ggs = j->ggs;
      ggd = j->ggd;
    } else {
      // 4. Gate junctions, 5. drain current.
      const GateJunction gs = GateJunctionAt(vgs, csat, vt, gmin);
      const GateJunction gd = GateJunctionAt(vgd, csat, vt, gmin);
      // cgs0 and cgd0 keep the pure junction currents for the terminal currents and the power; cgs
      // and cgd receive the charge currents later.
      cgs = cgs0 = gs.current;
      ggs = gs.conductance;
      cgd = cgd0 = gd.current;
      ggd = gd.conductance;
      cg = cgs + cgd;
      const DrainCurrent dc = JfetDrainCurrent(vgs, vgd, vto, beta, m[jfet_slot::kLambda]);
      cdrain = dc.cdrain;
      gm = dc.gm;
      gds = dc.gds;
      j->condition = dc.condition;
      cd = cdrain - cgd;

      // 6. Charges.
      if (flags.chargesWanted || mode == kLoadSmallSignal || flags.transientOpWithUic) {
        // The gate-source state starts at offset 0 and the gate-drain state at offset 4, each with
        // the present value first and the previous one second.
        double* q = &state.charges[static_cast<size_t>(j->stateIndex)];
        double* iq = &state.chargeCurrents[static_cast<size_t>(j->stateIndex)];
        double capgs = 0.0, capgd = 0.0;
        ComputeDepletionCharge({vgs, m[jfet_slot::kPb], m[jfet_slot::kM], 0.0, 0.0, m[jfet_slot::kCgs] * j->area, 0.0, m[jfet_slot::kFc], m[jfet_slot::kS1],
                                m[jfet_slot::kS2], m[jfet_slot::kS3]},
                               q[0], capgs, false);
        ComputeDepletionCharge({vgd, m[jfet_slot::kPb], m[jfet_slot::kM], 0.0, 0.0, m[jfet_slot::kCgd] * j->area, 0.0, m[jfet_slot::kFc], m[jfet_slot::kS1],
                                m[jfet_slot::kS2], m[jfet_slot::kS3]},
                               q[4], capgd, false);
        // A small-signal load stores the capacitances for the AC stamps but integrates nothing. An
        // operating point with initial conditions computes the charges and does neither.
        if (mode == kLoadSmallSignal || !flags.transientOpWithUic) {
          j->capgs = capgs;
          j->capgd = capgd;
        }
        if (mode != kLoadSmallSignal && !flags.transientOpWithUic) {
          // The first transient point has no past, so its charges, and after the integration its
          // charge currents, are copied into the previous slots.
          if (mode == kLoadTransientInit) {
            q[1] = q[0];
            q[5] = q[4];
          }
          double geq = 0.0, ceq = 0.0;
          if (const int error = IntegrateChargeState(state, capgs, j->stateIndex, geq, ceq); error != kOk) {
            return error;
          }
          iqgs = iq[0];
          ggs += geq;
          cg += iqgs;
          if (const int error = IntegrateChargeState(state, capgd, j->stateIndex + 4, geq, ceq);
              error != kOk) {
            return error;
          }
          iqgd = iq[4];
          ggd += geq;
          cg += iqgd;
          cd -= iqgd;
          if (mode == kLoadTransientInit) {
            iq[1] = iq[0];
            iq[5] = iq[4];
          }
        }
      }

      // 7. Convergence test and store.
      if (!off_fix) {
        if (check == 1) {
          ++state.NonConvergenceCount;
          RecordNonConvergence(state, j, kNonConvergenceJfetJunction, 0.0);
        } else if (CountCurrentNonConvergence(state, cghat, cg) != 0) {
          RecordNonConvergence(state, j, kNonConvergenceJfetGate, cghat);
        } else if (state.NonConvergenceCount == 0 && CountCurrentNonConvergence(state, cdhat, cd) != 0) {
          RecordNonConvergence(state, j, kNonConvergenceJfetDrain, cdhat);
        }
      }
      j->vgs = vgs;
      j->vgd = vgd;
      j->cg = cg;
      j->cd = cd;
      j->cgs = cgs;
      j->cgd = cgd;
      j->gm = gm;
      j->gds = gds;
      j->ggs = ggs;
      j->ggd = ggd;
      cgs += iqgs;
      cgd += iqgd;
      // The three currents sum to zero and leave out the charge currents. idCopy survives
      // ComputeJfetAcCurrents, which overwrites id, and feeds the noise.
      if (list.flagA != 0) {
        j->id = j->idCopy = t * (cdrain - cgd0);
        j->ig = t * (cgd0 + cgs0);
        j->is = t * (-cdrain - cgs0);
      }
    }

    // 8. Stamp.
    const double vds = vgs - vgd;
    // What remains of each current after conductance times voltage goes to the right-hand side as
    // a constant source. The factor t restores the real polarity; the conductances need none,
    // because the sign would enter twice and cancel.
    const double ceqgd = t * (cgd - ggd * vgd);
    const double ceqgs = t * (cgs - ggs * vgs);
    const double cdreq = t * ((cd + cgd) - gds * vds - gm * vgs);
    std::vector<double>& rhs = state.rightHandSide;
    rhs[static_cast<size_t>(g)] += -ceqgs - ceqgd;
    rhs[static_cast<size_t>(dp)] += ceqgd - cdreq;
    rhs[static_cast<size_t>(sp)] += cdreq + ceqgs;
    const int d = j->drainNode, s = j->sourceNode;
    if (gdpr > 0.0) {
      state.TakeElement(d, dp) -= gdpr;
      state.TakeElement(dp, d) -= gdpr;
      state.TakeElement(d, d) += gdpr;
    }
    if (gspr > 0.0) {
      state.TakeElement(s, sp) -= gspr;
      state.TakeElement(sp, s) -= gspr;
      state.TakeElement(s, s) += gspr;
    }
    state.TakeElement(g, dp) -= ggd;
    state.TakeElement(g, sp) -= ggs;
    state.TakeElement(dp, g) += gm - ggd;
    state.TakeElement(dp, sp) -= gds + gm;
    state.TakeElement(sp, g) -= ggs + gm;
    state.TakeElement(sp, dp) -= gds;
    state.TakeElement(g, g) += ggd + ggs;
    // The series conductances complete the diagonals of the inner nodes here, so that each row of
    // the whole stamp sums to zero.
    state.TakeElement(dp, dp) += gdpr + gds + ggd;
    state.TakeElement(sp, sp) += gspr + gds + gm + ggs;

    // 9. Power and condition.
    if (list.flagB != 0) {
      // A bypassed device keeps the power of its last full evaluation and still counts in the
      // totals.
      if (!bypassed) {
        j->pd = std::fabs(cgs0 * vgs) + std::fabs(vds * cdrain) + std::fabs(cgd0 * vgd);
        if (gdpr != 0.0) j->pd += j->id * j->id / gdpr;
        if (gspr != 0.0) j->pd += j->is * j->is / gspr;
        j->ps = vgs * iqgs + vgd * iqgd;
      }
      state.powerDissipated += j->pd;
      state.powerStored += j->ps;
      // Above 0.1 W the hot condition replaces the operating region.
      if (j->pd > 0.1) j->condition = kFetConditionHot;
    }
  }
  return kOk;
}

// The terminals through their resistances, the channel and the gate junctions.
void JfetDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& j = static_cast<const JfetDevice&>(device);
  sink.Join(j.drainNode, j.drainPrime);
  sink.Join(j.sourceNode, j.sourcePrime);
  sink.Join(j.drainPrime, j.sourcePrime);
  sink.Join(j.gateNode, j.drainPrime);
  sink.Join(j.gateNode, j.sourcePrime);
}

// Fills the first value only; the junction reason gets the drain current, like the drain reason.
void JfetDevice::NonConvergenceValues(int code, std::span<double, 4> values) const {
  values[0] = code == kNonConvergenceJfetGate ? cg : cd;
}
