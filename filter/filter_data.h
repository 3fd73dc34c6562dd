// The filter designer's data: the requirements of a filter, the stages of its last design, the
// implementation choices and the output options. The designer sheets hold one CFilter, and the
// design run, the stage designs and the circuit build all work on it.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/format_code.h"
#include "filter/component_value_file.h"

// Stage slots of the per-stage arrays (F0, Q0, FN, Gain, the stage texts and the stage values).
constexpr int kFilterStageSlots = 35;
// Stage circuit entries used per type and response.
constexpr int kFilterUsedStageCircuits = 33;
constexpr int kFilterTypeCount = 5;
constexpr int kFilterResponseCount = 5;

// Filter types (`Type`).
constexpr int kFilterLowPass = 0;
constexpr int kFilterHighPass = 1;
constexpr int kFilterBandpass = 2;
constexpr int kFilterNotch = 3;
constexpr int kFilterDelay = 4;

// Responses (`Response`).
constexpr int kResponseButterworth = 0;
constexpr int kResponseChebyshev = 1;
constexpr int kResponseBessel = 2;
constexpr int kResponseElliptic = 3;
constexpr int kResponseInverseChebyshev = 4;

// Active stage circuits (`StageCircuit` entries).
constexpr int kCircuitSallenKey = 0;
constexpr int kCircuitMfb = 1;
constexpr int kCircuitTowThomas = 2;
constexpr int kCircuitFleischerTow = 3;
constexpr int kCircuitKhn = 4;
constexpr int kCircuitAckerMossberg = 5;
constexpr int kCircuitDabp = 6;
constexpr int kCircuitTowThomas2 = 7;
constexpr int kCircuitMixed = 8;

// Passive circuits (`PassiveCircuit`): a ladder starting with a shunt or with a series element.
constexpr int kPassiveStandard = 0;
constexpr int kPassiveDual = 1;

// Rows of StageValues: resistors R1..R12, capacitors C1..C5, inductors L1..L5.
constexpr int kStageValueRows = 22;
constexpr int kRowR1 = 0, kRowR2 = 1, kRowR3 = 2, kRowR4 = 3, kRowR5 = 4, kRowR6 = 5, kRowR7 = 6,
              kRowR8 = 7, kRowR9 = 8, kRowR10 = 9, kRowR11 = 10, kRowR12 = 11;
constexpr int kRowC1 = 12, kRowC2 = 13, kRowC3 = 14, kRowC4 = 15, kRowC5 = 16;
constexpr int kRowL1 = 17, kRowL2 = 18, kRowL3 = 19, kRowL4 = 20, kRowL5 = 21;
constexpr int kResistorRows = 12;

// Stage values that stand for an open resistor (the part is left out) and for a short (the part
// becomes a wire). A capacitor of kOpenResistor is a short for signals.
constexpr double kOpenResistor = 1e200;
constexpr double kShortResistor = 1e-200;

// The half-power ripple, |0.5 * 20 * log10(0.5)| dB.
constexpr double kHalfPowerRipple = 3.010299956639812;

// Specification groups.
struct LowHighMode2Spec {
  double Gain = 0;  // dB
  double CutoffFrequency = 1000;
  double Ripple = 1;  // dB
  int Order = 2;
  double SteepnessFactor = 1.5;
};

struct PassStopMode1Spec {
  double PassbandGain = 0;  // dB
  double PassbandRipple = kHalfPowerRipple;
  double Passband = 1000;  // Hz
  double StopbandAtten = 20;  // dB
  double Stopband = 2000;  // Hz
};

struct BandMode1Spec {
  double CenterFreq = 1000;
  double PassbandGain = 0;
  double PassbandRipple = kHalfPowerRipple;
  double Passband = 100;  // width, Hz
  double StopbandAtten = 20;
  double Stopband = 200;  // width, Hz
  // Band edges, derived by the design.
  double PassbandLow = 0;
  double PassbandHigh = 0;
  double StopbandLow = 0;
  double StopbandHigh = 0;
};

struct BandNotchMode2Spec {
  double Gain = 0;
  double CenterFrequency = 1000;
  double Ripple = 1;
  int Order = 2;
  double SteepnessFactor = 1.5;
  double Q = 10;
};

struct DelayMode2Spec {
  double Gain = 0;
  int Order = 2;
  double Delay = 0.001;  // seconds
  double SteepnessFactor = 1.5;
};

