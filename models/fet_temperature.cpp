/*
 * Turns the parameter rows of JFET, GaAs FET and MOSFET models into the values used in
 * calculation, editing each model's span in place. A Prepare function fills gaps, clamps and
 * changes units at the measured temperature; the matching Update function then moves the rows to
 * the device temperature. Update multiplies what it finds, so it has to start from freshly
 * prepared rows: a second run on the same rows would apply the shift twice. Several rows change
 * meaning on the way, for example from resistance to conductance.
 */
#include "models/fet_temperature.h"

#include <cmath>
#include <numbers>

#include "core/real_complex_math.h"
#include "models/model_type_params.h"

namespace {

constexpr double kIntrinsicDensity = 1.45e16;  // per cubic metre
constexpr double kReferenceKelvin = 300.15;

double At(std::span<double> values, int row) { return values[static_cast<size_t>(row)]; }
double& Slot(std::span<double> values, int row) { return values[static_cast<size_t>(row)]; }
// A missing parameter is marked by a special value in its own row. Writing a default therefore
// makes the row count as given from then on, which makes the order of the steps in PrepareMosModel
// matter.
bool Given(std::span<double> values, int row) { return !IsNotGivenValue(At(values, row)); }

// value := 1 / max(value, RMIN) for a resistance that is not 0 (not in the preparation pass).
void ToConductance(std::span<double> values, int row, const ModelPrepOptions& options,
                   bool preparing) {
  // 0 means no resistor and stays 0. Otherwise 50 ohms becomes 0.02, and with an RMIN of 0.001 a
  // resistance of 1e-6 becomes 1000 instead of a million.
  if (preparing || At(values, row) == 0.0) return;
  Slot(values, row) = 1.0 / std::fmax(At(values, row), options.rmin);
}

void SetJunctionConstants(std::span<double> values, int fc_row, int potential_row, int s1_row) {
  const double fc = At(values, fc_row);
  const JunctionConstants k = ComputeJunctionConstants(fc, At(values, potential_row), 0.5);
  Slot(values, fc_row) = fc * std::fmax(At(values, potential_row), 1e-50);
  Slot(values, s1_row) = k.s1;
  Slot(values, s1_row + 1) = k.s2;
  Slot(values, s1_row + 2) = k.s3;
}

// The junction slots follow a potential that moved by the factor r.
void ScaleJunctionSlots(std::span<double> values, int fc_row, int s1_row, double r) {
  // With r = 1.1 a threshold of 0.4 becomes 0.44. The third constant grows by the same factor and
  // the second shrinks by it, while the first does not depend on the potential and is left alone.
  Slot(values, fc_row) *= r;
  Slot(values, s1_row + 2) *= r;
  Slot(values, s1_row + 1) /= r;
}

}  // namespace

// The result is above 0 even for a zero, negative or NaN argument, so a caller can divide by it.
// It is not monotonic near 0: 1e-8 gives 1e-4, less than the 0.001 given for 0.
double GuardedSqrt(double x) { return x > 0.0 ? std::sqrt(x) : 0.001; }

std::vector<NegativeRootNote>& NegativeRootNotes() {
  // Each thread has its own list, so the notes must be collected on the thread that ran the model.
  static thread_local std::vector<NegativeRootNote> notes;
  return notes;
}

double GuardedSqrt(double x, const double* model, double kelvin) {
  // Only a truly negative argument is noted; 0 gets the substitute value in silence. A model is
  // noted once, by address, with the temperature of its first occurrence in Celsius.
  if (x < 0.0) {
    std::vector<NegativeRootNote>& notes = NegativeRootNotes();
    bool noted = false;
    for (const NegativeRootNote& note : notes) noted = noted || note.model == model;
    if (!noted) notes.push_back({model, kelvin - 273.15});
  }
  return GuardedSqrt(x);
}

