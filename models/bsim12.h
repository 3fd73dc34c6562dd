// The Berkeley BSIM1 and BSIM2 MOSFETs (LEVEL 4 and 5 model cards). Both levels share their
// device organisation: the bulk junctions of the common MOSFET parameters with their temperature,
// the series resistances and the drain-source shunt, the load with its limiting, bypass and
// predictor, the charge step with the overlap capacitances, the small-signal stamp and the noise.
// They differ in the channel: the BSIM1 evaluation (bsim1_eval.h) and the BSIM2 evaluation with
// its VGHIGH/VGLOW transition, tanh beta and impact ionisation (bsim2_eval.h), each with its own
// size-dependent parameter set.
//
// BSIM1 and BSIM2 devices are records of the MOSFET list with level 4 or 5; every other level's
// routines skip them and these routines skip every other level. Each device owns its
// Bsim1InstanceData or Bsim2InstanceData.
#pragma once

#include <memory>

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;
class MessageComponent;
struct MosfetDevice;
struct SimulationOptionValues;

// The MOSFET levels of BSIM1 and BSIM2 devices.
constexpr int kBsim1Level = 4;
constexpr int kBsim2Level = 5;

// Model values the equations cannot take: each would make a current or a charge infinite or not
// a number. Shown with the part's name and the value; the run does not start.
constexpr int kBsim12ToxMessage = 31190;     // TOX not positive
constexpr int kBsim12PhiMessage = 31191;     // PHI at the device's effective size not positive
constexpr int kBsim12VghighMessage = 31192;  // VGHIGH not above VGLOW at the effective size

// The capacitance coefficients of the channel charges (bulk as the reference terminal): the gate,
// bulk and drain charges' slopes against the gate, drain and source voltages.
struct Bsim12Coefficients {
  double cggb = 0, cgdb = 0, cgsb = 0, cbgb = 0, cbdb = 0, cbsb = 0, cdgb = 0, cddb = 0, cdsb = 0;
};

// What a channel evaluation of either level gives at vgs, vds >= 0 and vbs of the conducting
// direction: the drain current and the gate, bulk and drain charges (zero without charges), on
// doubles or on MosDual (each with its slopes), with the threshold and saturation voltage.
template <class T>
struct Bsim12Channel {
  T ids = 0.0;
  T qgate = 0.0, qbulk = 0.0, qdrn = 0.0;
  double von = 0.0, vdsat = 0.0;
};

// What the load left at the last accepted time point; a predicted point starts from it.
struct Bsim12History {
  double cd = 0, cbs = 0, cbd = 0, gm = 0, gds = 0, gmbs = 0, gbd = 0, gbs = 0;
  Bsim12Coefficients c;
};

// The per-device values both levels share: the junctions at the device temperature, the
// overlaps, the oxide and what the last load left for the small-signal and noise stamps.
struct Bsim12InstanceData {
  const MessageComponent* owner = nullptr;  // the part that messages name
  double temp = 300.15;     // device temperature, kelvin
  double tt = 0, grds = 0;  // transit time; the drain-source shunt conductance 1 / RDS (0 for none)
  double pb = 0.8, pbsw = 0.8, mj = 0.5, mjsw = 0.33;  // junction potentials at the device temperature
  double cgso = 0, cgdo = 0, cgbo = 0;                  // overlap capacitances, F
  double kf = 0, af = 1;
  double xpart = 0;
  double cox = 0;           // oxide capacitance per area, F/cm^2
  double leffMicron = 0;    // effective channel length in micrometres
  double wlCox = 0;         // Cox Weff Leff, F
  double vdd = 0;
  // The threshold's size-dependent parameters (P + PL / Leff + PW / Weff, sizes in micrometres)
  // and the zero-bias threshold vfb + phi + K1 sqrt(phi) - K2 phi.
  double vfb = 0, phi = 0, k1 = 0, k2 = 0, vth0 = 0;
  Bsim12Coefficients present;  // of the last load with charges
  Bsim12History previous;      // of the last accepted time point
};

