// The Berkeley BSIM3 MOSFET, version 3.2 (LEVEL 8 and 49 model cards): the size and temperature
// dependent parameter set of each device, the model check with its messages, the drain current,
// substrate current and charge models (CAPMOD 0 to 3) evaluated as published, the junction
// diodes with their charges, and the small-signal and noise stamps.
//
// BSIM3 devices are records of the MOSFET list with level 8; the level 1 to 3 routines skip
// them and these routines skip every other level. Each device owns its Bsim3InstanceData.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"

class EngineState;
class MessageComponent;
struct MosfetDevice;
struct SimulationOptionValues;

// The MOSFET level of BSIM3 devices (a card of LEVEL 49 is read as LEVEL 8).
constexpr int kBsim3Level = 8;

// The per-device values of a BSIM3 device: the model values the load reads, the binned and
// temperature-adjusted parameters, the derived constants, and what the last load left for the
// small-signal and noise stamps.
struct Bsim3InstanceData {
  const MessageComponent* owner = nullptr;  // the part that messages name
  // Model values.
  double type = 1.0;
  int mobMod = 1, capMod = 3, nqsMod = 0, noiMod = 1, binUnit = 1;
  double tox = 1.5e-8, toxm = 1.5e-8, cox = 0.0, factor1 = 0.0, vtm = 0.0, xpart = 0.0;
  double temp = 300.15, tnom = 300.15;  // kelvin
  double ijth = 0.1, nj = 1.0;
  double jsTemp = 0.0, jsswTemp = 0.0;
  double cjTemp = 0.0, cjswTemp = 0.0, cjswgTemp = 0.0;
  double phiB = 1.0, phiBsw = 1.0, phiBswg = 1.0;
  double mj = 0.5, mjsw = 0.33, mjswg = 0.33;
  double tt = 0.0;
  double grds = 0.0;  // the drain-source shunt conductance 1 / RDS (0 for none)
  std::string modelName;
  double kf = 0.0, af = 1.0, ef = 1.0, em = 4.1e7, noia = 0.0, noib = 0.0, noic = 0.0;
  // Geometry.
  double l = 0.0, w = 0.0, ad = 0.0, as = 0.0, pd = 0.0, ps = 0.0;
  double dl = 0.0, dw = 0.0, dlc = 0.0, dwc = 0.0;
  double leff = 0.0, weff = 0.0, leffCV = 0.0, weffCV = 0.0;
  // Binned parameters (after the temperature adjustment where it applies).
  double cdsc = 0, cdscb = 0, cdscd = 0, cit = 0, nfactor = 0, xj = 0, vsat = 0, at = 0, a0 = 0,
         ags = 0, a1 = 0, a2 = 0, keta = 0, nsub = 0, npeak = 0, ngate = 0, gamma1 = 0, gamma2 = 0,
         vbx = 0, vbm = 0, xt = 0, vfb = 0, k1 = 0, kt1 = 0, kt1l = 0, k2 = 0, kt2 = 0, k3 = 0,
         k3b = 0, w0 = 0, nlx = 0, dvt0 = 0, dvt1 = 0, dvt2 = 0, dvt0w = 0, dvt1w = 0, dvt2w = 0,
         drout = 0, dsub = 0, vth0 = 0, ua = 0, ua1 = 0, ub = 0, ub1 = 0, uc = 0, uc1 = 0, u0 = 0,
         ute = 0, voff = 0, delta = 0, rdsw = 0, prwg = 0, prwb = 0, prt = 0, eta0 = 0, etab = 0,
         pclm = 0, pdibl1 = 0, pdibl2 = 0, pdiblb = 0, pscbe1 = 0, pscbe2 = 0, pvag = 0, wr = 0,
         dwg = 0, dwb = 0, b0 = 0, b1 = 0, alpha0 = 0, alpha1 = 0, beta0 = 0, elm = 0, cgsl = 0,
         cgdl = 0, ckappa = 0, cf = 0, clc = 0, cle = 0, vfbcv = 0, acde = 0, moin = 0, noff = 0,
         voffcv = 0;
  // Derived values.
  double u0temp = 0, vsattemp = 0, rds0 = 0, phi = 0, sqrtPhi = 0, phis3 = 0, xdep0 = 0,
         sqrtXdep0 = 0, vbi = 0, vbsc = 0, cdep0 = 0, ldeb = 0, k1ox = 0, k2ox = 0,
         theta0vb0 = 0, thetaRout = 0, litl = 0, cgdo = 0, cgso = 0, cgbo = 0, tconst = 0,
         abulkCVfactor = 0, vfbzb = 0;
  double sourceSatCurrent = 0, drainSatCurrent = 0;
  double vjsm = 0, isEvjsm = 0, vjdm = 0, isEvjdm = 0;
  double czbd = 0, czbs = 0, czbdsw = 0, czbssw = 0, czbdswg = 0, czbsswg = 0;
  // The last load: substrate current and its derivatives, the capacitance coefficients, the
  // charges, the overlap capacitances of the bias point, and the noise inputs.
  double csub = 0, gbbs = 0, gbgs = 0, gbds = 0;
  double cggb = 0, cgdb = 0, cgsb = 0, cbgb = 0, cbdb = 0, cbsb = 0, cdgb = 0, cddb = 0, cdsb = 0;
  double qgate = 0, qbulk = 0, qdrn = 0, qinv = 0;
  double cgdoBias = 0, cgsoBias = 0;
  double ueff = 0, abulk = 0, vgsteff = 0, thetavth = 0;
  // The non-quasi-static charge (NQSMOD 1): the charge node, the charge deficit qdef (the node's
  // voltage times the type) of the last load, the channel charge's coefficients cq*, the
  // relaxation conductance gtau and its charge-dependent parts gt*, and the share of the channel
  // charge the drain takes (the source takes the rest) with its derivatives, all as the terminals
  // of the circuit see them.
  int nqsNode = 0;
  double qdef = 0, qcheq = 0;
  double cqgb = 0, cqdb = 0, cqsb = 0, cqbb = 0, gtau = 0;
  double gtg = 0, gtd = 0, gts = 0, gtb = 0;
  double dxpart = 0.4, ddxpartDvd = 0, ddxpartDvg = 0, ddxpartDvs = 0, ddxpartDvb = 0;
};