void PrepareJfetModel(std::span<double> values, const ModelPrepOptions& options, bool preparing) {
  using namespace jfet_slot;
  if (!Given(values, kTMeasured)) Slot(values, kTMeasured) = options.tnom;
  Slot(values, kAf) = std::fmax(At(values, kAf), 0.1);
  // FC is capped before SetJunctionConstants uses it, which keeps 1 - FC at 0.05 or more.
  Slot(values, kFc) = std::fmin(At(values, kFc), 0.95);
  ToConductance(values, kRd, options, preparing);
  ToConductance(values, kRs, options, preparing);
  SetJunctionConstants(values, kFc, kPb, kS1);
}

void UpdateJfetModelTemps(std::span<double> values, double t,
                                const ModelPrepOptions& options) {
  using namespace jfet_slot;
  const double tdev = ModelDeviceTemperature(values, kTMeasured, t, options.tnom);
  const double tm = At(values, kTMeasured);
  Slot(values, kTdev) = tdev;
  // Both capacitances move from the same nominal PB, which ends at PB(Tdev).
  const double pb0 = At(values, kPb);
  AdjustJunctionForTemperature(tm, tdev, values, kCgd, kPb, At(values, kM));
  Slot(values, kPb) = pb0;
  const JunctionTemperature jt =
      AdjustJunctionForTemperature(tm, tdev, values, kCgs, kPb, At(values, kM));
  if (At(values, kBetatce) != 0.0) {
    // BETATCE is an exponent on a base of 1.01, about one percent per degree for each unit:
    // BETATCE -0.5 and a rise of 20 degrees give 1.01^-10, or about 0.905.
    Slot(values, kBeta) *= std::pow(1.01, At(values, kBetatce) * jt.dT);
  }
  if (At(values, kVtotc) != 0.0) Slot(values, kVto) += At(values, kVtotc) * jt.dT;
  Slot(values, kVt) = jt.vt;
  // The gap 1.11 and the emission coefficient 1 are fixed for the JFET, where the GaAs FET takes
  // both from its model rows.
  Slot(values, kIs) *= SaturationCurrentTempFactor(jt.ratio, 1.11, 1.0, jt.vt, At(values, kXti));
  // PB now holds its shifted value, so its ratio to the saved nominal value is the factor by which
  // the prepared rows must move.
  ScaleJunctionSlots(values, kFc, kS1, At(values, kPb) / pb0);
  // Has to follow the scaling of IS, as the critical voltage is worked out from the current at the
  // device temperature.
  Slot(values, kVcrit) = JunctionCriticalVoltage(jt.vt, At(values, kIs));
  Slot(values, kRd) = CapConductance(At(values, kRd), options.rmin);
  Slot(values, kRs) = CapConductance(At(values, kRs), options.rmin);
}

void PrepareGasfetModel(std::span<double> values, const ModelPrepOptions& options,
                        bool preparing) {
  using namespace gasfet_slot;
  if (!Given(values, kTMeasured)) Slot(values, kTMeasured) = options.tnom;
  Slot(values, kAf) = std::fmax(At(values, kAf), 0.1);
  Slot(values, kFc) = std::fmin(At(values, kFc), 0.95);
  for (const int row : {kRs, kRd, kRg}) ToConductance(values, row, options, preparing);
  SetJunctionConstants(values, kFc, kVbi, kS1);
}

void UpdateGasfetModelTemperature(std::span<double> values, double t,
                                  const ModelPrepOptions& options) {
  using namespace gasfet_slot;
  const double tdev = ModelDeviceTemperature(values, kTMeasured, t, options.tnom);
  const double tm = At(values, kTMeasured);
  Slot(values, kTdev) = tdev;
  const double vbi0 = At(values, kVbi);
  AdjustJunctionForTemperature(tm, tdev, values, kCgd, kVbi, At(values, kM));
  // Puts the nominal potential back so that the gate-source pass starts where the gate-drain pass
  // did. Without this VBI would be shifted twice, and the second capacitance would be scaled from
  // the wrong potential.
  Slot(values, kVbi) = vbi0;
  const JunctionTemperature jt =
      AdjustJunctionForTemperature(tm, tdev, values, kCgs, kVbi, At(values, kM));
  Slot(values, kVt) = jt.vt;
  Slot(values, kIs) *= SaturationCurrentTempFactor(jt.ratio, At(values, kEg), At(values, kN),
                                                   jt.vt, At(values, kXti));
  ScaleJunctionSlots(values, kFc, kS1, At(values, kVbi) / vbi0);
  Slot(values, kVcrit) = JunctionCriticalVoltage(jt.vt, At(values, kIs));
  if (At(values, kBetatce) != 0.0) {
    Slot(values, kBeta) *= std::pow(1.01, At(values, kBetatce) * jt.dT);
  }
  if (At(values, kVtotc) != 0.0) Slot(values, kVto) += At(values, kVtotc) * jt.dT;
  // The row holds a conductance by now, so a resistance that grows with temperature divides it:
  // TRD1 0.002 and a rise of 50 degrees turn 0.02 into 0.02 / 1.1, about 0.0182.
  Slot(values, kRd) = CapConductance(At(values, kRd) / (1.0 + At(values, kTrd1) * jt.dT), options.rmin);
  Slot(values, kRs) = CapConductance(At(values, kRs) / (1.0 + At(values, kTrs1) * jt.dT), options.rmin);
  Slot(values, kRg) = CapConductance(At(values, kRg) / (1.0 + At(values, kTrg1) * jt.dT), options.rmin);
}

