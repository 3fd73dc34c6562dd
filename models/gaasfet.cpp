/*
 * Turns GaAs MESFETs into conductances and current sources in the circuit matrix for the DC and
 * transient solves. SetupGasfets reserves the matrix elements that LoadGaAsFets later fills, so it
 * has to run first. A load picks the two junction voltages, limits them, evaluates diodes, channel
 * and charges, and stamps the result. The device record keeps the last evaluation: the next load
 * measures its changes from it, and a device that has barely moved is stamped from it again.
 * Voltages are held multiplied by typeSign, so one set of equations serves both polarities.
 */
#include "models/gaasfet.h"

#include <array>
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
#include "models/jfet.h"

namespace {


// Offsets from stateIndex into both charges and chargeCurrents. The present value sits at the
// offset and the previous time point's at the offset plus one.
constexpr int kQgs = 0, kQgd = 4, kQds = 8;

double VoltGaasfet(const std::vector<double>& v, int node) { return v[static_cast<size_t>(node)]; }

// The gate value is used without the area factor that scales the drain and source. A zero means no
// series element is reserved or stamped.
double GateConductance(const GasfetDevice& g) { return g.model[gasfet_slot::kRg]; }
double DrainConductance(const GasfetDevice& g) { return g.model[gasfet_slot::kRd] * g.area; }
double SourceConductance(const GasfetDevice& g) { return g.model[gasfet_slot::kRs] * g.area; }

// Truncates, so 2.9 counts as level 2 and 0.5 as level 0, which takes the level 3 drain current.
int Level(const double* m) { return static_cast<int>(std::trunc(m[gasfet_slot::kLevel])); }

// The total gate charge q with its partial derivatives, ca by the first voltage and cb by the
// second.
struct StatzCharge {
  double q = 0.0, ca = 0.0, cb = 0.0;
};

// The Statz gate charge at (va, vb) and its two capacitances.
StatzCharge StatzChargeAt(const double* m, double area, double va, double vb) {
  const double cgs = m[gasfet_slot::kCgs] * area;
  const double cgd = m[gasfet_slot::kCgd] * area;
  const double vto = m[gasfet_slot::kVto];
  const double vbi = m[gasfet_slot::kVbi];
  const double vmax = m[gasfet_slot::kVmax];
  const double inv_alpha = 1.0 / m[gasfet_slot::kAlpha];
  // Smooth maximum (ve1) and minimum (ve2) of the two voltages, rounded over a width of 1/ALPHA,
  // which also keeps r above zero. With va = 0, vb = -2.4 and 1/ALPHA = 0.7, r is 2.5, ve1 is 0.05
  // and ve2 is -2.45.
  const double r = std::sqrt((va - vb) * (va - vb) + inv_alpha * inv_alpha);
  const double ve1 = (va + vb + r) / 2.0;
  const double ve2 = ve1 - r;
  const double rn = std::sqrt((ve1 - vto) * (ve1 - vto) + m[gasfet_slot::kVdelta] * m[gasfet_slot::kVdelta]);
  // The same smoothing against the threshold: far below vto, vn settles at vto and the cgs term
  // stops changing.
  double vn = (ve1 + vto + rn) / 2.0;
  double ext = 0.0;
  if (vn >= vmax) {
    // Beyond vmax the charge goes on as a straight line with the slope it has at vmax, since the
    // square root below would fall to zero as vn reached vbi.
    ext = (vn - vmax) / std::sqrt(1.0 - vmax / vbi);
    vn = vmax;
  }
  const double s = std::sqrt(1.0 - vn / vbi);
  StatzCharge out;
  out.q = cgs * (2.0 * vbi * (1.0 - s) + ext) + cgd * ve2;
  // Chain rule factors: p is the slope of vn by ve1, c_plus that of ve1 by va, and c_minus that of
  // ve1 by vb. For ve2 the last two change places.
  const double p = (1.0 + (ve1 - vto) / rn) / 2.0;
  const double c = (va - vb) / r;
  const double c_plus = (1.0 + c) / 2.0;
  const double c_minus = c_plus - c;
  out.ca = cgs / s * p * c_plus + cgd * c_minus;
  out.cb = cgs / s * p * c_minus + cgd * c_plus;
  return out;
}

}  // namespace

