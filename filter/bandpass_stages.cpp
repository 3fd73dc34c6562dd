/*
 * Designs a bandpass filter as a cascade of N second-order sections: component values for active
 * circuits, and transfer function texts for active and passive ones. DesignBandpassStages prepares
 * the design, transforms the prototype poles in pairs and then walks the sections in order. For
 * each active section BandpassSectionValues fills column i of StageValues and hands back the
 * centre gain in f, which is multiplied into StageGainProduct. What that product lacks of the
 * wanted gain is settled at the last section. Prototype table rows count from 0 but StageValues
 * columns and Gain from 1, so section i reads row i - 1.
 */
#include <cmath>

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

// (2 pi) squared, which brings a squared zero frequency to the scale of A: a zero at the centre,
// 0.02533, becomes 1.
constexpr double kFourPiSquared = 39.47841760435743;
constexpr double kBandCentre = 0.15915494309189535;  // 1 / (2 pi): U = j at the centre

// Normalized component values of bandpass section i for circuit c; f receives the gain the
// section realizes at the centre.
int BandpassSectionValues(CFilter& filter, int c, int i, bool zeros, double& f) {
  const PrototypeTableColumns& t = PrototypeTable;
  auto& v = filter.StageValues;
  const double A = t.ProtoW0Sq[i - 1];
  const double B = t.ProtoB1[i - 1];
  const double Nn = t.ProtoGain[i - 1];
  const double Z = t.ProtoZeroSq[i - 1];
  const double Zr = Z * kFourPiSquared;
  const double Q0 = filter.Q0[i - 1];
  const double G = filter.Gain[i];
  // The section's denominator is U*U + B*U + A, so root_a is its pole frequency and root_a / B its
  // Q.
  const double root_a = std::sqrt(A);
  const double ref = filter.ReferenceResistor;
  int result = kOk;
  switch (c) {
    case kCircuitSallenKey:
      if (zeros) {
        // P is A brought to the scale of Z, so that the two can be added and divided below.
        const double P = A / kFourPiSquared;
        // The order matters, as later values build on R1, R3, C1 and C3. With Z equal to P, R1 is
        // 2/3, R2 4/3, R3 4/9 and R4 2.
        v[kRowR1][i] = (Z + P) / (3 * Z);
        v[kRowC1][i] = 1.5 / (root_a * v[kRowR1][i]);
        v[kRowR3][i] = (Z + P) / (4.5 * P);
        v[kRowC3][i] = root_a / (kFourPiSquared * Z * v[kRowR1][i]);
        v[kRowR2][i] = 2 * v[kRowR1][i];
        v[kRowR4][i] = 4.5 * v[kRowR3][i];
        v[kRowC2][i] = v[kRowC1][i] / 4.5;
        v[kRowC4][i] = v[kRowC3][i] / 2;
        const double K0 = (2.5 - 1 / Q0) * (P / Z + 1) / 1.5;
        // With P and Z positive, K0 turns negative for a positive Q0 below 0.4, where 1 / Q0
        // exceeds 2.5.
        if (K0 < 0) {
          FilterErrorValue(filter, kMessageIllegalQ, Q0);
          return kErrorReported;
        }
        // Above 1, K0 is set by the resistors as 1 + R7 / R6. Otherwise R4 is split in the ratio
        // K0 instead.
        if (K0 > 1) {
          v[kRowR6][i] = 1;
          v[kRowR8][i] = kShortResistor;
          v[kRowR7][i] = K0 - 1;
        } else {
          v[kRowR6][i] = kOpenResistor;
          v[kRowR7][i] = kShortResistor;
          // R8 must be taken before R4 is overwritten. The two still add up to the old R4: with K0
          // = 0.75 and R4 = 2 they become 0.5 and 1.5.
          v[kRowR8][i] = (1 - K0) * v[kRowR4][i];
          v[kRowR4][i] = K0 * v[kRowR4][i];
        }
        f = SallenKeyZeroMagnitude(filter, kBandCentre, i);
      } else {
        const double tc = std::sqrt(2 / A);
        v[kRowR2][i] = v[kRowR3][i] = tc;
        const double a = 4 - B * tc;
        // R4 and R5 in parallel equal tc, since (a - 1) / R5 + 1 / R5 = a / R5 = 1 / tc.
        v[kRowR5][i] = tc * a;
        v[kRowR4][i] = v[kRowR5][i] / (a - 1);
        // The square root is the size of the denominator at U = j, so x is the share of the input
        // that gives the section gain G at the centre.
        const double x = G * tc * std::sqrt(B * B + (A - 1) * (A - 1)) / a;
        result = CheckResistorRatio(filter, x);
        if (result != kOk) return result;
        // R1 and R6 divide the input by x, yet in parallel they stay equal to tc, so the gain does
        // not move the poles. An x above 1 makes R6 negative, which is refused as too much gain.
        v[kRowR6][i] = tc / (1 - x);
        v[kRowR1][i] = tc / x;
        if (v[kRowR6][i] <= 0) {
          FilterError(filter, kMessageGainTooHigh, 0, 0);
          return kErrorReported;
        }
        f = G;
      }
      break;
    case kCircuitMfb: {
      v[kRowR2][i] = 2 / B;
      // r is the parallel value of R1 and R3, and y the share of the input that passes. With A =
      // 1, B = 0.2 and Nn = 0.5, r is 0.1, y 0.05, R1 2 and R3 about 0.105.
      const double r = B / (2 * A);
      const double y = r * Nn;
      result = CheckResistorRatio(filter, y);
      if (result != kOk) return result;
      v[kRowR1][i] = r / y;
      v[kRowR3][i] = r / (1 - y);
      f = G;
      break;
    }
    case kCircuitTowThomas:
    case kCircuitAckerMossberg:
      v[kRowR1][i] = v[kRowR5][i] = v[kRowR6][i] = 1 / B;
      v[kRowR2][i] = v[kRowR3][i] = 1 / root_a;
      v[kRowR4][i] = 1 / Nn;
      f = G;
      break;
    case kCircuitFleischerTow:
      if (!zeros) {
        v[kRowR1][i] = 1 / B;
        v[kRowR2][i] = v[kRowR3][i] = v[kRowR7][i] = v[kRowR8][i] = 1 / root_a;
        v[kRowR4][i] = 1 / Nn;
        v[kRowR5][i] = v[kRowR6][i] = kOpenResistor;
        f = G;
      } else {
        v[kRowR1][i] = v[kRowR4][i] = 1 / B;
        v[kRowR2][i] = v[kRowR3][i] = v[kRowR5][i] = v[kRowR7][i] = v[kRowR8][i] = 1 / root_a;
        // Uses R3 from the line above, so it comes after it; the result is root_a / Zr.
        v[kRowR6][i] = 1 / (v[kRowR3][i] * Zr);
        // With zeros the component values do not depend on G, so f is the magnitude the section
        // really has at the centre.
        f = BiquadMagnitude(kBandCentre, Zr, B, A);
      }
      break;
    case kCircuitKhn: {
      v[kRowR1][i] = 1;
      v[kRowR2][i] = Nn / B;
      const double x = 2 / (B + Nn);
      result = CheckPositiveResistor(filter, x);
      if (result != kOk) return result;
      const double R1 = v[kRowR1][i];
      const double R2 = v[kRowR2][i];
      v[kRowR3][i] = v[kRowR6][i] = 2 * R1 * R2 / (R1 + R2);
      v[kRowR4][i] = x;
      // R4 * R5 is 1 / A whatever x is, so the gain and Q choice leaves the pole frequency alone.
      v[kRowR5][i] = 1 / (x * A);
      f = G;
      break;
    }
    case kCircuitDabp: {
      // C1 is read here, not set, so it must hold its value before the call.
      const double tc = 1 / (root_a * v[kRowC1][i]);
      v[kRowR2][i] = v[kRowR3][i] = tc;
      v[kRowR4][i] = v[kRowR5][i] = ref;
      const double vq = (root_a / B) * tc;
      // h is the section's peak gain, reached at the pole frequency. Below 2 it is set by dividing
      // the input between R1 and R6, whose parallel value stays vq.
      const double h = Nn / B;
      if (h < 2) {
        v[kRowR1][i] = 2 * vq / h;
        v[kRowR6][i] = v[kRowR1][i] * h / (2 - h);
        f = G;
      } else {
        v[kRowR1][i] = vq;
        v[kRowR6][i] = kOpenResistor;
        // The peak gain stops at 2 here, so the section falls short of G: h = 4 gives f = G / 2.
        // The caller makes up the rest through K.
        f = 2 * G / h;
      }
      break;
    }
    case kCircuitTowThomas2:
      if (!zeros) {
        v[kRowR2][i] = v[kRowR3][i] = kOpenResistor;
        v[kRowC1][i] = 1e200;
        v[kRowC2][i] = v[kRowC3][i] = 1;
        const double tc = 1 / root_a;
        v[kRowR5][i] = v[kRowR8][i] = tc;
        v[kRowR4][i] = 1 / B;
        v[kRowR1][i] = 1 / Nn;
        v[kRowR6][i] = v[kRowR7][i] = ref;
        f = G;
      } else {
        v[kRowR1][i] = v[kRowR3][i] = kOpenResistor;
        v[kRowR6][i] = v[kRowR7][i] = v[kRowR8][i] = 1;
        v[kRowC1][i] = v[kRowC2][i] = v[kRowC3][i] = 1;
        v[kRowR4][i] = 1 / B;
        v[kRowR5][i] = 1 / A;
        v[kRowR2][i] = 1 / Zr;
        f = BiquadMagnitude(kBandCentre, Zr, B, A);
      }
      break;
    default:
      break;
  }
  return kOk;
}

}  // namespace

