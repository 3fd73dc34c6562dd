/*
 * Linearises junction FETs for AC and noise analysis. JfetStamp combines the conductances and
 * capacitances that LoadJfets left in each record; the load adds them to the complex matrix, and
 * after the solve the same stamp turns the solution into terminal currents. The operating point
 * must therefore be in the records first.
 */
#include <cmath>

#include "core/error_codes.h"
#include "engine/engine_state.h"
#include "engine/noise_sources.h"
#include "models/ac_device_stamp.h"
#include "models/fet_stamp.h"
#include "models/fet_temperature.h"
#include "models/jfet.h"
#include "models/model_temperature.h"

namespace {


// The capacitances enter as omega C, so the stamp is built again for each frequency.
AcDeviceStamp JfetStamp(const EngineState& state, const JfetDevice& j) {
  AcDeviceStamp s({j.gateNode, j.drainNode, j.sourceNode, j.gateNode, j.drainPrime, j.sourcePrime});
  const double omega = state.ac.omega;
  AddFetAdmittance(s, {j.model[jfet_slot::kRd] * j.area, j.model[jfet_slot::kRs] * j.area, 0.0, j.ggs, j.ggd, j.gm, j.gds,
                       omega * j.capgs, omega * j.capgd});
  return s;
}

}  // namespace

int LoadJfetsAc(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* j = static_cast<const JfetDevice*>(node);
    if (const int result = JfetStamp(state, *j).Stamp(state); result != kOk) return result;
  }
  return kOk;
}

// Overwrites the DC values of id, ig and is with real parts.
int ComputeJfetAcCurrents(EngineState& state, DeviceList& list) {
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    auto* j = static_cast<JfetDevice*>(node);
    const FetTerminalCurrents i = FetCurrents(state, JfetStamp(state, *j));
    j->id = i.drain.real;
    j->idImag = i.drain.imaginary;
    j->ig = i.gate.real;
    j->igImag = i.gate.imaginary;
    j->is = i.source.real;
    j->isImag = i.source.imaginary;
  }
  return kOk;
}

// Takes the channel current from idCopy, because id no longer holds the DC value once
// ComputeJfetAcCurrents has run.
int AddJfetNoise(EngineState& state, DeviceList& list) {
  const double f = FlickerFrequency(state);
  for (DeviceRecord* node = list.items.head; node != nullptr; node = node->next) {
    const auto* j = static_cast<const JfetDevice*>(node);
    const double* m = j->model;
    AddFetNoise(state,
                {j->drainNode, j->sourceNode, j->drainPrime, j->sourcePrime, m[jfet_slot::kTdev] + kKelvinOffset,
                 m[jfet_slot::kRd] * j->area, m[jfet_slot::kRs] * j->area, m[jfet_slot::kKf], m[jfet_slot::kAf], j->idCopy, j->gm},
                f);
  }
  return kOk;
}
