// The set-up and load passes of BSIM1 and BSIM2 devices: terminal voltages by the load mode (a
// predicted point starting from what the last accepted point left), bypass of a settled device,
// limiting, the bulk junctions, the level's channel evaluation (bsim1_eval.h, bsim2_eval.h) in
// the conducting direction, the junction and channel charges with their integration, the
// convergence test and the stamps.
#include <array>
#include <cmath>

#include "core/error_codes.h"
#include "core/real_complex_math.h"
#include "engine/convergence.h"
#include "engine/engine_state.h"
#include "engine/matrix_stamps.h"
#include "engine/run_context.h"
#include "engine/state_integration.h"
#include "expr/expr_engine_values.h"
#include "models/bsim12.h"
#include "models/bsim1_eval.h"
#include "models/bsim2_eval.h"
#include "models/mosfet.h"

namespace {

// State variables of a device: gate, bulk and drain charge, then the bulk-drain and bulk-source
// junction charges (four doubles each).
constexpr int kB12Qg = 0, kB12Qb = 4, kB12Qd = 8, kB12Qbd = 12, kB12Qbs = 16;

// This tests the level alone, while the accept and load passes then dereference Bsim12Of, so the
// temperature update that creates the instance data must have run before them.
bool IsBsim12(const MosfetDevice& d) { return d.level == kBsim1Level || d.level == kBsim2Level; }

// The 32 elements of a device in reservation order.
std::array<std::array<int, 2>, 32> B12Elements(const MosfetDevice& d) {
  const int dn = d.drainNode, g = d.gateNode, s = d.sourceNode, b = d.bulkNode;
  const int dp = d.drainPrimeNode, gp = d.gatePrimeNode, sp = d.sourcePrimeNode, bp = d.bulkPrimeNode;
  // The order is a contract with the values array in LoadBsim12Devices, which is matched to it by
  // index. Four positions occur twice, (dp,sp), (sp,dp), (dp,dp) and (sp,sp): first for the
  // drain-source shunt, later for the channel, junction and charge terms. The load adds into the
  // elements, so both parts count.
  return {{{dp, sp}, {sp, dp}, {dp, dp}, {sp, sp}, {dn, dn}, {gp, gp}, {gp, g},  {g, gp},
           {g, g},   {s, s},   {bp, bp}, {bp, b},  {b, bp},  {b, b},   {dp, dp}, {sp, sp},
           {dn, dp}, {gp, bp}, {gp, dp}, {gp, sp}, {s, sp},  {bp, dp}, {bp, sp}, {dp, sp},
           {dp, dn}, {bp, gp}, {dp, gp}, {sp, gp}, {sp, s},  {dp, bp}, {sp, bp}, {sp, dp}}};
}

struct B12Junction {
  double current, conductance;
};

// A bulk junction at v: linear with the conductance Isat / vt below 0, the diode above.
B12Junction B12JunctionAt(double v, double isat, double vt, double gmin) {
  // Both branches give zero current and the conductance isat / vt + gmin at v = 0, so Newton's
  // method sees no jump there. With isat 1e-14 and vt 0.025 the reverse slope is 4e-13 plus gmin,
  // and the reverse current keeps growing along that line.
  if (v <= 0.0) {
    const double g = isat / vt + gmin;
    return {g * v, g};
  }
  const double e = SafeExp(v / vt);
  return {isat * (e - 1.0) + gmin * v, isat * e / vt + gmin};
}

// The depletion charge and capacitance of a junction with its bottom and sidewall parts.
void B12JunctionCharge(double v, double cj, double cjsw, const Bsim12InstanceData& p, double& q, double& c) {
  // For negative v both arguments exceed 1, so the logarithms are defined. With pb 0.8, mj 0.5 and
  // v = -2.4, arg is 4 and the bottom capacitance falls to half of cj.
  if (v < 0.0) {
    const double arg = 1.0 - v / p.pb, argsw = 1.0 - v / p.pbsw;
    const double sarg = SafeExp(-p.mj * std::log(arg)), sargsw = SafeExp(-p.mjsw * std::log(argsw));
    q = p.pb * cj * (1.0 - arg * sarg) / (1.0 - p.mj) + p.pbsw * cjsw * (1.0 - argsw * sargsw) / (1.0 - p.mjsw);
    c = cj * sarg + cjsw * sargsw;
    return;
  }
  // The power law has a pole at v = pb, so forward bias uses its expansion about 0, which meets
  // the other branch in charge, capacitance and slope. With pb 0.8, mj 0.5 and v = 0.4 the bottom
  // part gives c = 1.25 cj and q = 0.45 cj.
  q = v * (cj + cjsw) + v * v * (cj * p.mj * 0.5 / p.pb + cjsw * p.mjsw * 0.5 / p.pbsw);
  c = cj + cjsw + v * (cj * p.mj / p.pb + cjsw * p.mjsw / p.pbsw);
}

// The channel of either level at vgs, vds >= 0 and vbs of the conducting direction: the drain
// current with gm, gds, gmbs and the charges with their capacitance coefficients.
Bsim12Channel<MosDual> EvaluateB12Channel(const MosfetDevice& d, double vgs, double vds, double vbs, bool charges) {
  // Each voltage is seeded with a unit derivative in its own slot, so a result carries its slopes
  // by vgs, vds and vbs in dg, dd and db, and the current and its conductances come from one
  // evaluation.
  const MosDual g(vgs, 1.0, 0.0, 0.0), ds(vds, 0.0, 1.0, 0.0), b(vbs, 0.0, 0.0, 1.0);
  if (d.level == kBsim1Level) return bsim1::EvaluateBsim1<MosDual>(*d.bsim1, g, ds, b, charges);
  return bsim2::EvaluateBsim2<MosDual>(*d.bsim2, g, ds, b, charges);
}

// The twelve charge conductances of the channel charges, the overlaps and the junctions.
struct B12ChargeConductances {
  // The first letter after gc names the row's terminal and the second the column's. There is no
  // bulk column: the stamps form it as minus the sum of the other three. The zero defaults let
  // passes outside a transient run the same stamp code.
  double gcggb = 0, gcgdb = 0, gcgsb = 0, gcdgb = 0, gcddb = 0, gcdsb = 0, gcsgb = 0, gcsdb = 0, gcssb = 0,
         gcbgb = 0, gcbdb = 0, gcbsb = 0;
};

// The charge conductances at the first integration coefficient ag0, from the coefficients of the
// evaluation's direction (in the inverse mode its drain is the device's source).
B12ChargeConductances ComputeMosChargeConductances(const Bsim12InstanceData& p, const MosfetDevice& d, double ag0) {
  const Bsim12Coefficients& c = p.present;
  const double cgdo = p.cgdo, cgso = p.cgso, cgbo = p.cgbo, capbd = d.capbd, capbs = d.capbs;
  B12ChargeConductances g;
  // An overlap adds to the diagonal of both its terminals and is subtracted between them, so a
  // column still sums to zero over the four rows. In the gate column cgdo, cgso and cgbo enter
  // here and leave through the drain, source and bulk rows.
  g.gcggb = (c.cggb + cgdo + cgso + cgbo) * ag0;
  g.gcbgb = (c.cbgb - cgbo) * ag0;
  if (d.mode > 0.0) {
    g.gcgdb = (c.cgdb - cgdo) * ag0;
    g.gcgsb = (c.cgsb - cgso) * ag0;
    g.gcdgb = (c.cdgb - cgdo) * ag0;
    g.gcddb = (c.cddb + capbd + cgdo) * ag0;
    g.gcdsb = c.cdsb * ag0;
    // The source has no coefficients of its own; charge neutrality gives its channel part as minus
    // the gate, bulk and drain parts.
    g.gcsgb = -(c.cggb + c.cbgb + c.cdgb + cgso) * ag0;
    g.gcsdb = -(c.cgdb + c.cbdb + c.cddb) * ag0;
    g.gcssb = (capbs + cgso - (c.cgsb + c.cbsb + c.cdsb)) * ag0;
    g.gcbdb = (c.cbdb - capbd) * ag0;
    g.gcbsb = (c.cbsb - capbs) * ag0;
  } else {
    // Drain and source columns trade places for the channel coefficients, but overlaps and
    // junction capacitances belong to the physical terminals and stay put. Here neutrality
    // supplies the drain row, while the evaluation's drain row serves the source.
    g.gcgdb = (c.cgsb - cgdo) * ag0;
    g.gcgsb = (c.cgdb - cgso) * ag0;
    g.gcdgb = -(c.cggb + c.cbgb + c.cdgb + cgdo) * ag0;
    g.gcddb = (capbd + cgdo - (c.cgsb + c.cbsb + c.cdsb)) * ag0;
    g.gcdsb = -(c.cgdb + c.cbdb + c.cddb) * ag0;
    g.gcsgb = (c.cdgb - cgso) * ag0;
    g.gcsdb = c.cdsb * ag0;
    g.gcssb = (c.cddb + capbs + cgso) * ag0;
    g.gcbdb = (c.cbsb - capbd) * ag0;
    g.gcbsb = (c.cbdb - capbs) * ag0;
  }
  return g;
}

}  // namespace