// The BSIM1 set: size-dependent parameters (P + PL / Leff + PW / Weff, sizes in micrometres);
// the mobility terms multiplied by Cox Weff / Leff into beta terms.
struct Bsim1InstanceData : Bsim12InstanceData {
  double eta = 0, etaB = 0, etaD = 0;
  double betaZero = 0, betaZeroB = 0, betaVdd = 0, betaVddB = 0, betaVddD = 0;
  double ugs = 0, ugsB = 0, uds = 0, udsB = 0, udsD = 0;
  double n0 = 0, nB = 0, nD = 0;
  double vt = 0;  // kT/q at the device temperature, the subthreshold current's thermal voltage
};

// The BSIM2 set: the size-dependent parameters of the published model (the mobility terms as
// beta terms of Cox Weff / Leff, MU20 and its terms as they are), the model's bias limits and its
// thermal voltage.
struct Bsim2InstanceData : Bsim12InstanceData {
  double eta0 = 0, etaB = 0;
  double beta0 = 0, beta0B = 0, betas0 = 0, betasB = 0, beta20 = 0, beta2B = 0, beta2G = 0;
  double beta30 = 0, beta3B = 0, beta3G = 0, beta40 = 0, beta4B = 0, beta4G = 0;
  double ua0 = 0, uaB = 0, ub0 = 0, ubB = 0, u10 = 0, u1B = 0, u1D = 0;
  double n0 = 0, nB = 0, nD = 0, vof0 = 0, vofB = 0, vofD = 0;
  double ai0 = 0, aiB = 0, bi0 = 0, biB = 0, vghigh = 0, vglow = 0;
  double sqrtPhi = 0, phis3 = 0;             // sqrt(phi), phi^1.5
  double vdd2 = 0, vgg2 = 0, vbb2 = 0;  // the bias limits 2 VDD, 2 VGG, 2 VBB
  double vtm = 0;                                // 8.625e-5 T, the model's thermal voltage
};

// The BSIM1 or BSIM2 set of a device of level 4 or 5; null for other levels.
Bsim12InstanceData* Bsim12Of(const MosfetDevice& d);

// The set-up pass of the BSIM1 and BSIM2 devices of the MOSFET list: their 32 matrix elements.
int SetupBsim12Matrix(EngineState& state, DeviceList& list);
// The load pass of the BSIM1 and BSIM2 devices.
int LoadBsim12Devices(EngineState& state, DeviceList& list);
// Keeps what the load left at an accepted time point for the predictor of the next.
int AcceptBsim12Devices(EngineState& state, DeviceList& list, const AcceptedTimePoint& point);

// The size-dependent parameters and junction values of every BSIM1 (BSIM2) device; 0, or 15055
// after the message of the first device refused (effective width or length not positive, a model
// value the equations cannot take).
int UpdateBsim1InstanceTemps(EngineState& state, DeviceList& list);
int UpdateBsim2InstanceTemps(EngineState& state, DeviceList& list);
// The same for one device: 0 or 15055.
int UpdateBsim1Device(MosfetDevice& d, const SimulationOptionValues& options);
int UpdateBsim2Device(MosfetDevice& d, const SimulationOptionValues& options);
// The model's device temperature (degrees) for run temperature t: the temperature entry after
// the parameter rows and the measurement temperature (TNOM when T_MEASURED is not given); for
// BSIM2 also the bias limits 2 VDD, 2 VGG, 2 VBB and the thermal voltage.
void UpdateBsim1ModelTemperature(double* values, double t, double tnom);
void UpdateBsim2ModelTemperature(double* values, double t, double tnom);

// The small-signal stamp, the complex terminal currents and the noise sources of BSIM1 and BSIM2
// devices.
int LoadBsim12Ac(EngineState& state, DeviceList& list);
int ComputeBsim12AcCurrents(EngineState& state, DeviceList& list);
int AddBsim12Noise(EngineState& state, DeviceList& list);
