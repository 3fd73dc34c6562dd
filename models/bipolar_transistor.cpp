/*
 * Evaluates bipolar transistors for the circuit matrix. Scaling turns model parameters into
 * per-device values, setup reserves the matrix elements, and the load linearises each transistor
 * around its junction voltages and stamps the result. The voltages, currents and conductances kept
 * in the device record are the point from which the next load limits, predicts and bypasses.
 * Scaling must come before setup, because the series conductances it computes decide which
 * elements exist, and setup and load share one element list so that their orders agree.
 */
#include "models/bipolar_transistor.h"

#include <algorithm>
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
#include "models/model_temperature.h"
#include "models/model_type_table.h"

namespace {


// The state slots of a transistor's block, relative to its first double.
constexpr int kQbe = 0;
// Each charge has four slots. The load works in the first and, at transient start, copies it into
// the second as the past value; the same offsets serve the charges and their currents.
constexpr int kQbc = 4;
constexpr int kQcs = 8;
constexpr int kQbx = 12;
// Used in the charge currents alone: the new delayed current, followed by its two earlier values.
constexpr int kExcessPhase = 16;

bool IsLateral(const BjtDevice& q) { return q.modelType == kModelLateralPnp; }

// The elements of a transistor in the order they are reserved and stamped.
struct BjtElements {
  int count = 0;
  // The size is the largest case: 1 base element, 3 for an emitter resistance, 3 for a collector
  // resistance and 16 that are always present.
  std::array<std::array<int, 2>, 23> at{};
  void Add(int row, int column) { at[static_cast<size_t>(count++)] = {row, column}; }
};

BjtElements ElementsOf(const BjtDevice& q) {
  const int b = q.baseNode, c = q.collectorNode, e = q.emitterNode;
  const int bp = q.basePrime, cp = q.collectorPrime, ep = q.emitterPrime, s = q.substrateNode;
  // The substrate junction ends at the inner base of a lateral transistor and at the inner
  // collector of any other.
  const int x = IsLateral(q) ? bp : cp;
  BjtElements el;
  el.Add(b, b);
  if (q.gepr != 0.0) {
    el.Add(e, e);
    el.Add(e, ep);
    el.Add(ep, e);
  }
  if (q.gcpr != 0.0) {
    el.Add(c, cp);
    el.Add(cp, c);
    el.Add(c, c);
  }
  for (const auto& [row, column] : {std::array<int, 2>{cp, cp}, {bp, bp}, {ep, ep}, {b, bp},
                                    {cp, bp}, {cp, ep}, {bp, b}, {bp, cp}, {bp, ep}, {ep, cp},
                                    {ep, bp}, {s, s}, {x, s}, {s, x}, {b, cp}, {cp, b}}) {
    el.Add(row, column);
  }
  return el;
}

double Volt(const std::vector<double>& v, int node) { return v[static_cast<size_t>(node)]; }

struct Junction {
  double current;
  double conductance;
  double nonIdealCurrent;
  double nonIdealConductance;
};

// One junction's ideal and leakage currents. GMIN lies across the junction itself, beside its
// leakage term: the base current carries it whole, not divided by the current gain (a gain below
// 1, as BR often is, would otherwise multiply it), so a node held only by a junction settles where
// it does in ngspice.
Junction JunctionCurrents(double v, double low, double vt, double csat, double cn, double vtn,
                          double gmin) {
  Junction j{};
  // The limit is five thermal voltages of reverse bias, where exp(-5) = 0.0067 gives a current of
  // -0.993 csat, close to the constant -csat of the other branch. As the limit is negative, that
  // branch does not divide by zero.
  if (v > low) {
    const double e = SafeExp(v / vt);
    j.current = csat * (e - 1.0);
    j.conductance = csat * e / vt;
    if (cn != 0.0) {
      const double en = SafeExp(v / vtn);
      j.nonIdealCurrent = cn * (en - 1.0);
      j.nonIdealConductance = cn * en / vtn;
    }
  } else {
    j.conductance = -csat / v;
    j.current = j.conductance * v;
    j.nonIdealConductance = -cn / v;
    j.nonIdealCurrent = j.nonIdealConductance * v;
  }
  j.nonIdealCurrent += gmin * v;
  j.nonIdealConductance += gmin;
  return j;
}

// The substrate junction's depletion charge and capacitance (no forward-bias linearisation).
void SubstrateCharge(const double* m, double czcs, double vcs, double& qcs, double& capcs) {
  const double vjs = m[bjt_slot::kVjs];
  const double mjs = m[bjt_slot::kMjs];
  // From zero bias upward the capacitance grows linearly and the charge is its integral, meeting
  // the other branch at czcs and 0. With czcs = 1 pF, mjs = 0.5, vjs = 0.8 and vcs = 0.4 they are
  // 1.25 pF and 0.45 pC.
  if (vcs >= 0.0) {
    capcs = czcs * (1.0 + mjs * vcs / vjs);
    qcs = vcs * czcs * (1.0 + mjs * vcs / (2.0 * vjs));
    return;
  }
  const double w = 1.0 - vcs / vjs;
  const double s = mjs == 0.0 ? 1.0 : mjs == 0.5 ? 1.0 / std::sqrt(w) : std::pow(w, -mjs);
  capcs = czcs * s;
  // Integral of the capacitance from 0 to vcs, which requires mjs to differ from 1.
  qcs = vjs * czcs * (1.0 - w * s) / (1.0 - mjs);
}

}  // namespace

