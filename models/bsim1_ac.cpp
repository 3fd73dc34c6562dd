// The small-signal stamp of BSIM1 devices (the channel's conductances and the charge-based
// capacitance coefficients of the last small-signal load, with the junctions, the overlaps, the
// drain-source shunt and the series conductances), the terminal currents read back from it, and
// the noise of the series resistances and the channel.
#include <cmath>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/noise_sources.h"
#include "models/ac_device_stamp.h"
#include "models/bsim1.h"
#include "models/mosfet.h"

namespace {

// Turns the operating point that a small-signal load left in each device into the complex matrix
// entries of the current frequency. One routine builds that stamp; the matrix load adds it to the
// system, and the current read-back builds it again, so both work from identical coefficients. The
// enumerators index the node list given to the stamp, external terminals first and internal ones
// after, and must keep its order. Noise is separate: it reads the stored conductances and drain
// current directly. Nothing here evaluates the channel, so the load pass has to run first.
enum : int { kB1Drain, kB1Gate, kB1Source, kB1Bulk, kB1Dp, kB1Gp, kB1Sp, kB1Bp };

// Devices of other levels, or without BSIM1 instance data, are skipped by every pass here, which
// lets the stamp dereference d.bsim1 untested.
bool B1IsBsim1(const MosfetDevice& d) { return d.level == kBsim1Level && d.bsim1 != nullptr; }

AcDeviceStamp Bsim1Stamp(const EngineState& state, const MosfetDevice& d) {
  const Bsim1InstanceData& p = *d.bsim1;
  AcDeviceStamp s({d.drainNode, d.gateNode, d.sourceNode, d.bulkNode, d.drainPrimeNode, d.gatePrimeNode,
                   d.sourcePrimeNode, d.bulkPrimeNode});
  const double omega = state.ac.omega;
  const double m = d.m;
  // The load pass stores 1 or -1 in mode, and vds = 0 counts as normal.
  const bool normal = d.mode >= 0.0;
  const double xnrm = normal ? 1.0 : 0.0, xrev = 1.0 - xnrm;
  // In the inverse mode the evaluation's drain is the device's source.
  double cggb = p.cggb, cgsb = p.cgsb, cgdb = p.cgdb, cbgb = p.cbgb, cbsb = p.cbsb, cbdb = p.cbdb, cdgb = p.cdgb,
         cdsb = p.cdsb, cddb = p.cddb;
  if (!normal) {
    // The gate and bulk rows only swap their drain and source columns. The drain row needs the
    // evaluation's source charge, which is minus the sum of the other three: with cggb = 1.0, cbgb
    // = -0.2 and cdgb = -0.3 the new cdgb is -0.5.
    cgsb = p.cgdb;
    cgdb = p.cgsb;
    cbsb = p.cbdb;
    cbdb = p.cbsb;
    cdgb = -(p.cdgb + p.cggb + p.cbgb);
    cdsb = -(p.cddb + p.cgdb + p.cbdb);
    cddb = -(p.cdsb + p.cgsb + p.cbsb);
  }
  const double gm = d.gm, gmbs = d.gmbs, gds = d.gds, gbd = d.gbd, gbs = d.gbs, capbd = d.capbd, capbs = d.capbs;
  const double cgso = p.cgso, cgdo = p.cgdo, cgbo = p.cgbo;
  // Each overlap or junction capacitance adds to its two diagonal terms and is subtracted from the
  // two cross terms. The source row is minus the sum of the other rows, so no net charge is
  // created.
  const double xcdgb = (cdgb - cgdo) * omega;
  const double xcddb = (cddb + capbd + cgdo) * omega;
  const double xcdsb = cdsb * omega;
  const double xcsgb = -(cggb + cbgb + cdgb + cgso) * omega;
  const double xcsdb = -(cgdb + cbdb + cddb) * omega;
  const double xcssb = (capbs + cgso - (cgsb + cbsb + cdsb)) * omega;
  const double xcggb = (cggb + cgdo + cgso + cgbo) * omega;
  const double xcgdb = (cgdb - cgdo) * omega;
  const double xcgsb = (cgsb - cgso) * omega;
  const double xcbgb = (cbgb - cgbo) * omega;
  const double xcbdb = (cbdb - capbd) * omega;
  const double xcbsb = (cbsb - capbs) * omega;

  s.Conductance(kB1Drain, kB1Dp, d.drainConductance);
  s.Conductance(kB1Gate, kB1Gp, d.gateConductance);
  s.Conductance(kB1Source, kB1Sp, d.sourceConductance);
  s.Conductance(kB1Bulk, kB1Bp, d.bulkConductance);
  s.Conductance(kB1Dp, kB1Sp, m * p.grds);

  s.Imag(kB1Gp, kB1Gp, m * xcggb);
  // Bulk columns are not stored: each is minus the sum of its row's gate, drain and source
  // entries, because only voltage differences matter.
  s.Imag(kB1Bp, kB1Bp, -m * (xcbgb + xcbdb + xcbsb));
  s.Imag(kB1Dp, kB1Dp, m * xcddb);
  s.Imag(kB1Sp, kB1Sp, m * xcssb);
  s.Imag(kB1Gp, kB1Bp, -m * (xcggb + xcgdb + xcgsb));
  s.Imag(kB1Gp, kB1Dp, m * xcgdb);
  s.Imag(kB1Gp, kB1Sp, m * xcgsb);
  s.Imag(kB1Bp, kB1Gp, m * xcbgb);
  s.Imag(kB1Bp, kB1Dp, m * xcbdb);
  s.Imag(kB1Bp, kB1Sp, m * xcbsb);
  s.Imag(kB1Dp, kB1Gp, m * xcdgb);
  s.Imag(kB1Dp, kB1Bp, -m * (xcdgb + xcddb + xcdsb));
  s.Imag(kB1Dp, kB1Sp, m * xcdsb);
  s.Imag(kB1Sp, kB1Gp, m * xcsgb);
  s.Imag(kB1Sp, kB1Bp, -m * (xcsgb + xcsdb + xcssb));
  s.Imag(kB1Sp, kB1Dp, m * xcsdb);

  s.Real(kB1Bp, kB1Bp, m * (gbd + gbs));
  // The controlled source is referred to the conducting source, so gm + gmbs lands on the source
  // diagonal in normal mode and on the drain diagonal in inverse mode.
  s.Real(kB1Dp, kB1Dp, m * (gds + gbd + xrev * (gm + gmbs)));
  s.Real(kB1Sp, kB1Sp, m * (gds + gbs + xnrm * (gm + gmbs)));
  s.Real(kB1Bp, kB1Dp, -m * gbd);
  s.Real(kB1Bp, kB1Sp, -m * gbs);
  s.Real(kB1Dp, kB1Gp, m * (xnrm - xrev) * gm);
  s.Real(kB1Dp, kB1Bp, m * (-gbd + (xnrm - xrev) * gmbs));
  s.Real(kB1Dp, kB1Sp, m * (-gds - xnrm * (gm + gmbs)));
  s.Real(kB1Sp, kB1Gp, -m * (xnrm - xrev) * gm);
  s.Real(kB1Sp, kB1Bp, m * (-gbs - (xnrm - xrev) * gmbs));
  s.Real(kB1Sp, kB1Dp, m * (-gds - xrev * (gm + gmbs)));
  return s;
}

}  // namespace

