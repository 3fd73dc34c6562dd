#include "models/model_temperature.h"

#include <cmath>

#include "core/real_complex_math.h"
#include "models/model_type_params.h"

namespace {

constexpr double kReferenceKelvin = 300.15;
constexpr double kSqrtTwo = 1.414213538169861;

double At(std::span<double> values, int row) { return values[static_cast<size_t>(row)]; }
double& Slot(std::span<double> values, int row) { return values[static_cast<size_t>(row)]; }

// Resistances not above RMIN (and not zero) are raised to RMIN.
double FloorResistance(double r, double rmin) { return r != 0.0 && r <= rmin ? rmin : r; }

// The breakdown voltage at which a level-1 diode carries IBV: the exponential breakdown current
// plus GMIN's current through the series resistance's drop. Leaves BV alone when no such voltage
// can be had.
void FitBreakdownVoltage(std::span<double> values, const ModelPrepOptions& options) {
  using namespace diode_slot;
  const double bv = At(values, kBv);
  const double ibv = At(values, kIbv);
  const double is = At(values, kIs);
  const double vtm = ThermalVoltage(At(values, kTMeasured));
  if (is * bv / vtm > ibv || ibv - options.gmin * bv <= 0.0) return;
  const double b = bv - ibv * At(values, kRs);
  const double tol = options.reltol * ibv + options.abstol;
  double x = b - vtm * std::log((ibv - options.gmin * bv) / is);
  for (int i = 0; i < 26; ++i) {
    const double y = ibv - options.gmin * x;
    if (y <= 0.0) break;
    x = b - vtm * std::log(y / is);
    if (std::fabs(is * std::exp((bv - x) / vtm) + options.gmin * x - ibv) <= tol) break;
  }
  Slot(values, kBv) = x;
}

}  // namespace

double BandGap(double kelvin) { return 1.16 - 7.02e-4 * kelvin * kelvin / (kelvin + 1108.0); }

double PotentialTerm(double kelvin) {
  return -3.0 * (kBoltzmann / kElectronCharge) * kelvin * std::log(kelvin / kReferenceKelvin) +
         BandGap(kelvin) - 1.1150877 * kelvin / kReferenceKelvin;
}

double ThermalVoltage(double celsius) {
  return (celsius + kKelvinOffset) * kBoltzmann / kElectronCharge;
}

double JunctionCriticalVoltage(double vt, double is) {
  if (is <= 0.0) is = 1e-6;
  const double arg = vt / (kSqrtTwo * is);
  if (arg <= 1.0) return 0.1;
  return vt * std::log(arg);
}

double ClampGrading(double m) { return m > 0.999 && m < 1.001 ? 0.999 : m; }

JunctionConstants ComputeJunctionConstants(double fc, double v, double m) {
  if (v < 1e-50) v = 1e-50;
  const double one_minus_m = m == 1.0 ? 1e-50 : std::fmax(1.0 - m, 1e-50);
  const double power = std::pow(1.0 - fc, -(1.0 + m));
  JunctionConstants k;
  k.s1 = (1.0 - fc * (1.0 + m)) * power;
  k.s2 = m * power / v;
  k.s3 = v * (1.0 - std::pow(1.0 - fc, one_minus_m)) / one_minus_m -
         k.s2 * (fc * v) * (fc * v) / 2.0 - k.s1 * fc * v;
  return k;
}

JunctionTemperature AdjustJunctionForTemperature(double tm, double tdev, std::span<double> values,
                                                 int capacitance_row, int potential_row,
                                                 double m) {
  const double tk = tm + kKelvinOffset;
  const double t = tdev + kKelvinOffset;
  double& v = Slot(values, potential_row);
  double& c = Slot(values, capacitance_row);
  const double pbo = (v - PotentialTerm(tk)) / (tk / kReferenceKelvin);
  c /= 1.0 + m * (4e-4 * (tk - kReferenceKelvin) - (v - pbo) / pbo);
  v = PotentialTerm(t) + (t / kReferenceKelvin) * pbo;
  c *= 1.0 + m * (4e-4 * (t - kReferenceKelvin) - (v - pbo) / pbo);
  JunctionTemperature out;
  out.vt = ThermalVoltage(tdev);
  out.ratio = t / tk;
  out.logRatio = std::log(out.ratio);
  out.dT = tdev - tm;
  out.dT2 = out.dT * out.dT;
  return out;
}

double SaturationCurrentTempFactor(double ratio, double eg, double n, double vt, double xti) {
  if (ratio == 1.0) return 1.0;
  if (n < 0.01) n = 0.01;
  const double e = std::fmin(std::fmax(xti / n, -500.0), 500.0);
  const double f = std::pow(ratio, e) * SafeExp((ratio - 1.0) * eg / (n * vt));
  return std::fmin(std::fmax(f, 1e-50), 1e50);
}