// The pointer is borrowed; the device keeps ownership. It is null for another level and also
// before the level's update has created the data.
Bsim12InstanceData* Bsim12Of(const MosfetDevice& d) {
  if (d.level == kBsim1Level) return d.bsim1.get();
  if (d.level == kBsim2Level) return d.bsim2.get();
  return nullptr;
}

int SetupBsim12Matrix(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (!IsBsim12(*d)) continue;
    state.BeginDevice(d);
    // LoadBsim12Devices begins the device and takes the same positions in the same order, so a
    // change to B12Elements reaches both passes. The first failed reservation ends the pass.
    for (const auto& [row, column] : B12Elements(*d)) {
      if (const int error = ReserveMatrixElement(state, row, column); error != kOk) return error;
    }
  }
  return kOk;
}

int AcceptBsim12Devices(EngineState& state, DeviceList& list, const AcceptedTimePoint& point) {
  (void)state;
  (void)point;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (!IsBsim12(*d)) continue;
    Bsim12InstanceData& p = *Bsim12Of(*d);
    // The braces fill the history by position, so this order must follow its declaration. The
    // predictor branch of the load puts these values back before extrapolating.
    p.previous = {d->cd, d->cbs, d->cbd, d->gm, d->gds, d->gmbs, d->gbd, d->gbs, p.present};
  }
  return kOk;
}