// The specification: always copied as one block.
struct FilterSpec {
  // Circuit index per filter type, response and stage (active designer).
  std::array<std::array<std::array<int, kFilterStageSlots>, kFilterResponseCount>,
             kFilterTypeCount>
      StageCircuit{};
  int PassiveCircuit = kPassiveStandard;
  int Type = kFilterLowPass;
  int Response = kResponseButterworth;
  std::array<int, kFilterTypeCount> Mode{1, 1, 1, 1, 2};  // 1 from the band edges, 2 order given
  int SameCircuit = 1;
  LowHighMode2Spec LowHighMode2;
  PassStopMode1Spec LowPassMode1;
  PassStopMode1Spec HighPassMode1{0, kHalfPowerRipple, 2000, 20, 1000};
  BandMode1Spec BandPassMode1;
  BandMode1Spec NotchMode1{1000, 0, kHalfPowerRipple, 200, 20, 100};
  BandNotchMode2Spec BandNotchMode2;
  DelayMode2Spec DelayMode2;
  double ResultFrequency = 0;
  double ResultRipple = 0;
  double ResultGain = 0;
  double ResultSpare = 0;
  double ImpedanceScaleFactor = 1;
  double SourceLoadResistor = 50;  // ohm
  std::string OpampModel = "$IDEAL";
  int OddLowPassStage = 0;   // 0 LODD1, 1 LODD2, 2 LODD3
  int OddHighPassStage = 0;  // 0 HODD1, 1 HODD2, 2 HODD3
  int GainAdjustStage = 1;   // 0 NULL, 1 GADJ
  std::string TypeText;
  std::string ResponseText;
};

class CFilter {
 public:
  CFilter();
  virtual ~CFilter() = default;

  // Puts every default of the filter data back. The sheets add their own defaults on top
  // (SetActiveFilterDefaults, SetPassiveFilterDefaults).
  virtual void SetDefaults();
  // The name of the stage template of "FILTER.BIN" for a stage; empty for the plain filter.
  virtual std::string StageTemplateName(int zerosForm, int circuit, int type) const;

  // Texts of the ideal response and the per-stage polynomial texts written by the design.
  std::string IdealText;
  std::string UDefineText;
  std::string LowPassDefineText;
  std::string TransformDefineText;
  std::array<std::string, kFilterStageSlots> StageText;

  FilterSpec Spec;
  FilterSpec LastGoodSpec;
  int SetArrays = 1;  // 1: the next design recomputes F0, Q0, FN and Gain
  int OptionsChanged = 0;
  int SectionCount = 0;
  int Order = 2;
  int IsActive = 1;

  std::array<double, kFilterStageSlots> FN{};    // zero frequency of stage row i, Hz
  std::array<double, kFilterStageSlots> F0{};    // pole frequency of stage row i, Hz
  std::array<double, kFilterStageSlots> Q0{};    // pole Q of stage row i
  std::array<double, kFilterStageSlots> Gain{};  // gain of stage k at index k (1-based)

  ComponentValueFile ResistorValues{ComponentValueKind::Resistor};
  ComponentValueFile CapacitorValues{ComponentValueKind::Capacitor};
  ComponentValueFile InductorValues{ComponentValueKind::Inductor};

  // Working values of the design.
  int GainAdjustNeeded = 0;
  double ResistorScale = 0;
  double RadianFrequency = 0;
  double ReferenceResistor = 0;
  double CapacitorUnit = 0;
  double StageGainProduct = 1.0;
  int Quiet = 0;

  // Component values per stage slot: StageValues[row][slot].
  std::array<std::array<double, kFilterStageSlots>, kStageValueRows> StageValues{};

  FormatCode FormatPoly;
  FormatCode FormatComp;
  int PlotGain = 1;
  int PlotPhase = 0;
  int PlotGroupDelay = 0;
  int SeparatePlots = 0;
  int SaveTitleText = 1;
  int SavePolynomialText = 1;
  int SaveTo = 1;  // 1 new circuit, 2 current circuit
  int SaveAs = 2;  // 1 circuit, 2 macro
  std::string MacroName;
  int AutoMacroName = 1;
  int NumberOfDataPoints = 500;  // 200 to 10000
};

// The active sheet's defaults: the filter's, then every used stage circuit Sallen-Key, or MFB for
// the delay type.
void SetActiveFilterDefaults(CFilter& filter);
// The passive sheet's defaults: the filter's, then the Standard ladder and exact inductors.
void SetPassiveFilterDefaults(CFilter& filter);

// Stage template names. zerosForm is 1 for a response with finite zeros. A name beginning with
// "*" marks a circuit that has no template for that type.
std::string ActiveStageTemplateName(int zerosForm, int circuit, int type);
std::string PassiveStageTemplateName(int circuit, int type);

// The names of the circuits, types, responses and first-order and gain stages, in one table.
constexpr int kFilterNameCount = 29;
extern const std::array<const char*, kFilterNameCount> kFilterNames;
constexpr int kFilterNameFirstCircuit = 0;    // "Sallen-Key" .. "Dual"
constexpr int kFilterNameFirstType = 11;      // "Low-Pass" .. "Delay"
constexpr int kFilterNameFirstResponse = 16;  // "Butterworth" .. "Inverse Chebyshev"
constexpr int kFilterNameFirstOddStage = 21;  // "LODD1" .. "HODD3"
constexpr int kFilterNameFirstGainStage = 27; // "NULL", "GADJ"

// 1 when the response has finite transmission zeros (Elliptic, Inverse Chebyshev).
inline int ResponseHasZeros(int response) {
  return response == kResponseElliptic || response == kResponseInverseChebyshev;
}