double ModelDeviceTemperature(std::span<double> values, int temp_row, double t, double tnom) {
  double& measured = Slot(values, temp_row);
  if (IsNotGivenValue(measured)) measured = tnom;
  const double absolute = At(values, temp_row + 1);
  if (!IsNotGivenValue(absolute)) return absolute;
  const double relative = At(values, temp_row + 2);
  if (!IsNotGivenValue(relative)) return t + relative;
  return t;
}

double PolynomialTemperatureFactor(PartTemperatureCoefficients part, const double* model,
                                   int tc1_row, int tc2_row, double dT) {
  auto model_value = [&](int row) { return IsNotGivenValue(model[row]) ? 0.0 : model[row]; };
  if (part.tc1Given == 0) part.tc1 = model_value(tc1_row);
  if (part.tc2Given == 0) part.tc2 = model_value(tc2_row);
  return 1.0 + part.tc1 * dT + part.tc2 * dT * dT;
}

void PrepareDiodeModel(std::span<double> values, const ModelPrepOptions& options) {
  using namespace diode_slot;
  Slot(values, kM) = ClampGrading(At(values, kM));
  Slot(values, kEg) = std::fmax(At(values, kEg), 0.1);
  Slot(values, kAf) = std::fmax(At(values, kAf), 0.1);
  Slot(values, kFc) = std::fmin(At(values, kFc), 0.95);
  const double vj = std::fmax(At(values, kVj), 1e-50);
  const JunctionConstants k = ComputeJunctionConstants(At(values, kFc), vj, At(values, kM));
  Slot(values, kFc) = At(values, kFc) * vj;
  Slot(values, kS1) = k.s1;
  Slot(values, kS2) = k.s2;
  Slot(values, kS3) = k.s3;
  if (IsNotGivenValue(At(values, kTMeasured))) Slot(values, kTMeasured) = options.tnom;
  if (std::trunc(At(values, kLevel)) == 1.0 && At(values, kBv) != 0.0) {
    FitBreakdownVoltage(values, options);
  }
}

void UpdateDiodeModelTemperature(std::span<double> values, double t,
                                 const ModelPrepOptions& options) {
  using namespace diode_slot;
  const double tdev = ModelDeviceTemperature(values, kTMeasured, t, options.tnom);
  Slot(values, kTdev) = tdev;
  const double vj0 = At(values, kVj);
  const JunctionTemperature jt = AdjustJunctionForTemperature(At(values, kTMeasured), tdev, values,
                                                              kCjo, kVj, At(values, kM));
  Slot(values, kVt) = jt.vt;
  const double r = At(values, kVj) / vj0;
  const double eg = At(values, kEg);
  const double xti = At(values, kXti);
  Slot(values, kIs) *= SaturationCurrentTempFactor(jt.ratio, eg, At(values, kN), jt.vt, xti);
  Slot(values, kFc) *= r;
  Slot(values, kS3) *= r;
  Slot(values, kS2) /= r;
  Slot(values, kVcrit) = JunctionCriticalVoltage(At(values, kN) * jt.vt, At(values, kIs));
  Slot(values, kBv) *= 1.0 + At(values, kTbv1) * jt.dT + At(values, kTbv2) * jt.dT2;
  Slot(values, kIkf) *= 1.0 + At(values, kTikf) * jt.dT;
  Slot(values, kIsr) *= SaturationCurrentTempFactor(jt.ratio, eg, At(values, kNr), jt.vt, xti);
  Slot(values, kRs) = FloorResistance(
      At(values, kRs) * (1.0 + At(values, kTrs1) * jt.dT + At(values, kTrs2) * jt.dT2),
      options.rmin);
}

double CapConductance(double g, double rmin) {
  const double max_conductance = rmin > 0.0 ? 1.0 / rmin : 1e50;
  return g != 0.0 && g >= max_conductance ? max_conductance : g;
}