// Expects vds >= 0, so the caller swaps drain and source otherwise, and a beta already scaled by
// area. Each branch returns exact derivatives of its own current formula.
GasfetChannel GasfetDrainCurrent(const double* m, double beta, double vgs, double vds) {
  GasfetChannel ch;
  const int level = Level(m);
  const double lambda = m[gasfet_slot::kLambda];
  const double alpha = m[gasfet_slot::kAlpha];
  // Outside levels 1 and 2 the threshold drops as vds rises: with VTO = -2, GAMMA = 0.1 and vds =
  // 3 it is -2.3, so vgs = -1 gives vgst = 1.3.
  const double vgst = level >= 3 || level <= 0 ? vgs - (m[gasfet_slot::kVto] - m[gasfet_slot::kGamma] * vds) : vgs - m[gasfet_slot::kVto];
  // Cutoff returns zero current and conductances. It also keeps the level 3 code from dividing by
  // a zero vgst or raising a negative one to a power.
  if (vgst <= 0.0) {
    ch.condition = kFetConditionOff;
    return ch;
  }
  if (level == 1) {
    const double k = beta * (1.0 + lambda * vds) * vgst * vgst;
    const double e = SafeExp(alpha * vds);
    const double ei = SafeExp(-alpha * vds);
    // th is tanh(ALPHA vds) and sh its sech, whose square is the slope of tanh needed for gds.
    const double th = (e - ei) / (e + ei);
    const double sh = 2.0 / (e + ei);
    ch.idrain = k * th;
    ch.gm = 2.0 * beta * (1.0 + lambda * vds) * vgst * th;
    ch.gds = lambda * beta * vgst * vgst * th + k * alpha * sh * sh;
    ch.condition = kFetConditionOn;
    return ch;
  }
  if (level == 2) {
    const double den = 1.0 + m[gasfet_slot::kB] * vgst;
    ch.idrain = beta * (1.0 + lambda * vds) * vgst * vgst / den;
    // The derivative of vgst^2 / den is vgst (den + 1) / den^2, because den itself grows with
    // vgst.
    ch.gm = beta * (1.0 + lambda * vds) * vgst * (den + 1.0) / (den * den);
    if (vds >= 3.0 / alpha) {
      ch.gds = lambda * beta * vgst * vgst / den;
      ch.condition = kFetConditionSaturated;
    } else {
      const double a = 1.0 - alpha * vds / 3.0;
      const double kt = 1.0 - a * a * a;
      ch.idrain *= kt;
      ch.gm *= kt;
      ch.gds = beta * vgst * vgst / den * (lambda * kt + alpha * a * a * (1.0 + lambda * vds));
      ch.condition = kFetConditionLinear;
    }
    return ch;
  }
  // Level 3 (any other level).
  double kt = 1.0, dkt = 0.0;
  if (vds < 3.0 / alpha) {
    const double a = 1.0 - alpha * vds / 3.0;
    kt = 1.0 - a * a * a;
    dkt = alpha * a * a;
    ch.condition = kFetConditionLinear;
  } else {
    ch.condition = kFetConditionSaturated;
  }
  const double q = m[gasfet_slot::kQ];
  const double gamma = m[gasfet_slot::kGamma];
  const double delta = m[gasfet_slot::kDelta];
  const double vq = std::pow(vgst, q);
  const double i0 = beta * vq * kt;
  const double gm0 = q * i0 / vgst;
  // vds acts through the knee (dkt) and through the threshold shift (gamma). At vds = 0 kt is
  // zero, so the second form avoids dividing by it and still yields the finite slope beta vq dkt.
  const double gds0 = kt != 0.0 ? (dkt / kt + gamma * q / vgst) * i0 : gamma * q * i0 / vgst + beta * vq * dkt;
  // The DELTA term lowers the current as vds times i0 grows. Since den depends on i0, both
  // conductances below need the quotient rule.
  const double den = 1.0 + delta * vds * i0;
  ch.idrain = i0 / den;
  ch.gm = gm0 / den - delta * vds * i0 * gm0 / (den * den);
  ch.gds = gds0 / den - delta * i0 * (vds * gds0 + i0) / (den * den);
  return ch;
}

