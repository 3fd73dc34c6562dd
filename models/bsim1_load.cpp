// The set-up and load passes of BSIM1 devices: terminal voltages by the load mode, limiting, the
// bulk junctions, the channel evaluation (bsim1_eval.h) in the conducting direction, the junction
// and channel charges with their integration, the convergence test and the stamps.
#include <array>
#include <cmath>

#include "core/error_codes.h"
#include "core/real_complex_math.h"
#include "engine/convergence.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/non_convergence.h"
#include "engine/state_integration.h"
#include "expr/expr_engine_values.h"
#include "models/bsim1.h"
#include "models/bsim1_eval.h"
#include "models/jfet.h"
#include "models/mosfet.h"

namespace {

// State variables of a device: gate, bulk and drain charge, then the bulk-drain and bulk-source
// junction charges (four doubles each).
constexpr int kB1Qg = 0, kB1Qb = 4, kB1Qd = 8, kB1Qbd = 12, kB1Qbs = 16;

double B1Volt(const std::vector<double>& v, int node) { return v[static_cast<size_t>(node)]; }

// The 32 elements of a device in reservation order.
std::array<std::array<int, 2>, 32> B1Elements(const MosfetDevice& d) {
  const int dn = d.drainNode, g = d.gateNode, s = d.sourceNode, b = d.bulkNode;
  const int dp = d.drainPrimeNode, gp = d.gatePrimeNode, sp = d.sourcePrimeNode, bp = d.bulkPrimeNode;
  return {{{dp, sp}, {sp, dp}, {dp, dp}, {sp, sp}, {dn, dn}, {gp, gp}, {gp, g},  {g, gp},
           {g, g},   {s, s},   {bp, bp}, {bp, b},  {b, bp},  {b, b},   {dp, dp}, {sp, sp},
           {dn, dp}, {gp, bp}, {gp, dp}, {gp, sp}, {s, sp},  {bp, dp}, {bp, sp}, {dp, sp},
           {dp, dn}, {bp, gp}, {dp, gp}, {sp, gp}, {sp, s},  {dp, bp}, {sp, bp}, {sp, dp}}};
}

struct B1Junction {
  double current, conductance;
};

// A bulk junction at v: linear with the conductance Isat / vt below 0, the diode above.
B1Junction B1JunctionAt(double v, double isat, double vt, double gmin) {
  if (v <= 0.0) {
    const double g = isat / vt + gmin;
    return {g * v, g};
  }
  const double e = SafeExp(v / vt);
  return {isat * (e - 1.0) + gmin * v, isat * e / vt + gmin};
}

// The depletion charge and capacitance of a junction with its bottom and sidewall parts.
void B1JunctionCharge(double v, double cj, double cjsw, const Bsim1InstanceData& p, double& q, double& c) {
  if (v < 0.0) {
    const double arg = 1.0 - v / p.pb, argsw = 1.0 - v / p.pbsw;
    const double sarg = SafeExp(-p.mj * std::log(arg)), sargsw = SafeExp(-p.mjsw * std::log(argsw));
    q = p.pb * cj * (1.0 - arg * sarg) / (1.0 - p.mj) + p.pbsw * cjsw * (1.0 - argsw * sargsw) / (1.0 - p.mjsw);
    c = cj * sarg + cjsw * sargsw;
    return;
  }
  q = v * (cj + cjsw) + v * v * (cj * p.mj * 0.5 / p.pb + cjsw * p.mjsw * 0.5 / p.pbsw);
  c = cj + cjsw + v * (cj * p.mj / p.pb + cjsw * p.mjsw / p.pbsw);
}

}  // namespace

// Walks the devices as the load pass does and stops at the first reservation that fails.
int SetupBsim1Matrix(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (d->level != kBsim1Level) continue;
    state.BeginDevice(d);
    for (const auto& [row, column] : B1Elements(*d)) {
      if (const int error = ReserveMatrixElement(state, row, column); error != kOk) return error;
    }
  }
  return kOk;
}

