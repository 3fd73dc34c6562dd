// The small-signal stamp of BSIM1 and BSIM2 devices (the channel's conductances and the
// charge-based capacitance coefficients of the last small-signal load, with the junctions, the
// overlaps, the drain-source shunt and the series conductances), the terminal currents read back
// from it, and the noise of the series resistances and the channel.
#include <cmath>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/noise_sources.h"
#include "models/ac_device_stamp.h"
#include "models/bsim12.h"
#include "models/mosfet.h"
#include "models/mosfet_charge_ac.h"

namespace {

// These are positions in the node list that Bsim12Stamp gives its stamp, so both must keep the
// same order: the outer terminals, then their inner nodes.
enum : int { kB12Drain, kB12Gate, kB12Source, kB12Bulk, kB12Dp, kB12Gp, kB12Sp, kB12Bp };

// Null means a device of another level or one whose instance data has not been created yet.
// Bsim12Stamp dereferences the pointer untested, so its callers must ask here first.
bool B12HasData(const MosfetDevice& d) { return Bsim12Of(d) != nullptr; }

AcDeviceStamp Bsim12Stamp(const EngineState& state, const MosfetDevice& d) {
  const Bsim12InstanceData& p = *Bsim12Of(d);
  const Bsim12Coefficients& c = p.present;
  AcDeviceStamp s({d.drainNode, d.gateNode, d.sourceNode, d.bulkNode, d.drainPrimeNode, d.gatePrimeNode,
                   d.sourcePrimeNode, d.bulkPrimeNode});
  const double omega = state.ac.omega;
  const double m = d.m;
  const bool normal = d.mode >= 0.0;
  const double xnrm = normal ? 1.0 : 0.0, xrev = 1.0 - xnrm;
  // In the inverse mode the evaluation's drain is the device's source.
  double cggb = c.cggb, cgsb = c.cgsb, cgdb = c.cgdb, cbgb = c.cbgb, cbsb = c.cbsb, cbdb = c.cbdb, cdgb = c.cdgb,
         cdsb = c.cdsb, cddb = c.cddb;
  if (!normal) {
    cgsb = c.cgdb;
    cgdb = c.cgsb;
    cbsb = c.cbdb;
    cbdb = c.cbsb;
    // The channel charges sum to zero, so the charge at the device's drain, which is the
    // evaluation's source, is minus the sum of the other three. With cggb 5, cbgb -1 and cdgb -2
    // this gives -(-2 + 5 - 1) = -2. The right-hand sides read c because the locals above are
    // already swapped.
    cdgb = -(c.cdgb + c.cggb + c.cbgb);
    cdsb = -(c.cddb + c.cgdb + c.cbdb);
    cddb = -(c.cdsb + c.cgsb + c.cbsb);
  }
  const double gm = d.gm, gmbs = d.gmbs, gds = d.gds, gbd = d.gbd, gbs = d.gbs, capbd = d.capbd, capbs = d.capbs;
  const double cgso = p.cgso, cgdo = p.cgdo, cgbo = p.cgbo;

  // The series conductances took the multiplier m when the device was updated for temperature; the
  // shunt p.grds did not, so it is scaled here.
  s.Conductance(kB12Drain, kB12Dp, d.drainConductance);
  s.Conductance(kB12Gate, kB12Gp, d.gateConductance);
  s.Conductance(kB12Source, kB12Sp, d.sourceConductance);
  s.Conductance(kB12Bulk, kB12Bp, d.bulkConductance);
  s.Conductance(kB12Dp, kB12Sp, m * p.grds);

  // p.present holds derivatives of the channel charges alone, so the overlaps and the junction
  // capacitances are handed over separately.
  StampMosfetChargesAc(s, {kB12Gp, kB12Bp, kB12Dp, kB12Sp},
                      {cggb, cgdb, cgsb, cbgb, cbdb, cbsb, cdgb, cddb, cdsb, cgso, cgdo, cgbo, capbd, capbs}, omega, m);

  s.Real(kB12Bp, kB12Bp, m * (gbd + gbs));
  // In the inverse mode the gate and bulk act against the drain, so gm + gmbs moves from the
  // source diagonal to this one. The real entries of a row must still sum to zero, since equal
  // voltages on all nodes drive no current.
  s.Real(kB12Dp, kB12Dp, m * (gds + gbd + xrev * (gm + gmbs)));
  s.Real(kB12Sp, kB12Sp, m * (gds + gbs + xnrm * (gm + gmbs)));
  s.Real(kB12Bp, kB12Dp, -m * gbd);
  s.Real(kB12Bp, kB12Sp, -m * gbs);
  s.Real(kB12Dp, kB12Gp, m * (xnrm - xrev) * gm);
  s.Real(kB12Dp, kB12Bp, m * (-gbd + (xnrm - xrev) * gmbs));
  s.Real(kB12Dp, kB12Sp, m * (-gds - xnrm * (gm + gmbs)));
  s.Real(kB12Sp, kB12Gp, -m * (xnrm - xrev) * gm);
  s.Real(kB12Sp, kB12Bp, m * (-gbs - (xnrm - xrev) * gmbs));
  s.Real(kB12Sp, kB12Dp, m * (-gds - xrev * (gm + gmbs)));
  return s;
}

}  // namespace

int LoadBsim12Ac(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* d = static_cast<const MosfetDevice*>(node);
    if (!B12HasData(*d)) continue;
    if (const int result = Bsim12Stamp(state, *d).Stamp(state); result != kOk) return result;
  }
  return kOk;
}

int ComputeBsim12AcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (!B12HasData(*d)) continue;
    // The stamp is rebuilt instead of saved, so the operating-point values in the device must be
    // those the load used.
    KeepMosfetAcCurrents(state, Bsim12Stamp(state, *d), *d);
  }
  return kOk;
}

// The series resistances' thermal noise, and the channel's: thermal (8kT/3) gm and flicker
// KF |Id|^AF / (Cox Leff^2 f), Cox per square metre.
int AddBsim12Noise(EngineState& state, DeviceList& list) {
  const double f = FlickerFrequency(state);
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* d = static_cast<const MosfetDevice*>(node);
    if (!B12HasData(*d)) continue;
    const Bsim12InstanceData& p = *Bsim12Of(*d);
    const double kelvin = p.temp;
    AddThermalNoiseSource(state, d->drainNode, d->drainPrimeNode, kelvin, d->drainConductance);
    AddThermalNoiseSource(state, d->sourceNode, d->sourcePrimeNode, kelvin, d->sourceConductance);
    AddThermalNoiseSource(state, d->gateNode, d->gatePrimeNode, kelvin, d->gateConductance);
    AddThermalNoiseSource(state, d->bulkNode, d->bulkPrimeNode, kelvin, d->bulkConductance);
    // p.cox is per square centimetre: a TOX of 0.02 micrometres gives 1.7265e-7, and the factor
    // makes it 1.7265e-3 per square metre.
    const double oxide = p.cox * 1.0e4;
    const double leffSquared = d->leff * d->leff;
    const double flicker = oxide > 0.0 && leffSquared > 0.0 ? p.kf / (oxide * leffSquared) : 0.0;
    // The multiplier stands outside the power of the current because parallel devices add noise
    // powers: with m = 2 and AF = 2 the flicker term doubles, where |2 Id|^2 would give four times
    // as much.
    AddShotFlickerSource(state, d->drainPrimeNode, d->sourcePrimeNode,
                         kEightBoltzmann / 3.0 * kelvin * std::fabs(d->m * d->gm), d->m * flicker,
                         std::pow(std::fabs(d->cd), p.af), f, 1.0);
  }
  return kOk;
}
