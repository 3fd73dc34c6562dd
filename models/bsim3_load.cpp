// The set-up and load passes of BSIM3 devices: terminal voltages by the load mode, limiting, the
// junction diodes, the channel evaluation (bsim3_eval.h), the junction and channel charges with
// their integration, the convergence test and the stamps.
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
#include "models/bsim3.h"
#include "models/bsim3_eval.h"
#include "models/fet_temperature.h"
#include "models/jfet.h"
#include "models/mosfet.h"

namespace {

using bsim3::kDelta1;
using bsim3::Result;
using bsim3::Evaluate;
using bsim3::kExpThreshold;

// State variables of a device: gate, bulk and drain charge, and with the non-quasi-static
// charge the scaled charge deficit and the channel charge (four doubles each).
constexpr int kB3Qg = 0, kB3Qb = 4, kB3Qd = 8, kB3Qcdump = 12, kB3Qcheq = 16;
// The charge deficit is carried by its node scaled down by this factor, as published.
constexpr double kB3NqsScale = 1.0e-9;

// The 32 elements of a device in reservation order.
std::array<std::array<int, 2>, 32> B3Elements(const MosfetDevice& d) {
  const int dn = d.drainNode, g = d.gateNode, s = d.sourceNode, b = d.bulkNode;
  const int dp = d.drainPrimeNode, gp = d.gatePrimeNode, sp = d.sourcePrimeNode, bp = d.bulkPrimeNode;
  return {{{dp, sp}, {sp, dp}, {dp, dp}, {sp, sp}, {dn, dn}, {gp, gp}, {gp, g},  {g, gp},
           {g, g},   {s, s},   {bp, bp}, {bp, b},  {b, bp},  {b, b},   {dp, dp}, {sp, sp},
           {dn, dp}, {gp, bp}, {gp, dp}, {gp, sp}, {s, sp},  {bp, gp}, {bp, dp}, {bp, sp},
           {dp, dn}, {dp, gp}, {dp, bp}, {dp, sp}, {sp, gp}, {sp, s},  {sp, bp}, {sp, dp}}};
}

// The 8 elements of the charge node of a non-quasi-static device, after the 32 others.
std::array<std::array<int, 2>, 8> B3ChargeElements(const MosfetDevice& d, int q) {
  const int dp = d.drainPrimeNode, gp = d.gatePrimeNode, sp = d.sourcePrimeNode, bp = d.bulkPrimeNode;
  return {{{q, q}, {dp, q}, {sp, q}, {gp, q}, {q, gp}, {q, dp}, {q, sp}, {q, bp}}};
}

// The share of the channel charge qcheq that goes to the drain, and its derivatives by the
// terminal voltages, in the evaluation's frame (drain and source exchanged for mode -1): the drain
// charge's share qdrn / qcheq, or the XPART split when the channel holds almost no charge.
struct B3Partition {
  double share = 0.4, dVd = 0.0, dVg = 0.0, dVs = 0.0, dVb = 0.0;
};

B3Partition B3ChannelPartition(const Bsim3InstanceData& p, double qcheq, double qdrn) {
  B3Partition x;
  const double coxWL = p.cox * p.weffCV * p.leffCV;
  if (std::fabs(qcheq) <= 1.0e-5 * coxWL) {
    x.share = p.xpart < 0.5 ? 0.4 : (p.xpart > 0.5 ? 0.0 : 0.5);
    return x;
  }
  x.share = qdrn / qcheq;
  const double cdd = p.cddb, csd = -(p.cgdb + p.cddb + p.cbdb);
  const double cdg = p.cdgb, csg = -(p.cggb + p.cdgb + p.cbgb);
  const double cds = p.cdsb, css = -(p.cgsb + p.cdsb + p.cbsb);
  x.dVd = (cdd - x.share * (cdd + csd)) / qcheq;
  x.dVg = (cdg - x.share * (cdg + csg)) / qcheq;
  x.dVs = (cds - x.share * (cds + css)) / qcheq;
  x.dVb = -(x.dVd + x.dVg + x.dVs);
  return x;
}

struct B3Junction {
  double current, conductance;
};

// A bulk junction at v with the saturation current, its current-limit voltage and the current
// there (linear above it when IJTH is set).
B3Junction B3JunctionAt(double v, double isat, double nvtm, double ijth, double vj, double isEvj, double gmin) {
  if (isat <= 0.0) return {gmin * v, gmin};
  if (ijth != 0.0 && v >= vj) {
    const double g = isEvj / nvtm;
    return {isEvj - isat + g * (v - vj) + gmin * v, g + gmin};
  }
  const double e = SafeExp(v / nvtm);
  return {isat * (e - 1.0) + gmin * v, isat * e / nvtm + gmin};
}

// The depletion charge and capacitance of a junction with bottom, sidewall and gate-edge parts.
void B3JunctionCharge(double v, double czb, double czbsw, double czbswg, const Bsim3InstanceData& p, double& q,
                    double& c) {
  if (v == 0.0) {
    q = 0.0;
    c = czb + czbsw + czbswg;
    return;
  }
  if (v < 0.0) {
    q = 0.0;
    c = 0.0;
    auto part = [&](double cz, double pb, double mj) {
      if (cz <= 0.0) return;
      const double arg = 1.0 - v / pb;
      const double sarg = mj == 0.5 ? 1.0 / std::sqrt(arg) : std::exp(-mj * std::log(arg));
      q += pb * cz * (1.0 - arg * sarg) / (1.0 - mj);
      c += cz * sarg;
    };
    part(czb, p.phiB, p.mj);
    part(czbsw, p.phiBsw, p.mjsw);
    part(czbswg, p.phiBswg, p.mjswg);
    return;
  }
  const double t0 = czb + czbsw + czbswg;
  const double t1 = v * (czb * p.mj / p.phiB + czbsw * p.mjsw / p.phiBsw + czbswg * p.mjswg / p.phiBswg);
  q = v * (t0 + 0.5 * t1);
  c = t0 + t1;
}

// The gate overlap charge and capacitance at the gate-drain or gate-source voltage v.
void B3OverlapCharge(const Bsim3InstanceData& p, double v, double cgo, double cgl, double& q, double& c) {
  if (p.capMod == 0) {
    c = cgo;
    q = cgo * v;
    return;
  }
  const double t0 = v + kDelta1;
  const double t1 = std::sqrt(t0 * t0 + 4.0 * kDelta1);
  const double t2 = 0.5 * (t0 - t1);
  const double t3 = p.weffCV * cgl;
  const double t4 = std::sqrt(1.0 - 4.0 * t2 / p.ckappa);
  c = cgo + t3 - t3 * (1.0 - 1.0 / t4) * (0.5 - 0.5 * t0 / t1);
  q = (cgo + t3) * v - t3 * (t2 + 0.5 * p.ckappa * (t4 - 1.0));
}

// The currents of a device at its last load (drain and bulk, idtot and ibtot) and as its
// conductances there predict them at the voltages v (cdhat and cbhat).
struct B3PredictedCurrents {
  double idtot = 0.0;
  double cdhat = 0.0;
  double ibtot = 0.0;
  double cbhat = 0.0;
};

B3PredictedCurrents B3CurrentsPredictedAt(const MosfetDevice& d, const Bsim3InstanceData& p, const MosVoltages& v) {
  const double vbd = v.vbs - v.vds, vgd = v.vgs - v.vds;
  const double delvbs = v.vbs - d.vbs, delvbd = vbd - d.vbd, delvgs = v.vgs - d.vgs, delvds = v.vds - d.vds;
  const double delvgd = vgd - (d.vgs - d.vds);
  B3PredictedCurrents c;
  if (d.mode >= 0.0) {
    c.idtot = d.cd + p.csub - d.cbd;
    c.cdhat = c.idtot - d.gbd * delvbd + (d.gmbs + p.gbbs) * delvbs + (d.gm + p.gbgs) * delvgs + (d.gds + p.gbds) * delvds;
    c.ibtot = d.cbs + d.cbd - p.csub;
    c.cbhat = c.ibtot + d.gbd * delvbd + (d.gbs - p.gbbs) * delvbs - p.gbgs * delvgs - p.gbds * delvds;
  } else {
    c.idtot = d.cd - d.cbd;
    c.cdhat = c.idtot - (d.gbd - d.gmbs) * delvbd + d.gm * delvgd - d.gds * delvds;
    c.ibtot = d.cbs + d.cbd - p.csub;
    c.cbhat = c.ibtot + d.gbs * delvbs + (d.gbd - p.gbbs) * delvbd - p.gbgs * delvgd + p.gbds * delvds;
  }
  return c;
}

}  // namespace

