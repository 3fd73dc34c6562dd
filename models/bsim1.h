// The Berkeley BSIM1 MOSFET (LEVEL 4 model cards): the size-dependent parameter set of each
// device, the drain current with its subthreshold part and the charge model evaluated as
// published with SPICE3 (bsim1_eval.h), the bulk junctions of the common MOSFET parameters with
// their temperature, and the small-signal and noise stamps.
//
// BSIM1 devices are records of the MOSFET list with level 4; every other level's routines skip
// them and these routines skip every other level. Each device owns its Bsim1InstanceData.
#pragma once

#include <memory>

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;
class MessageComponent;
struct MosfetDevice;

// The MOSFET level of BSIM1 devices.
constexpr int kBsim1Level = 4;

// The per-device values of a BSIM1 device: the size-dependent parameters the evaluation reads,
// the junction values at the device temperature, and what the last load left for the
// small-signal and noise stamps.
struct Bsim1InstanceData {
  const MessageComponent* owner = nullptr;  // the part that messages name
  // Size-dependent parameters (P + PL / Leff + PW / Weff, sizes in micrometres); the mobility
  // terms multiplied by Cox Weff / Leff into beta terms.
  double vfb = 0, phi = 0, k1 = 0, k2 = 0, eta = 0, etaB = 0, etaD = 0;
  double betaZero = 0, betaZeroB = 0, betaVdd = 0, betaVddB = 0, betaVddD = 0;
  double ugs = 0, ugsB = 0, uds = 0, udsB = 0, udsD = 0;
  double n0 = 0, nB = 0, nD = 0;
  double vth0 = 0;  // vfb + phi + K1 sqrt(phi) - K2 phi
  // Model values.
  double vdd = 0, xpart = 0;
  double cox = 0;           // oxide capacitance per area, F/cm^2
  double leffMicron = 0;    // effective channel length in micrometres
  double wlCox = 0;         // Cox Weff Leff, F
  double vt = 0;            // kT/q at the device temperature, the evaluation's thermal voltage
  double temp = 300.15;     // device temperature, kelvin
  double tt = 0, grds = 0;  // transit time; the drain-source shunt conductance 1 / RDS (0 for none)
  double pb = 0.8, pbsw = 0.8, mj = 0.5, mjsw = 0.33;  // junction potentials at the device temperature
  double cgso = 0, cgdo = 0, cgbo = 0;                  // overlap capacitances, F
  double kf = 0, af = 1;
  // The capacitance coefficients of the last load with charges (bulk as reference).
  double cggb = 0, cgdb = 0, cgsb = 0, cbgb = 0, cbdb = 0, cbsb = 0, cdgb = 0, cddb = 0, cdsb = 0;
};

// The set-up pass of the BSIM1 devices of the MOSFET list: their 32 matrix elements.
int SetupBsim1Matrix(EngineState& state, DeviceList& list);
// The load pass of the BSIM1 devices.
int LoadBsim1Devices(EngineState& state, DeviceList& list);
// The size-dependent parameters and junction values of every BSIM1 device; 0, or 15055 after the
// message of the first device whose effective width or length is not positive.
int UpdateBsim1InstanceTemps(EngineState& state, DeviceList& list);
// The same for one device: 0 or 15055.
int UpdateBsim1Device(MosfetDevice& d);
// The model's device temperature (degrees) for run temperature t: the T row of its value array
// and the measurement temperature (TNOM when T_MEASURED is not given).
void UpdateBsim1ModelTemperature(double* values, double t, double tnom);

// The small-signal stamp, the complex terminal currents and the noise sources of BSIM1 devices.
int LoadBsim1Ac(EngineState& state, DeviceList& list);
int ComputeBsim1AcCurrents(EngineState& state, DeviceList& list);
int AddBsim1Noise(EngineState& state, DeviceList& list);
