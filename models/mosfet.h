// MOSFETs of levels 1 to 3: the Shichman-Hodges (level 1), Grove-Frohman (level 2) and
// semi-empirical short-channel (level 3) drain currents, Meyer gate capacitances, bulk junction
// diodes with their depletion and transit-time charges, series resistances on all four
// terminals, a drain-source shunt RDS, normal and inverse mode, FET, drain-source and junction
// limiting, a damping of drain-source sign reversals, bypass and the current convergence test.
//
// The polarity belongs to the device (its typeSign), not to the model it is bound to: an NMOS
// and a PMOS part may share one model object.
#pragma once

#include "engine/device_kinds.h"
#include "engine/device_list_table.h"
#include "engine/merged_stamp.h"

#include <cstddef>
#include <limits>
#include <memory>
#include <vector>

class AcDeviceStamp;
class EngineState;
struct Bsim1InstanceData;
struct Bsim2InstanceData;
struct Bsim3InstanceData;

// Non-convergence reasons of a MOSFET: a bulk junction was limited, the drain current or the
// bulk current did not follow the linear prediction of the last iteration (BSIM3 reports its
// drain current, substrate current included, with a line of its own).
constexpr int kNonConvergenceMosJunction = 1;
constexpr int kNonConvergenceMosDrain = 2;
constexpr int kNonConvergenceMosBulk = 3;
constexpr int kNonConvergenceMosDrainTotal = 4;

// What a level 1 to 3 device keeps of its last load in a transient or DC sweep iteration
// (loadKept), for a next load of the same time or sweep point that the bypass holds: nothing; the stamp's sums and the
// right-hand side's parts of an evaluation (which a held load's values share: they are worked
// out from what the evaluation stored); or those of a held load, with its channel current.
constexpr int kMosfetKeptNothing = 0;
constexpr int kMosfetKeptEvaluation = 1;
constexpr int kMosfetKeptHeld = 2;

// A load's right-hand side in parts: everything but the channel's equivalent current, which a
// load the bypass holds works out from the stored current instead of the evaluated one.
struct MosfetRightHandSideParts {
  double gate = 0.0;                              // t (ceqgs + ceqgb + ceqgd), subtracted
  double bulk = 0.0;                              // ceqbs + ceqbd - t ceqgb, subtracted
  double drainJunction = 0.0, drainGate = 0.0;    // ceqbd and t ceqgd, added at the drain
  double sourceJunction = 0.0, sourceGate = 0.0;  // ceqbs and t ceqgs, added at the source
  double channel = 0.0;                           // cdreq: taken at the drain, given at the source
};

// The per-device values of levels 1 to 3 that the temperature update leaves for the load.
struct Mos123InstanceData {
  // What every evaluation reads:
  double tVbi = 0.0;                       // built-in voltage at the device temperature
  double tPhi = 0.0;                       // surface potential at the device temperature
  double sqrtPhi = 0.001;                  // GuardedSqrt(tPhi), kept with it
  double beta = 0.0;                       // KP(T) x Weff / Leff
  // The model rows the load reads, kept here by the temperature update (every change of a model
  // value is followed by one): with PRIVATEANALOG on, as it is by default, each device has a
  // model object of its own at its own heap address, and a load pass over a large circuit
  // waited for those lines of every device's model.
  double gamma = 0.0, lambda = 0.0;  // level 1's GAMMA and LAMBDA
  double rds = 0.0;                  // the drain-source shunt's conductance (the RDS row)
  // and what the charges and levels 2 and 3 read:
  double oxideCap = 0.0;                   // COX x Weff x Leff
  double tDepCap = 0.0;                    // forward-bias depletion threshold FC x PB(T)
  double f2d = 0.0, f3d = 0.0, f4d = 0.0;  // drain junction charge above the depletion threshold
  double f2s = 0.0, f3s = 0.0, f4s = 0.0;  // the same for the source junction
  double pb = 0.0, mj = 0.0, mjsw = 0.0, tt = 0.0;  // the model's PB, MJ, MJSW and TT rows
};

// The exponential of a bulk junction's last load and its argument: a junction whose voltage
// stayed the same (a source tied to the bulk sits at the clamped 1e-10 V at every load) takes it
// again instead of evaluating it anew.
struct JunctionExponential {
  double argument = std::numeric_limits<double>::quiet_NaN();
  double value = 0.0;
  double At(double x);
};