// Currents and conductances grow with area. Run this again after the area or the model values
// change, since the load reads these products.
void ScaleBipolarDevice(BjtDevice& q) {
  const double* m = q.model;
  const double vt = m[bjt_slot::kVt];
  q.vtNF = m[bjt_slot::kNf] * vt;
  q.vtNR = m[bjt_slot::kNr] * vt;
  q.vbeLow = -5.0 * q.vtNF;
  q.vbcLow = -5.0 * q.vtNR;
  q.vtNS = m[bjt_slot::kNs] * vt;
  q.vcsLow = -5.0 * q.vtNS;
  q.vcritCS = JunctionCriticalVoltage(q.vtNS, m[bjt_slot::kIss]);
  q.issArea = m[bjt_slot::kIss] * q.area;
  q.irbArea = m[bjt_slot::kIrb] * q.area;
  q.vtNE = m[bjt_slot::kNe] * vt;
  q.vtNC = m[bjt_slot::kNc] * vt;
  q.csat = m[bjt_slot::kIs] * q.area;
  q.c2 = m[bjt_slot::kIse] * q.area;
  q.c4 = m[bjt_slot::kIsc] * q.area;
  // The knee slots hold reciprocals, as the load multiplies by them, so area divides here: twice
  // the area halves the factor and doubles the knee current.
  q.oik = m[bjt_slot::kIkf] / q.area;
  q.oikr = m[bjt_slot::kIkr] / q.area;
  // These slots hold conductances. Zero means no series resistance, and ElementsOf then leaves out
  // the three matrix elements that go with it.
  q.gepr = m[bjt_slot::kRe] * q.area;
  q.gcpr = m[bjt_slot::kRc] * q.area;
}

int ScaleBipolarDevices(EngineState& state, DeviceList& list) {
  (void)state;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    ScaleBipolarDevice(*static_cast<BjtDevice*>(node));
  }
  return kOk;
}

int SetupBjts(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* q = static_cast<BjtDevice*>(node);
    state.BeginDevice(q);
    const BjtElements el = ElementsOf(*q);
    for (int i = 0; i < el.count; ++i) {
      const auto& [row, column] = el.at[static_cast<size_t>(i)];
      // Reserved in the order in which LoadBjts later takes them. An error leaves the remaining
      // transistors without elements.
      if (const int error = ReserveMatrixElement(state, row, column); error != kOk) return error;
    }
  }
  return kOk;
}