// One Newton pass per device: choose voltages, predict currents from the previous linearization,
// limit, evaluate, test convergence, then store the new point and stamp it. The stored voltages
// and conductances are those of the previous pass until the block that overwrites them, so
// prediction and limiting must stay above it. Voltages and currents are multiplied by typeSign on
// the way in and again on the way out, so the equations between see one polarity.
int LoadBsim1Devices(EngineState& state, DeviceList& list) {
  const int mode = state.loadMode;
  const double gmin = ExprValues().gmin;
  const bool transient = state.analysisMode == kAnalysisTransient;
  // A plain DC pass skips the charges; a small-signal load needs their derivatives although
  // nothing is integrated.
  const bool charges_wanted = transient || mode == kLoadSmallSignal;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (d->level != kBsim1Level) continue;
    state.BeginDevice(d);
    Bsim1InstanceData& p = *d->bsim1;
    const double t = d->typeSign;
    const double mult = d->m;
    const int dp = d->drainPrimeNode, gp = d->gatePrimeNode, sp = d->sourcePrimeNode, bp = d->bulkPrimeNode;
    const size_t si = static_cast<size_t>(d->stateIndex);
    double* q = &state.charges[si];
    double* iq = &state.chargeCurrents[si];
    // Reads the internal nodes, so drops across the series resistances are already excluded.
    auto terminal = [&](const std::vector<double>& v, double& vbs, double& vgs, double& vds) {
      vbs = t * (B1Volt(v, bp) - B1Volt(v, sp));
      vgs = t * (B1Volt(v, gp) - B1Volt(v, sp));
      vds = t * (B1Volt(v, dp) - B1Volt(v, sp));
    };

    // Terminal voltages by the load mode.
    double vbs = 0.0, vgs = 0.0, vds = 0.0;
    bool initial = false;
    // Both modes re-evaluate at the stored point instead of reading the solution.
    if (mode == kLoadSmallSignal || mode == kLoadTransientInit) {
      vbs = d->vbs;
      vgs = d->vgs;
      vds = d->vds;
    } else if (mode == kLoadJunctionInit && d->off == 0) {
      // A forced start bypasses the limiter and thus leaves the limited flag set, which makes the
      // convergence test ask for another iteration.
      initial = true;
      vds = t * d->icVds;
      vgs = t * d->icVgs;
      vbs = t * d->icVbs;
      // All-zero initial conditions normally mean none were given, and a start at the threshold
      // replaces them. They are kept as real zeros only outside a transient run, in the transient
      // operating point with initial conditions in use.
      if (vds == 0.0 && vgs == 0.0 && vbs == 0.0 &&
          (transient || state.dcSubMode != kDcTransientOperatingPoint || state.useInitialConditions == 0)) {
        vbs = -1.0;
        vgs = t * p.vth0;
        vds = 0.0;
      }
    } else if ((mode == kLoadJunctionInit || mode == kLoadInitFix) && d->off != 0) {
      // An off device starts with all three voltages at zero. A device that is not off takes the
      // solution in kLoadInitFix.
      initial = true;
    } else if (mode == kLoadPredictor) {
      double vbs1 = 0.0, vgs1 = 0.0, vds1 = 0.0, vbs2 = 0.0, vgs2 = 0.0, vds2 = 0.0;
      terminal(state.newerTimePoint, vbs1, vgs1, vds1);
      terminal(state.olderTimePoint, vbs2, vgs2, vds2);
      // Linear extrapolation from two time points: with f = 0.5 and voltages 1.0 (newer) and 0.8
      // (older) the guess is 1.1. The guess still passes through the limiter.
      const double f = state.predictorFactor;
      vbs = (1.0 + f) * vbs1 - f * vbs2;
      vgs = (1.0 + f) * vgs1 - f * vgs2;
      vds = (1.0 + f) * vds1 - f * vds2;
    } else {
      terminal(state.solution, vbs, vgs, vds);
    }

    // Predicted currents and limiting.
    double vbd = vbs - vds;
    double vgd = vgs - vds;
    // Steps since the stored iteration, taken before limiting, so that the predictions below
    // describe what the linear solve expected.
    const double delvbs = vbs - d->vbs, delvbd = vbd - d->vbd, delvgs = vgs - d->vgs, delvds = vds - d->vds;
    const double delvgd = vgd - (d->vgs - d->vds);
    // For normal conduction cd is channel current minus bulk-drain current, hence the minus sign
    // on gbd. A stored cd of 1 mA with gm = 1 mS and a gate step of 0.1 V predicts 1.1 mA.
    const double cdhat = d->mode >= 0.0
                             ? d->cd + d->gm * delvgs + d->gds * delvds + d->gmbs * delvbs - d->gbd * delvbd
                             : d->cd - (d->gbd - d->gmbs) * delvbd - d->gm * delvgd + d->gds * delvds;
    const double cbhat = d->cbs + d->cbd + d->gbd * delvbd + d->gbs * delvbs;
    // Every path that does not run the junction limiter counts as limited.
    int limited = 1;
    if (!initial && mode != kLoadSmallSignal && mode != kLoadTransientInit) {
      // The stored threshold carries the device sign; multiplying by t again brings it back to the
      // polarity of vgs.
      const double von = t * d->von;
      // The previous vds decides which end acts as source.
      if (d->vds >= 0.0) {
        vgs = LimitMosfetGateVoltage(vgs, d->vgs, von);
        // The limited vgs is paired with the unlimited vgd, so vds follows the gate correction: if
        // vgs = 5 and vgd = 1, and vgs comes back as 2, the drain limiter receives 1, not 4.
        vds = LimitDrainSourceVoltage(vgs - vgd, d->vds);
        vgd = vgs - vds;
      } else {
        // Mirror image for inverse conduction: vgd takes the place of vgs, and vds is negated so
        // the limiter sees the conducting polarity.
        vgd = LimitMosfetGateVoltage(vgd, d->vgs - d->vds, von);
        vds = -LimitDrainSourceVoltage(-(vgs - vgd), -d->vds);
        vgs = vgd + vds;
      }
      limited = 0;
      // Only the more forward-biased junction is limited. For vds >= 0 that is bulk-source,
      // because vbd = vbs - vds cannot exceed vbs; the other voltage is then derived.
      if (vds >= 0.0) {
        vbs = LimitMosJunctionVoltage(vbs, d->vbs, d->vt, d->sourceVcrit, limited);
        vbd = vbs - vds;
      } else {
        vbd = LimitMosJunctionVoltage(vbd, d->vbd, d->vt, d->drainVcrit, limited);
        vbs = vbd + vds;
      }
    }
    // Limiting may have moved any of the voltages, so the dependent ones are derived again before
    // use.
    vbd = vbs - vds;
    vgd = vgs - vds;
    const double vgb = vgs - vbs;

    // Bulk junctions.
    const B1Junction bs = B1JunctionAt(vbs, d->sourceSatCur, d->vt, gmin);
    const B1Junction bd = B1JunctionAt(vbd, d->drainSatCur, d->vt, gmin);
    const double cbs = bs.current, gbs = bs.conductance, cbd = bd.current, gbd = bd.conductance;

    // The channel in the conducting direction.
    const double dmode = vds >= 0.0 ? 1.0 : -1.0;
    // The evaluation requires a non-negative drain voltage. With vds = -1 and vgs = 2 it receives
    // Vds = 1 and Vgs = vgd = 3, and its derivatives then refer to those swapped voltages.
    const double Vds = dmode > 0.0 ? vds : -vds;
    const double Vgs = dmode > 0.0 ? vgs : vgd;
    const double Vbs = dmode > 0.0 ? vbs : vbd;
    // Each argument is seeded with derivative 1 in its own slot, so one evaluation yields
    // currents, charges and their slopes by gate, drain and bulk voltage.
    const bsim1::Result<MosDual> r = bsim1::Evaluate<MosDual>(
        p, MosDual(Vgs, 1.0, 0.0, 0.0), MosDual(Vds, 0.0, 1.0, 0.0), MosDual(Vbs, 0.0, 0.0, 1.0), charges_wanted);
    const double cdrain = r.ids.v;
    const double gm = r.ids.dg, gds = r.ids.dd, gmbs = r.ids.db;
    d->von = t * r.von;
    d->vdsat = t * r.vdsat;
    d->mode = dmode;
    // Current into the device's drain: the channel part changes sign in inverse mode, the junction
    // part does not.
    const double cd = dmode * cdrain - cbd;

    // Convergence test.
    if (!(d->off != 0 && mode == kLoadInitFix) && mode != kLoadSmallSignal) {
      // Checked first, since the predictions used unlimited voltages. At most one reason is
      // counted per device and pass.
      if (limited != 0) {
        ++state.nonConvergenceCount;
        RecordNonConvergence(state, d, kNonConvergenceMosJunction, 0.0);
      } else if (std::fabs(cdhat - cd) >= state.reltol * std::fmax(std::fabs(cdhat), std::fabs(cd)) + state.abstol) {
        ++state.nonConvergenceCount;
        RecordNonConvergence(state, d, kNonConvergenceMosDrain, cdhat);
      } else if (std::fabs(cbhat - (cbs + cbd)) >
                 state.reltol * std::fmax(std::fabs(cbhat), std::fabs(cbs + cbd)) + state.abstol) {
        ++state.nonConvergenceCount;
        RecordNonConvergence(state, d, kNonConvergenceMosBulk, cbhat);
      }
    }

    d->vbs = vbs;
    d->vbd = vbd;
    d->vgs = vgs;
    d->vds = vds;
    d->cd = cd;
    d->cbs = cbs;
    d->cbd = cbd;
    d->gbs = gbs;
    d->gbd = gbd;
    d->gm = gm;
    d->gds = gds;
    d->gmbs = gmbs;

    // Charges.
    double gcggb = 0, gcgdb = 0, gcgsb = 0, gcdgb = 0, gcddb = 0, gcdsb = 0, gcsgb = 0, gcsdb = 0, gcssb = 0,
           gcbgb = 0, gcbdb = 0, gcbsb = 0;
    double ceqqg = 0.0, ceqqb = 0.0, ceqqd = 0.0;
    if (charges_wanted) {
      // Stored in the evaluation's orientation, not the device's; the small-signal stamp swaps
      // drain and source itself according to mode, so a swap here would be applied twice.
      p.cggb = r.qgate.dg;
      p.cgdb = r.qgate.dd;
      // The derivative by source voltage follows from the other three, as shifting all terminals
      // together changes no charge: slopes 3, -0.5 and -0.7 give -1.8.
      p.cgsb = -(r.qgate.dg + r.qgate.dd + r.qgate.db);
      p.cbgb = r.qbulk.dg;
      p.cbdb = r.qbulk.dd;
      p.cbsb = -(r.qbulk.dg + r.qbulk.dd + r.qbulk.db);
      p.cdgb = r.qdrn.dg;
      p.cddb = r.qdrn.dd;
      p.cdsb = -(r.qdrn.dg + r.qdrn.dd + r.qdrn.db);
      double qbs = 0.0, qbd = 0.0, capbs = 0.0, capbd = 0.0;
      B1JunctionCharge(vbs, d->czbs, d->czbssw, p, qbs, capbs);
      B1JunctionCharge(vbd, d->czbd, d->czbdsw, p, qbd, capbd);
      // Diffusion charge is transit time times junction current, so its capacitance is transit
      // time times conductance: 1 ns at 1 mS adds 1 pF.
      if (p.tt > 0.0) {
        qbs += p.tt * cbs;
        capbs += p.tt * gbs;
        qbd += p.tt * cbd;
        capbd += p.tt * gbd;
      }
      d->capbs = capbs;
      d->capbd = capbd;
      const double cgdo = p.cgdo, cgso = p.cgso, cgbo = p.cgbo;
      // Zero outside transient analysis, which turns all charge conductances below to zero while
      // the capacitances remain stored for the small-signal stamp.
      const double ag0 = transient ? state.ag[0] : 0.0;
      double qgate = r.qgate.v, qbulk = r.qbulk.v, qdrn = r.qdrn.v;
      if (dmode > 0.0) {
        gcggb = (p.cggb + cgdo + cgso + cgbo) * ag0;
        gcgdb = (p.cgdb - cgdo) * ag0;
        gcgsb = (p.cgsb - cgso) * ag0;
        gcdgb = (p.cdgb - cgdo) * ag0;
        gcddb = (p.cddb + capbd + cgdo) * ag0;
        gcdsb = p.cdsb * ag0;
        gcsgb = -(p.cggb + p.cbgb + p.cdgb + cgso) * ag0;
        gcsdb = -(p.cgdb + p.cbdb + p.cddb) * ag0;
        gcssb = (capbs + cgso - (p.cgsb + p.cbsb + p.cdsb)) * ag0;
        gcbgb = (p.cbgb - cgbo) * ag0;
        gcbdb = (p.cbdb - capbd) * ag0;
        gcbsb = (p.cbsb - capbs) * ag0;
        qgate += cgdo * vgd + cgso * vgs + cgbo * vgb;
        qbulk -= cgbo * vgb;
        qdrn -= cgdo * vgd;
      } else {
        // The evaluation's drain is the source: its coefficients and charge are the source's.
        gcggb = (p.cggb + cgdo + cgso + cgbo) * ag0;
        // The gate and bulk rows exchange columns, the source row takes the evaluation's drain
        // row, and the drain row becomes minus the sum of the evaluation's three charge rows.
        gcgdb = (p.cgsb - cgdo) * ag0;
        gcgsb = (p.cgdb - cgso) * ag0;
        gcdgb = -(p.cggb + p.cbgb + p.cdgb + cgdo) * ag0;
        gcddb = (capbd + cgdo - (p.cgsb + p.cbsb + p.cdsb)) * ag0;
        gcdsb = -(p.cgdb + p.cbdb + p.cddb) * ag0;
        gcsgb = (p.cdgb - cgso) * ag0;
        gcsdb = p.cdsb * ag0;
        gcssb = (p.cddb + capbs + cgso) * ag0;
        gcbgb = (p.cbgb - cgbo) * ag0;
        gcbdb = (p.cbsb - capbd) * ag0;
        gcbsb = (p.cbdb - capbs) * ag0;
        qgate += cgdo * vgd + cgso * vgs + cgbo * vgb;
        qbulk -= cgbo * vgb;
        // Gate and bulk charge already include the overlaps here. Closing the balance over all
        // four terminals therefore leaves the drain with its own share of -cgdo * vgd; computing
        // it before those updates would lose that.
        const double qsrc = qdrn - cgso * vgs;
        qdrn = -(qgate + qbulk + qsrc);
      }
      q[kB1Qg] = qgate;
      // Junction charges are folded into bulk and drain, so integrating three charges covers them;
      // the source's charge is implied by neutrality.
      q[kB1Qb] = qbulk + qbd + qbs;
      q[kB1Qd] = qdrn - qbd;
      q[kB1Qbd] = qbd;
      q[kB1Qbs] = qbs;
      if (transient) {
        // The first time point has no history, so the present charge is copied into the previous
        // slot before integrating, which keeps the start from appearing as a charge step.
        if (mode == kLoadTransientInit) {
          for (const int at : {kB1Qg, kB1Qb, kB1Qd}) q[at + 1] = q[at];
        }
        for (const int at : {kB1Qg, kB1Qb, kB1Qd}) {
          double geq = 0.0, ceq = 0.0;
          if (const int error = IntegrateChargeState(state, 0.0, d->stateIndex + at, geq, ceq); error != kOk) {
            return error;
          }
        }
        // Must follow the integration, because it spreads the current just computed over the older
        // slots.
        if (mode == kLoadTransientInit) {
          for (const int at : {kB1Qg, kB1Qb, kB1Qd}) iq[at + 1] = iq[at + 2] = iq[at + 3] = iq[at];
        }
        // Removes the part the matrix conductances reproduce. Coefficients refer to drain-bulk and
        // source-bulk voltages, the negatives of vbd and vbs, hence the plus signs.
        ceqqg = iq[kB1Qg] - gcggb * vgb + gcgdb * vbd + gcgsb * vbs;
        ceqqb = iq[kB1Qb] - gcbgb * vgb + gcbdb * vbd + gcbsb * vbs;
        ceqqd = iq[kB1Qd] - gcdgb * vgb + gcddb * vbd + gcdsb * vbs;
      }
    } else {
      // The terminal currents and stored power below read these entries, so a DC pass must leave
      // them at zero.
      iq[kB1Qg] = iq[kB1Qb] = iq[kB1Qd] = 0.0;
    }

    // Right-hand side.
    const double ceqbs = t * (cbs - (gbs - gmin) * vbs);
    const double ceqbd = t * (cbd - (gbd - gmin) * vbd);
    // The channel current left after its linear part, in the conducting direction. For 1 mA with
    // gds = 10 uS at 5 V, gm = 0.4 mS at 2 V and no gmbs term, 0.15 mA remains.
    const double cdreq = dmode > 0.0 ? t * (cdrain - gds * vds - gm * vgs - gmbs * vbs)
                                     : -t * (cdrain + gds * vds - gm * vgd - gmbs * vbd);
    ceqqg *= t;
    ceqqb *= t;
    ceqqd *= t;
    std::vector<double>& rhs = state.rightHandSide;
    // The four source terms sum to zero, so the device injects no net current.
    rhs[static_cast<size_t>(gp)] -= mult * ceqqg;
    rhs[static_cast<size_t>(bp)] -= mult * (ceqbs + ceqbd + ceqqb);
    rhs[static_cast<size_t>(dp)] += mult * (ceqbd - cdreq - ceqqd);
    rhs[static_cast<size_t>(sp)] += mult * (cdreq + ceqbs + ceqqg + ceqqb + ceqqd);

    // Matrix.
    const double xnrm = dmode > 0.0 ? 1.0 : 0.0, xrev = 1.0 - xnrm;
    const double grds = mult * p.grds;
    const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance,
                 gB = d->bulkConductance;
    // Entry i belongs to position i of B1Elements. The terminal series conductances enter without
    // mult, while grds already includes it.
    const std::array<double, 32> values = {
        -grds,
        -grds,
        grds,
        grds,
        gD,
        mult * gcggb + gG,
        -gG,
        -gG,
        gG,
        gS,
        mult * (gbd + gbs - gcbgb - gcbdb - gcbsb) + gB,
        -gB,
        -gB,
        gB,
        gD + mult * (gds + gbd + xrev * (gm + gmbs) + gcddb),
        gS + mult * (gds + gbs + xnrm * (gm + gmbs) + gcssb),
        -gD,
        -mult * (gcggb + gcgdb + gcgsb),
        mult * gcgdb,
        mult * gcgsb,
        -gS,
        mult * (-gbd + gcbdb),
        mult * (-gbs + gcbsb),
        mult * (-gds - xnrm * (gm + gmbs) + gcdsb),
        -gD,
        mult * gcbgb,
        mult * ((xnrm - xrev) * gm + gcdgb),
        mult * (-(xnrm - xrev) * gm + gcsgb),
        -gS,
        mult * (-gbd + (xnrm - xrev) * gmbs - gcdgb - gcddb - gcdsb),
        mult * (-gbs - (xnrm - xrev) * gmbs - gcsgb - gcsdb - gcssb),
        mult * (-gds - xrev * (gm + gmbs) + gcsdb)};
    const auto elements = B1Elements(*d);
    for (size_t i = 0; i < elements.size(); ++i) state.TakeElement(elements[i][0], elements[i][1]) += values[i];

    // Terminal currents and power.
    if (list.flagA != 0) {
      d->ig = mult * t * iq[kB1Qg];
      // The shunt current is added separately because cd excludes it; grds already contains mult.
      // The source current then closes the sum of all four terminals.
      d->id = d->idCopy = mult * t * (cd + iq[kB1Qd]) + t * vds * grds;
      d->ib = mult * t * (cbd + cbs + iq[kB1Qb]);
      d->is = -(d->id + d->ig + d->ib);
    }
    if (list.flagB != 0) {
      double pd = std::fabs(vds * vds * grds + mult * vds * cdrain) + mult * (std::fabs(vbs * cbs) + std::fabs(vbd * cbd));
      // Series losses use the terminal currents stored by the flagA block, so that block has to
      // come first. A zero conductance is skipped to avoid the division.
      if (gD != 0.0) pd += d->id * d->id / gD;
      if (gS != 0.0) pd += d->is * d->is / gS;
      if (gG != 0.0) pd += d->ig * d->ig / gG;
      if (gB != 0.0) pd += d->ib * d->ib / gB;
      d->powerDissipated = pd;
      // With the source as voltage reference, its charge current needs no term of its own.
      d->powerStored = mult * (vbs * iq[kB1Qb] + vds * iq[kB1Qd] + vgs * iq[kB1Qg]);
      if (pd > 0.1) d->condition = kFetConditionHot;
      state.powerDissipated += pd;
      state.powerStored += d->powerStored;
    }
  }
  return kOk;
}
