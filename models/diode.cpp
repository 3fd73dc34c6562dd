/*
 * Solves the diode's nonlinear current by repeated linearisation: each load turns a junction
 * voltage into a conductance and a current source to stamp. It picks a trial voltage by mode, then
 * either reuses the last evaluation or limits the voltage, evaluates the level's equations, adds
 * charge and leakage terms and tests convergence. The results stay in the record as the next
 * load's reference point. Set-up and load must visit the elements in the same order, with the same
 * test for a series resistance.
 */
#include "models/diode.h"

#include <algorithm>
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
#include "models/model_temperature.h"

namespace {


constexpr double kTinyMagnitude = 1e-50;

// exp(600) is about 3.8e260, which leaves room below the double limit of about 1.8e308 for the
// products that follow.
double ClampedExp(double x) { return SafeExp(std::clamp(x, -600.0, 600.0)); }

// A magnitude below 1e-50 becomes 1e-50 with its sign; exactly 0 becomes -1e-50.
double FloorMagnitude(double x) {
  if (x == 0.0) return -kTinyMagnitude;
  if (std::fabs(x) < kTinyMagnitude) return std::copysign(kTinyMagnitude, x);
  return x;
}

// Returns 0 for RS = 0, which callers read as no series resistor. RS = 10 with area 2 gives 0.2.
double SeriesConductance(const DiodeDevice& d) {
  const double rs = d.model[diode_slot::kRs];
  return rs != 0.0 ? d.area / rs : 0.0;
}

double NodeVoltage(const std::vector<double>& v, int a, int b) {
  return v[static_cast<size_t>(a)] - v[static_cast<size_t>(b)];
}

struct JunctionValues {
  double id;
  double gd;
};

// Level 1: the SPICE2 diode with its three regions.
JunctionValues LevelOneCurrent(const double* m, double csat, double vte, double vd, double gmin) {
  const double bv = m[diode_slot::kBv];
  if (vd >= -5.0 * vte) {
    const double e = ClampedExp(vd / vte);
    return {csat * (e - 1.0) + gmin * vd, csat * e / vte + gmin};
  }
  if (bv == 0.0 || vd >= -bv) {
    // This is the chord from the origin, not the slope: gd * vd comes to -csat + gmin * vd, so id
    // - gd * vd is zero for the junction alone.
    const double gd = -csat / vd + gmin;
    return {gd * vd, gd};
  }
  const double vt = m[diode_slot::kVt];
  // At vd = -bv the exponent is 0 and the current is -csat plus the gmin term, so this branch
  // meets the reverse region without a step.
  const double e = SafeExp(-(bv + vd) / vt);
  return {-csat * e + gmin * vd, csat * e / vt + gmin};
}

// Level 2: diffusion current with high-injection roll-off, recombination and two breakdown terms.
JunctionValues LevelTwoCurrent(const double* m, double area, double csat, double vte, double vd,
                               double gmin) {
  const double vt = m[diode_slot::kVt];
  const double e = ClampedExp(vd / vte);
  const double inrm = csat * (e - 1.0);
  const double gnrm = csat * e / vte;
  JunctionValues j{inrm, gnrm};
  const double ikf = m[diode_slot::kIkf] * area;
  if (ikf > 0.0) {
    // With inrm = 3 * ikf, k is 0.5 and the current drops to 1.5 * ikf. The second term of gd
    // accounts for k changing with the current.
    const double k = std::sqrt(ikf / (std::fabs(inrm) + ikf));
    j.id = inrm * k;
    j.gd = gnrm * k - 0.5 * inrm * gnrm * k * k * k / ikf;
  }
  const double isr = m[diode_slot::kIsr] * area;
  if (isr > 0.0) {
    const double vj = m[diode_slot::kVj];
    const double grading = m[diode_slot::kM];
    const double w = 1.0 - vd / vj;
    // The 0.005 keeps s above zero when vd reaches vj, so the power and the division by s stay
    // finite.
    const double s = w * w + 0.005;
    const double kgen = std::pow(s, grading / 2.0);
    const double dkgen = -grading * w * kgen / (vj * s);
    const double vtr = m[diode_slot::kNr] * vt;
    const double e2 = ClampedExp(vd / vtr);
    const double irec = isr * (e2 - 1.0);
    j.id += kgen * irec;
    j.gd += kgen * isr * e2 / vtr + irec * dkgen;
  }
  const double bv = m[diode_slot::kBv];
  if (bv != 0.0) {
    // Positive past breakdown: bv = 5 and vd = -5.1 give 0.1. The current is subtracted but its
    // conductance added, since the current rises with vd.
    const double vr = -(bv + vd);
    const double vtb = m[diode_slot::kNbv] * vt;
    const double e3 = m[diode_slot::kIbv] * area * ClampedExp(vr / vtb);
    j.id -= e3;
    j.gd += e3 / vtb;
    const double ibvl = m[diode_slot::kIbvl] * area;
    if (ibvl > 0.0) {
      const double vtl = m[diode_slot::kNbvl] * vt;
      const double e4 = ibvl * ClampedExp(vr / vtl);
      j.id -= e4;
      j.gd += e4 / vtl;
    }
  }
  j.id += gmin * vd;
  j.gd += gmin;
  return j;
}

// Junction limiting of the trial voltage against the last accepted one; `check` stays 1 when the
// voltage was limited.
double LimitDiodeVoltage(const DiodeDevice& d, bool level_one, double vd, double vte,
                         int& check) {
  const double* m = d.model;
  const double vt = m[diode_slot::kVt];
  const double vcrit = m[diode_slot::kVcrit];
  const double bv = m[diode_slot::kBv];
  // Breakdown limiting begins 10 * vte before -bv: with bv = 5 and vte = 0.025 the threshold is
  // -4.75.
  const double vb = std::fmin(0.0, 10.0 * vte - bv);
  const double old = d.vd;
  if (bv != 0.0 && vd < vb) {
    // Mirrored so that u rises as breakdown deepens and the forward limiter can be reused: vd =
    // -5.2 with bv = 5 gives u = 0.2. The return undoes the mirroring.
    double u = -(vd + bv);
    const double uo = -(old + bv);
    if (level_one) {
      LimitJunctionVoltage(u, uo, vte, vcrit, check);
      return -(u + bv);
    }
    LimitJunctionVoltage(u, uo, vte, vcrit, check);
    double u2 = u;
    LimitJunctionVoltage(u2, uo, m[diode_slot::kNbv] * vt,
                         JunctionCriticalVoltage(m[diode_slot::kNbv] * vt, m[diode_slot::kIbv] * d.area), check);
    // The smaller u wins, which is the voltage less deep in breakdown.
    const double low = std::fmin(u, u2);
    double u3 = low;
    LimitJunctionVoltage(u3, uo, m[diode_slot::kNbvl] * vt,
                         JunctionCriticalVoltage(m[diode_slot::kNbvl] * vt, m[diode_slot::kIbvl] * d.area), check);
    return -(std::fmin(low, u3) + bv);
  }
  LimitJunctionVoltage(vd, old, vte, vcrit, check);
  const double isr = m[diode_slot::kIsr] * d.area;
  if (!level_one && isr > 0.0) {
    LimitJunctionVoltage(vd, old, m[diode_slot::kNr] * vt, JunctionCriticalVoltage(m[diode_slot::kNr] * vt, isr), check);
  }
  return vd;
}

// The dissipated and stored power and the condition, when the circuit's expressions want them;
// a bypassed diode keeps the powers of its last evaluation.
void AddDiodePower(EngineState& state, DiodeDevice& d, double gspr, bool wanted, bool bypassed) {
  if (!wanted) return;
  if (!bypassed) {
    const auto slot = static_cast<size_t>(d.stateIndex);
    const double iq = slot < state.chargeCurrents.size() ? state.chargeCurrents[slot] : 0.0;
    // The stored id includes the charge current, so iq is taken out for dissipation, while the
    // full id heats the series resistance. For id = 2 mA, iq = 0.5 mA, vd = 0.7 and gspr = 0.1, pd
    // is 1.05 + 0.04 = 1.09 mW and ps is 0.35 mW.
    d.pd = (d.id - iq) * d.vd + (gspr != 0.0 ? d.id * d.id / gspr : 0.0);
    d.ps = iq * d.vd;
  }
  state.powerDissipated += d.pd;
  state.powerStored += d.ps;
  const double bv = d.model[diode_slot::kBv];
  if (d.vd > 0.5) {
    d.condition = kDiodeConditionOn;
  } else if (bv != 0.0 && d.vd < -bv) {
    d.condition = kDiodeConditionZener;
  } else {
    d.condition = kDiodeConditionOff;
  }
}

}  // namespace

