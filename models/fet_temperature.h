// The model slots of the field-effect transistors (JFET, GaAsFET, MOSFET levels 1 to 3) and the
// preparation and temperature steps of their models: clamps, resistances turned into
// conductances, the junction constants above the depletion threshold, process parameters in SI
// units, and the values moved to the model's device temperature.
//
// As for the junction models, each routine works on one model object's value array; the caller
// walks the model lists. Temperatures are in degrees Celsius.
#pragma once

#include <span>
#include <vector>

#include "models/model_temperature.h"

// Slots of the JFET model's value array (NJF and PJF share the table).
namespace jfet_slot {
constexpr int kVto = 0, kBeta = 1, kLambda = 2, kIs = 3, kRd = 4, kRs = 5, kCgd = 6, kCgs = 7,
              kM = 8, kPb = 9, kFc = 10, kVtotc = 11, kBetatce = 12, kXti = 13, kKf = 14,
              kAf = 15, kTMeasured = 16;
// Derived slots. Once prepared, kRd and kRs hold conductances and kFc holds FC x PB.
constexpr int kTdev = 20, kVt = 21, kS1 = 22, kS2 = 23, kS3 = 24, kVcrit = 25;
constexpr int kCount = 26;
}  // namespace jfet_slot

// Slots of the GaAsFET model's value array.
namespace gasfet_slot {
constexpr int kLevel = 0, kVto = 1, kAlpha = 2, kBeta = 3, kB = 4, kLambda = 5, kGamma = 6,
              kDelta = 7, kQ = 8, kTau = 9, kRg = 10, kRd = 11, kRs = 12, kIs = 13, kN = 14,
              kM = 15, kVbi = 16, kCgd = 17, kCgs = 18, kCds = 19, kFc = 20, kVdelta = 21,
              kVmax = 22, kEg = 23, kXti = 24, kVtotc = 25, kBetatce = 26, kTrg1 = 27,
              kTrd1 = 28, kTrs1 = 29, kKf = 30, kAf = 31, kTMeasured = 32;
// Derived slots. Once prepared, kRg, kRd and kRs hold conductances and kFc holds FC x VBI.
constexpr int kTdev = 36, kVt = 37, kS1 = 38, kS2 = 39, kS3 = 40, kVcrit = 41;
constexpr int kCount = 42;
}  // namespace gasfet_slot

// Slots of the MOSFET model's value array (NMOS and PMOS share the table).
namespace mos_slot {
constexpr int kLevel = 0, kVto = 1, kKp = 2, kL = 3, kW = 4, kGamma = 5, kPhi = 6, kLambda = 7,
              kRd = 8, kRs = 9, kCbd = 10, kCbs = 11, kIs = 12, kPb = 13, kCgso = 14,
              kCgdo = 15, kCgbo = 16, kRsh = 17, kCj = 18, kMj = 19, kCjsw = 20, kMjsw = 21,
              kJs = 22, kTox = 23, kNsub = 24, kNss = 25, kNfs = 26, kTpg = 27, kXj = 28,
              kLd = 29, kWd = 30, kUo = 31, kUcrit = 32, kUexp = 33, kUtra = 34, kVmax = 35,
              kNeff = 36, kXqc = 37, kKf = 38, kAf = 39, kFc = 40, kDelta = 41, kTheta = 42,
              kEta = 43, kKappa = 44, kRg = 45, kRb = 46, kRds = 47, kJssw = 48, kN = 49,
              kPbsw = 50, kTt = 51, kNlev = 52, kGdsnoi = 53, kTMeasured = 54;
// Derived slots: the device temperature and kT/q there, the flat-band voltage and the
// depletion-layer width coefficient sqrt(2 EPSSIL / (q NSUB)).
constexpr int kTdev = 58, kVt = 59, kVfb = 62, kDepletionWidth = 63;
constexpr int kCount = 64;
// Once prepared: RD, RS, RG, RB, RDS and RSH hold conductances, TOX holds the oxide
// capacitance per area, NSUB, NSS and NFS are per cubic or square metre, UO in m^2/Vs. For
// LEVEL 3 the UCRIT slot holds THETA, UTRA KAPPA, UEXP ETA x 8.15e-22 / COX and DELTA the
// narrow-width factor DELTA x pi x EPSSIL / (2 COX); LAMBDA 2 EPSSIL / (q NSUB) when NSUB > 0.
}  // namespace mos_slot

// Silicon's permittivity and the oxide's, as the MOSFET models use them.
constexpr double kEpsSilicon = 1.035943139907e-10;
constexpr double kEpsOxide = 3.45314379969e-11;
// kT/q per kelvin as the MOSFET temperature step uses it.
constexpr double kMosVoltPerKelvin = 8.617086918058125e-5;

// "%ETOX must be > 0.0 in the MOSFET model." and "%ENSUB must be >= NI in MOSFET model."
constexpr int kMosToxMessage = 13662;
constexpr int kMosNsubMessage = 13661;

// The model update of one JFET model: clamps, conductances, junction constants of (FC, PB, 0.5).
void PrepareJfetModel(std::span<double> values, const ModelPrepOptions& options, bool preparing);
// The instance update of one JFET model at run temperature t.
void UpdateJfetModelTemps(std::span<double> values, double t,
                                const ModelPrepOptions& options);

void PrepareGasfetModel(std::span<double> values, const ModelPrepOptions& options, bool preparing);
void UpdateGasfetModelTemperature(std::span<double> values, double t,
                                  const ModelPrepOptions& options);

// The model update of one MOSFET model of level 1 to 3 at run temperature t: defaults of the
// process parameters, clamps and the working units. `channel` is +1 for an NMOS model and -1
// for a PMOS model (it signs the threshold computed from NSUB). Returns 0, or kMosToxMessage or
// kMosNsubMessage when the model's TOX or NSUB was refused (the offending value replaced).
int PrepareMosModel(std::span<double> values, double t, double channel,
                    const ModelPrepOptions& options, bool preparing);
// The model's part of the instance update at run temperature t: the device temperature,
// transconductance, saturation currents and the bulk junctions (PB, PBSW, CBD, CBS, CJ, CJSW)
// moved there.
void UpdateMosModelTemperature(std::span<double> values, double t, const ModelPrepOptions& options);

// sqrt(x) for x > 0, else 0.001: the square roots of the MOSFET temperature and level-1 steps.
double GuardedSqrt(double x);

// A square root of a temperature update whose argument went negative (a junction or surface
// potential adjusted below 0 at a high temperature): the model's values and the device
// temperature in degrees. The run's temperature update turns the notes into one warning per
// model for the numeric output.
struct NegativeRootNote {
  const double* model = nullptr;
  double celsius = 0.0;
};
std::vector<NegativeRootNote>& NegativeRootNotes();
// GuardedSqrt that notes a negative argument for the model at the device temperature (kelvin).
double GuardedSqrt(double x, const double* model, double kelvin);