int SetupBsim3Matrix(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (d->level != kBsim3Level) continue;
    state.BeginDevice(d);
    for (const auto& [row, column] : B3Elements(*d)) {
      if (const int error = ReserveMatrixElement(state, row, column); error != kOk) return error;
    }
    if (d->bsim3 == nullptr || d->bsim3->nqsNode <= 0) continue;
    for (const auto& [row, column] : B3ChargeElements(*d, d->bsim3->nqsNode)) {
      if (const int error = ReserveMatrixElement(state, row, column); error != kOk) return error;
    }
  }
  return kOk;
}

int LoadBsim3Devices(EngineState& state, DeviceList& list) {
  const int mode = state.EngineInitMode;
  const double gmin = state.run.expr.values.gmin;
  const bool transient = state.AnalysisPhase == kAnalysisTransient;
  const bool charges_wanted = transient || mode == kLoadSmallSignal;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (d->level != kBsim3Level) continue;
    state.BeginDevice(d);
    Bsim3InstanceData& p = *d->bsim3;
    const double t = p.type;
    const double mult = d->m;
    const int dp = d->drainPrimeNode, gp = d->gatePrimeNode, sp = d->sourcePrimeNode, bp = d->bulkPrimeNode;
    const size_t si = static_cast<size_t>(d->stateIndex);
    double* q = &state.charges[si];
    double* iq = &state.chargeCurrents[si];
    const int qn = p.nqsNode;
    const bool nqs = qn > 0;
    const size_t qi = static_cast<size_t>(qn);

    // Terminal voltages by the load mode.
    MosVoltages v;
    bool initial = false;
    // The charge deficit (non-quasi-static devices): the node's value times the type, taken,
    // predicted and started as the voltages are.
    double qdef = 0.0;
    if (mode == kLoadSmallSignal || mode == kLoadTransientInit) {
      v = {d->vbs, d->vgs, d->vds};
      qdef = p.qdef;
    } else if (mode == kLoadJunctionInit && d->off == 0) {
      initial = true;
      v = MosfetJunctionStart(state, *d, t, {0.0, t * p.vth0 + 0.1, 0.1});
    } else if ((mode == kLoadJunctionInit || mode == kLoadInitFix) && d->off != 0) {
      initial = true;
    } else if (mode == kLoadPredictor) {
      v = PredictedMosfetVoltages(state, *d, t);
      if (nqs) {
        const double f = state.predictorFactor;
        qdef = t * ((1.0 + f) * state.newerTimePoint[qi] - f * state.olderTimePoint[qi]);
      }
    } else {
      v = MosfetVoltagesIn(*d, state.solution, t);
      if (nqs) qdef = t * state.solution[qi];
    }
    double vbs = v.vbs, vgs = v.vgs, vds = v.vds;

    // Predicted currents and limiting.
    const B3PredictedCurrents predicted = transient ? B3PredictedCurrents{} : B3CurrentsPredictedAt(*d, p, v);
    int limited = 0;
    if (!initial && mode != kLoadSmallSignal && mode != kLoadTransientInit) {
      LimitBsimVoltages(*d, d->von, v, limited);
      vbs = v.vbs;
      vgs = v.vgs;
      vds = v.vds;
    }
    const double vbd = vbs - vds;
    const double vgd = vgs - vds;
    const double vgb = vgs - vbs;

    // Junction diodes.
    const double nvtm = p.vtm * p.nj;
    const B3Junction bs = B3JunctionAt(vbs, p.sourceSatCurrent, nvtm, p.ijth, p.vjsm, p.isEvjsm, gmin);
    const B3Junction bd = B3JunctionAt(vbd, p.drainSatCurrent, nvtm, p.ijth, p.vjdm, p.isEvjdm, gmin);
    const double cbs = bs.current, gbs = bs.conductance, cbd = bd.current, gbd = bd.conductance;

    // The channel in the conducting direction.
    const double dmode = vds >= 0.0 ? 1.0 : -1.0;
    const double Vds = dmode > 0.0 ? vds : -vds;
    const double Vgs = dmode > 0.0 ? vgs : vgd;
    const double Vbs = dmode > 0.0 ? vbs : vbd;
    const Result<MosDual> r = Evaluate<MosDual>(p, MosDual(Vgs, 1.0, 0.0, 0.0), MosDual(Vds, 0.0, 1.0, 0.0),
                                                MosDual(Vbs, 0.0, 0.0, 1.0), charges_wanted);
    const double cdrain = r.ids.v;
    const double gm = r.ids.dg, gds = r.ids.dd, gmbs = r.ids.db;
    p.csub = r.isub.v;
    p.gbgs = r.isub.dg;
    p.gbds = r.isub.dd;
    p.gbbs = r.isub.db;
    p.ueff = r.ueff;
    p.abulk = r.abulk;
    p.vgsteff = r.vgsteff;
    p.thetavth = r.thetavth;
    p.qinv = r.qinv.v;
    d->von = r.von;
    d->vdsat = r.vdsat;
    d->mode = dmode;

    // Convergence test. In a transient run the load counts only a limited device; the currents
    // are tested after the solve (TestBsim3Convergence), where the new solution shows how far
    // they still move. Elsewhere the currents the load found are compared with those its last
    // load predicted for these voltages.
    if (transient) {
      if (limited != 0) (void)TestMosfetConvergence(state, d, limited, 0.0, 0.0, 0.0, 0.0);
    } else if (!(d->off != 0 && mode == kLoadInitFix) && !initial && mode != kLoadSmallSignal) {
      const double idnow = dmode > 0.0 ? cdrain + p.csub - cbd : -cdrain - cbd;
      const double ibnow = cbs + cbd - p.csub;
      if (TestMosfetConvergence(state, d, limited, predicted.cdhat, idnow, predicted.cbhat, ibnow,
                                kNonConvergenceMosDrainTotal) == kNonConvergenceMosDrainTotal) {
        d->idCopy = idnow;
      }
    }

    d->vbs = vbs;
    d->vbd = vbd;
    d->vgs = vgs;
    d->vds = vds;
    d->cd = dmode > 0.0 ? cdrain : -cdrain;
    d->cbs = cbs;
    d->cbd = cbd;
    d->gbs = gbs;
    d->gbd = gbd;
    d->gm = gm;
    d->gds = gds;
    d->gmbs = gmbs;
    p.qdef = qdef;

    // Charges. With the non-quasi-static charge the channel's charge is not stamped between the
    // terminals: the charge node relaxes towards it with the time constant 1 / gtau and hands it
    // to drain and source by the partition (dxpart, sxpart = 1 - dxpart).
    double gcggb = 0, gcgdb = 0, gcgsb = 0, gcdgb = 0, gcddb = 0, gcdsb = 0, gcsgb = 0, gcsdb = 0, gcssb = 0,
           gcbgb = 0, gcbdb = 0, gcbsb = 0;
    double ceqqg = 0.0, ceqqb = 0.0, ceqqd = 0.0;
    double ggtg = 0.0, ggtd = 0.0, ggts = 0.0, ggtb = 0.0, gqdef = 0.0;
    double gcqgb = 0.0, gcqdb = 0.0, gcqsb = 0.0, gcqbb = 0.0;
    double cqdef = 0.0, cqcheq = 0.0;
    B3Partition drain_part;  // the drain's share in the circuit's frame
    drain_part.share = dmode > 0.0 ? 0.4 : 0.6;
    p.gtau = nqs ? 16.0 * p.u0temp * p.vtm / (p.leffCV * p.leffCV) * kB3NqsScale : 0.0;
    p.gtg = p.gtd = p.gts = p.gtb = 0.0;
    p.cqgb = p.cqdb = p.cqsb = p.cqbb = 0.0;
    if (charges_wanted) {
      const double Cgg = r.qgate.dg, Cgd = r.qgate.dd, Cgb = r.qgate.db;
      const double Cbg = r.qbulk.dg, Cbd = r.qbulk.dd, Cbb = r.qbulk.db;
      const double Cdg = r.qdrn.dg, Cdd = r.qdrn.dd, Cdb = r.qdrn.db;
      p.cggb = Cgg;
      p.cgsb = -(Cgg + Cgd + Cgb);
      p.cgdb = Cgd;
      p.cbgb = Cbg;
      p.cbsb = -(Cbg + Cbd + Cbb);
      p.cbdb = Cbd;
      p.cdgb = Cdg;
      p.cdsb = -(Cdg + Cdd + Cdb);
      p.cddb = Cdd;
      double qbs = 0.0, qbd = 0.0, capbs = 0.0, capbd = 0.0;
      B3JunctionCharge(vbs, p.czbs, p.czbssw, p.czbsswg, p, qbs, capbs);
      B3JunctionCharge(vbd, p.czbd, p.czbdsw, p.czbdswg, p, qbd, capbd);
      if (p.tt > 0.0) {
        qbs += p.tt * cbs;
        capbs += p.tt * gbs;
        qbd += p.tt * cbd;
        capbd += p.tt * gbd;
      }
      d->capbs = capbs;
      d->capbd = capbd;
      double qgdo = 0.0, cgdo = 0.0, qgso = 0.0, cgso = 0.0;
      B3OverlapCharge(p, vgd, p.cgdo, p.cgdl, qgdo, cgdo);
      B3OverlapCharge(p, vgs, p.cgso, p.cgsl, qgso, cgso);
      p.cgdoBias = cgdo;
      p.cgsoBias = cgso;
      const double ag0 = transient ? state.ag[0] : 0.0;
      double qgate = r.qgate.v, qbulk = r.qbulk.v, qdrn = r.qdrn.v;
      const double qgb = p.cgbo * vgb;
      double qcheq = 0.0;
      if (nqs) {
        qcheq = -(qbulk + qgate);
        p.qcheq = qcheq;
        p.cqgb = -(p.cggb + p.cbgb);
        p.cqdb = -(p.cgdb + p.cbdb);
        p.cqsb = -(p.cgsb + p.cbsb);
        p.cqbb = -(p.cqgb + p.cqdb + p.cqsb);
        p.gtau += std::fabs(p.tconst * qcheq) * kB3NqsScale;
        const double t0 = (qcheq > 0.0 ? p.tconst : -p.tconst) * qdef * kB3NqsScale;
        // gtd and gts belong to the evaluation's drain and source; the stamps exchange them.
        p.gtg = t0 * p.cqgb;
        p.gtd = t0 * p.cqdb;
        p.gts = t0 * p.cqsb;
        p.gtb = t0 * p.cqbb;
        ggtg = p.gtg;
        ggtb = p.gtb;
        ggtd = dmode > 0.0 ? p.gtd : p.gts;
        ggts = dmode > 0.0 ? p.gts : p.gtd;
        gqdef = kB3NqsScale * ag0;
        gcqgb = p.cqgb * ag0;
        gcqdb = (dmode > 0.0 ? p.cqdb : p.cqsb) * ag0;
        gcqsb = (dmode > 0.0 ? p.cqsb : p.cqdb) * ag0;
        gcqbb = p.cqbb * ag0;
        const B3Partition x = B3ChannelPartition(p, qcheq, qdrn);
        if (dmode > 0.0) {
          drain_part = x;
        } else {
          // The evaluation's drain is the circuit's source: the circuit's drain takes the rest.
          drain_part = {1.0 - x.share, -x.dVs, -x.dVg, -x.dVd, -x.dVb};
        }
      }
      if (nqs) {
        gcggb = (cgdo + cgso + p.cgbo) * ag0;
        gcgdb = -cgdo * ag0;
        gcgsb = -cgso * ag0;
        gcdgb = -cgdo * ag0;
        gcddb = (capbd + cgdo) * ag0;
        gcdsb = 0.0;
        gcsgb = -cgso * ag0;
        gcsdb = 0.0;
        gcssb = (capbs + cgso) * ag0;
        gcbgb = -p.cgbo * ag0;
        gcbdb = -capbd * ag0;
        gcbsb = -capbs * ag0;
        qgate = qgdo + qgso + qgb;
        qbulk = -qgb;
        qdrn = dmode > 0.0 ? -qgdo : -(qgate + qbulk - qgso);
      } else if (dmode > 0.0) {
        gcggb = (p.cggb + cgdo + cgso + p.cgbo) * ag0;
        gcgdb = (p.cgdb - cgdo) * ag0;
        gcgsb = (p.cgsb - cgso) * ag0;
        gcdgb = (p.cdgb - cgdo) * ag0;
        gcddb = (p.cddb + capbd + cgdo) * ag0;
        gcdsb = p.cdsb * ag0;
        gcsgb = -(p.cggb + p.cbgb + p.cdgb + cgso) * ag0;
        gcsdb = -(p.cgdb + p.cbdb + p.cddb) * ag0;
        gcssb = (capbs + cgso - (p.cgsb + p.cbsb + p.cdsb)) * ag0;
        gcbgb = (p.cbgb - p.cgbo) * ag0;
        gcbdb = (p.cbdb - capbd) * ag0;
        gcbsb = (p.cbsb - capbs) * ag0;
        qgate += qgdo + qgso + qgb;
        qbulk -= qgb;
        qdrn -= qgdo;
      } else {
        gcggb = (p.cggb + cgdo + cgso + p.cgbo) * ag0;
        gcgdb = (p.cgsb - cgdo) * ag0;
        gcgsb = (p.cgdb - cgso) * ag0;
        gcdgb = -(p.cggb + p.cbgb + p.cdgb + cgdo) * ag0;
        gcddb = (capbd + cgdo - (p.cgsb + p.cbsb + p.cdsb)) * ag0;
        gcdsb = -(p.cgdb + p.cbdb + p.cddb) * ag0;
        gcsgb = (p.cdgb - cgso) * ag0;
        gcsdb = p.cdsb * ag0;
        gcssb = (p.cddb + capbs + cgso) * ag0;
        gcbgb = (p.cbgb - p.cgbo) * ag0;
        gcbdb = (p.cbsb - capbd) * ag0;
        gcbsb = (p.cbdb - capbs) * ag0;
        qgate += qgdo + qgso + qgb;
        qbulk -= qgb;
        const double qsrc = qdrn - qgso;
        qdrn = -(qgate + qbulk + qsrc);
      }
      p.qgate = qgate;
      p.qbulk = qbulk;
      p.qdrn = qdrn;
      q[kB3Qg] = qgate;
      q[kB3Qd] = qdrn - qbd;
      q[kB3Qb] = qbulk + qbd + qbs;
      if (nqs) {
        q[kB3Qcdump] = qdef * kB3NqsScale;
        q[kB3Qcheq] = qcheq;
      }
      if (transient) {
        static constexpr std::array<int, 5> kCharges = {kB3Qb, kB3Qg, kB3Qd, kB3Qcdump, kB3Qcheq};
        const size_t count = nqs ? 5 : 3;
        if (mode == kLoadTransientInit) {
          for (size_t k = 0; k < count; ++k) q[kCharges[k] + 1] = q[kCharges[k]];
        }
        for (size_t k = 0; k < count; ++k) {
          double geq = 0.0, ceq = 0.0;
          if (const int error = IntegrateChargeState(state, 0.0, d->stateIndex + kCharges[k], geq, ceq);
              error != kOk) {
            return error;
          }
        }
        if (mode == kLoadTransientInit) {
          for (size_t k = 0; k < count; ++k) {
            const int at = kCharges[k];
            iq[at + 1] = iq[at + 2] = iq[at + 3] = iq[at];
          }
        }
        ceqqg = iq[kB3Qg] - gcggb * vgb + gcgdb * vbd + gcgsb * vbs;
        ceqqb = iq[kB3Qb] - gcbgb * vgb + gcbdb * vbd + gcbsb * vbs;
        ceqqd = iq[kB3Qd] - gcdgb * vgb + gcddb * vbd + gcdsb * vbs;
        if (nqs) {
          const double t0 = ggtg * vgb - ggtd * vbd - ggts * vbs;
          ceqqg += t0;
          const double t1 = qdef * p.gtau;
          ceqqd -= drain_part.share * t0 +
                   t1 * (drain_part.dVg * vgb - drain_part.dVd * vbd - drain_part.dVs * vbs);
          cqdef = iq[kB3Qcdump] - gqdef * qdef;
          cqcheq = iq[kB3Qcheq] - (gcqgb * vgb - gcqdb * vbd - gcqsb * vbs) + t0;
        }
      }
    } else {
      iq[kB3Qg] = iq[kB3Qb] = iq[kB3Qd] = 0.0;
      if (nqs) iq[kB3Qcdump] = iq[kB3Qcheq] = 0.0;
    }
    p.dxpart = drain_part.share;
    p.ddxpartDvd = drain_part.dVd;
    p.ddxpartDvg = drain_part.dVg;
    p.ddxpartDvs = drain_part.dVs;
    p.ddxpartDvb = drain_part.dVb;

    // Right-hand side.
    double cdreq = 0.0, ceqbd = 0.0, ceqbs = 0.0;
    double Gm = 0, Gmbs = 0, FwdSum = 0, RevSum = 0, gbbdp = 0, gbbsp = 0, gbdpg = 0, gbdpdp = 0, gbdpb = 0,
           gbdpsp = 0, gbspg = 0, gbspdp = 0, gbspb = 0, gbspsp = 0;
    if (dmode > 0.0) {
      Gm = gm;
      Gmbs = gmbs;
      FwdSum = Gm + Gmbs;
      cdreq = t * (cdrain - gds * vds - Gm * vgs - Gmbs * vbs);
      ceqbd = -t * (p.csub - p.gbds * vds - p.gbgs * vgs - p.gbbs * vbs);
      gbbdp = -p.gbds;
      gbbsp = p.gbds + p.gbgs + p.gbbs;
      gbdpg = p.gbgs;
      gbdpdp = p.gbds;
      gbdpb = p.gbbs;
      gbdpsp = -(gbdpg + gbdpdp + gbdpb);
    } else {
      Gm = -gm;
      Gmbs = -gmbs;
      RevSum = -(Gm + Gmbs);
      cdreq = -t * (cdrain + gds * vds + Gm * vgd + Gmbs * vbd);
      ceqbs = -t * (p.csub + p.gbds * vds - p.gbgs * vgd - p.gbbs * vbd);
      gbbsp = -p.gbds;
      gbbdp = p.gbds + p.gbgs + p.gbbs;
      gbspg = p.gbgs;
      gbspsp = p.gbds;
      gbspb = p.gbbs;
      gbspdp = -(gbspg + gbspsp + gbspb);
    }
    ceqbs += t * (cbs - gbs * vbs);
    ceqbd += t * (cbd - gbd * vbd);
    ceqqg *= t;
    ceqqb *= t;
    ceqqd *= t;
    cqdef *= t;
    cqcheq *= t;
    std::vector<double>& rhs = state.rightHandSide;
    rhs[static_cast<size_t>(gp)] -= mult * ceqqg;
    rhs[static_cast<size_t>(bp)] -= mult * (ceqbs + ceqbd + ceqqb);
    rhs[static_cast<size_t>(dp)] += mult * (ceqbd - cdreq - ceqqd);
    rhs[static_cast<size_t>(sp)] += mult * (cdreq + ceqbs + ceqqg + ceqqb + ceqqd);
    if (nqs) rhs[qi] += mult * (cqcheq - cqdef);

    // Matrix.
    const double grds = mult * p.grds;
    const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance,
                 gB = d->bulkConductance;
    // The charge node's terms (zero without it): t1 is the channel charge's share as it moves
    // with the terminal voltages.
    const double t1 = qdef * p.gtau;
    const double dx = drain_part.share, sx = 1.0 - drain_part.share;
    const double nqsDd = dx * ggtd + t1 * drain_part.dVd, nqsSs = sx * ggts - t1 * drain_part.dVs;
    const double nqsDg = dx * ggtg + t1 * drain_part.dVg, nqsDb = dx * ggtb + t1 * drain_part.dVb,
                 nqsDs = dx * ggts + t1 * drain_part.dVs;
    const double nqsSg = sx * ggtg - t1 * drain_part.dVg, nqsSb = sx * ggtb - t1 * drain_part.dVb,
                 nqsSd = sx * ggtd - t1 * drain_part.dVd;
    const std::array<double, 32> values = {
        -grds,
        -grds,
        grds,
        grds,
        gD,
        mult * (gcggb - ggtg) + gG,
        -gG,
        -gG,
        gG,
        gS,
        mult * (gbd + gbs - gcbgb - gcbdb - gcbsb - p.gbbs) + gB,
        -gB,
        -gB,
        gB,
        gD + mult * (gds + gbd + RevSum + gcddb + gbdpdp + nqsDd),
        gS + mult * (gds + gbs + FwdSum + gcssb + gbspsp + nqsSs),
        -gD,
        -mult * (gcggb + gcgdb + gcgsb + ggtb),
        mult * (gcgdb - ggtd),
        mult * (gcgsb - ggts),
        -gS,
        mult * (gcbgb - p.gbgs),
        mult * (gcbdb - gbd + gbbdp),
        mult * (gcbsb - gbs + gbbsp),
        -gD,
        mult * (Gm + gcdgb + gbdpg + nqsDg),
        -mult * (gbd - Gmbs + gcdgb + gcddb + gcdsb - gbdpb - nqsDb),
        -mult * (gds + FwdSum - gcdsb - gbdpsp - nqsDs),
        mult * (gcsgb - Gm + gbspg + nqsSg),
        -gS,
        -mult * (gbs + Gmbs + gcsgb + gcsdb + gcssb - gbspb - nqsSb),
        -mult * (gds + RevSum - gcsdb - gbspdp - nqsSd)};
    const auto elements = B3Elements(*d);
    for (size_t i = 0; i < elements.size(); ++i) state.TakeElement(elements[i][0], elements[i][1]) += values[i];
    if (nqs) {
      const std::array<double, 8> charge_values = {mult * (gqdef + p.gtau), mult * dx * p.gtau,  mult * sx * p.gtau,
                                                   -mult * p.gtau,          mult * (ggtg - gcqgb), mult * (ggtd - gcqdb),
                                                   mult * (ggts - gcqsb),   mult * (ggtb - gcqbb)};
      const auto charge_elements = B3ChargeElements(*d, qn);
      for (size_t i = 0; i < charge_elements.size(); ++i) {
        state.TakeElement(charge_elements[i][0], charge_elements[i][1]) += charge_values[i];
      }
    }

    // Terminal currents and power.
    const double csubDrain = dmode > 0.0 ? p.csub : 0.0;
    const double csubSource = dmode > 0.0 ? 0.0 : p.csub;
    if (list.flagA != 0) {
      d->ig = mult * t * iq[kB3Qg];
      d->id = d->idCopy = mult * t * (dmode * cdrain + csubDrain - cbd + iq[kB3Qd]);
      d->ib = mult * t * (cbd + cbs - p.csub + iq[kB3Qb]);
      d->is = -(d->id + d->ig + d->ib);
      (void)csubSource;
    }
    if (list.flagB != 0) {
      double pd = std::fabs(vds * cdrain) + std::fabs(vbs * cbs) + std::fabs(vbd * cbd);
      pd *= mult;
      if (gD != 0.0) pd += d->id * d->id / gD;
      if (gS != 0.0) pd += d->is * d->is / gS;
      if (gG != 0.0) pd += d->ig * d->ig / gG;
      if (gB != 0.0) pd += d->ib * d->ib / gB;
      d->powerDissipated = pd;
      d->powerStored = mult * (vgs * iq[kB3Qg] + vds * iq[kB3Qd] + vbs * iq[kB3Qb]);
      if (pd > 0.1) d->condition = kFetConditionHot;
      state.powerDissipated += pd;
      state.powerStored += d->powerStored;
    }
  }
  return kOk;
}

int TestBsim3Convergence(EngineState& state, DeviceList& list) {
  // The load before the first solve of a time point evaluated the devices at voltages predicted
  // from the points before, not at any solution: that solve is never the last. After later
  // solves the node test decides, and the load counts the devices it limited.
  if (state.iterationCount > 1) return kOk;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (d->level != kBsim3Level) continue;
    ++state.NonConvergenceCount;
    RecordNonConvergence(state, d, kNonConvergenceMosDrainTotal, d->cd);
    break;
  }
  return kOk;
}
