#include <cmath>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/noise_sources.h"
#include "models/ac_device_stamp.h"
#include "models/fet_temperature.h"
#include "models/model_temperature.h"
#include "models/mosfet.h"

namespace {


// Terminal roles of the stamp.
enum : int { kDrain, kGate, kSource, kBulk, kInnerDrain, kInnerGate, kInnerSource, kInnerBulk };

// Levels 4 and up are loaded elsewhere.
bool IsLevelOneToThree(const MosfetDevice& d) { return d.level < 4; }

// The device's small-signal admittance at the state's frequency. The channel current flows from
// the inner drain to the inner source under the control of the gate-source and bulk-source
// voltages in normal mode, and from the inner source to the inner drain under the gate-drain and
// bulk-drain voltages in reversed mode; both patterns are always written (the other with zero)
// so that the stamps make the same calls whichever way the device conducts.
AcDeviceStamp MosfetStamp(const EngineState& state, const MosfetDevice& d) {
  AcDeviceStamp s({d.drainNode, d.gateNode, d.sourceNode, d.bulkNode, d.drainPrimeNode, d.gatePrimeNode,
                   d.sourcePrimeNode, d.bulkPrimeNode});
  const double omega = state.ac.omega;
  const double normal = d.mode > 0.0 ? 1.0 : 0.0;
  const double reversed = 1.0 - normal;
  s.Conductance(kDrain, kInnerDrain, d.drainConductance);
  s.Conductance(kGate, kInnerGate, d.gateConductance);
  s.Conductance(kSource, kInnerSource, d.sourceConductance);
  s.Conductance(kBulk, kInnerBulk, d.bulkConductance);
  // The channel: output conductance with the drain-source shunt, and the transconductances.
  s.Conductance(kInnerDrain, kInnerSource, d.gds + d.model[mos_slot::kRds]);
  s.Transconductance(kInnerDrain, kInnerSource, kInnerGate, kInnerSource, normal * d.gm);
  s.Transconductance(kInnerDrain, kInnerSource, kInnerBulk, kInnerSource, normal * d.gmbs);
  s.Transconductance(kInnerSource, kInnerDrain, kInnerGate, kInnerDrain, reversed * d.gm);
  s.Transconductance(kInnerSource, kInnerDrain, kInnerBulk, kInnerDrain, reversed * d.gmbs);
  // The bulk junctions.
  s.Conductance(kInnerBulk, kInnerDrain, d.gbd);
  s.Susceptance(kInnerBulk, kInnerDrain, omega * d.capbd);
  s.Conductance(kInnerBulk, kInnerSource, d.gbs);
  s.Susceptance(kInnerBulk, kInnerSource, omega * d.capbs);
  // The gate capacitances (Meyer and overlap) as the small-signal load left them.
  s.Susceptance(kInnerGate, kInnerSource, omega * d.capgs);
  s.Susceptance(kInnerGate, kInnerDrain, omega * d.capgd);
  s.Susceptance(kInnerGate, kInnerBulk, omega * d.capgb);
  return s;
}

}  // namespace

int LoadMosfetsAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* d = static_cast<const MosfetDevice*>(node);
    if (!IsLevelOneToThree(*d)) continue;
    if (const int result = MosfetStamp(state, *d).Stamp(state); result != kOk) return result;
  }
  return kOk;
}

void KeepMosfetAcCurrents(const EngineState& state, const AcDeviceStamp& stamp, MosfetDevice& device) {
  const AcValue id = stamp.TerminalCurrent(state, kDrain, kInnerDrain);
  const AcValue ig = stamp.TerminalCurrent(state, kGate, kInnerGate);
  const AcValue is = stamp.TerminalCurrent(state, kSource, kInnerSource);
  const AcValue ib = stamp.TerminalCurrent(state, kBulk, kInnerBulk);
  device.id = id.real;
  device.idImag = id.imaginary;
  device.ig = ig.real;
  device.igImag = ig.imaginary;
  device.is = is.real;
  device.isImag = is.imaginary;
  device.ib = ib.real;
  device.ibImag = ib.imaginary;
}

int ComputeMosfetAcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<MosfetDevice*>(node);
    if (!IsLevelOneToThree(*d)) continue;
    const AcDeviceStamp s = MosfetStamp(state, *d);
    KeepMosfetAcCurrents(state, s, *d);
  }
  return kOk;
}

int AddMosfetNoise(EngineState& state, DeviceList& list) {
  const double f = FlickerFrequency(state);
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* d = static_cast<const MosfetDevice*>(node);
    if (!IsLevelOneToThree(*d)) continue;
    const double* m = d->model;
    const double kelvin = m[mos_slot::kTdev] + kKelvinOffset;
    AddThermalNoiseSource(state, d->drainNode, d->drainPrimeNode, kelvin, d->drainConductance);
    AddThermalNoiseSource(state, d->sourceNode, d->sourcePrimeNode, kelvin, d->sourceConductance);
    AddThermalNoiseSource(state, d->gateNode, d->gatePrimeNode, kelvin, d->gateConductance);
    AddThermalNoiseSource(state, d->bulkNode, d->bulkPrimeNode, kelvin, d->bulkConductance);
    // Channel thermal noise (8kT/3) gm and flicker noise KF |Id|^AF / (COX Leff^2 f).
    const double oxide = m[mos_slot::kTox];
    const double leff_squared = d->leff * d->leff;
    const double flicker = oxide > 0.0 && leff_squared > 0.0 ? m[mos_slot::kKf] / (oxide * leff_squared) : 0.0;
    AddShotFlickerSource(state, d->drainPrimeNode, d->sourcePrimeNode,
                         kEightBoltzmann / 3.0 * kelvin * std::fabs(d->gm), flicker,
                         std::pow(std::fabs(d->idCopy), m[mos_slot::kAf]), f, 1.0);
  }
  return kOk;
}
