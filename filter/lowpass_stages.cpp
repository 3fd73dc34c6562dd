/*
 * Turns a low-pass prototype into normalized component values and transfer function text, one
 * second-order stage at a time. DesignLowPassStages has the prototype computed first; for an
 * active filter without zeros, SearchCapacitor then finds a usable C1 where the circuit needs one,
 * before LowPassStageValues derives the resistors from it. The stages share StageGainProduct,
 * which collects the gain that stages with zeros realize, so that the last pass can size a gain
 * stage for the rest. For an odd order that pass also adds the first-order section.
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

// Divides C1 by ten until the discriminant of the Sallen-Key or MFB stage, taken before the
// division, is positive; C1 then ends one decade below that value. 15055 after message 13648
// when C1 falls below 1e-12.
int SearchCapacitor(CFilter& filter, int circuit, int i, double A, double B, double G) {
  double& C1 = filter.StageValues[kRowC1][i];
  // For positive A and G both expressions fall as C grows, so shrinking C1 helps. As C nears zero
  // the MFB one tends to B * B, but the Sallen-Key one tends to B * B - 4 * A * (1 - G), which can
  // stay negative for a gain below 1 and then ends in the error.
  auto discriminant = [&](double C) {
    return circuit == kCircuitSallenKey ? B * B - 4 * A * (1 + C - G)
                                        : B * B - 4 * A * C * (1 + G);
  };
  if (discriminant(C1) > 0) return kOk;
  for (;;) {
    // With Sallen-Key, A = B = G = 1 and C1 = 1, d is -3 and C1 becomes 0.1; the next pass finds d
    // = 0.6 and returns with C1 = 0.01.
    const double d = discriminant(C1);
    C1 /= 10;
    if (C1 < 1e-12) {
      FilterErrorValue(filter, kMessageCapacitorTooSmall, C1);
      return kErrorReported;
    }
    if (d > 0) return kOk;
  }
}

// Normalized component values of low-pass stage i for circuit c.
int LowPassStageValues(CFilter& filter, int c, int i, bool zeros) {
  const PrototypeTableColumns& t = PrototypeTable;
  auto& v = filter.StageValues;
  const double A = t.ProtoW0Sq[i - 1];
  const double B = t.ProtoB1[i - 1];
  const double Z = t.ProtoZeroSq[i - 1];
  const double sigma = t.ProtoSigma[i - 1];
  const double omega = t.ProtoOmega[i - 1];
  const double G = filter.Gain[i];
  const double root_a = std::sqrt(A);
  const double ref = filter.ReferenceResistor;
  switch (c) {
    case kCircuitSallenKey:
      if (!zeros) {
        const double C1 = v[kRowC1][i];
        // R1 solves A * (1 + C1 - G) * R1 * R1 - B * R1 + 1 = 0. With the root in the denominator
        // it stays finite when G equals 1 + C1 and the square term vanishes. A negative
        // discriminant would give NaN here.
        v[kRowR1][i] = 2 / (B + std::sqrt(B * B - 4 * A * (1 + C1 - G)));
        v[kRowR2][i] = 1 / (A * v[kRowR1][i] * C1);
        // G / (G - 1) has no finite value at unity gain. Otherwise R4 / R3 = G - 1 sets the gain
        // and the two in parallel equal R1 + R2: with R1 + R2 = 3 and G = 2 both are 6.
        if (G == 1) {
          v[kRowR4][i] = kShortResistor;
          v[kRowR3][i] = kOpenResistor;
        } else {
          v[kRowR4][i] = (v[kRowR1][i] + v[kRowR2][i]) * G;
          v[kRowR3][i] = (v[kRowR1][i] + v[kRowR2][i]) * G / (G - 1);
        }
      } else {
        const double w0 = std::sqrt(sigma * sigma + omega * omega);
        // The network values below depend only on r and w0; the damping enters through K0 alone.
        const double r = Z / (w0 * w0);
        const double K0 = (2.5 - 2 * sigma / w0) * (1 + r) / (1.5 * r);
        if (K0 < 0) {
          FilterErrorValue(filter, kMessageIllegalQ, root_a / B);
          return kErrorReported;
        }
        v[kRowR1][i] = (1 + r) / (3 * r);
        v[kRowR2][i] = 2 * v[kRowR1][i];
        v[kRowR3][i] = (1 + r) / 4.5;
        v[kRowC1][i] = 4.5 * r / ((1 + r) * w0);
        v[kRowC2][i] = v[kRowC1][i] / 4.5;
        v[kRowC3][i] = v[kRowC1][i] / (1.5 * r);
        v[kRowC4][i] = v[kRowC3][i] / 2;
        filter.StageGainProduct *= r * K0 / (1 + r);
        // A factor below 1 comes from a divider whose sum stays 1 + r: r = 1 and K0 = 0.75 give R4
        // = 1.5 and R8 = 0.5. From 1 upwards it is 1 + R7 / R6.
        if (K0 < 1) {
          v[kRowR6][i] = kOpenResistor;
          v[kRowR7][i] = kShortResistor;
          v[kRowR4][i] = K0 * (1 + r);
          v[kRowR8][i] = (1 - K0) * (1 + r);
        } else {
          v[kRowR8][i] = kShortResistor;
          v[kRowR4][i] = 1 + r;
          v[kRowR6][i] = ref;
          v[kRowR7][i] = (K0 - 1) * ref;
        }
      }
      break;
    case kCircuitMfb: {
      const double C1 = v[kRowC1][i];
      // A * R2 * R3 * C1 stays 1. For A = 1, B = 2, G = 1 and C1 = 0.375 the discriminant is 1, so
      // R2 = R1 = 4/3 and R3 = 2.
      v[kRowR2][i] = 2 * (1 + G) / (B + std::sqrt(B * B - 4 * A * C1 * (1 + G)));
      v[kRowR1][i] = v[kRowR2][i] / G;
      v[kRowR3][i] = 1 / (A * v[kRowR2][i] * C1);
      v[kRowR4][i] = kOpenResistor;
      break;
    }
    case kCircuitTowThomas:
    case kCircuitAckerMossberg:
      v[kRowR1][i] = v[kRowR5][i] = v[kRowR6][i] = 1 / B;
      v[kRowR2][i] = v[kRowR3][i] = 1 / root_a;
      v[kRowR4][i] = 1 / (root_a * G);
      break;
    case kCircuitFleischerTow:
      if (!zeros) {
        v[kRowR1][i] = 1 / B;
        v[kRowR2][i] = v[kRowR3][i] = 1 / root_a;
        v[kRowR4][i] = v[kRowR5][i] = kOpenResistor;
        v[kRowR7][i] = v[kRowR8][i] = 1e6;
        v[kRowR6][i] = 1 / (root_a * G);
      } else {
        v[kRowR1][i] = v[kRowR4][i] = 1 / B;
        v[kRowR2][i] = v[kRowR3][i] = v[kRowR5][i] = v[kRowR7][i] = v[kRowR8][i] = 1 / root_a;
        v[kRowR6][i] = root_a / Z;
        // At U = 0 the stage (U*U + Z) / (U*U + B*U + A) has the value Z / A.
        filter.StageGainProduct *= Z / A;
      }
      break;
    case kCircuitKhn: {
      v[kRowR1][i] = v[kRowR2][i] = 1;
      const double R1 = v[kRowR1][i];
      const double R2 = v[kRowR2][i];
      // With R1 = R2, p is 2 and q - 1 equals 1 / (2 * G - 1), so finite positive values need G
      // above 0.5. G = 1 gives q = 2 and R3 = R6 = 1. R5 comes first because R4 is derived from
      // it.
      const double p = 1 + R1 / R2;
      const double q = G * p / (G * p - 1);
      v[kRowR5][i] = p * B * (q - 1) / (A * v[kRowC2][i] * q * (p - 1));
      v[kRowR3][i] = (R1 * R2 / (R1 + R2)) * q / (q - 1);
      v[kRowR6][i] = v[kRowR3][i] * (q - 1);
      v[kRowR4][i] = (q - 1) / (A * v[kRowC1][i] * v[kRowC1][i] * v[kRowR5][i]);
      break;
    }
    case kCircuitTowThomas2:
      if (!zeros) {
        const double tc = 1 / root_a;
        v[kRowR1][i] = v[kRowR3][i] = kOpenResistor;
        v[kRowC1][i] = 1e200;
        v[kRowC2][i] = v[kRowC3][i] = 1;
        v[kRowR5][i] = v[kRowR8][i] = tc;
        v[kRowR4][i] = (root_a / B) * tc;
        v[kRowR2][i] = tc / G;
        v[kRowR6][i] = v[kRowR7][i] = ref;
      } else {
        v[kRowR4][i] = 1 / B;
        v[kRowR5][i] = 1 / A;
        v[kRowR1][i] = v[kRowR3][i] = kOpenResistor;
        v[kRowR2][i] = 1 / Z;
        v[kRowR6][i] = v[kRowR7][i] = v[kRowR8][i] = 1;
        v[kRowC1][i] = v[kRowC2][i] = v[kRowC3][i] = 1;
        filter.StageGainProduct *= Z / A;
      }
      break;
    default:  // DABP and circuits above 7 get no values
      break;
  }
  return kOk;
}

}  // namespace

// The gain is that of the whole filter. bandQ only reaches the passive ladder call, as a bandwidth
// that low-pass elements do not use.
int DesignLowPassStages(CFilter& filter, int N, double bandQ, double ripple, double gain,
                        double steepness, double stopbandAtten) {
  const PrototypeTableColumns& t = PrototypeTable;
  auto& v = filter.StageValues;
  const int m = N / 2;
  // The m stages multiply to the whole gain: gain 8 and N = 7 give m = 3 and g = 2. The guard
  // avoids dividing by zero when N is 1.
  const double g = m > 0 ? std::pow(gain, 1.0 / m) : gain;
  // Must start at 1 because LowPassStageValues only multiplies into it.
  filter.StageGainProduct = 1;
  int result = ComputePrototype(filter, filter.Spec.Response, N, ripple, steepness, stopbandAtten);
  if (result != kOk) return result;
  const double F = DesignFrequency;
  const bool zeros = ResponseHasZeros(filter.Spec.Response);
  if (!filter.IsActive)
    PassiveLadderDesign(filter, N, ripple, filter.Spec.SourceLoadResistor, F, F / bandQ);
  auto poly = [&filter](double value) { return FormatPolyNumber(filter, value); };

  for (int i = 1; i <= m; ++i) {
    // The table columns, FN, F0 and StageText count from 0, while StageValues and Gain are indexed
    // by the stage number from 1.
    const int j = i - 1;
    if (filter.SetArrays) {
      filter.FN[j] = std::sqrt(t.ProtoZeroSq[j]) * F;
      filter.F0[j] = std::sqrt(t.ProtoW0Sq[j]) * F;
    } else {
      ImportStageValues(filter, filter.Spec.Type, 1.0, N, i);
    }
    const double A = t.ProtoW0Sq[j];
    const double B = t.ProtoB1[j];
    const double Z = t.ProtoZeroSq[j];
    if (filter.IsActive) {
      const int c = StageCircuitOf(filter, i);
      result = CheckKhnGain(filter, c, gain);
      if (result != kOk) return result;
      if (filter.SetArrays) filter.Gain[i] = g;
      // Gain[i] must be in place because the discriminant depends on it, and the search must come
      // before LowPassStageValues, which takes the square root of that discriminant.
      if (!zeros && (c == kCircuitSallenKey || c == kCircuitMfb)) {
        result = SearchCapacitor(filter, c, i, A, B, filter.Gain[i]);
        if (result != kOk) return result;
      }
      result = LowPassStageValues(filter, c, i, zeros);
      if (result != kOk) return result;
    }
    const double G = filter.Gain[i];
    std::string& text = filter.StageText[j];
    text = "F";
    // The product covers stages 1 to i, so K is the full correction only when i == m. Without
    // zeros nothing multiplies the product and K equals gain.
    const double K = gain / filter.StageGainProduct;
    if (zeros)
      AppendStageText(filter.LowPassDefineText, "%s*(U*U+%s)/(U*U+%s*U+%s)*\r\n",
                      poly(A * G / Z).c_str(), poly(Z).c_str(), poly(B).c_str(), poly(A).c_str());
    else
      AppendStageText(filter.LowPassDefineText, "%s/(U*U+%s*U+%s)*\r\n", poly(A * G).c_str(),
                      poly(B).c_str(), poly(A).c_str());
    if (i == m) {
      // Slot m + 1 becomes a gain stage with R2 / R1 = K: gain 10 and a product of 4 give 2.5.
      if (filter.IsActive && zeros) {
        GainAdjustTest(filter, gain);
        v[kRowR1][m + 1] = 1;
        v[kRowR2][m + 1] = K * v[kRowR1][m + 1];
      }
      if (filter.IsActive) {
        result = CheckGainRange(filter, K);
        if (result != kOk) return result;
      }
    }
    if (zeros)
      AppendStageText(text, "%d = %s*(U*U+%s)/(U*U+%s*U+%s)\r\n", i, poly(A * G / (Z * K)).c_str(),
                      poly(Z).c_str(), poly(B).c_str(), poly(A).c_str());
    else
      AppendStageText(text, "%d = %s/(U*U+%s*U+%s)\r\n", i, poly(A * G).c_str(), poly(B).c_str(),
                      poly(A).c_str());
    if (i == m) {
      if (N % 2 == 1) {
        const double s = std::fabs(t.ProtoSigma[m]);
        if (filter.IsActive) {
          // N = 5 gives m = 2, so the first-order section goes to slot 4 when a gain stage holds
          // slot 3, and to slot 3 otherwise.
          const int stage = filter.GainAdjustNeeded ? m + 2 : m + 1;
          v[kRowR1][stage] = 1;
          if (filter.Spec.OddLowPassStage == 1) {
            v[kRowR3][stage] = kShortResistor;
            v[kRowR2][stage] = kOpenResistor;
          } else {
            v[kRowR2][stage] = 1;
          }
          // With R1 = 1 the capacitor is the time constant, which puts the pole at s; s = 0 would
          // make it infinite, so 1 is used.
          v[kRowC1][stage] = s != 0 ? 1 / s : 1;
        }
        AppendStageText(filter.LowPassDefineText, "%s/(U+%s)\r\n", poly(s).c_str(), poly(s).c_str());
        AppendStageText(filter.StageText[m], "F%s=%s/(U+%s)\r\n", poly(m + 1).c_str(),
                        poly(s).c_str(), poly(s).c_str());
        AppendStageText(filter.StageText[m], "Pole = %s,0j\r\n", poly(-s).c_str());
      } else {
        // Each factor before this ends with a *, so an even order needs a closing 1, where an odd
        // order ends with its first-order factor.
        filter.LowPassDefineText += "1\r\n";
      }
    }
    const double sigma = t.ProtoSigma[j];
    const double omega = t.ProtoOmega[j];
    for (int line = 0; line < 2; ++line)
      AppendStageText(text, "Poles = %s, +-%sj\r\n", poly(-sigma).c_str(), poly(omega).c_str());
    if (zeros) AppendStageText(text, "Zeros = 0.0 , +-%sj\r\n", poly(std::sqrt(Z)).c_str());
  }
  if (filter.SetArrays) filter.F0[m] = F * t.ProtoSigma[m];
  return kOk;
}
