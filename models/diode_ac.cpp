/*
 * Linearises each diode around its operating point for AC and noise analysis. One helper builds
 * the three-terminal admittance from gd, junctionCap and the series resistance; the load pass
 * stamps it, and the current pass builds it again to turn the solution into a current. The
 * operating-point load must therefore have filled gd, junctionCap and idCopy first.
 */
#include <cmath>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/noise_sources.h"
#include "models/ac_device_stamp.h"
#include "models/diode.h"
#include "models/model_temperature.h"

namespace {


// Terminal roles of the stamp.
enum : int { kAnode, kInnerAnode, kCathode };

double SeriesConductanceDiodeAc(const DiodeDevice& d) {
  const double rs = d.model[diode_slot::kRs];
  return rs != 0.0 ? d.area / rs : 0.0;
}

// The diode's small-signal admittance at the state's frequency.
AcDeviceStamp DiodeStamp(const EngineState& state, const DiodeDevice& d) {
  AcDeviceStamp stamp({d.anodeNode, d.internalAnodeNode, d.cathodeNode});
  const double gspr = SeriesConductanceDiodeAc(d);
  if (gspr != 0.0) stamp.Conductance(kAnode, kInnerAnode, gspr);
  stamp.Conductance(kInnerAnode, kCathode, d.gd);
  // A 1 pF junction at omega = 1e6 gives 1 microsiemens.
  stamp.Susceptance(kInnerAnode, kCathode, state.ac.omega * d.junctionCap);
  return stamp;
}

}  // namespace

AcFrequencyUse DiodesAcFrequency(DeviceList&) { return AcFrequencyUse::kFixed; }

int LoadDiodesAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* d = static_cast<const DiodeDevice*>(node);
    if (const int result = DiodeStamp(state, *d).Stamp(state); result != kOk) return result;
  }
  return kOk;
}

int ComputeDiodeAcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* d = static_cast<DiodeDevice*>(node);
    // Both anode roles are named because without RS nothing is stamped on the outer one and the
    // current appears at the inner one alone.
    const AcValue i = DiodeStamp(state, *d).TerminalCurrent(state, kAnode, kInnerAnode);
    d->id = i.real;
    d->idImag = i.imaginary;
  }
  return kOk;
}

int AddDiodeNoise(EngineState& state, DeviceList& list) {
  const double f = FlickerFrequency(state);
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* d = static_cast<const DiodeDevice*>(node);
    const double* m = d->model;
    const double kelvin = m[diode_slot::kTdev] + kKelvinOffset;
    // The operating-point current (the AC current pass writes the complex one into id).
    const double id = std::fabs(d->idCopy);
    // id is an absolute value, since pow of a negative base with a fractional AF would be NaN.
    AddShotFlickerSource(state, d->internalAnodeNode, d->cathodeNode,
                         NoiseDensity(kShotNoise, id, kelvin), m[diode_slot::kKf], std::pow(id, m[diode_slot::kAf]), f, 1.0);
    // Without RS the conductance passed is 0.
    AddThermalNoiseSource(state, d->anodeNode, d->internalAnodeNode, kelvin, SeriesConductanceDiodeAc(*d));
  }
  return kOk;
}