// Works in three stages that cannot trade places: derive missing rows from oxide and doping, fill
// what is left with fixed defaults, then convert to working units. The channel argument is a sign
// factor on the potentials. The return value is 0 or a message code, and the rows are filled in
// either case; when both messages apply, the one about NSUB replaces the one about TOX.
int PrepareMosModel(std::span<double> values, double t, double channel,
                    const ModelPrepOptions& options, bool preparing) {
  using namespace mos_slot;
  int result = 0;
  if (!Given(values, kLevel) || At(values, kLevel) == 0.0) Slot(values, kLevel) = 1.0;
  // A fractional level is cut, so 2.7 is treated as level 2.
  const double level = std::trunc(At(values, kLevel));
  if (!Given(values, kTpg)) Slot(values, kTpg) = 1.0;
  // A level 1 model without TOX skips the whole derivation below and takes the fixed defaults.
  if (!Given(values, kTox) && level > 1.0) Slot(values, kTox) = 1e-7;
  if (Given(values, kTox) && At(values, kTox) <= 0.0) {
    Slot(values, kTox) = 1.0;
    result = kMosToxMessage;
  }
  if (Given(values, kTox)) {
    const double cox = kEpsOxide / At(values, kTox);
    if (!Given(values, kKp)) {
      if (!Given(values, kUo)) Slot(values, kUo) = 600.0;
      // The factor 1e-4 takes UO from square centimetres to square metres. With TOX 1e-7 and an
      // oxide permittivity of 3.45e-11, UO 600 gives a KP of about 2.07e-5.
      Slot(values, kKp) = At(values, kUo) * cox * 1e-4;
    }
    if (Given(values, kNsub) && At(values, kNsub) != 0.0) {
      const double nsub = At(values, kNsub) * 1e6;
      // The doping must exceed the intrinsic density, 1.45e10 in the model's own per cubic
      // centimetre, or the logarithm below would not be positive.
      if (nsub > kIntrinsicDensity) {
        // The measured temperature gets its default only further down, so it may still be missing
        // here.
        const double tm = Given(values, kTMeasured) ? At(values, kTMeasured) : options.tnom;
        const double vtm = (tm + kKelvinOffset) * kMosVoltPerKelvin;
        if (!Given(values, kPhi)) {
          Slot(values, kPhi) = std::fmax(2.0 * vtm * std::log(nsub / kIntrinsicDensity), 0.1);
        }
        if (!Given(values, kGamma)) {
          Slot(values, kGamma) = std::sqrt(2.0 * kEpsSilicon * kElectronCharge * nsub) / cox;
        }
        const double eg = BandGap(t + kKelvinOffset);
        const double fermis = channel * 0.5 * At(values, kPhi);
        // TPG 0, the metal gate, keeps 3.2. For a silicon gate with channel 1, TPG 1, a gap of
        // 1.12 and PHI 0.6, fermig is 0.56 and wkfng is 3.25; the difference to the substrate is
        // then 3.25 - 4.11 = -0.86.
        double wkfng = 3.2;
        if (At(values, kTpg) != 0.0) {
          const double fermig = channel * At(values, kTpg) * 0.5 * eg;
          wkfng = 3.25 + 0.5 * eg - fermig;
        }
        const double wkfngs = wkfng - (3.25 + 0.5 * eg + fermis);
        if (!Given(values, kNss)) Slot(values, kNss) = 0.0;
        const double vfb = wkfngs - At(values, kNss) * 1e4 * kElectronCharge / cox;
        Slot(values, kVfb) = vfb;
        if (!Given(values, kVto)) {
          Slot(values, kVto) =
              vfb + channel * (At(values, kGamma) * std::sqrt(At(values, kPhi)) + At(values, kPhi));
        }
        Slot(values, kDepletionWidth) = std::sqrt(2.0 * kEpsSilicon / (kElectronCharge * nsub));
      } else {
        Slot(values, kNsub) = 0.0;
        result = kMosNsubMessage;
      }
    }
  }
  // Comes after the derivation so that derived values survive. Run earlier, it would make these
  // rows count as given and nothing would be derived for them. TOX 0 stands for no oxide, which
  // the later divisions test for.
  const std::pair<int, double> defaults[] = {{kGamma, 0.0}, {kTox, 0.0}, {kKp, 2e-5}, {kVto, 0.0},
                                             {kPhi, 0.6},   {kUo, 600.0}, {kNsub, 0.0}, {kTpg, 1.0},
                                             {kNss, 0.0},  {kKappa, 0.2}};
  for (const auto& [row, value] : defaults) {
    if (!Given(values, row)) Slot(values, row) = value;
  }
  if (!Given(values, kTMeasured)) Slot(values, kTMeasured) = options.tnom;

  // Clamps.
  Slot(values, kAf) = std::fmax(At(values, kAf), 0.1);
  Slot(values, kFc) = std::fmin(At(values, kFc), 0.95);
  // The junction capacitance is derived only when the model supplies neither CBS nor CJ. NSUB is
  // still per cubic centimetre at this point, hence the factor 1e6 in the formula.
  if (At(values, kNsub) > 0.0 && !(At(values, kCbs) > 0.0) && !(At(values, kCj) > 0.0)) {
    Slot(values, kCj) = std::sqrt(kEpsSilicon * kElectronCharge * At(values, kNsub) * 1e6 /
                                  (2.0 * At(values, kPb)));
  }
  if (level != 2.0) Slot(values, kXqc) = 1.0;

  // Working units.
  for (const int row : {kRds, kRg, kRd, kRs, kRb, kRsh}) ToConductance(values, row, options, preparing);
  if (At(values, kNeff) == 0.0) Slot(values, kNeff) = 1.0;
  Slot(values, kNsub) *= 1e6;
  Slot(values, kNss) *= 1e4;
  Slot(values, kNfs) *= 1e4;
  // From here on the TOX row holds the oxide capacitance per unit area, no longer a thickness.
  if (At(values, kTox) != 0.0) Slot(values, kTox) = kEpsOxide / At(values, kTox);
  const double cox = At(values, kTox);
  Slot(values, kUo) *= 1e-4;
  if (level == 2.0 && At(values, kUcrit) == 0.0) Slot(values, kUcrit) = 1e4;
  // Level 3 has no use for the critical field rows and stores its own THETA, KAPPA and ETA terms
  // there, so code that reads UCRIT, UTRA or UEXP must know the level. For other levels UCRIT goes
  // from volts per centimetre to volts per metre.
  if (level != 3.0) {
    Slot(values, kUcrit) *= 100.0;
  } else {
    Slot(values, kUcrit) = At(values, kTheta);
    Slot(values, kUtra) = At(values, kKappa);
    Slot(values, kUexp) = cox != 0.0 ? At(values, kEta) * 8.15e-22 / cox : 0.0;
    Slot(values, kDelta) =
        cox != 0.0 ? At(values, kDelta) * std::numbers::pi * kEpsSilicon / (2.0 * cox) : 0.0;
    // Relies on NSUB having been converted to per cubic metre above. It replaces any LAMBDA the
    // model gave.
    if (At(values, kNsub) > 0.0) {
      Slot(values, kLambda) = 2.0 * kEpsSilicon / (kElectronCharge * At(values, kNsub));
    }
  }
  // The FC row keeps FC itself: the devices take their depletion threshold as FC x PB at their
  // own temperature.
  if (!(At(values, kIs) > 0.0)) Slot(values, kIs) = 1e-14;
  return result;
}