struct MosfetDevice : DeviceRecord {
  // The record's own values a non-convergence report prints after an entry of the code.
  void NonConvergenceValues(int code, std::span<double, 4> values) const override;
  // What a level 1 to 3 load reads or writes comes first, so that a load pass touches the first
  // lines of each record only: in the first four cache lines what a load that the bypass holds
  // reads (the stored voltages, currents and conductances, the powers, the kept right-hand side),
  // then what an evaluation reads besides, then what only a load that forms charges reads (a
  // transient's, its operating point's, the small-signal one), then the stamp, whose first groups
  // every load adds. The instance values as written, the working geometry, the initial
  // conditions and the BSIM sets follow. A load pass fetches ahead the lines the coming device's
  // load reads (HeldLoadBytes, EvaluationBytes, StampLoadBytes).
  const double* model = nullptr;  // the model's value array (fet_temperature.h's mos_slot)
  int level = 1;
  int gatePrimeNode = 0, drainPrimeNode = 0, sourcePrimeNode = 0, bulkPrimeNode = 0;
  // The first double of its seven states: qgs, qgd, qgb, qbd, qbs, then the Meyer half
  // capacitances (gate-source and gate-drain in the fifth state's charge and current slots,
  // gate-bulk in the sixth's), so that the time loop keeps their value at the last accepted point.
  int stateIndex = 0;
  int off = 0;
  int reversalCount = 0;
  double typeSign = 1.0;  // +1 N channel, -1 P channel
  double mode = 1.0;      // +1 normal, -1 inverse
  double vbs = 0.0, vgs = 0.0, vds = 0.0, vbd = 0.0;
  double cd = 0.0, cbs = 0.0, cbd = 0.0;
  double gm = 0.0, gds = 0.0, gmbs = 0.0, gbd = 0.0, gbs = 0.0;
  double powerDissipated = 0.0, powerStored = 0.0;
  // What the last load kept (kMosfetKept...): set by a transient or DC sweep iteration's
  // evaluation or held load, cleared by every other load and by an accepted time point (each time
  // or sweep point starts with a predictor load, which is never held, so nothing kept crosses
  // into another point). It shares its line with the right-hand side's parts, which a held load
  // after an evaluation writes too.
  int loadKept = kMosfetKeptNothing;
  int condition = 0;
  // The right-hand side's parts of the last load, kept with the stamp's sums.
  MosfetRightHandSideParts keptRhs;

  // What an evaluation reads besides.
  double vdsat = 0.0, von = 0.0;  // of the last evaluation, times the channel type
  double vt = 0.0;  // N kT/q of the junctions
  double sourceVcrit = 0.0, drainVcrit = 0.0;
  double sourceSatCur = 0.0, drainSatCur = 0.0;
  // Series conductances (0 = no resistance).
  double drainConductance = 0.0, sourceConductance = 0.0, gateConductance = 0.0,
         bulkConductance = 0.0;
  double ig = 0.0, id = 0.0, is = 0.0, ib = 0.0, idCopy = 0.0;
  JunctionExponential sourceJunctionExp, drainJunctionExp;
  // The values every evaluation reads come first in it, the charges' after them.
  Mos123InstanceData mos;

  // The voltages as stored at the last accepted time point and at the one before it: the
  // predictor of a new time point extrapolates them, and the gate charges step from the first.
  double lastVbs = 0.0, lastVgs = 0.0, lastVds = 0.0;
  double earlierVbs = 0.0, earlierVgs = 0.0, earlierVds = 0.0;
  double czbd = 0.0, czbs = 0.0, czbdsw = 0.0, czbssw = 0.0;
  double capgb = 0.0, capgd = 0.0, capgs = 0.0;  // total gate capacitances of the last charge step
  double overlapGs = 0.0, overlapGd = 0.0, overlapGb = 0.0;
  double capbd = 0.0, capbs = 0.0;
  double leff = 0.0, weff = 0.0, m = 1.0;  // levels 2 and 3 read them at every evaluation

  // Its 32 matrix elements merged, made by the set-up pass (levels 1 to 3).
  MergedStamp<32> stamp;

  const void* component = nullptr;
  int gateNode = 0, drainNode = 0, sourceNode = 0, bulkNode = 0;
  int deviceIndex = 0;
  // The instance values as written, and the working copies the temperature update fills.
  double l = 0.0, w = 0.0, ad = 0.0, as = 0.0, pd = 0.0, ps = 0.0;
  int lGiven = 0, wGiven = 0;
  double nrd = 1.0, nrs = 1.0, nrg = 0.0, nrb = 0.0;
  double workL = 0.0, workW = 0.0, workAd = 0.0, workAs = 0.0, workPd = 0.0, workPs = 0.0;
  int icGiven = 0;
  double icVds = 0.0, icVgs = 0.0, icVbs = 0.0;
  double vth0 = 0.0;  // threshold at zero bias and the device temperature
  double igImag = 0.0, idImag = 0.0, isImag = 0.0, ibImag = 0.0;
  // The BSIM3 parameter set of a level-8 device (models/bsim3.h); null for other levels.
  std::shared_ptr<Bsim3InstanceData> bsim3;
  // The BSIM1 parameter set of a level-4 device and the BSIM2 set of a level-5 device
  // (models/bsim12.h); null for other levels.
  std::shared_ptr<Bsim1InstanceData> bsim1;
  std::shared_ptr<Bsim2InstanceData> bsim2;