// For a device the path is: choose voltages, forecast the currents, bypass or limit, evaluate,
// store, integrate the charges, then stamp. Internal voltages and currents are in the polarity of
// the evaluation, and the type sign t is applied on the way to the right-hand side and the
// terminal currents. An integration error returns at once, before that device is stamped.
int LoadBsim12Devices(EngineState& state, DeviceList& list) {
  const int mode = state.EngineInitMode;
  const double gmin = state.run.expr.values.gmin;
  const bool transient = state.AnalysisPhase == kAnalysisTransient;
  const bool transientOpUic = state.AnalysisPhase == kAnalysisDc && state.OperatingPointKind == kDcTransientOperatingPoint &&
                              state.UicFlag != 0;
  // An operating point with initial conditions needs the charges stored, though they are
  // integrated in the transient phase alone.
  const bool chargesWanted = transient || transientOpUic || mode == kLoadSmallSignal;
  // With reltol 1e-3 this is 1e-6, so a voltage near 1 V counts as settled when it moves by less
  // than 1 microvolt plus vntol.
  const double tolB = 0.001 * state.reltol;
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (!IsBsim12(*d)) continue;
    state.BeginDevice(d);
    Bsim12InstanceData& p = *Bsim12Of(*d);
    const double t = d->typeSign;
    const double mult = d->m;
    const int dp = d->drainPrimeNode, gp = d->gatePrimeNode, sp = d->sourcePrimeNode, bp = d->bulkPrimeNode;
    const size_t si = static_cast<size_t>(d->stateIndex);
    double* q = &state.charges[si];
    double* iq = &state.chargeCurrents[si];

    // Terminal voltages by the load mode.
    MosVoltages v;
    bool initial = false;
    bool readSolution = false;
    if (mode == kLoadSmallSignal || mode == kLoadTransientInit) {
      // Both modes evaluate again at the stored voltages without limiting or bypass, so the
      // charges and capacitances belong to exactly that point.
      v = {d->vbs, d->vgs, d->vds};
    } else if (mode == kLoadJunctionInit && d->off == 0) {
      initial = true;
      v = MosfetJunctionStart(state, *d, t, {-1.0, t * d->vth0, 0.0});
    } else if ((mode == kLoadJunctionInit || mode == kLoadInitFix) && d->off != 0) {
      initial = true;
    } else if (mode == kLoadPredictor) {
      // The device starts from what it left at the last accepted point, and its voltages are
      // extrapolated from that point and the one before.
      const MosVoltages previous = MosfetVoltagesIn(*d, state.newerTimePoint, t);
      d->vbs = previous.vbs;
      d->vgs = previous.vgs;
      d->vds = previous.vds;
      d->vbd = d->vbs - d->vds;
      const Bsim12History& h = p.previous;
      d->cd = h.cd;
      d->cbs = h.cbs;
      d->cbd = h.cbd;
      d->gm = h.gm;
      d->gds = h.gds;
      d->gmbs = h.gmbs;
      d->gbd = h.gbd;
      d->gbs = h.gbs;
      p.present = h.c;
      v = PredictedMosfetVoltages(state, *d, t);
    } else {
      v = MosfetVoltagesIn(*d, state.solution, t);
      // Bypass is considered on this path alone; the other modes set the voltages themselves and
      // must evaluate.
      readSolution = true;
    }
    double vbs = v.vbs, vgs = v.vgs, vds = v.vds;

    // Predicted currents, bypass and limiting.
    double vbd = vbs - vds;
    double vgd = vgs - vds;
    // The differences are taken from the voltages of the last evaluation, or of the last accepted
    // point after the predictor branch has restored them.
    const double delvbs = vbs - d->vbs, delvbd = vbd - d->vbd, delvgs = vgs - d->vgs, delvds = vds - d->vds;
    const double delvgd = vgd - (d->vgs - d->vds);
    // cdhat and cbhat are first-order forecasts of the drain and bulk currents. Bypass compares
    // them with the stored currents, and the convergence test compares them with the newly
    // evaluated ones. In the normal mode a gate step of 0.01 V with gm 1e-3 moves cdhat by 1e-5.
    const double cdhat = d->mode >= 0.0
                             ? d->cd + d->gm * delvgs + d->gds * delvds + d->gmbs * delvbs - d->gbd * delvbd
                             : d->cd - (d->gbd - d->gmbs) * delvbd - d->gm * delvgd + d->gds * delvds;
    const double cbhat = d->cbs + d->cbd + d->gbd * delvbd + d->gbs * delvbs;
    bool bypassed = false;
    if (readSolution) {
      auto settled = [&](double del, double now, double old) {
        return std::fabs(del) < tolB * std::fmax(std::fabs(now), std::fabs(old)) + state.vntol;
      };
      const double cb = d->cbs + d->cbd;
      bypassed = settled(delvbs, vbs, d->vbs) && settled(delvbd, vbd, d->vbd) && settled(delvgs, vgs, d->vgs) &&
                 settled(delvds, vds, d->vds) &&
                 std::fabs(cdhat - d->cd) < tolB * std::fmax(std::fabs(cdhat), std::fabs(d->cd)) + state.abstol &&
                 std::fabs(cbhat - cb) < tolB * (std::fmax(std::fabs(cbhat), std::fabs(cb)) + state.abstol);
    }
    // Every path that does not run the junction limiter counts as limited.
    int limited = 1;
    if (!bypassed && !initial && mode != kLoadSmallSignal && mode != kLoadTransientInit) {
      // The count is cleared so that the limiter can report whether it held a voltage back, which
      // the convergence test is then told. The forecasts above keep the voltages from before
      // limiting.
      limited = 0;
      LimitBsimVoltages(*d, t * d->von, v, limited);
      vbs = v.vbs;
      vgs = v.vgs;
      vds = v.vds;
    }

    double cbs = 0.0, gbs = 0.0, cbd = 0.0, gbd = 0.0, cdrain = 0.0, gm = 0.0, gds = 0.0, gmbs = 0.0;
    double vgb = 0.0;
    double qgate = 0.0, qbulk = 0.0, qdrn = 0.0, qbs = 0.0, qbd = 0.0;
    if (bypassed) {
      // A settled device keeps everything its last load left.
      vbs = d->vbs;
      vbd = d->vbd;
      vgs = d->vgs;
      vds = d->vds;
      vgd = vgs - vds;
      vgb = vgs - vbs;
      cbs = d->cbs;
      cbd = d->cbd;
      gbs = d->gbs;
      gbd = d->gbd;
      gm = d->gm;
      gds = d->gds;
      gmbs = d->gmbs;
      // This inverts cd = mode * cdrain - cbd, given that mode is 1 or -1. With mode -1, cdrain 2
      // and cbd 0.5, cd is -2.5 and the line returns 2.
      cdrain = d->mode * (d->cd + d->cbd);
    } else {
      vbd = vbs - vds;
      vgd = vgs - vds;
      vgb = vgs - vbs;

      // Bulk junctions.
      const B12Junction bs = B12JunctionAt(vbs, d->sourceSatCur, d->vt, gmin);
      const B12Junction bd = B12JunctionAt(vbd, d->drainSatCur, d->vt, gmin);
      cbs = bs.current;
      gbs = bs.conductance;
      cbd = bd.current;
      gbd = bd.conductance;

      // The channel in the conducting direction.
      const double dmode = vds >= 0.0 ? 1.0 : -1.0;
      // The channel models expect vds >= 0, so a reversed device is evaluated with drain and
      // source exchanged. For vgs 1, vds -2 and vbs -3 the call gets 3, 2 and -1. A vds of exactly
      // 0 counts as normal.
      const Bsim12Channel<MosDual> r = dmode > 0.0 ? EvaluateB12Channel(*d, vgs, vds, vbs, chargesWanted)
                                       : EvaluateB12Channel(*d, vgd, -vds, vbd, chargesWanted);
      cdrain = r.ids.v;
      gm = r.ids.dg;
      gds = r.ids.dd;
      gmbs = r.ids.db;
      d->von = t * r.von;
      d->vdsat = t * r.vdsat;
      d->mode = dmode;
      // The channel current flows in the conducting direction; the mode turns it to the device's
      // drain, where the bulk-drain junction current is subtracted.
      const double cd = dmode * cdrain - cbd;

      // Junction charges.
      if (chargesWanted) {
        double capbs = 0.0, capbd = 0.0;
        B12JunctionCharge(vbs, d->czbs, d->czbssw, p, qbs, capbs);
        B12JunctionCharge(vbd, d->czbd, d->czbdsw, p, qbd, capbd);
        if (p.tt > 0.0) {
          // The transit time adds the diffusion charge. The same factor on the conductance keeps
          // each capacitance the derivative of its charge.
          qbs += p.tt * cbs;
          capbs += p.tt * gbs;
          qbd += p.tt * cbd;
          capbd += p.tt * gbd;
        }
        // These are kept in the device because the charge conductances and the small-signal stamp
        // read them later, also after a bypassed load.
        d->capbs = capbs;
        d->capbd = capbd;
      }

      // Convergence test.
      if (!(d->off != 0 && mode == kLoadInitFix) && mode != kLoadSmallSignal) {
        // The test comes before the new voltages and currents are stored, so the device still
        // holds the earlier ones while it runs. An off device held during the init-fix pass is
        // left out.
        TestMosfetConvergence(state, d, limited, cdhat, cd, cbhat, cbs + cbd);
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
      if (chargesWanted) {
        Bsim12Coefficients& c = p.present;
        c.cggb = r.qgate.dg;
        c.cgdb = r.qgate.dd;
        // The charges depend on voltages relative to the source, so raising the source lowers all
        // three inputs together and its coefficient is minus their sum. With dg 3, dd -1 and db
        // -0.5 it is -1.5.
        c.cgsb = -(r.qgate.dg + r.qgate.dd + r.qgate.db);
        c.cbgb = r.qbulk.dg;
        c.cbdb = r.qbulk.dd;
        c.cbsb = -(r.qbulk.dg + r.qbulk.dd + r.qbulk.db);
        c.cdgb = r.qdrn.dg;
        c.cddb = r.qdrn.dd;
        c.cdsb = -(r.qdrn.dg + r.qdrn.dd + r.qdrn.db);
        qgate = r.qgate.v;
        qbulk = r.qbulk.v;
        qdrn = r.qdrn.v;
      }
    }
    // This reads the stored mode because a bypassed device has made no new choice of direction.
    const double dmode = d->mode;

    // The charge step: the charges with the overlaps, stored and integrated (a bypassed device
    // keeps its stored charges and their currents), and the charge conductances.
    B12ChargeConductances gc;
    double ceqqg = 0.0, ceqqb = 0.0, ceqqd = 0.0;
    if (chargesWanted) {
      if (!bypassed) {
        const double cgdo = p.cgdo, cgso = p.cgso, cgbo = p.cgbo;
        qgate += cgdo * vgd + cgso * vgs + cgbo * vgb;
        qbulk -= cgbo * vgb;
        if (dmode > 0.0) {
          qdrn -= cgdo * vgd;
        } else {
          // The evaluation's drain is the source: its charge is the source's.
          const double qsrc = qdrn - cgso * vgs;
          // Neutrality gives the drain charge, and because qgate already holds the overlaps, -cgdo
          // * vgd comes out by itself. With channel charges 5, -2 and -1 for gate, bulk and
          // evaluated drain, and cgdo * vgd = 1, the result is -(6 - 2 - 1) = -3. The junction
          // charges must not be in qbulk yet.
          qdrn = -(qgate + qbulk + qsrc);
        }
        q[kB12Qg] = qgate;
        // The junction charges enter the bulk here and leave the drain below; their own slots are
        // stored but not integrated separately. The source charge is not stored, as it follows
        // from the other three.
        q[kB12Qb] = qbulk + qbd + qbs;
        q[kB12Qd] = qdrn - qbd;
        q[kB12Qbd] = qbd;
        q[kB12Qbs] = qbs;
      }
      if (transient) {
        // The conductances are formed for a bypassed device too, from its kept coefficients,
        // because the integration coefficient may differ from that of its last evaluation.
        gc = ComputeMosChargeConductances(p, *d, state.ag[0]);
        if (!bypassed) {
          if (mode == kLoadTransientInit) {
            // The first transient load has no earlier charge, so the present one is copied back
            // before integrating and the step starts with no charge difference.
            for (const int at : {kB12Qg, kB12Qb, kB12Qd}) q[at + 1] = q[at];
          }
          for (const int at : {kB12Qg, kB12Qb, kB12Qd}) {
            double geq = 0.0, ceq = 0.0;
            // The capacitance passed is 0 and geq and ceq go unused: the conductances come from
            // gc, and the charge currents are read from iq.
            if (const int error = IntegrateChargeState(state, 0.0, d->stateIndex + at, geq, ceq); error != kOk) {
              return error;
            }
          }
          if (mode == kLoadTransientInit) {
            // The older current slots are filled from the first result, so later steps find a
            // defined history.
            for (const int at : {kB12Qg, kB12Qb, kB12Qd}) iq[at + 1] = iq[at + 2] = iq[at + 3] = iq[at];
          }
        }
        // The part of the charge current that the matrix reproduces is taken out, leaving the
        // constant source. The signs of the last two terms are positive because vbd and vbs run
        // from the bulk, opposite to vgb.
        ceqqg = iq[kB12Qg] - gc.gcggb * vgb + gc.gcgdb * vbd + gc.gcgsb * vbs;
        ceqqb = iq[kB12Qb] - gc.gcbgb * vgb + gc.gcbdb * vbd + gc.gcbsb * vbs;
        ceqqd = iq[kB12Qd] - gc.gcdgb * vgb + gc.gcddb * vbd + gc.gcdsb * vbs;
      }
    }
    if (!transient) iq[kB12Qg] = iq[kB12Qb] = iq[kB12Qd] = 0.0;

    // Right-hand side.
    const double ceqbs = t * (cbs - (gbs - gmin) * vbs);
    const double ceqbd = t * (cbd - (gbd - gmin) * vbd);
    // The reversed evaluation saw -vds, so its gds term changes sign. With cdrain 2, gds 0.5 and
    // vds -1, the other terms zero, the bracket is 2 - 0.5 = 1.5.
    const double cdreq = dmode > 0.0 ? t * (cdrain - gds * vds - gm * vgs - gmbs * vbs)
                                     : -t * (cdrain + gds * vds - gm * vgd - gmbs * vbd);
    ceqqg *= t;
    ceqqb *= t;
    ceqqd *= t;
    std::vector<double>& rhs = state.rightHandSide;
    // The four entries sum to zero, so the device injects no net current; a term changed in one
    // row needs its counterpart in another.
    rhs[static_cast<size_t>(gp)] -= mult * ceqqg;
    rhs[static_cast<size_t>(bp)] -= mult * (ceqbs + ceqbd + ceqqb);
    rhs[static_cast<size_t>(dp)] += mult * (ceqbd - cdreq - ceqqd);
    rhs[static_cast<size_t>(sp)] += mult * (cdreq + ceqbs + ceqqg + ceqqb + ceqqd);

    // Matrix.
    const double xnrm = dmode > 0.0 ? 1.0 : 0.0, xrev = 1.0 - xnrm;
    const double grds = mult * p.grds;
    const double gD = d->drainConductance, gS = d->sourceConductance, gG = d->gateConductance,
                 gB = d->bulkConductance;
    // The entries follow B12Elements index by index. The inner conductances carry the multiplier
    // here, while gD, gS, gG and gB already contain it.
    const std::array<double, 32> values = {
        -grds,
        -grds,
        grds,
        grds,
        gD,
        mult * gc.gcggb + gG,
        -gG,
        -gG,
        gG,
        gS,
        mult * (gbd + gbs - gc.gcbgb - gc.gcbdb - gc.gcbsb) + gB,
        -gB,
        -gB,
        gB,
        gD + mult * (gds + gbd + xrev * (gm + gmbs) + gc.gcddb),
        gS + mult * (gds + gbs + xnrm * (gm + gmbs) + gc.gcssb),
        -gD,
        -mult * (gc.gcggb + gc.gcgdb + gc.gcgsb),
        mult * gc.gcgdb,
        mult * gc.gcgsb,
        -gS,
        mult * (-gbd + gc.gcbdb),
        mult * (-gbs + gc.gcbsb),
        mult * (-gds - xnrm * (gm + gmbs) + gc.gcdsb),
        -gD,
        mult * gc.gcbgb,
        mult * ((xnrm - xrev) * gm + gc.gcdgb),
        mult * (-(xnrm - xrev) * gm + gc.gcsgb),
        -gS,
        mult * (-gbd + (xnrm - xrev) * gmbs - gc.gcdgb - gc.gcddb - gc.gcdsb),
        mult * (-gbs - (xnrm - xrev) * gmbs - gc.gcsgb - gc.gcsdb - gc.gcssb),
        mult * (-gds - xrev * (gm + gmbs) + gc.gcsdb)};
    const auto elements = B12Elements(*d);
    for (size_t i = 0; i < elements.size(); ++i) state.TakeElement(elements[i][0], elements[i][1]) += values[i];

    // Terminal currents and power of a device that was evaluated.
    if (bypassed) continue;
    if (list.flagA != 0) {
      d->ig = mult * t * iq[kB12Qg];
      // cd already has the bulk-drain junction current taken out. The shunt term needs no mult
      // because grds was scaled above.
      d->id = d->idCopy = mult * t * (d->cd + iq[kB12Qd]) + t * vds * grds;
      d->ib = mult * t * (cbd + cbs + iq[kB12Qb]);
      // The source current closes Kirchhoff's law over the four terminals.
      d->is = -(d->id + d->ig + d->ib);
    }
    if (list.flagB != 0) {
      double pd = std::fabs(vds * vds * grds + mult * vds * cdrain) + mult * (std::fabs(vbs * cbs) + std::fabs(vbd * cbd));
      // The series losses use the terminal currents last stored under flagA; the tests keep a zero
      // conductance out of the division.
      if (gD != 0.0) pd += d->id * d->id / gD;
      if (gS != 0.0) pd += d->is * d->is / gS;
      if (gG != 0.0) pd += d->ig * d->ig / gG;
      if (gB != 0.0) pd += d->ib * d->ib / gB;
      d->powerDissipated = pd;
      d->powerStored = mult * (vbs * iq[kB12Qb] + vds * iq[kB12Qd] + vgs * iq[kB12Qg]);
      state.powerDissipated += pd;
      state.powerStored += d->powerStored;
    }
  }
  return kOk;
}