int SetupGasfets(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* g = static_cast<GasfetDevice*>(node);
    state.BeginDevice(g);
    const int gn = g->gateNode, dn = g->drainNode, sn = g->sourceNode;
    const int gp = g->gatePrime, dp = g->drainPrime, sp = g->sourcePrime;
    auto series = [&](double conductance, int outer, int inner) {
      if (conductance == 0.0) return kOk;
      // The inner node's diagonal is left out here because the list further down reserves it for
      // every device.
      for (const auto& [row, column] : {std::array<int, 2>{outer, inner}, {inner, outer}, {outer, outer}}) {
        if (const int error = ReserveMatrixElement(state, row, column); error != kOk) return error;
      }
      return kOk;
    };
    if (const int error = series(GateConductance(*g), gn, gp); error != kOk) return error;
    if (const int error = series(DrainConductance(*g), dn, dp); error != kOk) return error;
    if (const int error = series(SourceConductance(*g), sn, sp); error != kOk) return error;
    // The load takes its elements in this same sequence, including the skipped zero conductances;
    // keep the two in step.
    for (const auto& [row, column] : {std::array<int, 2>{gp, dp}, {gp, sp}, {dp, gp}, {dp, sp}, {sp, gp},
                                      {sp, dp}, {gp, gp}, {dp, dp}, {sp, sp}}) {
      if (const int error = ReserveMatrixElement(state, row, column); error != kOk) return error;
    }
  }
  return kOk;
}

