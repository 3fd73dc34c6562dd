// The temperature updates of the junction models, and the preparation that turns a diode model's
// parameters into the working values the diode load reads: the grading and FC clamps, the
// constants of the linear junction capacitance above FC x VJ, the breakdown voltage fitted to
// IBV, and the model values moved to the device temperature with the SPICE3 junction equations.
//
// The routines work on one model object's value array (parameter rows, then derived slots); the
// caller walks the model lists. Temperatures are in degrees Celsius.
#pragma once

#include <span>

// Boltzmann's constant over the electron charge, and the kelvin offset, as the models use them.
constexpr double kBoltzmann = 1.3806226e-23;
constexpr double kElectronCharge = 1.6021918e-19;
constexpr double kKelvinOffset = 273.15;

// kT/q at a temperature in degrees.
double ThermalVoltage(double celsius);

// The silicon band gap at a temperature in kelvin.
double BandGap(double kelvin);
// The temperature term of a junction potential at a temperature in kelvin (the potential at T is
// this term plus T / 300.15 times the potential's value at 300.15 K less its term there).
double PotentialTerm(double kelvin);

// vt ln(vt / (sqrt 2 IS)): the voltage above which a junction's voltage step is limited. An IS
// not above 0 is taken as 1e-6; 0.1 when the logarithm's argument is not above 1.
double JunctionCriticalVoltage(double vt, double is);

// A grading coefficient within 0.001 of 1 becomes 0.999 (the charge formula divides by 1 - M).
double ClampGrading(double m);

// The linear continuation of a junction's depletion charge above FC x V: the charge there is
// s3 + s1 v + s2 v^2 / 2 and the capacitance (per unit CJ0) s1 + s2 v.
struct JunctionConstants {
  double s1 = 0.0;
  double s2 = 0.0;
  double s3 = 0.0;
};
JunctionConstants ComputeJunctionConstants(double fc, double v, double m);

// What the junction adjustment gives back besides the rewritten rows.
struct JunctionTemperature {
  double vt = 0.0;        // kT/q at the device temperature
  double ratio = 1.0;     // device over measurement temperature, in kelvin
  double logRatio = 0.0;
  double dT = 0.0;        // device minus measurement temperature
  double dT2 = 0.0;
};
// Moves the potential row and the capacitance row from the measurement temperature tm to the
// device temperature tdev (both in degrees) with the grading m.
JunctionTemperature AdjustJunctionForTemperature(double tm, double tdev, std::span<double> values,
                                                 int capacitance_row, int potential_row,
                                                 double m);
// The cap of every series conductance: 1/RMIN, or 1e50 when RMIN is not above 0.
double MaxConductance(double rmin);
// A conductance not below MaxConductance becomes that cap; 0 stays 0.
double CapConductance(double g, double rmin);

// The factor of a saturation current between the two temperatures of `ratio`.
double SaturationCurrentTempFactor(double ratio, double eg, double n, double vt, double xti);

// The device temperature of a model at run temperature t: writes TNOM into an unset T_MEASURED
// row and returns T_ABS when given, else t + T_REL_GLOBAL when given, else t. (A T_REL_LOCAL
// relative to an AKO base is resolved by the caller, which knows the model statements.)
double ModelDeviceTemperature(std::span<double> values, int temp_row, double t, double tnom);

// The factor 1 + TC1 dT + TC2 dT^2 of a resistor, capacitor or inductor with a model: each
// coefficient is the part's when given, else the model's row (0 when not given), and the one used
// is written back into the part's.
struct PartTemperatureCoefficients {
  double& tc1;
  int tc1Given;
  double& tc2;
  int tc2Given;
};
double PolynomialTemperatureFactor(PartTemperatureCoefficients part, const double* model,
                                   int tc1_row, int tc2_row, double dT);

