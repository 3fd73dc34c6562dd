/*
 * Builds a FET's small-signal elements between its outer and inner nodes, reads the terminal
 * currents back across the series elements, and adds its noise sources. All stamping goes by
 * terminal role, so the stamp must have its nodes set in FetRole order.
 */
#include "models/fet_stamp.h"

#include <cmath>

#include "engine/noise_sources.h"
#include "models/ac_device_stamp.h"

void AddFetAdmittance(AcDeviceStamp& s, const FetSmallSignal& v) {
  if (v.ggpr != 0.0) s.Conductance(kFetGate, kFetInnerGate, v.ggpr);
  if (v.gdpr != 0.0) s.Conductance(kFetDrain, kFetInnerDrain, v.gdpr);
  if (v.gspr != 0.0) s.Conductance(kFetSource, kFetInnerSource, v.gspr);
  s.Conductance(kFetInnerGate, kFetInnerSource, v.ggs);
  s.Susceptance(kFetInnerGate, kFetInnerSource, v.xgs);
  s.Conductance(kFetInnerGate, kFetInnerDrain, v.ggd);
  s.Susceptance(kFetInnerGate, kFetInnerDrain, v.xgd);
  s.Conductance(kFetInnerDrain, kFetInnerSource, v.gds);
  // The first pair carries the current, the second controls it; swapping the nodes of one pair
  // would reverse the sign.
  s.Transconductance(kFetInnerDrain, kFetInnerSource, kFetInnerGate, kFetInnerSource, v.gm);
}

FetTerminalCurrents FetCurrents(const EngineState& state, const AcDeviceStamp& stamp) {
  return {stamp.TerminalCurrent(state, kFetDrain, kFetInnerDrain),
          stamp.TerminalCurrent(state, kFetGate, kFetInnerGate),
          stamp.TerminalCurrent(state, kFetSource, kFetInnerSource)};
}

void AddFetNoise(EngineState& state, const FetNoiseValues& v, double f) {
  AddThermalNoiseSource(state, v.drain, v.innerDrain, v.kelvin, v.gdpr);
  AddThermalNoiseSource(state, v.source, v.innerSource, v.kelvin, v.gspr);
  // Flicker and thermal noise are independent, so their squares add and one root is taken. The
  // frequency must be above 0.
  const double channel = v.kf * std::pow(std::fabs(v.id), v.af) / f +
                         kEightBoltzmann / 3.0 * v.kelvin * std::fabs(v.gm);
  AddNoiseSource(state, v.innerDrain, v.innerSource, std::sqrt(channel));
}