namespace {

// The bottom and sidewall junctions of a MOSFET model at the device temperature tt, measured
// at tk (both kelvin): PB and PBSW, and CJ, CBD, CBS and CJSW scaled to tt.
void AdjustMosJunctionsForTemperature(std::span<double> values, double tk, double tt) {
  using namespace mos_slot;
  // Works in two steps, from the measured temperature back to 300.15 K and from there to the
  // device temperature. With tk equal to tt the two cancel, and the rows come out unchanged apart
  // from rounding.
  const double fact1 = tk / kReferenceKelvin;
  const double fact2 = tt / kReferenceKelvin;
  const double pbfactm = PotentialTerm(tk);
  const double pbfact = PotentialTerm(tt);
  const double mj = At(values, kMj);
  const double mjsw = At(values, kMjsw);
  const double pbo = (At(values, kPb) - pbfactm) / fact1;
  // Must be worked out while PB still holds its measured value; the forward factor further down
  // needs the value at tt, so the write to PB sits between them.
  const double c = 1.0 / (1.0 + mj * (4e-4 * (tk - kReferenceKelvin) - (At(values, kPb) - pbo) / pbo));
  double cj = At(values, kCj) * c;
  double cbd = At(values, kCbd) * c;
  double cbs = At(values, kCbs) * c;
  Slot(values, kPb) = pbfact + fact2 * pbo;
  const double pbosw = (At(values, kPbsw) - pbfactm) / fact1;
  double cjsw = At(values, kCjsw) /
                (1.0 + mjsw * (4e-4 * (tk - kReferenceKelvin) - (At(values, kPbsw) - pbosw) / pbosw));
  Slot(values, kPbsw) = pbfact + fact2 * pbosw;
  const double g = 4e-4 * (tt - kReferenceKelvin);
  const double bottom = 1.0 + mj * (g - (At(values, kPb) - pbo) / pbo);
  cj *= bottom;
  // CBD and CBS are scaled with the bottom junction's MJ and PB; only CJSW follows the sidewall
  // values.
  cbd *= bottom;
  cbs *= bottom;
  cjsw *= 1.0 + mjsw * (g - (At(values, kPbsw) - pbosw) / pbosw);
  Slot(values, kCj) = cj;
  Slot(values, kCbd) = cbd;
  Slot(values, kCbs) = cbs;
  Slot(values, kCjsw) = cjsw;
}

}  // namespace