// Slots of the diode model's value array.
namespace diode_slot {
constexpr int kLevel = 0, kIs = 1, kN = 2, kIsr = 3, kNr = 4, kIkf = 5, kBv = 6, kIbv = 7,
              kNbv = 8, kIbvl = 9, kNbvl = 10, kRs = 11, kTt = 12, kCjo = 13, kVj = 14, kM = 15,
              kFc = 16, kEg = 17, kXti = 18, kTikf = 19, kTbv1 = 20, kTbv2 = 21, kTrs1 = 22,
              kTrs2 = 23, kKf = 24, kAf = 25, kRl = 26, kTMeasured = 27, kTAbs = 28,
              kTRelGlobal = 29, kTRelLocal = 30;
// Derived slots: the device temperature, its thermal voltage, the junction constants and the
// critical voltage of limiting. Slot kFc holds FC x VJ once the model is prepared.
constexpr int kTdev = 31, kVt = 32, kS1 = 33, kS2 = 34, kS3 = 35, kVcrit = 36;
constexpr int kCount = 38;
}  // namespace diode_slot

// The options a model preparation reads.
struct ModelPrepOptions {
  double tnom = 27.0;
  double gmin = 1e-12;
  double reltol = 1e-3;
  double abstol = 1e-12;
  double rmin = 1e-30;
};

// The model update of one diode model: clamps, junction constants and (level 1) the breakdown
// voltage fitted so that the current at -BV is IBV.
void PrepareDiodeModel(std::span<double> values, const ModelPrepOptions& options);
// The instance update of one diode model at run temperature t (after PrepareDiodeModel).
void UpdateDiodeModelTemperature(std::span<double> values, double t,
                                 const ModelPrepOptions& options);

// Slots of the bipolar model's value array (NPN, PNP and LPNP share the table).
namespace bjt_slot {
constexpr int kIs = 0, kBf = 1, kNf = 2, kVaf = 3, kIkf = 4, kIse = 5, kNe = 6, kBr = 7, kNr = 8,
              kVar = 9, kIkr = 10, kIsc = 11, kNc = 12, kNk = 13, kIss = 14, kNs = 15, kRe = 16,
              kRb = 17, kRbm = 18, kIrb = 19, kRc = 20, kCje = 21, kVje = 22, kMje = 23,
              kCjc = 24, kVjc = 25, kMjc = 26, kXcjc = 27, kCjs = 28, kVjs = 29, kMjs = 30,
              kFc = 31, kTf = 32, kXtf = 33, kVtf = 34, kItf = 35, kPtf = 36, kTr = 37, kEg = 38,
              kXtb = 39, kXti = 40, kTre1 = 41, kTre2 = 42, kTrb1 = 43, kTrb2 = 44, kTrm1 = 45,
              kTrm2 = 46, kTrc1 = 47, kTrc2 = 48, kKf = 49, kAf = 50, kTMeasured = 51;
// Derived slots. Once prepared, kVaf, kVar, kIkf and kIkr hold reciprocals, kRe and kRc
// conductances, kVtf 1/(1.44 VTF), kPtf the excess-phase time and kFc FC x VJE.
constexpr int kTdev = 55, kVt = 56, kSlot57 = 57, kBeS1 = 58, kBeS2 = 59, kBeS3 = 60,
              kBcThreshold = 61, kBcS1 = 62, kBcS2 = 63, kBcS3 = 64, kBeVcrit = 65,
              kBcVcrit = 66;
constexpr int kCount = 67;
}  // namespace bjt_slot

// The model update of one bipolar model: clamps, ISE and ISC given as multiples of IS, the
// reciprocal and conductance forms and the junction constants. `preparing` is the pass of the
// run preparation, which leaves the reciprocals and conductances as written.
void PrepareBipolarModel(std::span<double> values, const ModelPrepOptions& options,
                         bool preparing);
// The instance update of one bipolar model at run temperature t.
void UpdateBipolarModelTemps(std::span<double> values, double t,
                                   const ModelPrepOptions& options);
