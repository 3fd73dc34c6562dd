// What the junction FET and the GaAs MESFET share in the small-signal analyses: the admittance of
// a gate with two junctions over a channel whose current the gate-source voltage controls, with
// series conductances at the gate, drain and source; the terminal currents read back from it;
// and the noise of the series resistances and the channel.
#pragma once

#include "engine/ac_stamps.h"

class AcDeviceStamp;
class EngineState;

// Terminal roles of a FET's stamp: the outer gate, drain and source, then the inner ones.
enum FetRole : int { kFetGate, kFetDrain, kFetSource, kFetInnerGate, kFetInnerDrain, kFetInnerSource };

// The small-signal values: series conductances (0 for none), junction conductances, channel
// transconductance and output conductance, and the susceptances (omega C) of the gate-source and
// gate-drain capacitances.
struct FetSmallSignal {
  double gdpr, gspr, ggpr;
  double ggs, ggd, gm, gds;
  double xgs, xgd;
};
void AddFetAdmittance(AcDeviceStamp& stamp, const FetSmallSignal& values);

struct FetTerminalCurrents {
  AcValue drain, gate, source;
};
FetTerminalCurrents FetCurrents(const EngineState& state, const AcDeviceStamp& stamp);

// The noise of one FET: thermal noise of the drain and source series conductances (between the
// outer and inner nodes) at `kelvin`, and the channel's flicker and thermal noise
// sqrt(KF |Id|^AF / f + (8k/3) T |gm|) between the inner drain and source.
struct FetNoiseValues {
  int drain, source, innerDrain, innerSource;
  double kelvin;
  double gdpr, gspr;
  double kf, af;
  double id, gm;
};
void AddFetNoise(EngineState& state, const FetNoiseValues& values, double f);
