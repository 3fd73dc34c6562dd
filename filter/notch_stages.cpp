/*
 * Designs a notch filter as N second-order sections and writes their component values and transfer
 * function text. DesignNotchStages prepares the section data first, then sizes each active section
 * through NotchSectionValues, which hands the Sallen-Key circuit to SallenKeyNotch. The sections
 * share StageGainProduct, and the last pass turns the gain still lacking into a gain stage in slot
 * N + 1 where one is needed. A and B are in angular units while Z and the band centre are in
 * cycles, so factors of 4 pi squared link them.
 */
#include <cmath>
#include <numbers>

#include "core/error_codes.h"
#include "filter/design_state.h"
#include "filter/filter_checks.h"
#include "filter/filter_data.h"
#include "filter/filter_messages.h"
#include "filter/passive_ladder.h"
#include "filter/prototypes.h"
#include "filter/stage_designs.h"
#include "filter/stage_transforms.h"

namespace {

constexpr double kTwoPiNotchStages = 2 * std::numbers::pi;
// Takes Z to the squared angular units of A: Z = 0.02533 becomes about 1. P, which is A divided by
// this, goes the other way so that it can be compared with Z or the centre.
constexpr double kFourPiSquaredNotchStages = 39.47841760435743;
constexpr double kBandCentreNotchStages = 0.15915494309189535;  // 1 / (2 pi): the notch lies at U = j
constexpr double kCentreSquared = kBandCentreNotchStages * kBandCentreNotchStages;

// The Sallen-Key notch section with zeros at Zn (Z, or the centre for a response without zeros).
int SallenKeyNotch(CFilter& filter, int i, double A, double Zn, double Q0, double& K0) {
  auto& v = filter.StageValues;
  const double root_a = std::sqrt(A);
  const double P = A / kFourPiSquaredNotchStages;
  // The network is fixed by A and Zn alone. For Zn = P it has R1 = 2/3, R2 = 4/3, R3 = 4/9 and R4
  // = 2. R1 must be set first because C1, C3 and R2 are derived from it.
  v[kRowR1][i] = (Zn + P) / (3 * Zn);
  v[kRowC1][i] = 1.5 / (root_a * v[kRowR1][i]);
  v[kRowR3][i] = (Zn + P) / (4.5 * P);
  v[kRowC3][i] = (root_a / kTwoPiNotchStages) / (Zn * v[kRowR1][i] * kTwoPiNotchStages);
  v[kRowR2][i] = 2 * v[kRowR1][i];
  v[kRowR4][i] = 4.5 * v[kRowR3][i];
  v[kRowC2][i] = v[kRowC1][i] / 4.5;
  v[kRowC4][i] = v[kRowC3][i] / 2;
  // Only K0 depends on Q0. With Zn = P, Q0 = 1 gives K0 = 2 and Q0 = 0.4 gives 0; a lower Q0 makes
  // K0 negative, which resistor ratios cannot realize, so the design stops.
  K0 = (2.5 - 1 / Q0) * (P / Zn + 1) / 1.5;
  if (K0 < 0) {
    FilterErrorValue(filter, kMessageIllegalQ, Q0);
    return kErrorReported;
  }
  // Above 1 the factor is 1 + R7 / R6, so K0 = 2 gives R7 = 1. At 1 or below, R4 is split into a
  // divider with R8 instead.
  if (K0 > 1) {
    v[kRowR6][i] = 1;
    v[kRowR8][i] = kShortResistor;
    v[kRowR7][i] = K0 - 1;
  } else {
    v[kRowR6][i] = kOpenResistor;
    v[kRowR7][i] = kShortResistor;
    // R8 has to be taken from the old R4 before R4 is scaled, so that their sum keeps the old
    // value: R4 = 2 and K0 = 0.75 give R8 = 0.5 and R4 = 1.5.
    v[kRowR8][i] = (1 - K0) * v[kRowR4][i];
    v[kRowR4][i] = K0 * v[kRowR4][i];
  }
  return kOk;
}

// Normalized component values of notch section i for circuit c; multiplies StageGainProduct by
// the gain the section realizes at zero frequency, and sets f for the circuits with zeros.
int NotchSectionValues(CFilter& filter, int c, int i, bool zeros, bool lastOdd, double& f) {
  const PrototypeTableColumns& t = PrototypeTable;
  auto& v = filter.StageValues;
  const double A = t.ProtoW0Sq[i - 1];
  const double B = t.ProtoB1[i - 1];
  const double Z = t.ProtoZeroSq[i - 1];
  const double Zr = Z * kFourPiSquaredNotchStages;
  const double Q0 = filter.Q0[i - 1];
  const double G = filter.Gain[i];
  const double root_a = std::sqrt(A);
  const double P = A / kFourPiSquaredNotchStages;
  const double ref = filter.ReferenceResistor;
  switch (c) {
    case kCircuitSallenKey: {
      double K0 = 0;
      const int result = SallenKeyNotch(filter, i, A, zeros ? Z : kCentreSquared, Q0, K0);
      if (result != kOk) return result;
      if (zeros) {
        f = SallenKeyZeroMagnitude(filter, 0, i);
        filter.StageGainProduct *= f;
      } else {
        // With the pole frequency at the centre the network passes half at zero frequency, so K0 =
        // 2 leaves a section gain of 1.
        filter.StageGainProduct *= K0 * kCentreSquared / (P + kCentreSquared);
      }
      break;
    }
    case kCircuitMfb:
      // These values use neither A nor Z, only Q0 and G. R3 is finite and positive only for Q0
      // above about 0.707; Q0 = 1 gives R3 = 1.
      v[kRowR1][i] = Q0;
      v[kRowR2][i] = 2 * Q0;
      v[kRowR3][i] = Q0 / (2 * Q0 * Q0 - 1);
      v[kRowR4][i] = v[kRowR6][i] = 1 / G;
      v[kRowR5][i] = 1;
      filter.StageGainProduct *= G;
      break;
    case kCircuitTowThomas:
    case kCircuitKhn:
    case kCircuitAckerMossberg: {
      // r / Q0 is 1 / (root_a * C1), so R2 and R3 follow the pole frequency while the resistors
      // equal to r carry the Q.
      const double r = Q0 / (root_a * v[kRowC1][i]);
      v[kRowR1][i] = v[kRowR4][i] = v[kRowR7][i] = v[kRowR8][i] = v[kRowR9][i] = v[kRowR10][i] = r;
      v[kRowR2][i] = v[kRowR3][i] = r / Q0;
      // A pole frequency at the notch frequency leaves R5 without a finite value: open.
      const double spread = std::fabs(P - kCentreSquared);
      // For A = 4, Q0 = 2 and C1 = 1, r is 1 and P / spread is 4/3, which gives R5 = 2/3.
      v[kRowR5][i] = lastOdd || spread == 0 ? kOpenResistor : P * r / (spread * Q0);
      // R1 and R4 are equal, so x is R3 / R5, or spread / P when R5 is finite: 0.5 / (2/3) = 0.75
      // for the same numbers.
      const double x = v[kRowR1][i] * v[kRowR3][i] / v[kRowR4][i] / v[kRowR5][i];
      // The branch depends on which side of the centre the poles lie. With a finite R5, both 1 - x
      // above the centre and x + 1 below it equal kCentreSquared / P, so R6 is r * G * P /
      // kCentreSquared, here 4 * G. An open R5 brings x to about zero and R6 to about r * G.
      if (kBandCentreNotchStages <= root_a / kTwoPiNotchStages) {
        v[kRowR6][i] = r * G / (1 - x);
        v[kRowR11][i] = kOpenResistor;
        v[kRowR12][i] = kShortResistor;
      } else {
        v[kRowR6][i] = r * G / (x + 1);
        v[kRowR11][i] = kShortResistor;
        v[kRowR12][i] = kOpenResistor;
      }
      filter.StageGainProduct *= G;
      break;
    }
    case kCircuitFleischerTow:
      if (!zeros) {
        v[kRowR2][i] = v[kRowR3][i] = v[kRowR7][i] = v[kRowR8][i] = 1 / root_a;
        v[kRowR1][i] = 1 / B;
        v[kRowR5][i] = v[kRowR7][i] / G;
        v[kRowR6][i] = 1 / (G * v[kRowR3][i]);
        // Needs R1, R5 and R7 from the lines above, and reduces to R1 / G.
        v[kRowR4][i] = v[kRowR5][i] * v[kRowR1][i] / v[kRowR7][i];
        filter.StageGainProduct *= G;
      } else {
        v[kRowR1][i] = v[kRowR4][i] = 1 / B;
        v[kRowR2][i] = v[kRowR3][i] = v[kRowR5][i] = v[kRowR7][i] = v[kRowR8][i] = 1 / root_a;
        v[kRowR6][i] = 1 / (v[kRowR3][i] * Zr);
        // The caller also uses f, to scale the numerator in the text.
        f = BiquadMagnitude(0, Zr, B, A);
        filter.StageGainProduct *= f;
      }
      break;
    case kCircuitTowThomas2:
      if (!zeros) {
        v[kRowR1][i] = v[kRowR3][i] = kOpenResistor;
        v[kRowC1][i] = G;
        v[kRowC2][i] = v[kRowC3][i] = 1;
        const double tc = 1 / root_a;
        v[kRowR5][i] = v[kRowR8][i] = tc;
        v[kRowR4][i] = (root_a / B) * tc;
        v[kRowR2][i] = A * tc / G;
        v[kRowR6][i] = v[kRowR7][i] = ref;
        filter.StageGainProduct *= G;
      } else {
        v[kRowR1][i] = v[kRowR3][i] = kOpenResistor;
        v[kRowR6][i] = v[kRowR7][i] = v[kRowR8][i] = 1;
        v[kRowC1][i] = v[kRowC2][i] = v[kRowC3][i] = 1;
        v[kRowR4][i] = 1 / B;
        v[kRowR5][i] = 1 / A;
        v[kRowR2][i] = 1 / Zr;
        f = BiquadMagnitude(0, Zr, B, A);
        filter.StageGainProduct *= f;
      }
      break;
    default:  // DABP keeps the preset values
      break;
  }
  return kOk;
}

}  // namespace

