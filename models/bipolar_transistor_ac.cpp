#include <cmath>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/noise_sources.h"
#include "models/ac_device_stamp.h"
#include "models/bipolar_transistor.h"
#include "models/model_temperature.h"
#include "models/model_type_table.h"

namespace {


// Terminal roles of the stamp.
enum : int { kBase, kCollector, kEmitter, kInnerBase, kInnerCollector, kInnerEmitter, kSubstrate };

// The transistor's small-signal admittance at the state's frequency: the hybrid-pi conductances
// and transconductance (turned by the excess phase), the junction and diffusion capacitances, the
// series conductances and the substrate junction, which joins the substrate to the inner base of
// a lateral PNP and to the inner collector otherwise.
AcDeviceStamp BjtStamp(const EngineState& state, const BjtDevice& q) {
  AcDeviceStamp s({q.baseNode, q.collectorNode, q.emitterNode, q.basePrime, q.collectorPrime,
                   q.emitterPrime, q.substrateNode});
  const double omega = state.ac.omega;
  const double gpi = q.gpi, gmu = q.gmu, go = q.go;
  double gm = q.gm;
  double gm_imag = 0.0;
  const double td = q.model[bjt_slot::kPtf];
  if (td != 0.0) {
    // The transport current lags by the excess phase omega x PTF.
    const double phase = omega * td;
    gm = (q.gm + go) * std::cos(phase) - go;
    gm_imag = -(q.gm + go) * std::sin(phase);
  }
  const double xcpi = omega * q.capbe, xcmu = omega * q.capbc, xcbx = omega * q.capbx,
               xccs = omega * q.capcs, xcmcb = omega * q.geqcb;
  const int junction_side = q.modelType == kModelLateralPnp ? kInnerBase : kInnerCollector;

  s.Conductance(kBase, kInnerBase, q.gx);
  if (q.gcpr != 0.0) s.Conductance(kCollector, kInnerCollector, q.gcpr);
  if (q.gepr != 0.0) s.Conductance(kEmitter, kInnerEmitter, q.gepr);
  // The base-emitter and base-collector junctions.
  s.Conductance(kInnerBase, kInnerEmitter, gpi);
  s.Susceptance(kInnerBase, kInnerEmitter, xcpi);
  s.Conductance(kInnerBase, kInnerCollector, gmu);
  s.Susceptance(kInnerBase, kInnerCollector, xcmu);
  // The outer base-collector capacitance.
  s.Susceptance(kBase, kInnerCollector, xcbx);
  // Output conductance and transconductance from the inner base-emitter voltage.
  s.Conductance(kInnerCollector, kInnerEmitter, go);
  s.Transconductance(kInnerCollector, kInnerEmitter, kInnerBase, kInnerEmitter, gm);
  s.Imag(kInnerCollector, kInnerBase, gm_imag);
  s.Imag(kInnerCollector, kInnerEmitter, -gm_imag);
  s.Imag(kInnerEmitter, kInnerBase, -gm_imag);
  s.Imag(kInnerEmitter, kInnerEmitter, gm_imag);
  // The base charge's dependence on the base-collector voltage (transit-time modulation).
  s.Imag(kInnerBase, kInnerBase, xcmcb);
  s.Imag(kInnerBase, kInnerCollector, -xcmcb);
  s.Imag(kInnerEmitter, kInnerCollector, xcmcb);
  s.Imag(kInnerEmitter, kInnerBase, -xcmcb);
  // The substrate junction: its diode conductance and capacitance.
  s.Conductance(kSubstrate, junction_side, q.gs);
  s.Susceptance(kSubstrate, junction_side, xccs);
  return s;
}

}  // namespace

int LoadBjtsAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* q = static_cast<const BjtDevice*>(node);
    if (const int result = BjtStamp(state, *q).Stamp(state); result != kOk) return result;
  }
  return kOk;
}

int ComputeBjtAcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* q = static_cast<BjtDevice*>(node);
    const AcDeviceStamp s = BjtStamp(state, *q);
    // The currents into the transistor at its terminals.
    const AcValue ic = s.TerminalCurrent(state, kCollector, kInnerCollector);
    const AcValue ib = s.TerminalCurrent(state, kBase, kInnerBase);
    const AcValue ie = s.TerminalCurrent(state, kEmitter, kInnerEmitter);
    const AcValue is = s.TerminalCurrent(state, kSubstrate, kSubstrate);
    q->ic = ic.real;
    q->icImag = ic.imaginary;
    q->ib = ib.real;
    q->ibImag = ib.imaginary;
    q->ie = ie.real;
    q->ieImag = ie.imaginary;
    q->isub = is.real;
    q->isubImag = is.imaginary;
  }
  return kOk;
}

int AddBjtNoise(EngineState& state, DeviceList& list) {
  const double f = FlickerFrequency(state);
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* q = static_cast<const BjtDevice*>(node);
    const double* m = q->model;
    const double kelvin = m[bjt_slot::kTdev] + kKelvinOffset;
    const double rb = m[bjt_slot::kRb] / q->area;
    AddThermalNoiseSource(state, q->baseNode, q->basePrime, kelvin, rb != 0.0 ? 1.0 / rb : 0.0);
    AddThermalNoiseSource(state, q->collectorNode, q->collectorPrime, kelvin, q->area * m[bjt_slot::kRc]);
    AddThermalNoiseSource(state, q->emitterNode, q->emitterPrime, kelvin, q->area * m[bjt_slot::kRe]);
    // The collector and base currents of the operating point (cc and cb; the AC current pass
    // writes the complex currents into ic and ib).
    const double ic = std::fabs(q->cc);
    const double ib = std::fabs(q->cb);
    AddNoiseSource(state, q->collectorPrime, q->emitterPrime,
                   std::sqrt(NoiseDensity(kShotNoise, ic, kelvin)));
    AddShotFlickerSource(state, q->basePrime, q->emitterPrime, NoiseDensity(kShotNoise, ib, kelvin),
                         m[bjt_slot::kKf], std::pow(ib, m[bjt_slot::kAf]), f, 1.0);
  }
  return kOk;
}
