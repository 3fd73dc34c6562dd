// The small-signal stamp of BSIM3 devices (the channel's conductances, the substrate current's
// derivatives and the charge-based capacitance matrix of the last small-signal load, with the
// junctions, overlaps and series conductances), the terminal currents read back from it, and the
// noise of the series resistances and the channel.
#include <algorithm>
#include <cmath>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/noise_sources.h"
#include "models/ac_device_stamp.h"
#include "models/bsim3.h"
#include "models/bsim3_eval.h"
#include "models/model_temperature.h"
#include "models/mosfet.h"
#include "models/mosfet_charge_ac.h"

namespace {

// The order must match the node list given to the stamp in Bsim3Stamp, because these values index
// it.
enum : int { kB3Drain, kB3Gate, kB3Source, kB3Bulk, kB3Dp, kB3Gp, kB3Sp, kB3Bp, kB3Q };

// Collects the device's admittances without touching the matrix. The matrix load and the current
// calculation both use it, so the currents follow from the same entries that were solved. It
// relies on the conductances and capacitances kept by the last load.
AcDeviceStamp Bsim3Stamp(const EngineState& state, const MosfetDevice& d) {
  const Bsim3InstanceData& p = *d.bsim3;
  const bool nqs = p.nqsNode > 0;
  AcDeviceStamp s({d.drainNode, d.gateNode, d.sourceNode, d.bulkNode, d.drainPrimeNode, d.gatePrimeNode,
                   d.sourcePrimeNode, d.bulkPrimeNode, p.nqsNode});
  const double omega = state.ac.omega;
  const double m = d.m;
  double Gm, Gmbs, FwdSum, RevSum, gbbdp, gbbsp, gbdpg, gbdpb, gbdpdp, gbdpsp, gbspdp, gbspg, gbspb, gbspsp;
  double cggb, cgsb, cgdb, cbgb, cbsb, cbdb, cdgb, cdsb, cddb;
  // In forward mode the substrate current leaves the drain, so its derivatives go to the drain row
  // and the source row gets none. The source entry is minus the sum of the others: gbds = 2, gbgs
  // = 3 and gbbs = 1 give gbdpsp = -6.
  if (d.mode >= 0.0) {
    Gm = d.gm;
    Gmbs = d.gmbs;
    FwdSum = Gm + Gmbs;
    RevSum = 0.0;
    gbbdp = -p.gbds;
    gbbsp = p.gbds + p.gbgs + p.gbbs;
    gbdpg = p.gbgs;
    gbdpb = p.gbbs;
    gbdpdp = p.gbds;
    gbdpsp = -(gbdpg + gbdpb + gbdpdp);
    gbspdp = gbspg = gbspb = gbspsp = 0.0;
    cggb = p.cggb;
    cgsb = p.cgsb;
    cgdb = p.cgdb;
    cbgb = p.cbgb;
    cbsb = p.cbsb;
    cbdb = p.cbdb;
    cdgb = p.cdgb;
    cdsb = p.cdsb;
    cddb = p.cddb;
  } else {
    // In reverse mode the channel's own source is the circuit's drain. Gm changes sign and the sum
    // moves to RevSum: gm = 2e-3 and gmbs = 5e-4 give RevSum = 2.5e-3, which is added to gds in
    // the drain column.
    Gm = -d.gm;
    Gmbs = -d.gmbs;
    FwdSum = 0.0;
    RevSum = -(Gm + Gmbs);
    gbbsp = -p.gbds;
    gbbdp = p.gbds + p.gbgs + p.gbbs;
    gbdpg = gbdpsp = gbdpb = gbdpdp = 0.0;
    gbspg = p.gbgs;
    gbspsp = p.gbds;
    gbspb = p.gbbs;
    gbspdp = -(gbspg + gbspsp + gbspb);
    cggb = p.cggb;
    cgsb = p.cgdb;
    cgdb = p.cgsb;
    cbgb = p.cbgb;
    cbsb = p.cbdb;
    cbdb = p.cbsb;
    // The circuit's drain now holds the model's source charge, which is minus the sum of the gate,
    // bulk and drain charges. These three lines use the gate and bulk coefficients already
    // exchanged above, so they must come after them.
    cdgb = -(p.cdgb + cggb + cbgb);
    cdsb = -(p.cddb + cgsb + cbsb);
    cddb = -(p.cdsb + cgdb + cbdb);
  }
  // A non-quasi-static device's channel charge goes through its charge node, not between the
  // terminals.
  if (nqs) cggb = cgsb = cgdb = cbgb = cbsb = cbdb = cdgb = cdsb = cddb = 0.0;
  const double gds = d.gds, gbd = d.gbd, gbs = d.gbs, capbd = d.capbd, capbs = d.capbs;
  const double cgso = p.cgsoBias, cgdo = p.cgdoBias, cgbo = p.cgbo;

  // The four series conductances go in without the multiplier, as they do in the noise sources
  // below, while the shunt grds takes it here.
  s.Conductance(kB3Drain, kB3Dp, d.drainConductance);
  s.Conductance(kB3Gate, kB3Gp, d.gateConductance);
  s.Conductance(kB3Source, kB3Sp, d.sourceConductance);
  s.Conductance(kB3Bulk, kB3Bp, d.bulkConductance);
  s.Conductance(kB3Dp, kB3Sp, m * p.grds);

  // Both lists are positional: the nodes run gate, bulk, drain, source, but the coefficients run
  // gate, drain, source within each charge. They are passed unscaled, together with omega and m.
  StampMosfetChargesAc(s, {kB3Gp, kB3Bp, kB3Dp, kB3Sp},
                      {cggb, cgdb, cgsb, cbgb, cbdb, cbsb, cdgb, cddb, cdsb, cgso, cgdo, cgbo, capbd, capbs}, omega, m);

  // Each row and each column of this block sums to zero in both modes, so equal voltages on all
  // terminals drive no current and no current is lost. A term added to one entry needs its
  // counterpart in the same row and column.
  s.Real(kB3Bp, kB3Bp, m * (gbd + gbs - p.gbbs));
  s.Real(kB3Dp, kB3Dp, m * (gds + gbd + RevSum + gbdpdp));
  s.Real(kB3Sp, kB3Sp, m * (gds + gbs + FwdSum + gbspsp));
  s.Real(kB3Bp, kB3Gp, -m * p.gbgs);
  s.Real(kB3Bp, kB3Dp, -m * (gbd - gbbdp));
  s.Real(kB3Bp, kB3Sp, -m * (gbs - gbbsp));
  s.Real(kB3Dp, kB3Gp, m * (Gm + gbdpg));
  s.Real(kB3Dp, kB3Bp, -m * (gbd - Gmbs - gbdpb));
  s.Real(kB3Dp, kB3Sp, -m * (gds + FwdSum - gbdpsp));
  s.Real(kB3Sp, kB3Gp, -m * (Gm - gbspg));
  s.Real(kB3Sp, kB3Bp, -m * (gbs + Gmbs - gbspb));
  s.Real(kB3Sp, kB3Dp, -m * (gds + RevSum - gbspdp));
  if (nqs) {
    // The charge node: its relaxation (gtau), the charge's voltage dependence (gt*, cq*) and the
    // drain's share dxpart of the charge with its derivatives; drain and source exchanged for
    // mode -1 as in the load.
    const bool forward = d.mode >= 0.0;
    const double xgtg = p.gtg, xgtb = p.gtb, xgtd = forward ? p.gtd : p.gts, xgts = forward ? p.gts : p.gtd;
    const double xcqgb = p.cqgb * omega, xcqbb = p.cqbb * omega;
    const double xcqdb = (forward ? p.cqdb : p.cqsb) * omega, xcqsb = (forward ? p.cqsb : p.cqdb) * omega;
    // The two shares always add to 1, so dxpart = 0.4 leaves 0.6 for the source.
    const double dx = p.dxpart, sx = 1.0 - p.dxpart;
    // This is the relaxation current of the charge deficit. A change of the drain's share moves
    // part of it between drain and source, which is why its derivatives enter the two rows with
    // opposite signs.
    const double t1 = p.qdef * p.gtau;
    s.Real(kB3Dp, kB3Dp, m * (dx * xgtd + t1 * p.ddxpartDvd));
    s.Real(kB3Sp, kB3Sp, m * (sx * xgts - t1 * p.ddxpartDvs));
    s.Real(kB3Dp, kB3Gp, m * (dx * xgtg + t1 * p.ddxpartDvg));
    s.Real(kB3Dp, kB3Bp, m * (dx * xgtb + t1 * p.ddxpartDvb));
    s.Real(kB3Dp, kB3Sp, m * (dx * xgts + t1 * p.ddxpartDvs));
    s.Real(kB3Sp, kB3Gp, m * (sx * xgtg - t1 * p.ddxpartDvg));
    s.Real(kB3Sp, kB3Bp, m * (sx * xgtb - t1 * p.ddxpartDvb));
    s.Real(kB3Sp, kB3Dp, m * (sx * xgtd - t1 * p.ddxpartDvd));
    // The gate row balances drain and source: their shares add to 1 and the derivative terms
    // cancel, leaving minus the whole gt* term.
    s.Real(kB3Gp, kB3Gp, -m * xgtg);
    s.Real(kB3Gp, kB3Bp, -m * xgtb);
    s.Real(kB3Gp, kB3Dp, -m * xgtd);
    s.Real(kB3Gp, kB3Sp, -m * xgts);
    // In the charge node's row the imaginary entries are the rates of change of the stored charge,
    // and the real ones further down are its relaxation and voltage dependence.
    s.Imag(kB3Q, kB3Q, m * omega * 1.0e-9);
    s.Imag(kB3Q, kB3Gp, -m * xcqgb);
    s.Imag(kB3Q, kB3Dp, -m * xcqdb);
    s.Imag(kB3Q, kB3Sp, -m * xcqsb);
    s.Imag(kB3Q, kB3Bp, -m * xcqbb);
    s.Real(kB3Q, kB3Q, m * p.gtau);
    // The node's relaxation reaches drain and source by their shares and returns through the gate,
    // so with dx = 0.4 the three entries are 0.4, 0.6 and -1 times gtau.
    s.Real(kB3Dp, kB3Q, m * dx * p.gtau);
    s.Real(kB3Sp, kB3Q, m * sx * p.gtau);
    s.Real(kB3Gp, kB3Q, -m * p.gtau);
    s.Real(kB3Q, kB3Gp, m * xgtg);
    s.Real(kB3Q, kB3Dp, m * xgtd);
    s.Real(kB3Q, kB3Sp, m * xgts);
    s.Real(kB3Q, kB3Bp, m * xgtb);
  }
  return s;
}

// A level 8 device whose instance data has not been created is skipped too, so the callers may
// dereference bsim3 freely.
bool B3IsBsim3(const MosfetDevice& d) { return d.level == kBsim3Level && d.bsim3 != nullptr; }

// The BSIM3 strong-inversion flicker noise density at vgs, vds.
double Bsim3StrongInversionNoise(const MosfetDevice& d, double vgs, double vds, double freq, double temp) {
  const Bsim3InstanceData& p = *d.bsim3;
  constexpr double kQ = 1.6021918e-19;
  const double cd = std::fabs(d.cd);
  // The part of the channel beyond saturation adds noise only above vdsat; the floor keeps the
  // logarithm's argument positive.
  double delClm = 0.0;
  if (vds > d.vdsat) {
    const double esat = 2.0 * p.vsattemp / p.ueff;
    const double t0 = ((vds - d.vdsat) / p.litl + p.em) / esat;
    delClm = p.litl * std::log(std::max(t0, 1.0e-38));
  }
  const double effFreq = std::pow(freq, p.ef);
  const double t1 = kQ * kQ * 8.62e-5 * cd * temp * p.ueff;
  const double t2 = 1.0e8 * effFreq * p.abulk * p.cox * p.leff * p.leff;
  const double vgst = vgs - d.von;
  // These are the carrier densities at the source and drain ends, held at 0 or more. The drain end
  // stops changing at vdsat. At vds = 0 the two are equal, so t3, t4 and t5 vanish and, with
  // delClm = 0, the density is 0.
  const double n0 = std::max(p.cox * vgst / kQ, 0.0);
  const double nl = std::max(p.cox * (vgst - std::min(vds, d.vdsat)) / kQ, 0.0);
  const double t3 = p.noia * std::log(std::max((n0 + 2.0e14) / (nl + 2.0e14), 1.0e-38));
  const double t4 = p.noib * (n0 - nl);
  const double t5 = p.noic * 0.5 * (n0 * n0 - nl * nl);
  const double t6 = 8.62e-5 * temp * cd * cd;
  const double t7 = 1.0e8 * effFreq * p.leff * p.leff * p.weff;
  const double t8 = p.noia + p.noib * nl + p.noic * nl * nl;
  const double t9 = (nl + 2.0e14) * (nl + 2.0e14);
  return t1 / t2 * (t3 + t4 + t5) + t6 / t7 * delClm * t8 / t9;
}

}  // namespace