int DesignNotchStages(CFilter& filter, int N, double bandQ, double ripple, double gain,
                      double steepness, double stopbandAtten) {
  PrototypeTableColumns& t = PrototypeTable;
  auto& v = filter.StageValues;
  // All N sections share the gain equally: gain 16 and N = 4 give 2 each.
  const double g = std::pow(gain, 1.0 / N);
  int result = BeginBandStageDesign(filter, N, ripple, steepness, stopbandAtten);
  if (result != kOk) return result;
  const bool zeros = ResponseHasZeros(filter.Spec.Response);
  const bool odd = N % 2 == 1;
  const double F = DesignFrequency;
  for (int k = 1; k <= N; ++k) {
    if (!filter.SetArrays) continue;
    filter.Gain[k] = g;
    // One prototype entry serves two neighbouring sections, so only odd k makes the call: N = 5
    // uses k = 1, 3, 5 with j = 1, 2, 3.
    if (k % 2 == 1) {
      const int j = (k + 1) / 2;
      NotchStagePair(filter, N, k, bandQ, kBandCentreNotchStages, t.ProtoSigma[j - 1], t.ProtoOmega[j - 1],
                     t.ProtoSigma[j - 1], std::sqrt(t.ProtoAux3[j - 1]), zeros);
    }
  }
  if (!filter.IsActive)
    PassiveLadderDesign(filter, N, ripple, filter.Spec.SourceLoadResistor, F, F / bandQ);
  auto poly = [&filter](double value) { return FormatPolyNumber(filter, value); };
  double f = 1;  // kept from section to section
  bool sallen_key_used = false;

  for (int i = 1; i <= N; ++i) {
    const bool last_odd = odd && i == N;
    if (filter.IsActive) {
      int c = StageCircuitOf(filter, i);
      // Tested on the chosen circuit before the MFB replacement below, so the limit also holds for
      // the last section of an odd order.
      if ((c == kCircuitTowThomas || c == kCircuitKhn || c == kCircuitAckerMossberg) &&
          DesignOrder > 20) {
        FilterError(filter, kMessageNotchOrder, 0, 0);
        return kErrorReported;
      }
      // With an odd order the last section has no partner. It is built as MFB, whose values ignore
      // Z, in line with the U*U+1 numerator written for it below.
      if (zeros && last_odd) c = kCircuitMfb;
      result = NotchSectionValues(filter, c, i, zeros, last_odd, f);
      if (result != kOk) return result;
      if (c == kCircuitSallenKey) sallen_key_used = true;
    }
    const double A = t.ProtoW0Sq[i - 1];
    const double B = t.ProtoB1[i - 1];
    const double Zr = t.ProtoZeroSq[i - 1] * kFourPiSquaredNotchStages;
    const double G = filter.Gain[i];
    const PoleRoots roots = PoleRootsForText(1, B, A);
    std::string& text = filter.StageText[i - 1];
    text = "F";
    // At U = 0 the section (Nz) * (U*U + Zr) / (U*U + B*U + A) must equal f, which gives this
    // factor; f = Zr / A makes it 1.
    const double Nz = zeros ? f * A / Zr : 0;
    // Complete only at i == N, the one pass that uses it.
    const double K = gain / filter.StageGainProduct;
    const std::string nz = poly(Nz), zr = poly(Zr), b = poly(B), a = poly(A), gt = poly(G);
    std::string& transform = filter.TransformDefineText;
    if (i < N) {
      if (zeros)
        AppendStageText(transform, "(%s)*(U*U+%s)/(U*U+%s*U+%s)*\r\n", nz.c_str(), zr.c_str(),
                        b.c_str(), a.c_str());
      else
        AppendStageText(transform, "(%s*U*U+%s)/(U*U+%s*U+%s)*\r\n", gt.c_str(), gt.c_str(),
                        b.c_str(), a.c_str());
    } else if (zeros && !odd) {
      AppendStageText(transform, "(%s)*(U*U+%s)/(U*U+%s*U+%s)*(%s)\r\n", nz.c_str(), zr.c_str(),
                      b.c_str(), a.c_str(), poly(K).c_str());
    } else if (zeros) {
      AppendStageText(transform, "(%s)*(U*U+1)/(U*U+%s*U+%s)*(%s)\r\n", gt.c_str(), b.c_str(),
                      a.c_str(), poly(K).c_str());
    } else {
      // No K is written here because N factors of g already multiply to the wanted gain.
      AppendStageText(transform, "(%s*U*U+%s)/(U*U+%s*U+%s)\r\n", gt.c_str(), gt.c_str(), b.c_str(),
                      a.c_str());
    }
    if (zeros && !last_odd)
      AppendStageText(text, "%d = (%s)*(U*U+%s)/(U*U+%s*U+%s)\r\n", i, nz.c_str(), zr.c_str(),
                      b.c_str(), a.c_str());
    else
      AppendStageText(text, "%d = (%s)*(U*U+1)/(U*U+%s*U+%s)\r\n", i, gt.c_str(), b.c_str(),
                      a.c_str());
    AppendStageText(text, "Poles = %s, +-%sj\r\n", poly(-roots.re).c_str(), poly(roots.im).c_str());
    AppendStageText(text, "Zeros = 0.0 , +-%sj\r\n", poly(std::sqrt(Zr)).c_str());
    // A Sallen-Key section gets its gain from K0 and a section with zeros from f, so the product
    // can miss the target. Circuits that multiply by G alone reach it when G is g. The absolute
    // value keeps R2 from going negative.
    if (filter.IsActive && i == N && (sallen_key_used || zeros)) {
      const double Ka = std::fabs(K);
      GainAdjustTest(filter, gain);
      v[kRowR1][N + 1] = 1;
      v[kRowR2][N + 1] = Ka;
      result = CheckGainRange(filter, Ka);
      if (result != kOk) return result;
    }
  }
  AppendBandLowPassText(filter, N, zeros);
  return kOk;
}
