/*
 * Prepares diode and bipolar model parameters for simulation and moves them from their measurement
 * temperature to the device temperature, working in place on one array of values. The prepare
 * routines clamp the raw parameters and derive constants from them; the update routines then scale
 * the prepared rows and fill in the remaining derived slots. Both stages overwrite their inputs,
 * so the order is prepare once, then update once, starting from fresh values: a second update
 * would scale the currents, potentials and resistances again.
 */
#include "models/model_temperature.h"

#include <cmath>

#include "core/real_complex_math.h"
#include "models/model_type_params.h"

namespace {

// This is 27 degrees Celsius, the temperature at which the potential and capacitance formulas
// below are anchored.
constexpr double kReferenceKelvinModelTemperature = 300.15;
// The square root of 2 rounded to single precision; using the full double value would slightly
// shift the critical voltages.
constexpr double kSqrtTwo = 1.414213538169861;

double AtModelTemperature(std::span<double> values, int row) { return values[static_cast<size_t>(row)]; }
// Returns a reference into the model's own array, so a write here is seen by later reads of the
// same row.
double& SlotModelTemperature(std::span<double> values, int row) { return values[static_cast<size_t>(row)]; }

// Resistances not above RMIN (and not zero) are raised to RMIN.
double FloorResistance(double r, double rmin) { return r != 0.0 && r <= rmin ? rmin : r; }

// The breakdown voltage at which a level-1 diode carries IBV: the exponential breakdown current
// plus GMIN's current through the series resistance's drop. Leaves BV alone when no such voltage
// can be had.
void FitBreakdownVoltage(std::span<double> values, const ModelPrepOptions& options) {
  using namespace diode_slot;
  const double bv = AtModelTemperature(values, kBv);
  const double ibv = AtModelTemperature(values, kIbv);
  const double is = AtModelTemperature(values, kIs);
  // T_MEASURED must already hold a real temperature here, which is why PrepareDiodeModel fills it
  // in before calling.
  const double vtm = ThermalVoltage(AtModelTemperature(values, kTMeasured));
  // BV stays as written when the leakage estimate already exceeds IBV, or when GMIN alone would
  // carry all of IBV at BV; the second test also keeps the first logarithm's argument positive.
  if (is * bv / vtm > ibv || ibv - options.gmin * bv <= 0.0) return;
  const double b = bv - ibv * AtModelTemperature(values, kRs);
  const double tol = options.reltol * ibv + options.abstol;
  // The first guess takes GMIN's current at BV itself. With BV 50, IBV 1e-10, IS 1e-14, GMIN 1e-12
  // and no RS at 27 degrees, 5e-11 is left for the exponential, so x = 50 - 0.02586 ln(5000),
  // about 49.78.
  double x = b - vtm * std::log((ibv - options.gmin * bv) / is);
  // Each pass recomputes GMIN's share at the latest x. After 26 passes the last x is kept even if
  // the tolerance was not met.
  for (int i = 0; i < 26; ++i) {
    const double y = ibv - options.gmin * x;
    // The logarithm needs a positive current, so the previous x is kept.
    if (y <= 0.0) break;
    x = b - vtm * std::log(y / is);
    if (std::fabs(is * std::exp((bv - x) / vtm) + options.gmin * x - ibv) <= tol) break;
  }
  SlotModelTemperature(values, kBv) = x;
}

}  // namespace

double BandGap(double kelvin) { return 1.16 - 7.02e-4 * kelvin * kelvin / (kelvin + 1108.0); }

// At 300.15 K the logarithm is 0 and 1.1150877 cancels the band gap, so the term is practically 0
// and a potential given at that temperature is its own reference value.
double PotentialTerm(double kelvin) {
  return -3.0 * (kBoltzmann / kElectronCharge) * kelvin * std::log(kelvin / kReferenceKelvinModelTemperature) +
         BandGap(kelvin) - 1.1150877 * kelvin / kReferenceKelvinModelTemperature;
}

double ThermalVoltage(double celsius) {
  return (celsius + kKelvinOffset) * kBoltzmann / kElectronCharge;
}

// For example, vt 0.02586 and IS 1e-14 give an argument of about 1.83e12 and a critical voltage of
// about 0.73.
double JunctionCriticalVoltage(double vt, double is) {
  if (is <= 0.0) is = 1e-6;
  const double arg = vt / (kSqrtTwo * is);
  // At or below 1 the logarithm would give a zero or negative voltage.
  if (arg <= 1.0) return 0.1;
  return vt * std::log(arg);
}