int LoadBsim1Ac(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* d = static_cast<const MosfetDevice*>(node);
    if (!B1IsBsim1(*d)) continue;
    if (const int result = Bsim1Stamp(state, *d).Stamp(state); result != kOk) return result;
  }
  return kOk;
}

// Needs the solution of the frequency still held in state.ac.omega, since the stamp is rebuilt
// from it.
int ComputeBsim1AcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (!B1IsBsim1(*d)) continue;
    KeepMosfetAcCurrents(state, Bsim1Stamp(state, *d), *d);
  }
  return kOk;
}

// The series resistances' thermal noise, and the channel's: thermal (8kT/3) gm and flicker
// KF |Id|^AF / (Cox Leff^2 f), Cox per square metre.
int AddBsim1Noise(EngineState& state, DeviceList& list) {
  const double f = FlickerFrequency(state);
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* d = static_cast<const MosfetDevice*>(node);
    if (!B1IsBsim1(*d)) continue;
    const Bsim1InstanceData& p = *d->bsim1;
    const double kelvin = p.temp;
    AddThermalNoiseSource(state, d->drainNode, d->drainPrimeNode, kelvin, d->drainConductance);
    AddThermalNoiseSource(state, d->sourceNode, d->sourcePrimeNode, kelvin, d->sourceConductance);
    AddThermalNoiseSource(state, d->gateNode, d->gatePrimeNode, kelvin, d->gateConductance);
    AddThermalNoiseSource(state, d->bulkNode, d->bulkPrimeNode, kelvin, d->bulkConductance);
    // Converts from per square centimetre: 1.7e-7 becomes 1.7e-3.
    const double oxide = p.cox * 1.0e4;
    const double leffSquared = d->leff * d->leff;
    // A zero oxide capacitance or length switches flicker noise off instead of dividing by zero.
    const double flicker = oxide > 0.0 && leffSquared > 0.0 ? p.kf / (oxide * leffSquared) : 0.0;
    // Parallel devices add noise power, so m multiplies the flicker term outside the exponent:
    // with m = 4 and af = 2 the result is 4 Id^2, not 16 Id^2.
    AddShotFlickerSource(state, d->drainPrimeNode, d->sourcePrimeNode,
                         kEightBoltzmann / 3.0 * kelvin * std::fabs(d->m * d->gm), d->m * flicker,
                         std::pow(std::fabs(d->cd), p.af), f, 1.0);
  }
  return kOk;
}