// The low-pass prototype text of the band designs, from the copies of the prototype.
void AppendBandLowPassText(CFilter& filter, int N, bool zeros) {
  const PrototypeTableColumns& t = PrototypeTable;
  auto poly = [&filter](double value) { return FormatPolyNumber(filter, value); };
  for (int j = 1; j <= N / 2; ++j) {
    const double A = t.ProtoAux1[j - 1];
    const double B = t.ProtoAux2[j - 1];
    const double Z = t.ProtoAux3[j - 1];
    // The constants make each factor equal Gain[j] at U = 0, with zeros (A * G / Z) * (Z / A) and
    // without them A * G / A.
    if (zeros)
      AppendStageText(filter.LowPassDefineText, "%s*(U*U+%s)/(U*U+%s*U+%s)*\r\n",
                      poly(A * filter.Gain[j] / Z).c_str(), poly(Z).c_str(), poly(B).c_str(),
                      poly(A).c_str());
    else
      AppendStageText(filter.LowPassDefineText, "%s/(U*U+%s*U+%s)*\r\n",
                      poly(A * filter.Gain[j]).c_str(), poly(B).c_str(), poly(A).c_str());
  }
  if (N % 2 == 1) {
    const double s = std::fabs(t.ProtoSigma[N / 2]);
    AppendStageText(filter.LowPassDefineText, "%s/(U+%s)\r\n", poly(s).c_str(), poly(s).c_str());
  } else {
    // Each pair above ends in "*", so an even order needs a last factor of 1 to close the product.
    filter.LowPassDefineText += "1 \r\n";
  }
}