int LoadBjts(EngineState& state, DeviceList& list) {
  const LoadFlags& flags = state.flags;
  const int mode = state.EngineInitMode;
  const double gmin = state.run.expr.values.gmin;
  const bool dc = state.AnalysisPhase == kAnalysisDc;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* q = static_cast<BjtDevice*>(node);
    state.BeginDevice(q);
    const double* m = q->model;
    const double t = q->typeSign;
    const bool lateral = IsLateral(*q);
    const int b = q->baseNode, bp = q->basePrime, cp = q->collectorPrime, ep = q->emitterPrime,
              s = q->substrateNode;
    const std::vector<double>& x = state.solution;
    double* qs = &state.charges[static_cast<size_t>(q->stateIndex)];
    double* is = &state.chargeCurrents[static_cast<size_t>(q->stateIndex)];
    // The lateral junction is measured without the polarity sign, and its current is stamped
    // without it as well; the two choices must stay together.
    auto substrate_voltage = [&](const std::vector<double>& v) {
      return lateral ? Volt(v, s) - Volt(v, bp) : t * (Volt(v, s) - Volt(v, cp));
    };

    // 1. Junction voltages by the load mode.
    double vbe = 0.0, vbc = 0.0, vcs = 0.0, vbx = 0.0;
    // Set when the voltages come from the solution or the predictor; bypass and limiting run in
    // those cases alone.
    bool iterate = false;
    if (mode == kLoadFloat || (mode == kLoadInitFix && q->off == 0)) {
      vbe = t * (Volt(x, bp) - Volt(x, ep));
      vbc = t * (Volt(x, bp) - Volt(x, cp));
      iterate = true;
    } else if (mode == kLoadPredictor) {
      const std::vector<double>& v1 = state.newerTimePoint;
      const std::vector<double>& v2 = state.olderTimePoint;
      const double f = state.predictorFactor;
      // The stored voltages are moved to the last time point, so limiting and the predicted
      // currents start from there. With f = 1, 0.70 V after 0.68 V is extrapolated to 0.72 V. The
      // substrate and outer base voltages are not extrapolated but read from the solution below.
      q->vbe = t * (Volt(v1, bp) - Volt(v1, ep));
      vbe = (1.0 + f) * q->vbe - f * t * (Volt(v2, bp) - Volt(v2, ep));
      q->vbc = t * (Volt(v1, bp) - Volt(v1, cp));
      vbc = (1.0 + f) * q->vbc - f * t * (Volt(v2, bp) - Volt(v2, cp));
      q->vcs = substrate_voltage(v1);
      iterate = true;
    } else if (mode == kLoadJunctionInit) {
      if (flags.transientOpWithUic) {
        vbe = t * q->icVbe;
        // Base to collector is vbe less vce: for an NPN with 0.7 V and 5 V, vbc is -4.3 V.
        vbc = vbx = vbe - t * q->icVce;
      } else {
        // Starting at the critical voltage gives the first matrix a conducting base-emitter
        // junction; an OFF transistor starts at zero.
        vbe = q->off != 0 ? 0.0 : m[bjt_slot::kBeVcrit];
      }
    } else if (mode == kLoadInitFix) {
      // An OFF transistor starts from zero.
    } else {
      vbe = q->vbe;
      vbc = q->vbc;
      vcs = q->vcs;
      if (mode == kLoadSmallSignal) {
        vbx = t * (Volt(x, b) - Volt(x, cp));
      } else if (state.AnalysisPhase == kAnalysisTransient && state.UicFlag != 0) {
        vbx = t * (q->icVbe - q->icVce);
      } else {
        vbx = t * (Volt(state.newerTimePoint, b) - Volt(state.newerTimePoint, cp));
      }
    }
    if (iterate) {
      vcs = substrate_voltage(x);
      vbx = t * (Volt(x, b) - Volt(x, cp));
    }

    // 2. Bypass of a transistor whose voltages have not moved.
    double cchat = 0.0, cbhat = 0.0, cshat = 0.0;
    bool bypassed = false;
    // Starting at 1 makes a load that skips limiting count as limited. It then reports
    // non-convergence instead of comparing its currents with predictions that are still zero.
    int c1 = 1, c2 = 1, c3 = 1;
    if (iterate) {
      const double delvbe = vbe - q->vbe;
      const double delvbc = vbc - q->vbc;
      // Currents expected at the new voltages from the stored slopes: with gm + go = 0.04 S, a vbe
      // step of 1 mV adds 40 uA. They serve the bypass here and the convergence test in step 9.
      cchat = q->cc + (q->gm + q->go) * delvbe - (q->go + q->gmu) * delvbc;
      cbhat = q->cb + q->gpi * delvbe + q->gmu * delvbc;
      cshat = q->csub + q->gcsub * (vcs - q->vcs);
      // Voltages and predicted currents must all lie within tolerance, since a steep junction can
      // turn a tiny voltage change into a large current change. A bypassed transistor is stamped
      // again from its stored values.
      bypassed = state.BypassAllowed != 0 && WithinVoltageTolerance(state, vbe, q->vbe) &&
                 WithinVoltageTolerance(state, vbc, q->vbc) &&
                 WithinVoltageTolerance(state, vcs, q->vcs) &&
                 WithinCurrentTolerance(state, cshat, q->csub) &&
                 WithinCurrentTolerance(state, cchat, q->cc) &&
                 WithinCurrentTolerance(state, cbhat, q->cb);
      if (!bypassed) {
        // 3. Junction limiting.
        LimitJunctionVoltage(vbe, q->vbe, q->vtNF, m[bjt_slot::kBeVcrit], c1);
        LimitJunctionVoltage(vbc, q->vbc, q->vtNR, m[bjt_slot::kBcVcrit], c2);
        if (q->issArea != 0.0) {
          LimitJunctionVoltage(vcs, q->vcs, q->vtNS, q->vcritCS, c3);
        } else {
          // With no saturation current the junction is just GMIN, which is linear and needs no
          // limiting. Left at 1, the flag would keep the transistor from ever converging.
          c3 = 0;
        }
      }
    }
    const bool limited = c1 == 1 || c2 == 1 || c3 == 1;

    double cc = q->cc, cb = q->cb, csub = q->csub, gs = q->gs;
    double gpi = q->gpi, gmu = q->gmu, gm = q->gm, go = q->go, gx = q->gx;
    double geqcb = q->geqcb, gcsub = q->gcsub, geqbx = q->geqbx;
    double power_transport = 0.0, power_bc = 0.0, power_be = 0.0;
    double iqbe = 0.0, iqbc = 0.0, iqcs = 0.0;
    if (bypassed) {
      vbe = q->vbe;
      vbc = q->vbc;
      vcs = q->vcs;
    } else {
      // 4. Junction currents.
      Junction be = JunctionCurrents(vbe, q->vbeLow, q->vtNF, q->csat, q->c2, q->vtNE, gmin);
      const Junction bc =
          JunctionCurrents(vbc, q->vbcLow, q->vtNR, q->csat, q->c4, q->vtNC, gmin);
      if (q->issArea == 0.0) {
        // Without a substrate saturation current the junction still carries GMIN, as every
        // junction does: a collector held only by junctions is not left floating.
        csub = gmin * vcs;
        gs = gmin;
      } else if (vcs > q->vcsLow) {
        const double e = SafeExp(vcs / q->vtNS);
        csub = q->issArea * (e - 1.0) + gmin * vcs;
        gs = q->issArea * e / q->vtNS + gmin;
      } else {
        gs = -q->issArea / vcs + gmin;
        csub = gs * vcs;
      }
      double cbe = be.current, gbe = be.conductance;
      const double cbc = bc.current, gbc = bc.conductance;

      // 5. Base charge, with the roll-off exponent NK.
      const double q1 = 1.0 / (1.0 - m[bjt_slot::kVaf] * vbc - m[bjt_slot::kVar] * vbe);
      double qb = q1, dqbdve = q1 * q1 * m[bjt_slot::kVar], dqbdvc = q1 * q1 * m[bjt_slot::kVaf];
      if (q->oik != 0.0 || q->oikr != 0.0) {
        const double q2 = q->oik * cbe + q->oikr * cbc;
        // High injection: q2 = 2 gives arg = 9, and with nk = 0.5 root = 3 and qb = 2 q1, which
        // halves the transport current. A zero arg takes root = 1 because the slopes below divide
        // by root.
        const double arg = std::fmax(1.0 + 4.0 * q2, 0.0);
        const double nk = m[bjt_slot::kNk];
        const double root = arg == 0.0 ? 1.0 : nk == 0.5 ? std::sqrt(arg) : std::pow(arg, nk);
        qb = q1 * (1.0 + root) / 2.0;
        dqbdve = q1 * (qb * m[bjt_slot::kVar] + q->oik * gbe / root);
        dqbdvc = q1 * (qb * m[bjt_slot::kVaf] + q->oikr * gbc / root);
      }

      // 6. Excess phase.
      double cc0 = 0.0, cex = cbe, gex = gbe;
      const double td = m[bjt_slot::kPtf];
      if (!dc && td != 0.0) {
        // A second-order delay of the forward current. With the step equal to td, a2 = 3, a1 = 3
        // and denom = 7, so 3/7 of the present current passes now and the rest comes from the two
        // stored values. The weights add up to 1, so a steady current passes unchanged.
        double a1 = state.step / td;
        const double a2 = 3.0 * a1;
        a1 = a2 * a1;
        const double denom = 1.0 + a1 + a2;
        const double a3 = a1 / denom;
        double* phase = &is[kExcessPhase];
        // Filling both past values with the present current starts the delay in its steady state,
        // without a false transient.
        if (mode == kLoadTransientInit) phase[1] = phase[2] = cbe / qb;
        const double f = state.predictorFactor;
        cc0 = ((1.0 + f + a2) * phase[1] - f * phase[2]) / denom;
        cex = cbe * a3;
        gex = gbe * a3;
        phase[0] = cc0 + cex / qb;
      }

      // 7. Terminal currents and conductances.
      const double br = m[bjt_slot::kBr], bf = m[bjt_slot::kBf];
      // The transport current flows from collector to emitter, while the base-collector junction's
      // own current enters at the base and leaves at the collector, so it lowers cc and raises cb.
      cc = cc0 + (cex - cbc) / qb - cbc / br - bc.nonIdealCurrent;
      cb = cbe / bf + be.nonIdealCurrent + cbc / br + bc.nonIdealCurrent;
      // The smaller of the two values is the floor, which keeps the variable part rbpi from going
      // negative.
      const double rbpr = std::fmin(m[bjt_slot::kRb], m[bjt_slot::kRbm]) / q->area;
      const double rbpi = m[bjt_slot::kRb] / q->area - rbpr;
      gx = rbpr + rbpi / qb;
      if (q->irbArea != 0.0) {
        // The lower bound keeps z above zero when the base current is tiny or reversed, because
        // the expression below divides by z and tan(z). For small z the fraction tends to 1 and
        // the resistance to rbpr + rbpi.
        const double z1 = std::fmax(cb / q->irbArea, 1e-9);
        const double z = (-1.0 + std::sqrt(1.0 + 14.59025 * z1)) / 2.4317 / std::sqrt(z1);
        const double tz = std::tan(z);
        gx = rbpr + 3.0 * rbpi * (tz - z) / z / tz / tz;
      }
      // Up to here gx is a resistance; from here on it is a conductance, with 0 kept as 0.
      if (gx != 0.0) gx = 1.0 / gx;
      gpi = gbe / bf + be.nonIdealConductance;
      gmu = gbc / br + bc.nonIdealConductance;
      // go + gmu is the fall of cc per volt of vbc. The rise per volt of vbe is gm + go, hence the
      // subtraction of go in gm.
      go = (gbc + (cex - cbc) * dqbdvc / qb) / qb;
      gm = (gex - (cex - cbc) * dqbdve / qb) / qb - go;
      // Taken before step 8 adds charging currents to cc and cb and reuses cbe, so these terms
      // hold conduction alone.
      power_transport = (cbe - cbc) / qb;
      power_bc = cbc / br + bc.nonIdealCurrent;
      power_be = cbe / bf + be.nonIdealCurrent;
      geqcb = 0.0;
      geqbx = 0.0;
      double gccs = 0.0;

      // 8. Charges.
      bool small_signal_done = false;
      // A plain DC load skips the charges. With initial conditions they are computed from the
      // given voltages but not integrated.
      if (!dc || flags.transientOpWithUic || mode == kLoadSmallSignal) {
        const double czbe = m[bjt_slot::kCje] * q->area;
        const double czbc = m[bjt_slot::kCjc] * q->area * m[bjt_slot::kXcjc];
        // The collector capacitance is split between the inner and the outer base: 2 pF with a
        // fraction of 0.75 puts 1.5 pF on vbc and 0.5 pF on vbx.
        const double czbx = m[bjt_slot::kCjc] * q->area - czbc;
        const double czcs = m[bjt_slot::kCjs] * q->area;
        const double tf = m[bjt_slot::kTf];
        if (tf != 0.0 && vbe > 0.0) {
          double argtf = 0.0, arg2 = 0.0, arg3 = 0.0;
          if (m[bjt_slot::kXtf] != 0.0) {
            argtf = m[bjt_slot::kXtf];
            if (m[bjt_slot::kVtf] != 0.0) argtf *= SafeExp(vbc * m[bjt_slot::kVtf]);
            arg2 = argtf;
            const double itf = m[bjt_slot::kItf] * q->area;
            if (itf != 0.0) {
              // arg2 is the slope of cbe * argtf with respect to cbe. At cbe = itf, r is 0.5, so
              // argtf drops to a quarter and arg2 to half of the starting factor.
              const double r = cbe / (cbe + itf);
              argtf *= r * r;
              arg2 = argtf * (3.0 - 2.0 * r);
            }
            arg3 = cbe * argtf * m[bjt_slot::kVtf];
          }
          // From here cbe and gbe describe the current that sets the diffusion charge, no longer
          // the junction current, so step 7 must be finished. The order matters here too: the two
          // slopes below use the new cbe, already divided by qb.
          cbe = cbe * (1.0 + argtf) / qb;
          gbe = (gbe * (1.0 + arg2) - cbe * dqbdve) / qb;
          // The base-emitter charge also depends on vbc. This is that cross capacitance, which
          // becomes a conductance when multiplied by ag[0] further down.
          geqcb = tf * (arg3 - cbe * dqbdvc) / qb;
        }
        double capbe = 0.0, capbc = 0.0, capbx = 0.0, capcs = 0.0;
        ComputeDepletionCharge({vbe, m[bjt_slot::kVje], m[bjt_slot::kMje], tf, cbe, czbe, gbe, m[bjt_slot::kFc], m[bjt_slot::kBeS1],
                                m[bjt_slot::kBeS2], m[bjt_slot::kBeS3]},
                               qs[kQbe], capbe, false);
        ComputeDepletionCharge({vbc, m[bjt_slot::kVjc], m[bjt_slot::kMjc], m[bjt_slot::kTr], cbc, czbc, gbc, m[bjt_slot::kBcThreshold],
                                m[bjt_slot::kBcS1], m[bjt_slot::kBcS2], m[bjt_slot::kBcS3]},
                               qs[kQbc], capbc, false);
        ComputeDepletionCharge({vbx, m[bjt_slot::kVjc], m[bjt_slot::kMjc], 0.0, 0.0, czbx, 0.0, m[bjt_slot::kBcThreshold],
                                m[bjt_slot::kBcS1], m[bjt_slot::kBcS2], m[bjt_slot::kBcS3]},
                               qs[kQbx], capbx, false);
        if (czcs > 0.0) SubstrateCharge(m, czcs, vcs, qs[kQcs], capcs);
        if (!flags.transientOpWithUic || mode == kLoadSmallSignal) {
          q->capbe = capbe;
          q->capbc = capbc;
          q->capcs = capcs;
          q->capbx = capbx;
          q->geqcb = geqcb;
        }
        // The small-signal load stops before integration, so geqcb is stored as a capacitance.
        if (mode == kLoadSmallSignal) {
          small_signal_done = true;
        } else if (!flags.transientOpWithUic) {
          if (mode == kLoadTransientInit) {
            // Making the past charge equal to the present one lets the first step begin without a
            // charge change.
            for (const int at : {kQbe, kQbc, kQcs, kQbx}) qs[at + 1] = qs[at];
          }
          double geq = 0.0, ceq = 0.0;
          if (const int error = IntegrateChargeState(state, capbe, q->stateIndex + kQbe, geq, ceq);
              error != kOk) {
            return error;
          }
          iqbe = is[kQbe];
          gpi += geq;
          cb += iqbe;
          if (const int error = IntegrateChargeState(state, capbc, q->stateIndex + kQbc, geq, ceq);
              error != kOk) {
            return error;
          }
          iqbc = is[kQbc];
          gmu += geq;
          cb += iqbc;
          // Charging current of the base-collector junction enters at the base and leaves at the
          // collector, so it is added to cb and taken from cc. The outer base charge is kept apart
          // and joins in step 10.
          cc -= iqbc;
          if (mode == kLoadTransientInit) {
            is[kQbe + 1] = is[kQbe];
            is[kQbc + 1] = is[kQbc];
          }
          geqcb *= state.ag[0];
          if (!dc) {
            if (const int error =
                    IntegrateChargeState(state, capcs, q->stateIndex + kQcs, gccs, ceq);
                error != kOk) {
              return error;
            }
            if (const int error =
                    IntegrateChargeState(state, capbx, q->stateIndex + kQbx, geqbx, ceq);
                error != kOk) {
              return error;
            }
            if (mode == kLoadTransientInit) {
              is[kQcs + 1] = is[kQcs];
              is[kQbx + 1] = is[kQbx];
            }
            iqcs = is[kQcs];
            csub += iqcs;
          }
        }
      }

      // 9. Convergence test and store.
      gcsub = gs + gccs;
      if (!small_signal_done && !(mode == kLoadInitFix && q->off != 0)) {
        if (limited) {
          ++state.NonConvergenceCount;
          RecordNonConvergence(state, q, kNonConvergenceBjtJunction, 0.0);
        } else if (CountCurrentNonConvergence(state, cc, cchat) != 0) {
          // Base and substrate are tested only while the count, which belongs to the whole engine
          // state, is still zero; one failure anywhere is enough to ask for another iteration.
          RecordNonConvergence(state, q, kNonConvergenceBjtCollector, cchat);
        } else if (state.NonConvergenceCount == 0 &&
                   CountCurrentNonConvergence(state, cb, cbhat) != 0) {
          RecordNonConvergence(state, q, kNonConvergenceBjtBase, cbhat);
        } else if (state.NonConvergenceCount == 0 &&
                   CountCurrentNonConvergence(state, csub, cshat) != 0) {
          RecordNonConvergence(state, q, kNonConvergenceBjtSubstrate, cshat);
        }
      }
      // Stored even when the test failed, because the next iteration limits and predicts from this
      // point.
      q->vbe = vbe;
      q->vbc = vbc;
      q->vcs = vcs;
      q->csub = csub;
      q->gs = gs;
      q->cc = cc;
      q->cb = cb;
      q->gpi = gpi;
      q->gmu = gmu;
      q->gm = gm;
      q->go = go;
      q->gx = gx;
      q->gcsub = gcsub;
      q->geqbx = geqbx;
      q->geqcb = geqcb;
    }

    // 10. Stamp.
    const double iqbx = is[kQbx];
    // Each source is the current left over when the conductance's share is removed: 1 mA at 0.7 V
    // with a slope of 0.04 S gives 1 - 28 = -27 mA.
    const double ceqsub = (lateral ? 1.0 : t) * (csub - vcs * gcsub);
    const double ceqbx = t * (iqbx - vbx * geqbx);
    const double ceqbe = t * (cc + cb - vbe * (gm + go + gpi) + vbc * (go - geqcb));
    const double ceqbc = t * (-cc + vbe * (gm + go) - vbc * (gmu + go));
    std::vector<double>& rhs = state.rightHandSide;
    rhs[static_cast<size_t>(b)] -= ceqbx;
    // The contributions to the five nodes add up to zero, so a term added to one node needs its
    // opposite at another.
    rhs[static_cast<size_t>(cp)] += ceqbx + ceqbc + (lateral ? 0.0 : ceqsub);
    rhs[static_cast<size_t>(bp)] += -ceqbe - ceqbc + (lateral ? ceqsub : 0.0);
    rhs[static_cast<size_t>(s)] -= ceqsub;
    rhs[static_cast<size_t>(ep)] += ceqbe;

    const bool evaluated = !bypassed;
    // A bypassed transistor keeps the terminal currents of its last evaluation.
    if (list.flagA != 0 && evaluated) {
      if (lateral) {
        q->ic = t * (cc - iqbx);
        q->ib = t * (csub + cb + iqbx);
        q->isub = csub;
      } else {
        q->ic = t * (cc - csub - iqbx);
        q->ib = t * (cb + iqbx);
        q->isub = t * csub;
      }
      q->ie = -q->ic - q->ib - q->isub;
    }

    const BjtElements el = ElementsOf(*q);
    // Values must follow the order and conditions of ElementsOf exactly, or they land on the wrong
    // elements: with an emitter resistance alone there are 1 + 3 + 16 = 20.
    std::array<double, 23> values{};
    int n = 0;
    values[static_cast<size_t>(n++)] = gx + geqbx;
    if (q->gepr != 0.0) {
      values[static_cast<size_t>(n++)] = q->gepr;
      values[static_cast<size_t>(n++)] = -q->gepr;
      values[static_cast<size_t>(n++)] = -q->gepr;
    }
    if (q->gcpr != 0.0) {
      values[static_cast<size_t>(n++)] = -q->gcpr;
      values[static_cast<size_t>(n++)] = -q->gcpr;
      values[static_cast<size_t>(n++)] = q->gcpr;
    }
    for (const double v :
         {gmu + go + q->gcpr + geqbx + (lateral ? 0.0 : gcsub),
          gx + gpi + gmu + geqcb + (lateral ? gcsub : 0.0), gpi + q->gepr + gm + go, -gx,
          gm - gmu, -(gm + go), -gx, -(gmu + geqcb), -gpi, geqcb - go, -(gpi + gm + geqcb),
          gcsub, -gcsub, -gcsub, -geqbx, -geqbx}) {
      values[static_cast<size_t>(n++)] = v;
    }
    for (int i = 0; i < el.count; ++i) {
      const auto& [row, column] = el.at[static_cast<size_t>(i)];
      // Adding lets entries share an element. If the outer and inner base were one node, the four
      // gx terms would cancel.
      state.TakeElement(row, column) += values[static_cast<size_t>(i)];
    }

    // 11. Power and condition.
    if (list.flagB != 0) {
      if (evaluated) {
        // The transport current drops through vbe - vbc, which is the collector-emitter voltage.
        // The resistance terms use the terminal currents that flagA refreshes; 10 mA through 0.5 S
        // adds 0.2 mW.
        q->pd = (vbe - vbc) * power_transport + vbc * power_bc + vbe * power_be;
        if (q->gcpr != 0.0) q->pd += q->ic * q->ic / q->gcpr;
        if (q->gepr != 0.0) q->pd += q->ie * q->ie / q->gepr;
        if (gx != 0.0) q->pd += q->ib * q->ib / gx;
        q->ps = vcs * iqcs + vbe * iqbe + vbc * iqbc;
      }
      // Bypassed transistors add their stored power too, so the totals cover the whole list.
      state.powerDissipated += q->pd;
      state.powerStored += q->ps;
      // The order decides: more than 0.1 W is hot whatever the bias. Otherwise vbe = 0.7 and vbc =
      // 0.5 leave 0.2 V from collector to emitter, which is saturated.
      if (q->pd > 0.1) {
        q->condition = kBjtConditionHot;
      } else if (q->vbe <= 0.5) {
        q->condition = kBjtConditionOff;
      } else if (std::fabs(q->vbe - q->vbc) >= 0.3) {
        q->condition = kBjtConditionLinear;
      } else {
        q->condition = kBjtConditionSaturated;
      }
    }
  }
  return kOk;
}

// Every terminal through its resistance, and the junctions between the inner nodes.
void BjtDcPaths(const DeviceRecord& device, DcPathSink& sink) {
  const auto& q = static_cast<const BjtDevice&>(device);
  sink.Join(q.baseNode, q.basePrime);
  sink.Join(q.emitterNode, q.emitterPrime);
  sink.Join(q.collectorNode, q.collectorPrime);
  sink.Join(q.basePrime, q.emitterPrime);
  sink.Join(q.basePrime, q.collectorPrime);
  sink.Join(q.emitterPrime, q.collectorPrime);
}

void BjtDevice::NonConvergenceValues(int code, std::span<double, 4> values) const {
  // A junction-limiting code falls through to the substrate current, and the other three values
  // are left as the caller set them.
  values[0] = code == kNonConvergenceBjtCollector ? cc : code == kNonConvergenceBjtBase ? cb : csub;
}