void PrepareBipolarModel(std::span<double> values, const ModelPrepOptions& options,
                         bool preparing) {
  using namespace bjt_slot;
  if (IsNotGivenValue(At(values, kTMeasured))) Slot(values, kTMeasured) = options.tnom;
  for (const int row : {kMje, kMjc, kMjs}) Slot(values, row) = ClampGrading(At(values, row));
  Slot(values, kXcjc) = std::fmin(At(values, kXcjc), 1.0);
  Slot(values, kEg) = std::fmax(At(values, kEg), 0.1);
  Slot(values, kAf) = std::fmax(At(values, kAf), 0.1);
  Slot(values, kFc) = std::fmin(At(values, kFc), 0.95);
  if (At(values, kRbm) == 0.0 || At(values, kRbm) > At(values, kRb)) {
    Slot(values, kRbm) = At(values, kRb);
  }
  if (At(values, kIse) >= 1.0) Slot(values, kIse) *= At(values, kIs);
  if (At(values, kIsc) >= 1.0) Slot(values, kIsc) *= At(values, kIs);
  if (!preparing) {
    for (const int row : {kVaf, kVar, kIkf, kIkr}) {
      if (At(values, row) != 0.0) Slot(values, row) = 1.0 / At(values, row);
    }
    for (const int row : {kRe, kRc}) {
      if (At(values, row) != 0.0) Slot(values, row) = 1.0 / std::fmax(At(values, row), options.rmin);
    }
  }
  if (At(values, kVtf) != 0.0) Slot(values, kVtf) = 1.0 / (1.44 * At(values, kVtf));
  Slot(values, kPtf) = At(values, kTf) == 0.0 ? 0.0 : At(values, kPtf) / 57.29577951308232 * At(values, kTf);
  if (At(values, kSlot57) != 0.0) Slot(values, kSlot57) = 1.0 / (1.44 * At(values, kSlot57));
  const double fc = At(values, kFc);
  const JunctionConstants be = ComputeJunctionConstants(fc, At(values, kVje), At(values, kMje));
  Slot(values, kFc) = fc * std::fmax(At(values, kVje), 1e-50);
  Slot(values, kBeS1) = be.s1;
  Slot(values, kBeS2) = be.s2;
  Slot(values, kBeS3) = be.s3;
  const JunctionConstants bc = ComputeJunctionConstants(fc, At(values, kVjc), At(values, kMjc));
  Slot(values, kBcThreshold) = fc * std::fmax(At(values, kVjc), 1e-50);
  Slot(values, kBcS1) = bc.s1;
  Slot(values, kBcS2) = bc.s2;
  Slot(values, kBcS3) = bc.s3;
}

void UpdateBipolarModelTemperature(std::span<double> values, double t,
                                   const ModelPrepOptions& options) {
  using namespace bjt_slot;
  const double tdev = ModelDeviceTemperature(values, kTMeasured, t, options.tnom);
  const double tm = At(values, kTMeasured);
  Slot(values, kTdev) = tdev;
  const double vje0 = At(values, kVje);
  const JunctionTemperature jt =
      AdjustJunctionForTemperature(tm, tdev, values, kCje, kVje, At(values, kMje));
  Slot(values, kVt) = jt.vt;
  const double eg = At(values, kEg);
  const double xti = At(values, kXti);
  Slot(values, kIs) *= SaturationCurrentTempFactor(jt.ratio, eg, 1.0, jt.vt, xti);
  const double beta_factor = std::pow(jt.ratio, At(values, kXtb));
  Slot(values, kBf) *= beta_factor;
  Slot(values, kBr) *= beta_factor;
  Slot(values, kIse) *= SaturationCurrentTempFactor(jt.ratio, eg, At(values, kNe), jt.vt, xti);
  Slot(values, kIsc) *= SaturationCurrentTempFactor(jt.ratio, eg, At(values, kNc), jt.vt, xti);
  Slot(values, kIss) *= SaturationCurrentTempFactor(jt.ratio, eg, At(values, kNs), jt.vt, xti);
  const double re = At(values, kVje) / vje0;
  Slot(values, kFc) *= re;
  Slot(values, kBeS3) *= re;
  Slot(values, kBeS2) /= re;
  const double vjc0 = At(values, kVjc);
  AdjustJunctionForTemperature(tm, tdev, values, kCjc, kVjc, At(values, kMjc));
  const double rc = At(values, kVjc) / vjc0;
  Slot(values, kBcThreshold) *= rc;
  Slot(values, kBcS3) *= rc;
  Slot(values, kBcS2) /= rc;
  Slot(values, kBeVcrit) = JunctionCriticalVoltage(At(values, kNf) * jt.vt, At(values, kIs));
  Slot(values, kBcVcrit) = JunctionCriticalVoltage(At(values, kNr) * jt.vt, At(values, kIs));
  const double dT = jt.dT;
  const double dT2 = jt.dT2;
  Slot(values, kRb) *= 1.0 + At(values, kTrb1) * dT + At(values, kTrb2) * dT2;
  Slot(values, kRe) /= 1.0 + At(values, kTre1) * dT + At(values, kTre2) * dT2;
  Slot(values, kRc) /= 1.0 + At(values, kTrc1) * dT + At(values, kTrc2) * dT2;
  Slot(values, kRbm) *= 1.0 + At(values, kTrm1) * dT + At(values, kTrm2) * dT2;
  Slot(values, kRb) = FloorResistance(At(values, kRb), options.rmin);
  Slot(values, kRbm) = FloorResistance(At(values, kRbm), options.rmin);
  Slot(values, kRe) = CapConductance(At(values, kRe), options.rmin);
  Slot(values, kRc) = CapConductance(At(values, kRc), options.rmin);
}