// Both bounds are exclusive: 1.0005 becomes 0.999, while 1.001 and 1.2 pass unchanged.
double ClampGrading(double m) { return m > 0.999 && m < 1.001 ? 0.999 : m; }

// The constants make capacitance and charge continuous at FC x V. With fc 0.5, v 1 and m 0.5, s1
// is 0.707 and s2 is 1.414, so at 0.5 the line gives 1.414, the same as the depletion formula's
// 0.5^-0.5.
JunctionConstants ComputeJunctionConstants(double fc, double v, double m) {
  if (v < 1e-50) v = 1e-50;
  const double one_minus_m = m == 1.0 ? 1e-50 : std::fmax(1.0 - m, 1e-50);
  // Needs fc below 1, or the base reaches 0 under a negative exponent; both prepare routines cap
  // FC at 0.95 first.
  const double power = std::pow(1.0 - fc, -(1.0 + m));
  JunctionConstants k;
  k.s1 = (1.0 - fc * (1.0 + m)) * power;
  k.s2 = m * power / v;
  // The depletion charge at FC x V less what the linear part contributes there, so the two charge
  // curves meet.
  k.s3 = v * (1.0 - std::pow(1.0 - fc, one_minus_m)) / one_minus_m -
         k.s2 * (fc * v) * (fc * v) / 2.0 - k.s1 * fc * v;
  return k;
}

// Goes back from tm to the 300.15 K values, then forward to tdev. A potential of 1 with m 0.5,
// moved from 27 to 127 degrees, falls to about 0.902 while its capacitance grows by a factor of
// about 1.069.
JunctionTemperature AdjustJunctionForTemperature(double tm, double tdev, std::span<double> values,
                                                 int capacitance_row, int potential_row,
                                                 double m) {
  const double tk = tm + kKelvinOffset;
  const double t = tdev + kKelvinOffset;
  double& v = SlotModelTemperature(values, potential_row);
  double& c = SlotModelTemperature(values, capacitance_row);
  const double pbo = (v - PotentialTerm(tk)) / (tk / kReferenceKelvinModelTemperature);
  // Must run before the potential is overwritten, because v is a reference to the row and this
  // factor needs its value at tm. The matching multiplication below needs the new one.
  c /= 1.0 + m * (4e-4 * (tk - kReferenceKelvinModelTemperature) - (v - pbo) / pbo);
  v = PotentialTerm(t) + (t / kReferenceKelvinModelTemperature) * pbo;
  c *= 1.0 + m * (4e-4 * (t - kReferenceKelvinModelTemperature) - (v - pbo) / pbo);
  JunctionTemperature out;
  out.vt = ThermalVoltage(tdev);
  out.ratio = t / tk;
  out.logRatio = std::log(out.ratio);
  out.dT = tdev - tm;
  out.dT2 = out.dT * out.dT;
  return out;
}

// The vt argument is the one at the device temperature. With ratio 1.1, eg 1.11, n 1, xti 3 and a
// device at 330.165 K, the factor is 1.331 x exp(3.90), about 66.
double SaturationCurrentTempFactor(double ratio, double eg, double n, double vt, double xti) {
  if (ratio == 1.0) return 1.0;
  if (n < 0.01) n = 0.01;
  const double e = std::fmin(std::fmax(xti / n, -500.0), 500.0);
  const double f = std::pow(ratio, e) * SafeExp((ratio - 1.0) * eg / (n * vt));
  // The bounds keep the factor positive and finite, so scaling cannot turn a nonzero current's
  // factor into 0 or infinity.
  return std::fmin(std::fmax(f, 1e-50), 1e50);
}

// Relies on the measured, absolute and relative rows being adjacent in that order, as diode slots
// 27, 28 and 29 are. With t 50, a relative value of 10 gives 60, but an absolute value of 85 wins
// over it.
double ModelDeviceTemperature(std::span<double> values, int temp_row, double t, double tnom) {
  double& measured = SlotModelTemperature(values, temp_row);
  if (IsNotGivenValue(measured)) measured = tnom;
  const double absolute = AtModelTemperature(values, temp_row + 1);
  if (!IsNotGivenValue(absolute)) return absolute;
  const double relative = AtModelTemperature(values, temp_row + 2);
  if (!IsNotGivenValue(relative)) return t + relative;
  return t;
}

