#include <cmath>

#include "core/error_codes.h"
#include "filter/design_state.h"
#include "filter/filter_checks.h"
#include "filter/filter_data.h"
#include "filter/prototypes.h"
#include "filter/stage_designs.h"
#include "filter/stage_transforms.h"

namespace {

// Absolute component values (ohms, farads) of all-pass stage i for circuit c, with the stage's
// pole frequency L0 (rad/s), pole Q and gain G. C1 and C2 are already the unit capacitor.
void DelayStageValues(CFilter& filter, int c, int i, double L0, double Q, double G) {
  auto& v = filter.StageValues;
  const double Rr = filter.ReferenceResistor * filter.ResistorScale;
  const double Qlim = std::sqrt(2.0) * 0.5 - 1e-14;
  const double C1 = v[kRowC1][i];
  switch (c) {
    case kCircuitMfb:
      v[kRowR4][i] = Rr;
      v[kRowR6][i] = Rr * G;
      if (Q > Qlim && Q <= 20) {
        v[kRowR2][i] = 2 * Q / (L0 * C1);
        v[kRowR1][i] = v[kRowR2][i] / 2;
        v[kRowR5][i] = Rr / 2;
        v[kRowR3][i] = v[kRowR1][i] / (2 * Q * Q - 1);
      } else if (Q <= Qlim) {
        v[kRowR2][i] = 2 * Q / (L0 * C1);
        v[kRowR3][i] = kOpenResistor;
        v[kRowR5][i] = Q * Q * Rr;
        v[kRowR1][i] = v[kRowR2][i] / (4 * Q * Q);
      }
      break;
    case kCircuitTowThomas:
    case kCircuitAckerMossberg:
      v[kRowR1][i] = v[kRowR4][i] = Q / (L0 * C1);
      v[kRowR2][i] = v[kRowR3][i] = v[kRowR1][i] / Q;
      v[kRowR5][i] = v[kRowR7][i] = v[kRowR8][i] = Rr;
      v[kRowR6][i] = Rr / 2;
      v[kRowR9][i] = Rr * G;
      break;
    case kCircuitFleischerTow:
      v[kRowR1][i] = Q / (L0 * C1);
      v[kRowR2][i] = v[kRowR3][i] = 1 / (L0 * C1);
      v[kRowR7][i] = v[kRowR8][i] = Rr;
      v[kRowR5][i] = Rr / G;
      v[kRowR4][i] = v[kRowR1][i] / (2 * G);
      v[kRowR6][i] = v[kRowR2][i] / G;
      break;
    case kCircuitDabp:
      v[kRowR1][i] = Q / (L0 * C1);
      v[kRowR2][i] = v[kRowR3][i] = v[kRowR1][i] / Q;
      v[kRowR4][i] = v[kRowR5][i] = v[kRowR6][i] = v[kRowR8][i] = Rr;
      // The output amplifier gives the input less the band-pass output, G times: G on its
      // feedback R9 and on R7, the lower resistor of its input divider R6, R7.
      v[kRowR7][i] = v[kRowR9][i] = Rr * G;
      break;
    case kCircuitTowThomas2: {
      const double tc = 1 / L0;
      v[kRowR1][i] = kOpenResistor;
      v[kRowR2][i] = tc / G;
      v[kRowC1][i] = G;
      v[kRowC2][i] = v[kRowC3][i] = 1;
      v[kRowR4][i] = Q * tc;
      v[kRowR5][i] = v[kRowR8][i] = tc;
      v[kRowR3][i] = Q * filter.ReferenceResistor / G;
      v[kRowR6][i] = v[kRowR7][i] = filter.ReferenceResistor;
      break;
    }
    default:  // Sallen-Key and KHN have only the capacitors
      break;
  }
}

}  // namespace

int DesignDelayStages(CFilter& filter, int N, double bandQ, double ripple, double gain,
                      double steepness, double stopbandAtten) {
  PrototypeTableColumns& t = PrototypeTable;
  auto& v = filter.StageValues;
  const int m = N / 2;
  const double g = m > 0 ? std::pow(gain, 1.0 / m) : gain;
  filter.StageGainProduct = 1;
  const int result =
      ComputePrototype(filter, filter.Spec.Response, N, ripple, steepness, stopbandAtten);
  if (result != kOk) return result;
  for (int j = 0; j < N && j < kFilterStageSlots; ++j) {
    t.ProtoAux1[j] = t.ProtoW0Sq[j];
    t.ProtoAux2[j] = t.ProtoB1[j];
  }
  if (filter.SetArrays) {
    for (int i = 1; i <= m; ++i) filter.Gain[i] = g;
  }
  // One frequency scale for every section: a section (s^2 - b1 s + b0) / (s^2 + b1 s + b0)
  // delays DC by 2 b1 / b0 = 2 (B / A) / T, so T = 2 S / Delay with S the sum of B / A over the
  // sections makes the whole cascade delay DC by Delay.
  double S = 0;
  for (int i = 1; i <= m; ++i) {
    if (t.ProtoW0Sq[i - 1] != 0) S += t.ProtoB1[i - 1] / t.ProtoW0Sq[i - 1];
  }
  const double T = 2 * S / bandQ;
  auto poly = [&filter](double value) { return FormatPolyNumber(filter, value); };

  for (int i = 1; i <= m; ++i) {
    const int j = i - 1;
    const int c = StageCircuitOf(filter, i);
    v[kRowC1][i] = v[kRowC2][i] = filter.CapacitorUnit;
    const double sigma = t.ProtoSigma[j];
    const double omega = t.ProtoOmega[j];
    const double w0 = std::sqrt(sigma * sigma + omega * omega);
    const double L0 = w0 * T;
    const double Q = w0 / (2 * sigma);
    const double b1 = L0 / Q;
    const double b0 = L0 * L0;
    const double G = filter.Gain[i];
    DelayStageValues(filter, c, i, L0, Q, G);
    const PoleRoots roots = PoleRootsForText(1, b1, b0);
    std::string& text = filter.StageText[j];
    text = "F";
    AppendStageText(filter.LowPassDefineText,
                    i < m ? "(%s)/(U*U+%s*U+%s)*\r\n" : "(%s)/(U*U+%s*U+%s)\r\n",
                    poly(t.ProtoAux1[j] * G).c_str(), poly(t.ProtoAux2[j]).c_str(),
                    poly(t.ProtoAux1[j]).c_str());
    const std::string g_text = poly(G), nb1 = poly(-b1), b0_text = poly(b0), b1_text = poly(b1);
    AppendStageText(filter.TransformDefineText,
                    i < m ? "%s*(S*S+%s*S+%s)/(S*S+%s*S+%s)*\r\n" : "%s*(S*S+%s*S+%s)/(S*S+%s*S+%s)\r\n",
                    g_text.c_str(), nb1.c_str(), b0_text.c_str(), b1_text.c_str(), b0_text.c_str());
    AppendStageText(text, "%d = %s*(S*S+%s*S+%s)/(S*S+%s*S+%s)\r\n", i, g_text.c_str(), nb1.c_str(),
                    b0_text.c_str(), b1_text.c_str(), b0_text.c_str());
    AppendStageText(text, "Poles = %s, +-%sj\r\n", poly(-roots.re).c_str(), poly(roots.im).c_str());
  }
  return kOk;
}