// Lack of convergence is only counted and recorded. The error return is for a failed charge
// integration.
int LoadGaAsFets(EngineState& state, DeviceList& list) {
  const LoadFlags& flags = state.flags;
  const int mode = state.EngineInitMode;
  const double gmin = state.run.expr.values.gmin;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* g = static_cast<GasfetDevice*>(node);
    state.BeginDevice(g);
    const double* m = g->model;
    const double t = g->typeSign;
    const int gp = g->gatePrime, dp = g->drainPrime, sp = g->sourcePrime;
    const double beta = m[gasfet_slot::kBeta] * g->area;
    const double csat = m[gasfet_slot::kIs] * g->area;
    const double gdpr = DrainConductance(*g), gspr = SourceConductance(*g), ggpr = GateConductance(*g);
    const double vtn = m[gasfet_slot::kN] * m[gasfet_slot::kVt];
    const double vto = m[gasfet_slot::kVto];
    const std::vector<double>& x = state.solution;

    // 1. Voltages by the load mode.
    double vgs = 0.0, vgd = 0.0;
    bool iterate = false;
    if (mode == kLoadSmallSignal || mode == kLoadTransientInit) {
      vgs = g->vgs;
      vgd = g->vgd;
    } else if (mode == kLoadJunctionInit) {
      if (flags.transientOpWithUic) {
        vgs = t * g->icVgs;
        vgd = vgs - t * g->icVds;
      } else if (g->off == 0) {
        // Both junctions start one volt in reverse with vds = 0, while an OFF device keeps zero
        // for both.
        vgs = vgd = -1.0;
      }
    } else if (mode == kLoadInitFix && g->off != 0) {
      // An OFF device starts from zero.
    } else if (mode == kLoadPredictor) {
      const std::vector<double>& v1 = state.newerTimePoint;
      const std::vector<double>& v2 = state.olderTimePoint;
      const double f = state.predictorFactor;
      // The record is reset to the newer time point, so limiting starts from there. The trial
      // value extrapolates from two points: f = 0.5 with -1 after -1.2 gives -0.9.
      g->vgs = t * (VoltGaasfet(v1, gp) - VoltGaasfet(v1, sp));
      g->vgd = t * (VoltGaasfet(v1, gp) - VoltGaasfet(v1, dp));
      vgs = (1.0 + f) * g->vgs - f * t * (VoltGaasfet(v2, gp) - VoltGaasfet(v2, sp));
      vgd = (1.0 + f) * g->vgd - f * t * (VoltGaasfet(v2, gp) - VoltGaasfet(v2, dp));
    } else {
      vgs = t * (VoltGaasfet(x, gp) - VoltGaasfet(x, sp));
      vgd = t * (VoltGaasfet(x, gp) - VoltGaasfet(x, dp));
      // Only voltages taken from the present solution may lead to a bypass.
      iterate = true;
    }

    // 2. Bypass.
    const double delvgs = vgs - g->vgs;
    const double delvgd = vgd - g->vgd;
    // Currents foretold from the stored slopes before any limiting. They serve the bypass here and
    // the convergence test in step 7.
    const double cghat = g->cg + g->ggs * delvgs + g->ggd * delvgd;
    const double cdhat = g->cd + g->gm * delvgs + g->gds * (delvgs - delvgd) - g->ggd * delvgd;
    const bool bypassed = iterate && WithinVoltageTolerance(state, vgs, g->vgs) &&
                          WithinVoltageTolerance(state, vgd, g->vgd) &&
                          WithinCurrentTolerance(state, cghat, g->cg) && WithinCurrentTolerance(state, cdhat, g->cd);

    // Starting from the stored values lets a bypassed device reach the stamp without any
    // evaluation.
    double cg = g->cg, cd = g->cd, cgs = g->cgs, cgd = g->cgd, ggs = g->ggs, ggd = g->ggd, gm = g->gm,
           gds = g->gds;
    double idrain = 0.0, iqgs = 0.0, iqgd = 0.0, iqds = 0.0;
    if (bypassed) {
      vgs = g->vgs;
      vgd = g->vgd;
    } else {
      // 3. Limiting.
      int check = 1;
      LimitJunctionVoltage(vgs, g->vgs, vtn, m[gasfet_slot::kVcrit], check);
      int check_gd = 1;
      LimitJunctionVoltage(vgd, g->vgd, vtn, m[gasfet_slot::kVcrit], check_gd);
      // One flag at 1 on either junction is enough for step 7 to count the device as not
      // converged. The FET limiting that follows sets no flag.
      if (check_gd == 1) check = 1;
      LimitFetVoltage(vgs, g->vgs, vto);
      LimitFetVoltage(vgd, g->vgd, vto);
      const double vds = vgs - vgd;

      // 4. Gate junctions.
      auto junction = [&](double v, double& i, double& gj) {
        if (v > -5.0 * vtn) {
          const double e = SafeExp(v / vtn);
          i = csat * (e - 1.0) + gmin * v;
          gj = csat * e / vtn + gmin;
        } else {
          // Deep in reverse the current is -csat plus the gmin term, and gj is the chord i / v
          // rather than the slope. v is negative here, so the division holds.
          gj = -csat / v + gmin;
          i = gj * v;
        }
      };
      junction(vgs, cgs, ggs);
      junction(vgd, cgd, ggd);
      cg = cgs + cgd;

      // 5. Drain current, mirrored in inverse mode.
      if (vds >= 0.0) {
        const GasfetChannel ch = GasfetDrainCurrent(m, beta, vgs, vds);
        idrain = ch.idrain;
        gm = ch.gm;
        gds = ch.gds;
        g->condition = ch.condition;
      } else {
        const GasfetChannel ch = GasfetDrainCurrent(m, beta, vgd, -vds);
        idrain = -ch.idrain;
        // The current is -f(vgd, -vds) with vgd = vgs - vds, and the stamp needs its slopes by vgs
        // and vds. A swapped gm of 2 and gds of 0.1 therefore become -2 and 2.1.
        gm = -ch.gm;
        gds = ch.gm + ch.gds;
        g->condition = ch.condition;
      }
      cd = idrain - cgd;

      // 6. Charges.
      if (flags.chargesWanted || mode == kLoadSmallSignal || flags.transientOpWithUic) {
        double* q = &state.charges[static_cast<size_t>(g->stateIndex)];
        double* iq = &state.chargeCurrents[static_cast<size_t>(g->stateIndex)];
        double capgs = 0.0, capgd = 0.0;
        if (Level(m) == 1) {
          ComputeDepletionCharge({vgs, m[gasfet_slot::kVbi], m[gasfet_slot::kM], 0.0, 0.0, m[gasfet_slot::kCgs] * g->area, 0.0, m[gasfet_slot::kFc], m[gasfet_slot::kS1], m[gasfet_slot::kS2],
                                  m[gasfet_slot::kS3]},
                                 q[kQgs], capgs, false);
          ComputeDepletionCharge({vgd, m[gasfet_slot::kVbi], m[gasfet_slot::kM], 0.0, 0.0, m[gasfet_slot::kCgd] * g->area, 0.0, m[gasfet_slot::kFc], m[gasfet_slot::kS1], m[gasfet_slot::kS2],
                                  m[gasfet_slot::kS3]},
                                 q[kQgd], capgd, false);
        } else {
          const double vgs1 = t * (VoltGaasfet(state.newerTimePoint, gp) - VoltGaasfet(state.newerTimePoint, sp));
          const double vgd1 = t * (VoltGaasfet(state.newerTimePoint, gp) - VoltGaasfet(state.newerTimePoint, dp));
          const StatzCharge qa = StatzChargeAt(m, g->area, vgs, vgd);
          const StatzCharge qb = StatzChargeAt(m, g->area, vgs1, vgd);
          const StatzCharge qc = StatzChargeAt(m, g->area, vgs, vgd1);
          const StatzCharge qd = StatzChargeAt(m, g->area, vgs1, vgd1);
          capgs = qa.ca;
          capgd = qa.cb;
          if (mode == kLoadTransientInit) {
            q[kQgs + 1] = qa.q;
            q[kQgd + 1] = qa.q;
          }
          // The Statz charge depends on both voltages, so its change is split by averaging the two
          // orders of moving them. With totals qa = 10, qb = 7, qc = 8 and qd = 6, gate-source
          // gets 2.5 and gate-drain 1.5, together the full change of 4.
          q[kQgs] = q[kQgs + 1] + (qa.q - qb.q + qc.q - qd.q) / 2.0;
          q[kQgd] = q[kQgd + 1] + (qa.q - qc.q + qb.q - qd.q) / 2.0;
        }
        const double capds = m[gasfet_slot::kCds] * g->area;
        q[kQds] = vds * capds;
        if (mode == kLoadSmallSignal || !flags.transientOpWithUic) {
          // Kept for the small-signal analysis, which reads these capacitances from the record.
          g->capgs = capgs;
          g->capgd = capgd;
          g->capds = capds;
        }
        if (mode != kLoadSmallSignal && !flags.transientOpWithUic && flags.chargesWanted) {
          if (mode == kLoadTransientInit) {
            // With no earlier point, the previous charge is set equal to the present one before
            // integrating, so the first step sees no change.
            for (const int at : {kQgs, kQgd, kQds}) q[at + 1] = q[at];
          }
          double geq = 0.0, ceq = 0.0;
          if (const int error = IntegrateChargeState(state, capgs, g->stateIndex + kQgs, geq, ceq); error != kOk) {
            return error;
          }
          iqgs = iq[kQgs];
          ggs += geq;
          cg += iqgs;
          cgs += iqgs;
          if (const int error = IntegrateChargeState(state, capgd, g->stateIndex + kQgd, geq, ceq); error != kOk) {
            return error;
          }
          iqgd = iq[kQgd];
          ggd += geq;
          cg += iqgd;
          // Gate-drain charge current enters at the gate and leaves at the drain, hence the
          // opposite signs in cg and cd.
          cd -= iqgd;
          cgd += iqgd;
          if (const int error = IntegrateChargeState(state, capds, g->stateIndex + kQds, geq, ceq); error != kOk) {
            return error;
          }
          iqds = iq[kQds];
          gds += geq;
          cd += iqds;
          if (mode == kLoadTransientInit) {
            for (const int at : {kQgs, kQgd, kQds}) iq[at + 1] = iq[at];
          }
        }
      }

      // 7. Convergence test and store.
      if (!(mode == kLoadInitFix && g->off != 0)) {
        if (check == 1) {
          ++state.NonConvergenceCount;
          RecordNonConvergence(state, g, kNonConvergenceGasfetJunction, 0.0);
        } else if (CountCurrentNonConvergence(state, cg, cghat) != 0) {
          RecordNonConvergence(state, g, kNonConvergenceGasfetGate, cghat);
        } else if (state.NonConvergenceCount == 0 && CountCurrentNonConvergence(state, cd, cdhat) != 0) {
          RecordNonConvergence(state, g, kNonConvergenceGasfetDrain, cdhat);
        }
      }
      g->vgs = vgs;
      g->vgd = vgd;
      g->cg = cg;
      g->cd = cd;
      g->cgs = cgs;
      g->cgd = cgd;
      g->ggs = ggs;
      g->ggd = ggd;
      g->gm = gm;
      g->gds = gds;
      if (list.flagA != 0) {
        g->ig = cg;
        // idCopy outlives the small-signal analysis, which overwrites id.
        g->id = g->idCopy = t * cd;
        g->is = t * (-idrain - cgs - iqds);
      }
    }

    // 8. Stamp.
    const double vds = vgs - vgd;
    // Each source is the current left after the conductances' share: 1.2 mA at 0.5 V with 2 mS
    // leaves 0.2 mA. typeSign turns it back to circuit polarity; conductances need no sign. The
    // three right-hand side entries cancel in sum.
    const double ceqgd = t * (cgd - ggd * vgd);
    const double ceqgs = t * ((cg - cgd) - ggs * vgs);
    const double cdreq = t * ((cd + cgd) - gds * vds - gm * vgs);
    std::vector<double>& rhs = state.rightHandSide;
    rhs[static_cast<size_t>(gp)] += -ceqgs - ceqgd;
    rhs[static_cast<size_t>(dp)] += ceqgd - cdreq;
    rhs[static_cast<size_t>(sp)] += cdreq + ceqgs;
    auto series = [&](double conductance, int outer, int inner) {
      if (conductance == 0.0) return;
      state.TakeElement(outer, inner) -= conductance;
      state.TakeElement(inner, outer) -= conductance;
      state.TakeElement(outer, outer) += conductance;
    };
    series(ggpr, g->gateNode, gp);
    series(gdpr, g->drainNode, dp);
    series(gspr, g->sourceNode, sp);
    state.TakeElement(gp, dp) -= ggd;
    state.TakeElement(gp, sp) -= ggs;
    state.TakeElement(dp, gp) += gm - ggd;
    state.TakeElement(dp, sp) -= gds + gm;
    state.TakeElement(sp, gp) -= ggs + gm;
    state.TakeElement(sp, dp) -= gds;
    state.TakeElement(gp, gp) += ggd + ggs + ggpr;
    state.TakeElement(dp, dp) += gdpr + gds + ggd;
    state.TakeElement(sp, sp) += gspr + gds + gm + ggs;

    // 9. Power and condition.
    if (list.flagB != 0) {
      // A bypassed device adds its earlier pd and ps. Charge currents are taken out of the
      // junction terms because they count as stored power in ps.
      if (!bypassed) {
        g->pd = std::fabs((cgs - iqgs) * vgs) + std::fabs(idrain * vds) + std::fabs((cgd - iqgd) * vgd);
        if (gdpr != 0.0) g->pd += g->id * g->id / gdpr;
        if (gspr != 0.0) g->pd += g->is * g->is / gspr;
        if (ggpr != 0.0) g->pd += cg * cg / ggpr;
        g->ps = vds * iqds + vgs * iqgs + vgd * iqgd;
      }
      state.powerStored += g->ps;
      state.powerDissipated += std::fabs(g->pd);
      if (g->pd > 0.1) g->condition = kFetConditionHot;
    }
  }
  return kOk;
}

// The terminals through their resistances, the channel and the gate junctions.
void GasfetDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& g = static_cast<const GasfetDevice&>(device);
  sink.Join(g.gateNode, g.gatePrime);
  sink.Join(g.drainNode, g.drainPrime);
  sink.Join(g.sourceNode, g.sourcePrime);
  sink.Join(g.drainPrime, g.sourcePrime);
  sink.Join(g.gatePrime, g.drainPrime);
  sink.Join(g.gatePrime, g.sourcePrime);
}

// Only the first value is filled: the gate current for the gate code, the drain current for any
// other.
void GasfetDevice::NonConvergenceValues(int code, std::span<double, 4> values) const {
  values[0] = code == kNonConvergenceGasfetGate ? cg : cd;
}