void UpdateMosModelTemperature(std::span<double> values, double t, const ModelPrepOptions& options) {
  using namespace mos_slot;
  const double tdev = ModelDeviceTemperature(values, kTMeasured, t, options.tnom);
  Slot(values, kTdev) = tdev;
  const double tk = At(values, kTMeasured) + kKelvinOffset;
  const double tt = tdev + kKelvinOffset;
  const double ratio = tt / tk;
  const double vt = tt * kMosVoltPerKelvin;
  Slot(values, kVt) = vt;
  // This is the ratio to the power 1.5. From 300 K to 360 K it is 1.2 x 1.095 = 1.315, so a KP of
  // 2e-5 falls to about 1.52e-5.
  const double ratio4 = ratio * std::sqrt(ratio);
  Slot(values, kKp) /= ratio4;
  Slot(values, kUo) /= ratio4;
  const double vtm = tk * kMosVoltPerKelvin;
  // The factor is 1 when both temperatures agree. IS and JS share it, which keeps their
  // proportion.
  const double is_factor = SafeExp(-BandGap(tt) / vt + BandGap(tk) / vtm);
  Slot(values, kIs) *= is_factor;
  Slot(values, kJs) *= is_factor;

  // PHI and VTO are not moved by this function or by the junction step; they keep their values for
  // the measured temperature.
  AdjustMosJunctionsForTemperature(values, tk, tt);
}