// The NQSMOD value of a BSIM3 model's value array (0 when not given).
int Bsim3ModelNqsMod(const double* values);

// The set-up pass of the BSIM3 devices of the MOSFET list: their matrix elements.
int SetupBsim3Matrix(EngineState& state, DeviceList& list);
// The load pass of the BSIM3 devices.
int LoadBsim3Devices(EngineState& state, DeviceList& list);
// After a transient solve: the first solve of a time point (from the load at the predicted
// voltages) counts as unsettled when there are BSIM3 devices; after later ones the node test
// decides (the transient load counts only the devices it limited).
int TestBsim3Convergence(EngineState& state, DeviceList& list);
// The size and temperature dependent parameters of every BSIM3 device and the model check; 0, or
// 15055 after the message of the first device refused.
int UpdateBsim3InstanceTemps(EngineState& state, DeviceList& list);
// The same for one device (its model's T row already set), with the run's options; the model
// warnings go to `warnings` (the run's, RunContext::bsim3Warnings). 0 or 15055.
int UpdateBsim3Device(MosfetDevice& d, const SimulationOptionValues& options, std::vector<std::string>& warnings);
// The published model check of one device's parameters: 0 or 15055 (its messages shown).
int CheckBsim3Model(Bsim3InstanceData& p, int paramChk);

// The small-signal stamp, the complex terminal currents and the noise sources of the BSIM3 devices.
int LoadBsim3Ac(EngineState& state, DeviceList& list);
int ComputeBsim3AcCurrents(EngineState& state, DeviceList& list);
int AddBsim3NoiseSources(EngineState& state, DeviceList& list);

// The MOSFET kind's passes over every level: levels 1 to 3, then BSIM1 and BSIM2, then BSIM3.
int SetupMosfetsAllLevels(EngineState& state, DeviceList& list);
int LoadMosfetsAllLevels(EngineState& state, DeviceList& list);
// The MOSFETs' own history shift after each accepted time point: levels 1 to 3 move their
// stored voltages back one point, and the BSIM1 and BSIM2 devices keep what their load left.
int ShiftDeviceHistory(EngineState& state, DeviceList& list, const AcceptedTimePoint& point);
int TestMosfetConvergenceAllLevels(EngineState& state, DeviceList& list);
int UpdateMosfetTemperaturesAllLevels(EngineState& state, DeviceList& list);
int LoadMosfetsAcAllLevels(EngineState& state, DeviceList& list);
int ComputeMosfetAcCurrentsAllLevels(EngineState& state, DeviceList& list);
int AddMosfetNoiseAllLevels(EngineState& state, DeviceList& list);

// The device temperature of a BSIM3 model at run temperature t (degrees): its T row and the
// measurement temperature row (TNOM when T_MEASURED is not given).
void UpdateBsim3ModelTemperature(double* values, double t);