// The model pointer is read only for a coefficient the part lacks. With tc1 0.001, tc2 0 and dT 50
// the factor is 1.05.
double PolynomialTemperatureFactor(PartTemperatureCoefficients part, const double* model,
                                   int tc1_row, int tc2_row, double dT) {
  auto model_value = [&](int row) { return IsNotGivenValue(model[row]) ? 0.0 : model[row]; };
  // The struct is passed by value but holds references, so this assignment reaches the caller's
  // coefficient. The given flag stays 0, so the next call takes the model's value again.
  if (part.tc1Given == 0) part.tc1 = model_value(tc1_row);
  if (part.tc2Given == 0) part.tc2 = model_value(tc2_row);
  return 1.0 + part.tc1 * dT + part.tc2 * dT * dT;
}

void PrepareDiodeModel(std::span<double> values, const ModelPrepOptions& options) {
  using namespace diode_slot;
  SlotModelTemperature(values, kM) = ClampGrading(AtModelTemperature(values, kM));
  SlotModelTemperature(values, kEg) = std::fmax(AtModelTemperature(values, kEg), 0.1);
  SlotModelTemperature(values, kAf) = std::fmax(AtModelTemperature(values, kAf), 0.1);
  SlotModelTemperature(values, kFc) = std::fmin(AtModelTemperature(values, kFc), 0.95);
  const double vj = std::fmax(AtModelTemperature(values, kVj), 1e-50);
  const JunctionConstants k = ComputeJunctionConstants(AtModelTemperature(values, kFc), vj, AtModelTemperature(values, kM));
  // FC changes from a fraction to a voltage here, 0.5 with VJ 0.8 becoming 0.4, so the constants
  // had to be computed first.
  SlotModelTemperature(values, kFc) = AtModelTemperature(values, kFc) * vj;
  SlotModelTemperature(values, kS1) = k.s1;
  SlotModelTemperature(values, kS2) = k.s2;
  SlotModelTemperature(values, kS3) = k.s3;
  if (IsNotGivenValue(AtModelTemperature(values, kTMeasured))) SlotModelTemperature(values, kTMeasured) = options.tnom;
  // Truncation lets a level such as 1.5 count as 1. A BV of 0 skips the fit.
  if (std::trunc(AtModelTemperature(values, kLevel)) == 1.0 && AtModelTemperature(values, kBv) != 0.0) {
    FitBreakdownVoltage(values, options);
  }
}

void UpdateDiodeModelTemperature(std::span<double> values, double t,
                                 const ModelPrepOptions& options) {
  using namespace diode_slot;
  const double tdev = ModelDeviceTemperature(values, kTMeasured, t, options.tnom);
  SlotModelTemperature(values, kTdev) = tdev;
  // Saved now because the adjustment overwrites VJ, and the ratio of new to old is needed below.
  const double vj0 = AtModelTemperature(values, kVj);
  const JunctionTemperature jt = AdjustJunctionForTemperature(AtModelTemperature(values, kTMeasured), tdev, values,
                                                              kCjo, kVj, AtModelTemperature(values, kM));
  SlotModelTemperature(values, kVt) = jt.vt;
  const double r = AtModelTemperature(values, kVj) / vj0;
  const double eg = AtModelTemperature(values, kEg);
  const double xti = AtModelTemperature(values, kXti);
  SlotModelTemperature(values, kIs) *= SaturationCurrentTempFactor(jt.ratio, eg, AtModelTemperature(values, kN), jt.vt, xti);
  // The threshold and s3 are proportional to the potential, s2 is inversely proportional and s1
  // does not depend on it, so rescaling replaces a fresh computation.
  SlotModelTemperature(values, kFc) *= r;
  SlotModelTemperature(values, kS3) *= r;
  SlotModelTemperature(values, kS2) /= r;
  // Uses the IS already moved to the device temperature, so it must follow that scaling.
  SlotModelTemperature(values, kVcrit) = JunctionCriticalVoltage(AtModelTemperature(values, kN) * jt.vt, AtModelTemperature(values, kIs));
  SlotModelTemperature(values, kBv) *= 1.0 + AtModelTemperature(values, kTbv1) * jt.dT + AtModelTemperature(values, kTbv2) * jt.dT2;
  SlotModelTemperature(values, kIkf) *= 1.0 + AtModelTemperature(values, kTikf) * jt.dT;
  SlotModelTemperature(values, kIsr) *= SaturationCurrentTempFactor(jt.ratio, eg, AtModelTemperature(values, kNr), jt.vt, xti);
  // The floor is applied after the temperature polynomial; an RS of 0 stays 0.
  SlotModelTemperature(values, kRs) = FloorResistance(
      AtModelTemperature(values, kRs) * (1.0 + AtModelTemperature(values, kTrs1) * jt.dT + AtModelTemperature(values, kTrs2) * jt.dT2),
      options.rmin);
}

