/*
 * Handles the small-signal side of the GaAs MESFET: the complex matrix stamps, the terminal
 * currents after a solve and the noise sources. All of it works from conductances and capacitances
 * that the ordinary load left in the device record, so an operating point has to be loaded first.
 * One stamp builder serves both the matrix and the currents, which keeps them consistent.
 */
#include <cmath>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/noise_sources.h"
#include "models/ac_device_stamp.h"
#include "models/fet_stamp.h"
#include "models/fet_temperature.h"
#include "models/gaasfet.h"
#include "models/model_temperature.h"

namespace {


// The series conductances, as the load stamps them.
double GateConductanceGaasfetAc(const GasfetDevice& g) { return g.model[gasfet_slot::kRg]; }
double DrainConductanceGaasfetAc(const GasfetDevice& g) { return g.model[gasfet_slot::kRd] * g.area; }
double SourceConductanceGaasfetAc(const GasfetDevice& g) { return g.model[gasfet_slot::kRs] * g.area; }

// Capacitances enter as susceptances, omega times C, so they vanish at zero frequency.
AcDeviceStamp GasfetStamp(const EngineState& state, const GasfetDevice& g) {
  AcDeviceStamp s({g.gateNode, g.drainNode, g.sourceNode, g.gatePrime, g.drainPrime, g.sourcePrime});
  const double omega = state.ac.omega;
  AddFetAdmittance(s, {DrainConductanceGaasfetAc(g), SourceConductanceGaasfetAc(g), GateConductanceGaasfetAc(g), g.ggs, g.ggd, g.gm,
                       g.gds, omega * g.capgs, omega * g.capgd});
  // The drain-source capacitance is added apart, as the shared FET admittance is given only the
  // two gate capacitances.
  s.Susceptance(kFetInnerDrain, kFetInnerSource, omega * g.capds);
  return s;
}

}  // namespace

int LoadGasfetsAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* g = static_cast<const GasfetDevice*>(node);
    if (const int result = GasfetStamp(state, *g).Stamp(state); result != kOk) return result;
  }
  return kOk;
}

// Overwrites id, ig and is with the real parts of the solved currents; idCopy is left alone.
int ComputeGasfetAcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* g = static_cast<GasfetDevice*>(node);
    const FetTerminalCurrents i = FetCurrents(state, GasfetStamp(state, *g));
    g->id = i.drain.real;
    g->idImag = i.drain.imaginary;
    g->ig = i.gate.real;
    g->igImag = i.gate.imaginary;
    g->is = i.source.real;
    g->isImag = i.source.imaginary;
  }
  return kOk;
}

// Takes the drain current from idCopy, since id may already hold a small-signal result.
int AddGasfetNoise(EngineState& state, DeviceList& list) {
  const double f = FlickerFrequency(state);
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* g = static_cast<const GasfetDevice*>(node);
    const double* m = g->model;
    AddFetNoise(state,
                {g->drainNode, g->sourceNode, g->drainPrime, g->sourcePrime, m[gasfet_slot::kTdev] + kKelvinOffset,
                 DrainConductanceGaasfetAc(*g), SourceConductanceGaasfetAc(*g), m[gasfet_slot::kKf], m[gasfet_slot::kAf], g->idCopy, g->gm},
                f);
  }
  return kOk;
}