// Stops at the first stamp that fails and passes its code on.
int LoadBsim3Ac(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* d = static_cast<const MosfetDevice*>(node);
    if (!B3IsBsim3(*d)) continue;
    if (const int result = Bsim3Stamp(state, *d).Stamp(state); result != kOk) return result;
  }
  return kOk;
}

int ComputeBsim3AcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (!B3IsBsim3(*d)) continue;
    // The stamp is rebuilt from state.ac.omega, so the state must still hold the frequency that
    // was solved.
    const AcDeviceStamp s = Bsim3Stamp(state, *d);
    KeepMosfetAcCurrents(state, s, *d);
  }
  return kOk;
}

int AddBsim3NoiseSources(EngineState& state, DeviceList& list) {
  const double f = FlickerFrequency(state);
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* d = static_cast<const MosfetDevice*>(node);
    if (!B3IsBsim3(*d)) continue;
    const Bsim3InstanceData& p = *d->bsim3;
    const double kelvin = p.temp;
    AddThermalNoiseSource(state, d->drainNode, d->drainPrimeNode, kelvin, d->drainConductance);
    AddThermalNoiseSource(state, d->sourceNode, d->sourcePrimeNode, kelvin, d->sourceConductance);
    AddThermalNoiseSource(state, d->gateNode, d->gatePrimeNode, kelvin, d->gateConductance);
    AddThermalNoiseSource(state, d->bulkNode, d->bulkPrimeNode, kelvin, d->bulkConductance);
    const int noiMod = p.noiMod;
    double thermal = 0.0;
    // NOIMOD picks the two models separately: 2 and 4 take thermal noise from the inversion
    // charge, 2 and 3 take flicker noise from the carrier densities. Any other value uses the
    // conductances and KF.
    if (noiMod == 2 || noiMod == 4) {
      thermal = NoiseDensity(kThermalNoise, p.ueff * std::fabs(p.qinv / (p.leff * p.leff)), kelvin);
    } else {
      thermal = NoiseDensity(kThermalNoise, 2.0 / 3.0 * std::fabs(d->gm + d->gds + d->gmbs), kelvin);
    }
    double flicker = 0.0;
    if (noiMod == 2 || noiMod == 3) {
      double vgs = d->vgs, vds = d->vds;
      // For a reversed channel the drain acts as source: vgs = 1 and vds = -2 become vds = 2 and
      // vgs = 3, the former gate-drain voltage.
      if (vds < 0.0) {
        vds = -vds;
        vgs += vds;
      }
      if (vgs >= d->von + 0.1) {
        flicker = Bsim3StrongInversionNoise(*d, vgs, vds, f, kelvin);
      } else {
        // Below von + 0.1 the strong-inversion value at that edge is combined with a
        // weak-inversion term as product over sum, so the smaller one dominates: 4 and 1 give 0.8.
        // The test on the sum avoids dividing 0 by 0.
        const double slimit = Bsim3StrongInversionNoise(*d, d->von + 0.1, vds, f, kelvin);
        const double swi = p.noia * 8.62e-5 * kelvin * d->cd * d->cd /
                           (p.weff * p.leff * std::pow(f, p.ef) * 4.0e36);
        const double sum = slimit + swi;
        flicker = sum > 0.0 ? slimit * swi / sum : 0.0;
      }
    } else {
      flicker = p.kf * std::pow(std::max(std::fabs(d->cd), 1.0e-38), p.af) /
                (std::pow(f, p.ef) * p.leff * p.leff * p.cox);
    }
    // The thermal and flicker densities add as powers, and so do parallel devices, so a multiplier
    // of 4 doubles the amplitude.
    AddNoiseSource(state, d->drainPrimeNode, d->sourcePrimeNode, std::sqrt(d->m * (thermal + flicker)));
  }
  return kOk;
}