double MaxConductance(double rmin) { return rmin > 0.0 ? 1.0 / rmin : 1e50; }

// With RMIN 0.001 the cap is 1000, so 5000 becomes 1000 and 200 is unchanged.
double CapConductance(double g, double rmin) {
  const double max_conductance = MaxConductance(rmin);
  return g != 0.0 && g >= max_conductance ? max_conductance : g;
}

void PrepareBipolarModel(std::span<double> values, const ModelPrepOptions& options,
                         bool preparing) {
  using namespace bjt_slot;
  if (IsNotGivenValue(AtModelTemperature(values, kTMeasured))) SlotModelTemperature(values, kTMeasured) = options.tnom;
  for (const int row : {kMje, kMjc, kMjs}) SlotModelTemperature(values, row) = ClampGrading(AtModelTemperature(values, row));
  SlotModelTemperature(values, kXcjc) = std::fmin(AtModelTemperature(values, kXcjc), 1.0);
  SlotModelTemperature(values, kEg) = std::fmax(AtModelTemperature(values, kEg), 0.1);
  SlotModelTemperature(values, kAf) = std::fmax(AtModelTemperature(values, kAf), 0.1);
  SlotModelTemperature(values, kFc) = std::fmin(AtModelTemperature(values, kFc), 0.95);
  // An RBM of 0 or above RB takes RB's value, so after this step a nonnegative RBM does not exceed
  // RB.
  if (AtModelTemperature(values, kRbm) == 0.0 || AtModelTemperature(values, kRbm) > AtModelTemperature(values, kRb)) {
    SlotModelTemperature(values, kRbm) = AtModelTemperature(values, kRb);
  }
  // A value of 1 or more is read as a multiple of IS: 2 with IS 1e-14 becomes 2e-14. This uses IS
  // before any temperature scaling.
  if (AtModelTemperature(values, kIse) >= 1.0) SlotModelTemperature(values, kIse) *= AtModelTemperature(values, kIs);
  if (AtModelTemperature(values, kIsc) >= 1.0) SlotModelTemperature(values, kIsc) *= AtModelTemperature(values, kIs);
  if (!preparing) {
    for (const int row : {kVaf, kVar, kIkf, kIkr}) {
      // A 0 is left as 0 rather than divided into.
      if (AtModelTemperature(values, row) != 0.0) SlotModelTemperature(values, row) = 1.0 / AtModelTemperature(values, row);
    }
    for (const int row : {kRe, kRc}) {
      if (AtModelTemperature(values, row) != 0.0) SlotModelTemperature(values, row) = 1.0 / std::fmax(AtModelTemperature(values, row), options.rmin);
    }
  }
  if (AtModelTemperature(values, kVtf) != 0.0) SlotModelTemperature(values, kVtf) = 1.0 / (1.44 * AtModelTemperature(values, kVtf));
  // Converts degrees to radians and multiplies by TF: 30 degrees with TF 1e-9 gives about
  // 5.24e-10.
  SlotModelTemperature(values, kPtf) = AtModelTemperature(values, kTf) == 0.0 ? 0.0 : AtModelTemperature(values, kPtf) / 57.29577951308232 * AtModelTemperature(values, kTf);
  if (AtModelTemperature(values, kSlot57) != 0.0) SlotModelTemperature(values, kSlot57) = 1.0 / (1.44 * AtModelTemperature(values, kSlot57));
  // Kept in a local because the FC slot becomes a base-emitter voltage below, while the
  // base-collector constants still need the plain fraction.
  const double fc = AtModelTemperature(values, kFc);
  const JunctionConstants be = ComputeJunctionConstants(fc, AtModelTemperature(values, kVje), AtModelTemperature(values, kMje));
  SlotModelTemperature(values, kFc) = fc * std::fmax(AtModelTemperature(values, kVje), 1e-50);
  SlotModelTemperature(values, kBeS1) = be.s1;
  SlotModelTemperature(values, kBeS2) = be.s2;
  SlotModelTemperature(values, kBeS3) = be.s3;
  const JunctionConstants bc = ComputeJunctionConstants(fc, AtModelTemperature(values, kVjc), AtModelTemperature(values, kMjc));
  SlotModelTemperature(values, kBcThreshold) = fc * std::fmax(AtModelTemperature(values, kVjc), 1e-50);
  SlotModelTemperature(values, kBcS1) = bc.s1;
  SlotModelTemperature(values, kBcS2) = bc.s2;
  SlotModelTemperature(values, kBcS3) = bc.s3;
}