int SetupDiodes(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<DiodeDevice*>(node);
    state.BeginDevice(d);
    if (SeriesConductance(*d) != 0.0) {
      if (const int error = ReserveVsourceElements(state, d->anodeNode, d->internalAnodeNode);
          error != kOk) {
        return error;
      }
    }
    if (const int error = ReserveVsourceElements(state, d->internalAnodeNode, d->cathodeNode);
        error != kOk) {
      return error;
    }
  }
  return kOk;
}

int LoadDiodes(EngineState& state, DeviceList& list) {
  const LoadFlags& flags = state.flags;
  const int mode = state.EngineInitMode;
  const double gmin = state.run.expr.values.gmin;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<DiodeDevice*>(node);
    state.BeginDevice(d);
    const double* m = d->model;
    const bool level_one = std::trunc(m[diode_slot::kLevel]) == 1.0;
    const double csat = m[diode_slot::kIs] * d->area;
    const double gspr = SeriesConductance(*d);
    const double vte = m[diode_slot::kN] * m[diode_slot::kVt];
    const int ia = d->internalAnodeNode;
    const int k = d->cathodeNode;

    // The trial voltage, by the load mode.
    double vd = 0.0;
    bool iterate = false;
    if (mode == kLoadFloat || (mode == kLoadInitFix && d->off == 0)) {
      vd = NodeVoltage(state.solution, ia, k);
      iterate = true;
    } else if (mode == kLoadPredictor) {
      // Moves the reference voltage to the newer time point before extrapolating. A factor of 0.5
      // with 0.6 V there and 0.5 V at the older point gives 1.5 * 0.6 - 0.5 * 0.5 = 0.65 V.
      d->vd = NodeVoltage(state.newerTimePoint, ia, k);
      vd = (1.0 + state.predictorFactor) * d->vd -
           state.predictorFactor * NodeVoltage(state.olderTimePoint, ia, k);
      iterate = true;
    } else if (mode == kLoadJunctionInit) {
      if (flags.transientOpWithUic) {
        vd = d->initialVoltage;
      } else {
        vd = d->off != 0 ? 0.0 : m[diode_slot::kVcrit];
      }
    } else if (mode == kLoadInitFix) {
      vd = 0.0;
    } else {
      vd = d->vd;
    }

    // Starts at 1, so a load that skips limiting counts as not converged below, unless it is the
    // init-fix load of an off diode.
    int check = 1;
    double cdhat = 0.0;
    bool bypassed = false;
    double id = 0.0;
    double gd = 0.0;
    if (iterate) {
      // Predicts the current along the last tangent: 1 mA with gd = 0.04 and a 1 mV move gives
      // 1.04 mA. A bypass skips only the evaluation; the stored values are still stamped.
      cdhat = d->id + d->gd * (vd - d->vd);
      if (state.BypassAllowed != 0 && WithinVoltageTolerance(state, vd, d->vd) &&
          WithinCurrentTolerance(state, cdhat, d->id)) {
        bypassed = true;
        vd = d->vd;
        id = d->id;
        gd = d->gd;
      } else {
        vd = LimitDiodeVoltage(*d, level_one, vd, vte, check);
      }
    }

    if (!bypassed) {
      const JunctionValues j = level_one ? LevelOneCurrent(m, csat, vte, vd, gmin)
                                         : LevelTwoCurrent(m, d->area, csat, vte, vd, gmin);
      id = j.id;
      gd = j.gd;

      if (flags.chargesWanted || flags.transientOpWithUic || mode == kLoadSmallSignal) {
        double* q = &state.charges[static_cast<size_t>(d->stateIndex)];
        double* iq = &state.chargeCurrents[static_cast<size_t>(d->stateIndex)];
        // id and gd go in before the charge current and RL are added, so the charge follows the
        // junction current alone.
        const DepletionChargeInput in{vd,     m[diode_slot::kVj], m[diode_slot::kM], m[diode_slot::kTt], id,     m[diode_slot::kCjo] * d->area,
                                      gd,     m[diode_slot::kFc], m[diode_slot::kS1], m[diode_slot::kS2], m[diode_slot::kS3]};
        double cap = 0.0;
        ComputeDepletionCharge(in, q[0], cap, false);
        if (!flags.transientOpWithUic) d->junctionCap = cap;
        if (mode == kLoadSmallSignal) {
          // Only the capacitance is wanted: the elements are passed over untouched.
          if (gspr != 0.0) SkipConductance(state, d->anodeNode, ia);
          // Skipping in the set-up's order keeps later stamps on their own elements.
          SkipConductance(state, ia, k);
          AddDiodePower(state, *d, gspr, list.flagB != 0, false);
          continue;
        }
        if (!flags.transientOpWithUic) {
          // The first transient load has no earlier charge, so the present one serves as history;
          // iq[1] is filled likewise after the integration.
          if (mode == kLoadTransientInit) q[1] = q[0];
          double geq = 0.0;
          double ceq = 0.0;
          if (const int error = IntegrateChargeState(state, cap, d->stateIndex, geq, ceq);
              error != kOk) {
            return error;
          }
          gd += geq;
          // From here id is the total current, so the next load's prediction includes the charge
          // current too.
          id += iq[0];
          if (mode == kLoadTransientInit) iq[1] = iq[0];
        }
      }

      if (level_one && m[diode_slot::kRl] > 0.0) {
        gd += 1.0 / m[diode_slot::kRl];
        id += vd / m[diode_slot::kRl];
      }

      if (!(mode == kLoadInitFix && d->off != 0)) {
        if (check == 1) {
          ++state.NonConvergenceCount;
          RecordNonConvergence(state, d, kNonConvergenceDiodeJunction, 0.0);
        } else if (CountCurrentNonConvergence(state, id, cdhat) != 0) {
          RecordNonConvergence(state, d, kNonConvergenceDiodeCurrent, cdhat);
        }
      }

      // Floored before storing, so a later bypass stamps the same nonzero conductance.
      gd = FloorMagnitude(gd);
      d->vd = vd;
      d->id = id;
      // Keeps the operating-point current, because the AC current pass overwrites id.
      d->idCopy = id;
      d->gd = gd;
    }

    // The tangent's current at zero volts: id = 1 mA, gd = 0.04 and vd = 0.65 give -25 mA. The
    // opposite signs below direct it from the inner anode to the cathode.
    const double ceq = FloorMagnitude(id - gd * vd);
    state.rightHandSide[static_cast<size_t>(k)] += ceq;
    state.rightHandSide[static_cast<size_t>(ia)] -= ceq;
    if (gspr != 0.0) StampConductance(state, d->anodeNode, ia, gspr);
    StampConductance(state, ia, k, gd);

    AddDiodePower(state, *d, gspr, list.flagB != 0, bypassed);
  }
  return kOk;
}

// Through the series resistance and the junction.
void DiodeDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& d = static_cast<const DiodeDevice&>(device);
  sink.Join(d.anodeNode, d.internalAnodeNode);
  sink.Join(d.internalAnodeNode, d.cathodeNode);
}

// Fills only the first value; the caller's other three stay as they were.
void DiodeDevice::NonConvergenceValues(int code, std::span<double, 4> values) const {
  (void)code;
  values[0] = id;
}