  // The bytes from the record's start that a level 1 to 3 load the bypass holds reads (the
  // stamp's aside), and that an evaluation reads: without charges up to the charge values of
  // `mos`, with them up to the stamp.
  size_t HeldLoadBytes() const { return BytesFromStart(&vdsat); }
  size_t EvaluationBytes(bool charges) const {
    return charges ? BytesFromStart(&stamp) : BytesFromStart(&mos.oxideCap);
  }
  // Where the stamp starts, and how many of its bytes a load reads there: its plan and its first
  // nine groups (a device meets at most 28 distinct elements; one whose source and bulk are tied
  // meets at most 9, one with them grounded 4).
  size_t StampOffset() const { return BytesFromStart(&stamp); }
  size_t StampLoadBytes() const { return BytesFromStart(stamp.group.data() + 9) - StampOffset(); }

 private:
  size_t BytesFromStart(const void* field) const {
    return static_cast<size_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(this));
  }
};

// The temperature update of every level 1 to 3 MOSFET of the list (sizes, multiplier, series
// conductances and the level 1 to 3 values), after the models' own update.
int UpdateMos123InstanceTemps(EngineState& state, DeviceList& list);

int SetupMosfets(EngineState& state, DeviceList& list);
int LoadMosfets(EngineState& state, DeviceList& list);
// At an accepted time point: the voltages of the last point become those of the point before,
// and the stored voltages those of the last point (levels 1 to 3).
int AcceptMosfets(EngineState& state, DeviceList& list, const AcceptedTimePoint& point);

// The small-signal stamps of levels 1 to 3 (models/mosfet_ac.cpp): channel and junction
// conductances, Meyer and overlap gate capacitances, bulk junction capacitances and the series
// conductances, in the device's normal or reversed mode; the complex terminal currents after a
// solve; the resistance and channel noise.
int LoadMosfetsAc(EngineState& state, DeviceList& list);
// How the MOSFET list's stamps follow the frequency: levels 1 to 3 are fixed (conductances and
// capacitances of the operating point); with BSIM devices in the list, by device.
AcFrequencyUse MosfetsAcFrequency(DeviceList& list);
int ComputeMosfetAcCurrents(EngineState& state, DeviceList& list);
int AddMosfetNoise(EngineState& state, DeviceList& list);

// The channel current of one evaluation: the inputs in the device's present mode (vgs, vbs and
// vds >= 0 of the conducting direction) and what it gives.
struct MosChannel {
  double cdrain = 0.0, gm = 0.0, gds = 0.0, gmbs = 0.0;
  double von = 0.0, vdsat = 0.0;
  int condition = 0;
};
MosChannel Mos1DrainCurrent(const MosfetDevice& device, double vgs, double vds, double vbs);
MosChannel Mos2DrainCurrent(const MosfetDevice& device, double vgs, double vds, double vbs);
MosChannel Mos3DrainCurrent(const MosfetDevice& device, double vgs, double vds, double vbs);

// The Meyer gate capacitances (half values) at vgs, vgd for the threshold von and vdsat.
struct MeyerHalves {
  double capgsHalf = 0.0, capgdHalf = 0.0, capgbHalf = 0.0;
};
MeyerHalves MeyerCapacitances(double vgs, double vgd, double von, double vdsat, double phi, double cox);

// A MOSFET's bulk-source, gate-source and drain-source voltages in the channel's sense.
struct MosVoltages {
  double vbs = 0.0, vgs = 0.0, vds = 0.0;
};
// The voltages at the device's inner nodes in a solution vector; `type` +1 for N, -1 for P.
MosVoltages MosfetVoltagesIn(const MosfetDevice& d, const std::vector<double>& v, double type);
// The voltages a device that is not OFF starts its junction initialisation from: its initial
// conditions, or `fallback` when all three are zero and the run does not take them as given.
MosVoltages MosfetJunctionStart(const EngineState& state, const MosfetDevice& d, double type,
                                const MosVoltages& fallback);
// The voltages of a predicted time point, extrapolated from the last two accepted points.
MosVoltages PredictedMosfetVoltages(const EngineState& state, const MosfetDevice& d, double type);
// Gate, drain-source and junction limiting of new voltages against the device's stored ones in
// its present direction, as the BSIM levels take it; `von` the threshold in the channel's sense;
// `limited` is set when a junction was limited.
void LimitBsimVoltages(const MosfetDevice& d, double von, MosVoltages& v, int& limited);

// The convergence test of a MOSFET's load (every level): a limited junction, then the drain
// current cd against its prediction cdhat, then the bulk current cb against cbhat; the first
// that fails raises the engine's non-convergence count and names the device with its reason
// (`drain_code` for the drain current). Returns the reason, 0 when the device converged.
int TestMosfetConvergence(EngineState& state, MosfetDevice* d, int limited, double cdhat, double cd, double cbhat,
                          double cb, int drain_code = kNonConvergenceMosDrain);

// The node pairs a device joins at DC (the check that every node reaches ground).
void MosfetDcPaths(const DeviceRecord& device, DcPathSink& sink);

// Keeps a device's four terminal AC currents from its small-signal stamp, whose nodes every
// MOSFET level orders drain, gate, source, bulk, then the inner nodes in the same order.
void KeepMosfetAcCurrents(const EngineState& state, const AcDeviceStamp& stamp, MosfetDevice& device);