void UpdateBipolarModelTemps(std::span<double> values, double t,
                                   const ModelPrepOptions& options) {
  using namespace bjt_slot;
  const double tdev = ModelDeviceTemperature(values, kTMeasured, t, options.tnom);
  // Read after the call above, which may have just written TNOM into this row.
  const double tm = AtModelTemperature(values, kTMeasured);
  SlotModelTemperature(values, kTdev) = tdev;
  const double vje0 = AtModelTemperature(values, kVje);
  const JunctionTemperature jt =
      AdjustJunctionForTemperature(tm, tdev, values, kCje, kVje, AtModelTemperature(values, kMje));
  SlotModelTemperature(values, kVt) = jt.vt;
  const double eg = AtModelTemperature(values, kEg);
  const double xti = AtModelTemperature(values, kXti);
  // IS uses an emission coefficient of 1, while ISE, ISC and ISS below each use their own.
  SlotModelTemperature(values, kIs) *= SaturationCurrentTempFactor(jt.ratio, eg, 1.0, jt.vt, xti);
  const double beta_factor = std::pow(jt.ratio, AtModelTemperature(values, kXtb));
  SlotModelTemperature(values, kBf) *= beta_factor;
  SlotModelTemperature(values, kBr) *= beta_factor;
  SlotModelTemperature(values, kIse) *= SaturationCurrentTempFactor(jt.ratio, eg, AtModelTemperature(values, kNe), jt.vt, xti);
  SlotModelTemperature(values, kIsc) *= SaturationCurrentTempFactor(jt.ratio, eg, AtModelTemperature(values, kNc), jt.vt, xti);
  SlotModelTemperature(values, kIss) *= SaturationCurrentTempFactor(jt.ratio, eg, AtModelTemperature(values, kNs), jt.vt, xti);
  const double re = AtModelTemperature(values, kVje) / vje0;
  SlotModelTemperature(values, kFc) *= re;
  SlotModelTemperature(values, kBeS3) *= re;
  SlotModelTemperature(values, kBeS2) /= re;
  const double vjc0 = AtModelTemperature(values, kVjc);
  // The result is dropped because the temperatures are the same as for the first junction; only
  // the rewritten rows matter.
  AdjustJunctionForTemperature(tm, tdev, values, kCjc, kVjc, AtModelTemperature(values, kMjc));
  const double rc = AtModelTemperature(values, kVjc) / vjc0;
  SlotModelTemperature(values, kBcThreshold) *= rc;
  SlotModelTemperature(values, kBcS3) *= rc;
  SlotModelTemperature(values, kBcS2) /= rc;
  // Both critical voltages depend on the scaled IS, so they come after it.
  SlotModelTemperature(values, kBeVcrit) = JunctionCriticalVoltage(AtModelTemperature(values, kNf) * jt.vt, AtModelTemperature(values, kIs));
  SlotModelTemperature(values, kBcVcrit) = JunctionCriticalVoltage(AtModelTemperature(values, kNr) * jt.vt, AtModelTemperature(values, kIs));
  const double dT = jt.dT;
  const double dT2 = jt.dT2;
  SlotModelTemperature(values, kRb) *= 1.0 + AtModelTemperature(values, kTrb1) * dT + AtModelTemperature(values, kTrb2) * dT2;
  // Divides where RB multiplies, because RE and RC are held as conductances after a prepare with
  // preparing false: a resistance factor of 1.05 turns 100 into about 95.2.
  SlotModelTemperature(values, kRe) /= 1.0 + AtModelTemperature(values, kTre1) * dT + AtModelTemperature(values, kTre2) * dT2;
  SlotModelTemperature(values, kRc) /= 1.0 + AtModelTemperature(values, kTrc1) * dT + AtModelTemperature(values, kTrc2) * dT2;
  SlotModelTemperature(values, kRbm) *= 1.0 + AtModelTemperature(values, kTrm1) * dT + AtModelTemperature(values, kTrm2) * dT2;
  SlotModelTemperature(values, kRb) = FloorResistance(AtModelTemperature(values, kRb), options.rmin);
  SlotModelTemperature(values, kRbm) = FloorResistance(AtModelTemperature(values, kRbm), options.rmin);
  // The conductance counterpart of the RMIN floor on RB and RBM, applied after scaling so the
  // final value respects the limit.
  SlotModelTemperature(values, kRe) = CapConductance(AtModelTemperature(values, kRe), options.rmin);
  SlotModelTemperature(values, kRc) = CapConductance(AtModelTemperature(values, kRc), options.rmin);
}