int DesignBandpassStages(CFilter& filter, int N, double bandQ, double ripple, double gain,
                         double steepness, double stopbandAtten) {
  PrototypeTableColumns& t = PrototypeTable;
  auto& v = filter.StageValues;
  // Equal shares per section: a gain of 8 over three sections gives 2 each.
  const double g = std::pow(gain, 1.0 / N);
  int result = BeginBandStageDesign(filter, N, ripple, steepness, stopbandAtten);
  if (result != kOk) return result;
  const bool zeros = ResponseHasZeros(filter.Spec.Response);
  const bool odd = N % 2 == 1;
  const double F = DesignFrequency;
  if (filter.SetArrays) {
    for (int k = 1; k <= N; ++k) filter.Gain[k] = g;
  }
  // Each step covers sections k and k + 1 from prototype row j - 1. For odd N the last step has k
  // = N and reads row N / 2, the real pole.
  for (int k = 1; k <= N; k += 2) {
    const int j = (k + 1) / 2;
    BandpassStagePair(filter, N, k, bandQ, kBandCentre, t.ProtoSigma[j - 1], t.ProtoOmega[j - 1],
                      t.ProtoSigma[j - 1], std::sqrt(t.ProtoAux3[j - 1]), zeros);
  }
  if (!filter.IsActive)
    PassiveLadderDesign(filter, N, ripple, filter.Spec.SourceLoadResistor, F, F / bandQ);
  auto poly = [&filter](double value) { return FormatPolyNumber(filter, value); };
  double f = 1;  // kept from section to section
  bool dabp_used = false;

  for (int i = 1; i <= N; ++i) {
    const bool last_odd = odd && i == N;
    // A passive design skips the circuit values, so f stays 1, but its texts are still written
    // below.
    if (filter.IsActive) {
      int c = StageCircuitOf(filter, i);
      // 10 to the power 3.5 is about 3162, a gain of 70 dB.
      if (c == kCircuitSallenKey && DesignOrder >= 30 && gain > std::pow(10.0, 3.5)) {
        FilterError(filter, kMessageSallenKeyBandpassGain, 0, 0);
        return kErrorReported;
      }
      // The last section of an odd order comes from the real pole and has no zeros, so it takes a
      // circuit whose values ignore them.
      if (zeros && last_odd) c = kCircuitMfb;
      result = BandpassSectionValues(filter, c, i, zeros, f);
      if (result != kOk) return result;
      filter.StageGainProduct *= f;
      if (c == kCircuitDabp) dabp_used = true;
    }
    const double A = t.ProtoW0Sq[i - 1];
    const double B = t.ProtoB1[i - 1];
    const double Nn = t.ProtoGain[i - 1];
    const double Zr = t.ProtoZeroSq[i - 1] * kFourPiSquared;
    const PoleRoots roots = PoleRootsForText(1, B, A);
    std::string& text = filter.StageText[i - 1];
    text = "F";
    // Nz scales the section with zeros to magnitude f at U = j: A = 1, B = 0.1, Zr = 4 and f = 3
    // give 0.1 * 3 / 3 = 0.1.
    const double Nz = zeros ? std::sqrt((A - 1) * (A - 1) + B * B) * f / std::fabs(Zr - 1) : 0;
    // K is the gain still missing. It is used only at i = N, once the product covers all the
    // sections: a gain of 10 with a product of 4 leaves 2.5.
    const double K = gain / filter.StageGainProduct;
    const std::string nz = poly(Nz), zr = poly(Zr), b = poly(B), a = poly(A), nn = poly(Nn);
    std::string& transform = filter.TransformDefineText;
    if (i < N) {
      if (zeros)
        AppendStageText(transform, "(%s)*(U*U+%s)/(U*U+%s*U+%s)*\r\n", nz.c_str(), zr.c_str(),
                        b.c_str(), a.c_str());
      else
        AppendStageText(transform, "(%s)*U/(U*U+%s*U+%s)*\r\n", nn.c_str(), b.c_str(), a.c_str());
    } else if (zeros && !odd) {
      AppendStageText(transform, "(%s)*(U*U+%s)/(U*U+%s*U+%s)*(%s)\r\n", nz.c_str(), zr.c_str(),
                      b.c_str(), a.c_str(), poly(K).c_str());
    } else if (zeros) {
      AppendStageText(transform, "(%s)*U/(U*U+%s*U+%s)*(%s)\r\n", nn.c_str(), b.c_str(), a.c_str(),
                      poly(K).c_str());
    } else {
      AppendStageText(transform, "(%s)*U/(U*U+%s*U+%s)\r\n", nn.c_str(), b.c_str(), a.c_str());
    }
    if (zeros && !last_odd)
      AppendStageText(text, "%d = (%s)*(U*U+%s)/(U*U+%s*U+%s)\r\n", i, nz.c_str(), zr.c_str(),
                      b.c_str(), a.c_str());
    else
      AppendStageText(text, "%d = (%s)*U/(U*U+%s*U+%s)\r\n", i, nn.c_str(), b.c_str(), a.c_str());
    AppendStageText(text, "Poles = %s, +-%sj \r\n", poly(-roots.re).c_str(), poly(roots.im).c_str());
    if (zeros) AppendStageText(text, "Zeros = 0.0 , +-%sj\r\n", poly(std::sqrt(Zr)).c_str());
    // The gain stage takes column N + 1, after the last section, with R2 / R1 equal to the size of
    // K.
    if (filter.IsActive && i == N && (dabp_used || zeros)) {
      const double Ka = std::fabs(K);
      GainAdjustTest(filter, gain);
      if (filter.GainAdjustNeeded) {
        v[kRowR1][N + 1] = 1;
        v[kRowR2][N + 1] = Ka;
        result = CheckGainRange(filter, Ka);
        if (result != kOk) return result;
      }
    }
  }
  AppendBandLowPassText(filter, N, zeros);
  return kOk;
}
