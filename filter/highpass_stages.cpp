/*
 * Designs a high-pass filter from a normalized low-pass prototype by replacing U with 1/U in every
 * second-order section. DesignHighPassStages computes the prototype first, then goes through the
 * pole pairs: it fixes each active stage's gain, has HighPassStageValues fill the component
 * values, and appends the matching factors to the polynomial texts. The stages must run in order,
 * because the gain product and the texts build up in the filter. The last pair also settles the
 * remaining gain and, for an odd order, the first-order stage.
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

// Normalized component values of high-pass stage i for circuit c. Ah and Bh are the high-pass
// pair U^2 + Bh U + Ah, Zi the squared high-pass zero; S is the gain factor of the stage text.
int HighPassStageValues(CFilter& filter, int c, int i, bool zeros, double Ah, double Bh, double Zi,
                        double& S) {
  // Prototype rows count from 0 while stage columns count from 1, so stage 1 reads row 0.
  const PrototypeTableColumns& t = PrototypeTable;
  auto& v = filter.StageValues;
  const double A = t.ProtoW0Sq[i - 1];
  const double B = t.ProtoB1[i - 1];
  const double Z = t.ProtoZeroSq[i - 1];
  const double sigma = t.ProtoSigma[i - 1];
  const double omega = t.ProtoOmega[i - 1];
  const double G = filter.Gain[i];
  const double root_ah = std::sqrt(Ah);
  const double ref = filter.ReferenceResistor;
  switch (c) {
    case kCircuitSallenKey:
      if (!zeros) {
        // R1 * R2 = 1 / Ah sets the pole frequency, and R2 is the root that gives the damping Bh
        // at gain G. With Ah = 1, Bh = 1 and G = 2 the square root is 3, so R2 = 1 and R1 = 1. A G
        // of at least 1 keeps the root real for positive Ah.
        v[kRowR2][i] = 4 / (Bh + std::sqrt(8 * Ah * (G - 1) + Bh * Bh));
        v[kRowR1][i] = 1 / (Ah * v[kRowR2][i]);
        if (G == 1) {
          // Unity gain needs no divider, so a short and an open take the place of the ratio R4 /
          // R3 = G - 1.
          v[kRowR4][i] = kShortResistor;
          v[kRowR3][i] = kOpenResistor;
        } else {
          const double R1 = v[kRowR1][i];
          const double R2 = v[kRowR2][i];
          v[kRowR3][i] = (R1 * R2 / (R1 + R2)) * (G - 1);
          v[kRowR4][i] = (G - 1) * v[kRowR3][i];
        }
      } else {
        const double w0 = std::sqrt(sigma * sigma + omega * omega);
        // Squared zero over squared pole frequency of the low-pass section; the values below
        // depend on this ratio and on w0.
        const double r = Z / (w0 * w0);
        const double K0 = (2.5 - 2 * sigma / w0) * (1 + r) / (1.5 * r);
        if (K0 < 0) {
          FilterErrorValue(filter, kMessageIllegalQ, std::sqrt(A) / B);
          return kErrorReported;
        }
        const double u = 1 + r;
        v[kRowC1][i] = 3 * r / u;
        v[kRowC2][i] = 3 * r / (2 * u);
        v[kRowC3][i] = 4.5 / u;
        v[kRowR1][i] = u * w0 / (4.5 * r);
        v[kRowR3][i] = u * w0 / 3;
        v[kRowR4][i] = 2 * u * w0 / 3;
        // The section brings its own gain factor, fixed by r and K0 and not by G. It is multiplied
        // into StageGainProduct so that the caller can work out what gain is still to be made up.
        S = r * K0 / u;
        filter.StageGainProduct *= S;
        // From 1 upwards K0 is set by the amplifier as 1 + R7 / R6: K0 = 1.5 makes R7 half the
        // reference resistor. Below 1 the amplifier stays at unity and R2 is split instead into R8
        // and R9, with R9 / (R8 + R9) = K0 and the same total u * w0 / r.
        if (K0 >= 1) {
          v[kRowR2][i] = u * w0 / r;
          v[kRowC4][i] = 1 / u;
          v[kRowR8][i] = kShortResistor;
          v[kRowR6][i] = ref;
          v[kRowR7][i] = (K0 - 1) * ref;
          v[kRowC5][i] = 1e200;
          v[kRowR9][i] = kOpenResistor;
        } else {
          v[kRowR2][i] = kOpenResistor;
          v[kRowR6][i] = kOpenResistor;
          v[kRowR7][i] = kShortResistor;
          v[kRowC4][i] = 1e200;
          v[kRowC5][i] = 1 / u;
          v[kRowR9][i] = K0 * u * w0 / r;
          v[kRowR8][i] = (1 - K0) * u * w0 / r;
        }
      }
      break;
    case kCircuitMfb:
      // For unit C1 and C2, G is the capacitor ratio and R1 * R2 = G / Ah. With G, Ah and Bh all 1
      // this gives R2 = 3 and R1 = 1/3.
      v[kRowC3][i] = 1 / G;
      v[kRowR2][i] = (2 * G + 1) / Bh;
      v[kRowR1][i] = Bh * G / ((2 * G + 1) * Ah);
      break;
    case kCircuitFleischerTow:
      // Without zeros the stage supplies G itself, through R4 and R5. With zeros its factor S is 1
      // and the gain is left to the adjustment after the last pair.
      if (!zeros) {
        v[kRowR1][i] = 1 / Bh;
        v[kRowR2][i] = v[kRowR3][i] = 1 / root_ah;
        v[kRowR4][i] = v[kRowR1][i] / G;
        v[kRowR7][i] = v[kRowR8][i] = 1e6;
        v[kRowR5][i] = 1e6 / G;
        v[kRowR6][i] = kOpenResistor;
      } else {
        v[kRowR1][i] = v[kRowR4][i] = 1 / Bh;
        v[kRowR2][i] = v[kRowR3][i] = v[kRowR5][i] = v[kRowR7][i] = v[kRowR8][i] = 1 / root_ah;
        v[kRowR6][i] = 1 / (v[kRowR3][i] * Zi);
        S = 1;
      }
      break;
    case kCircuitKhn: {
      v[kRowR1][i] = v[kRowR2][i] = 1;
      const double R1 = v[kRowR1][i];
      const double R2 = v[kRowR2][i];
      // R1 and R2 are equal, so p = 2 and q = 2G. The formulas divide by q - 1: G = 0.5 would
      // divide by zero, and a smaller positive G makes R3 negative. G = 1 gives q = 2 and R3 = R6
      // = 1.
      const double p = 1 + R1 / R2;
      const double q = G * p;
      // The C1 and C2 rows are read here and not set, so they must hold nonzero values before the
      // call.
      v[kRowR5][i] = p * Bh * (q - 1) / (Ah * v[kRowC2][i] * q * (p - 1));
      v[kRowR3][i] = (R1 * R2 / (R1 + R2)) * q / (q - 1);
      v[kRowR6][i] = (q - 1) * v[kRowR3][i];
      v[kRowR4][i] = (q - 1) / (Ah * v[kRowC1][i] * v[kRowC1][i] * v[kRowR5][i]);
      break;
    }
    case kCircuitTowThomas2:
      if (!zeros) {
        // The normalized value of the 10 nF unit capacitor.
        const double Cu = filter.ResistorScale * filter.RadianFrequency * filter.CapacitorUnit;
        v[kRowR1][i] = v[kRowR2][i] = v[kRowR3][i] = kOpenResistor;
        v[kRowC2][i] = v[kRowC3][i] = Cu;
        v[kRowC1][i] = Cu * G;
        // R5 and R8 times Cu give 1 / root_ah, and R4 is larger by Q = root_ah / Bh. With Ah = 4,
        // Bh = 1 and Cu = 1, R5 and R8 are 0.5 and R4 is 1.
        const double tc = 1 / (root_ah * Cu);
        v[kRowR5][i] = v[kRowR8][i] = tc;
        v[kRowR4][i] = (root_ah / Bh) * tc;
        v[kRowR6][i] = v[kRowR7][i] = ref;
      } else {
        v[kRowR1][i] = v[kRowR3][i] = kOpenResistor;
        v[kRowR6][i] = v[kRowR7][i] = v[kRowR8][i] = 1;
        v[kRowC1][i] = v[kRowC2][i] = v[kRowC3][i] = 1;
        v[kRowR4][i] = 1 / Bh;
        v[kRowR5][i] = 1 / Ah;
        v[kRowR2][i] = 1 / Zi;
        S = 1;
      }
      break;
    default:  // Tow-Thomas, Acker-Mossberg and DABP keep the preset values
      break;
  }
  return kOk;
}

}  // namespace

// Returns at the first failing check, so on an error the stages already done keep their values and
// texts in the filter.
int DesignHighPassStages(CFilter& filter, int N, double bandQ, double ripple, double gain,
                         double steepness, double stopbandAtten) {
  const PrototypeTableColumns& t = PrototypeTable;
  auto& v = filter.StageValues;
  const int m = N / 2;
  // Spreads the gain evenly over the pole pairs: gain 8 at order 6 gives three stages of 2. The
  // test avoids dividing by zero at order 1, which has no pair.
  const double g = m > 0 ? std::pow(gain, 1.0 / m) : gain;
  // Must be reset before the loop, since the stages only multiply into it.
  filter.StageGainProduct = 1;
  int result = ComputePrototype(filter, filter.Spec.Response, N, ripple, steepness, stopbandAtten);
  if (result != kOk) return result;
  const double F = DesignFrequency;
  const bool zeros = ResponseHasZeros(filter.Spec.Response);
  const bool odd = N % 2 == 1;
  // The passive ladder is designed as a whole here; for such a filter the loop below computes no
  // component values and goes on to the texts.
  if (!filter.IsActive)
    PassiveLadderDesign(filter, N, ripple, filter.Spec.SourceLoadResistor, F, F / bandQ);
  auto poly = [&filter](double value) { return FormatPolyNumber(filter, value); };
  // Only the circuit cases with zeros assign it, so otherwise it stays 1.
  double S = 1;  // kept from stage to stage

  for (int i = 1; i <= m; ++i) {
    const int j = i - 1;
    if (filter.SetArrays) {
      const double Zp = t.ProtoZeroSq[j];
      // A zero of the low-pass at twice the cutoff (Zp = 4) becomes a notch at half the design
      // frequency. Without a zero the entry is left untouched.
      if (Zp != 0) filter.FN[j] = F / std::sqrt(Zp);
      filter.F0[j] = std::sqrt(t.ProtoW0Sq[j]) * F;
    } else {
      ImportStageValues(filter, filter.Spec.Type, 1.0, N, i);
    }
    const double A = t.ProtoW0Sq[j];
    const double B = t.ProtoB1[j];
    const double Z = t.ProtoZeroSq[j];
    // Putting 1/U into U^2 + B U + A and dividing by A gives these two: A = 4 and B = 1 become Ah
    // = 0.25 and Bh = 0.25.
    const double Ah = 1 / A;
    const double Bh = B / A;
    // The 1 stands in when the row has no zero and only avoids a division by zero; Zi is used just
    // for responses with zeros.
    const double zi = Z != 0 ? 1 / std::sqrt(Z) : 1;
    const double Zi = zi * zi;
    if (filter.IsActive) {
      const int c = StageCircuitOf(filter, i);
      // Tests the gain of the whole filter, not the stage's share, and applies with and without
      // zeros.
      if (c == kCircuitSallenKey && gain < 1.0) {
        FilterError(filter, kMessageHighPassSallenKeyGain, 0, 0);
        return kErrorReported;
      }
      result = CheckKhnGain(filter, c, gain);
      if (result != kOk) return result;
      // Has to precede HighPassStageValues, which reads the stage's gain from here. When SetArrays
      // is off, the gain already in the filter is used.
      if (filter.SetArrays) filter.Gain[i] = g;
      result = HighPassStageValues(filter, c, i, zeros, Ah, Bh, Zi, S);
      if (result != kOk) return result;
    }
    const double G = filter.Gain[i];
    const PoleRoots roots = PoleRootsForText(1, Bh, Ah);
    // Meaningful only in the last pass, when the product covers every stage. Stage factors 0.5 and
    // 0.8 with gain 10 leave K = 10 / 0.4 = 25.
    const double K = gain / filter.StageGainProduct;
    std::string& text = filter.StageText[j];
    text = "F";
    // The constant A * G / Z, or A * G without zeros, makes the section's value at U = 0 equal to
    // G. Every factor ends in "*", so something must follow the last one.
    if (zeros)
      AppendStageText(filter.LowPassDefineText, "%s*(U*U+%s)/(U*U+%s*U+%s)*\r\n",
                      poly(A * G / Z).c_str(), poly(Z).c_str(), poly(B).c_str(), poly(A).c_str());
    else
      AppendStageText(filter.LowPassDefineText, "%s/(U*U+%s*U+%s)*\r\n", poly(A * G).c_str(),
                      poly(B).c_str(), poly(A).c_str());
    // Kept as named strings because they are used in several calls; a poly(...).c_str() is valid
    // only within its own statement.
    const std::string s_text = poly(S), zi_text = poly(Zi), b_text = poly(Bh), a_text = poly(Ah);
    if (zeros) {
      // Only the last pair carries the leftover gain K, and its "*" appears only when a
      // first-order factor follows.
      if (i < m) {
        AppendStageText(filter.TransformDefineText, "%s*(U*U+%s)/(U*U+%s*U+%s)*\r\n",
                        s_text.c_str(), zi_text.c_str(), b_text.c_str(), a_text.c_str());
      } else {
        AppendStageText(filter.TransformDefineText,
                        odd ? "%s*(U*U+%s)/(U*U+%s*U+%s)*(%s)*\r\n" : "%s*(U*U+%s)/(U*U+%s*U+%s)*(%s)\r\n",
                        s_text.c_str(), zi_text.c_str(), b_text.c_str(), a_text.c_str(),
                        poly(K).c_str());
      }
      AppendStageText(text,
                      i == m && odd ? "%d = %s*(U*U+%s)/(U*U+%s*U+%s) \r\n"
                                    : "%d = %s*(U*U+%s)/(U*U+%s*U+%s)\r\n",
                      i, s_text.c_str(), zi_text.c_str(), b_text.c_str(), a_text.c_str());
    } else {
      AppendStageText(filter.TransformDefineText,
                      i < m || odd ? "%s*U*U/(U*U+%s*U+%s)*\r\n" : "%s*U*U/(U*U+%s*U+%s)\r\n",
                      poly(G).c_str(), b_text.c_str(), a_text.c_str());
      AppendStageText(text, "%d = %s*U*U/(U*U+%s*U+%s)\r\n", i, poly(G).c_str(), b_text.c_str(),
                      a_text.c_str());
    }
    if (i == m) {
      if (filter.IsActive && zeros) {
        GainAdjustTest(filter, gain);
        // R2 / R1 = K describes the gain adjustment in the column after the pairs. When
        // GainAdjustNeeded is false, the first-order stage of an odd order uses this same column.
        v[kRowR1][m + 1] = 1;
        v[kRowR2][m + 1] = K * v[kRowR1][m + 1];
      }
      if (filter.IsActive) {
        result = CheckGainRange(filter, K);
        if (result != kOk) return result;
      }
      if (odd) {
        const double sigma_r = t.ProtoSigma[m];
        // The real pole inverts like the pairs: a sigma of 0.5 moves to 2.
        const double s = sigma_r != 0 ? std::fabs(1 / sigma_r) : 0;
        if (filter.IsActive) {
          const int stage = filter.GainAdjustNeeded ? m + 2 : m + 1;
          v[kRowR1][stage] = 1;
          const double c1 = s != 0 ? 1 / s : 1;
          // All variants place the pole by R1 * C1 = 1 / s. Case 2 keeps the capacitors at 1 and
          // varies R1, the others keep R1 at 1 and vary C1.
          switch (filter.Spec.OddHighPassStage) {
            case 1:
              v[kRowR2][stage] = kOpenResistor;
              v[kRowR3][stage] = kShortResistor;
              v[kRowC1][stage] = c1;
              break;
            case 2:
              v[kRowC1][stage] = v[kRowC2][stage] = 1;
              v[kRowR1][stage] = s != 0 ? 1 / s : 1;
              break;
            default:
              v[kRowC1][stage] = c1;
              break;
          }
        }
        AppendStageText(filter.LowPassDefineText, "%s/(U+%s)\r\n", poly(sigma_r).c_str(),
                        poly(sigma_r).c_str());
        AppendStageText(filter.TransformDefineText, "U/(U+%s)\r\n", poly(s).c_str());
        AppendStageText(filter.StageText[m], "F%s=U/(U+%s)\r\n", poly(m + 1).c_str(),
                        poly(s).c_str());
        AppendStageText(filter.StageText[m], "Pole = %s,0j\r\n", poly(-s).c_str());
      } else {
        // An even order has no further factor, so the 1 completes the product after the trailing
        // "*".
        filter.LowPassDefineText += "1\r\n";
      }
    }
    AppendStageText(text, "Poles = %s, +-%sj\r\n", poly(-roots.re).c_str(), poly(roots.im).c_str());
    AppendStageText(text, "Poles = %s, +-%sj\r\n", poly(-t.ProtoSigma[j]).c_str(),
                    poly(t.ProtoOmega[j]).c_str());
    if (zeros) AppendStageText(text, "Zeros = 0.0 , +-%sj\r\n", poly(zi).c_str());
  }
  // The slot after the pairs belongs to the real pole: order 5 has pairs in 0 and 1 and the pole
  // in 2. A zero sigma stores 0 instead of dividing.
  if (filter.SetArrays) filter.F0[m] = t.ProtoSigma[m] != 0 ? F / t.ProtoSigma[m] : 0;
  return kOk;
}
