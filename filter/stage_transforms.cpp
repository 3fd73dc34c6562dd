/*
 * Maps prototype poles and zeros to the section pairs of bandpass and notch filters, and rebuilds
 * PrototypeTable entries from the stage values held in the filter. Both band transforms compute
 * their table entries first and, with SetArrays set, store the matching F0, Q0 and FN. With
 * SetArrays clear they end in ImportStageValues, which replaces the computed poles and zeros by
 * those of the stored stage values, so edited stages survive a redesign. PrototypeTable and
 * DesignFrequency are global state that these functions share.
 */
#include "filter/stage_transforms.h"

#include <cmath>
#include <numbers>

#include "filter/design_state.h"
#include "filter/filter_data.h"

namespace {

constexpr double kTwoPiStageTransforms = 2 * std::numbers::pi;
constexpr double kFourPiSquaredStageTransforms = 39.47841760435743;

// The gain that makes a section with zeros have the stage gain at the band centre: the
// section's magnitude at the centre divided out.
void CentreGain(int entry, double stageGain, double centre, double Q) {
  PrototypeTableColumns& t = PrototypeTable;
  // ProtoW0Sq is in radian units while centre and ProtoZeroSq are not, hence the division by 2 pi
  // before the two are compared.
  const double b = std::sqrt(t.ProtoW0Sq[entry]) / kTwoPiStageTransforms;
  const double num = std::fabs(t.ProtoZeroSq[entry] - centre * centre);
  // A zero exactly at the centre leaves no magnitude to divide by; the gain set earlier stays.
  if (num == 0) return;
  const double den =
      std::sqrt((b * b - centre * centre) * (b * b - centre * centre) + (b * centre / Q) * (b * centre / Q));
  t.ProtoGain[entry] = stageGain * den / num;
}

}  // namespace

void BandpassStagePair(CFilter& filter, int N, int i, double bandQ, double centre, double sigma,
                       double omega, double realSigma, double zeroOmega, int hasZeros) {
  // Entry i is written as well as i - 1, so i itself must stay below the slot count.
  if (i < 1 || i >= kFilterStageSlots) return;
  PrototypeTableColumns& t = PrototypeTable;
  if (bandQ == 0) bandQ = 1.0;
  if (centre == 0) centre = 1.0;
  if (realSigma == 0) realSigma = 1.0;
  const double F = DesignFrequency;
  const bool last = N % 2 == 1 && i == N;
  const double stage_gain = filter.Gain[i];
  double Qs = 0;
  if (last) {
    // The real pole of an odd order gives a single section at the centre: bandQ 10 and realSigma
    // 0.5 make Q = 20. The 1.0 below relies on 2 pi centre = 1.
    const double Q = bandQ / realSigma;
    t.ProtoW0Sq[i - 1] = 1.0;
    t.ProtoB1[i - 1] = 1 / Q;
    t.ProtoGain[i - 1] = stage_gain / Q;
    if (filter.SetArrays) {
      filter.Q0[i - 1] = Q;
      filter.F0[i - 1] = F;
    }
  } else {
    // D below would be 0 and is a divisor. This return also skips the zeros and the import.
    if (sigma == 0) return;
    // One pole pair becomes two sections of equal Q at centre / W and centre * W. With sigma =
    // omega = 0.7071 and bandQ 1: E = 5, D = 1.414, Qs = 1.510, M = 1.068 and W = 1.443.
    const double E = 4 + (sigma * sigma + omega * omega) / (bandQ * bandQ);
    const double D = 2 * sigma / bandQ;
    Qs = std::sqrt((E + std::sqrt(E * E - 4 * D * D)) / (2 * D * D));
    const double M = sigma * Qs / bandQ;
    const double W = M + std::sqrt(M * M - 1);
    const double w_low = kTwoPiStageTransforms * centre / W;
    const double w_high = kTwoPiStageTransforms * centre * W;
    t.ProtoW0Sq[i - 1] = w_low * w_low;
    t.ProtoB1[i - 1] = w_low / Qs;
    t.ProtoW0Sq[i] = w_high * w_high;
    t.ProtoB1[i] = w_high / Qs;
    // Each section is tuned a factor W away from the centre; g is its loss there, so multiplying
    // by g brings the section back to stage_gain at the centre.
    const double g = std::sqrt((W - 1 / W) * (W - 1 / W) * Qs * Qs + 1);
    t.ProtoGain[i - 1] = g * stage_gain * t.ProtoB1[i - 1];
    t.ProtoGain[i] = g * stage_gain * t.ProtoB1[i];
    if (filter.SetArrays) {
      filter.Q0[i - 1] = filter.Q0[i] = Qs;
      filter.F0[i - 1] = F / W;
      filter.F0[i] = F * W;
    }
  }
  if (hasZeros) {
    // Z solves Z - 1/Z = zeroOmega / bandQ. For zeroOmega 2 and bandQ 1, E = 3 and Z = 2.414, so
    // the zeros lie at F / 2.414 and F * 2.414.
    const double E = zeroOmega * zeroOmega / (2 * bandQ * bandQ) + 1;
    const double Z = std::sqrt(E + std::sqrt(E * E - 1));
    if (filter.SetArrays) {
      filter.FN[i - 1] = F / Z;
      filter.FN[i] = F * Z;
    }
    t.ProtoZeroSq[i - 1] = (centre / Z) * (centre / Z);
    t.ProtoZeroSq[i] = (centre * Z) * (centre * Z);
    if (!last) {
      // The gains set above belong to sections without zeros, so they are replaced here.
      CentreGain(i - 1, stage_gain, centre, Qs);
      CentreGain(i, stage_gain, centre, Qs);
    }
  }
  if (!filter.SetArrays) ImportStageValues(filter, filter.Spec.Type, centre, N, i);
}

void NotchStagePair(CFilter& filter, int N, int i, double bandQ, double centre, double sigma,
                    double omega, double realSigma, double zeroOmega, int hasZeros) {
  if (i < 1 || i >= kFilterStageSlots) return;
  PrototypeTableColumns& t = PrototypeTable;
  if (bandQ == 0) bandQ = 1.0;
  if (centre == 0) centre = 1.0;
  if (realSigma == 0) realSigma = 1.0;
  const double F = DesignFrequency;
  const bool last = N % 2 == 1 && i == N;
  const double stage_gain = filter.Gain[i];
  double Qs = 0;
  if (last) {
    // Q multiplies here where the bandpass divides: bandQ 10 and realSigma 0.5 make Q = 5.
    const double Q = bandQ * realSigma;
    t.ProtoW0Sq[i - 1] = 1.0;
    t.ProtoB1[i - 1] = 1 / Q;
    t.ProtoGain[i - 1] = t.ProtoGain[i] = stage_gain;
    if (filter.SetArrays) {
      filter.Q0[i - 1] = Q;
      filter.F0[i - 1] = F;
    }
  } else {
    if (sigma == 0) return;
    // Here a and b are the prototype pole inverted and scaled by 1 / bandQ, and the rest splits it
    // into two sections. With sigma = omega = 0.7071 and bandQ 1: c = 4, r = 2.015, X = 0.955, Y =
    // 2.722, W = 1.443 and Qs = 1.510.
    const double P = (sigma * sigma + omega * omega) * bandQ;
    const double a = sigma / P;
    const double b = omega / P;
    const double c = b * b - a * a + 4;
    const double r = std::sqrt(std::sqrt(c * c / 4 + a * a * b * b) + c / 2);
    const double X = a + a * b / r;
    const double Y = r + b;
    const double W = 0.5 * std::sqrt(X * X + Y * Y);
    Qs = W / X;
    const double w_low = kTwoPiStageTransforms * centre / W;
    const double w_high = kTwoPiStageTransforms * centre * W;
    t.ProtoW0Sq[i - 1] = w_low * w_low;
    t.ProtoB1[i - 1] = w_low / Qs;
    t.ProtoW0Sq[i] = w_high * w_high;
    t.ProtoB1[i] = w_high / Qs;
    if (filter.SetArrays) {
      filter.Q0[i - 1] = filter.Q0[i] = Qs;
      filter.F0[i - 1] = F / W;
      filter.F0[i] = F * W;
    }
    t.ProtoGain[i - 1] = t.ProtoGain[i] = stage_gain;
  }
  if (hasZeros) {
    if (zeroOmega == 0) zeroOmega = 1.0;
    double r1 = 0;
    double r2 = 0;
    // The negative middle coefficient makes r1 the lower zero. With 2 pi centre = 1, bandQ 1 and
    // zeroOmega 2, the roots are 0.781 and 1.281, whose product is 1, so they mirror each other
    // about the centre.
    RealRootPair(1, -(kTwoPiStageTransforms * centre / bandQ) / zeroOmega, (kTwoPiStageTransforms * centre) * (kTwoPiStageTransforms * centre),
                 r1, r2);
    t.ProtoZeroSq[i - 1] = r1 * r1 / kFourPiSquaredStageTransforms;
    t.ProtoZeroSq[i] = r2 * r2 / kFourPiSquaredStageTransforms;
    if (filter.SetArrays) {
      filter.FN[i - 1] = F * r1;
      filter.FN[i] = F * r2;
    }
    if (!last) {
      CentreGain(i - 1, stage_gain, centre, Qs);
      CentreGain(i, stage_gain, centre, Qs);
    }
  } else if (filter.SetArrays) {
    filter.FN[i - 1] = filter.FN[i] = F;  // the notch of the section lies at the centre
  }
  if (!filter.SetArrays) ImportStageValues(filter, filter.Spec.Type, centre, N, i);
}

int ImportStageValues(CFilter& filter, int type, double a, int N, int i) {
  if (i < 1 || i >= kFilterStageSlots) return 0;
  PrototypeTableColumns& t = PrototypeTable;
  const bool last = N % 2 == 1 && i == N;
  // Zero divisors are replaced in the stored values themselves, so the 1.0 remains after the call.
  if (DesignFrequency == 0) DesignFrequency = 1.0;
  if (filter.Q0[i - 1] == 0) filter.Q0[i - 1] = 1.0;
  if (filter.Q0[i] == 0) filter.Q0[i] = 1.0;
  const double F = DesignFrequency;
  const double w1 = filter.F0[i - 1] / F;
  const double w2 = filter.F0[i] / F;
  double z1 = 0;
  double z2 = 0;
  switch (type) {
    case kFilterLowPass:
      z1 = filter.FN[i - 1] / F;
      z2 = filter.FN[i] / F;
      break;
    case kFilterHighPass:
      // An FN of 0 leaves z at 0 instead of dividing by it.
      if (filter.FN[i - 1] != 0) z1 = F / filter.FN[i - 1];
      if (filter.FN[i] != 0) z2 = F / filter.FN[i];
      break;
    case kFilterBandpass:
    case kFilterNotch:
      // The scale a brings the zeros to the units the band transforms use: FN = F gives z = a, the
      // centre.
      if (filter.FN[i - 1] != 0) z1 = a * filter.FN[i - 1] / F;
      if (filter.FN[i] != 0) z2 = a * filter.FN[i] / F;
      break;
    default:
      break;
  }
  t.ProtoW0Sq[i - 1] = w1 * w1;
  t.ProtoZeroSq[i - 1] = z1 * z1;
  t.ProtoB1[i - 1] = w1 / filter.Q0[i - 1];
  t.ProtoZeroSq[i] = z2 * z2;
  // Entry i holds the real pole when stage i is the last pair of an odd order.
  if (N % 2 == 1 && i == N / 2 && type == kFilterLowPass) {
    // The factor 2 is undone by PolesFromFactor, which halves ProtoB1 of the real pole entry.
    t.ProtoB1[i] = 2 * w2;
  } else if (N % 2 == 1 && i == N / 2 && type == kFilterHighPass) {
    t.ProtoB1[i] = w2 != 0 ? 2 / w2 : 0;
  } else {
    t.ProtoW0Sq[i] = w2 * w2;
    t.ProtoB1[i] = w2 / filter.Q0[i];
  }
  if (type == kFilterLowPass || type == kFilterHighPass) {
    PolesFromFactor(filter, N, i);
  } else if ((type == kFilterBandpass || type == kFilterNotch) && !last) {
    // The same centre gain as in CentreGain, but with each entry's own Q, since edited sections of
    // a pair may differ.
    for (int entry : {i - 1, i}) {
      const double Q = filter.Q0[entry];
      const double b = std::sqrt(t.ProtoW0Sq[entry]) / kTwoPiStageTransforms;
      const double num = std::fabs(t.ProtoZeroSq[entry] - a * a);
      const double den = std::sqrt((b * b - a * a) * (b * b - a * a) + (a * b / Q) * (a * b / Q));
      if (num != 0) t.ProtoGain[entry] = filter.Gain[i] * den / num;
    }
  }
  return 0;
}

void PolesFromFactor(CFilter&, int N, int i) {
  if (i < 1 || i >= kFilterStageSlots) return;
  PrototypeTableColumns& t = PrototypeTable;
  const int j = i - 1;
  // A negative d means a complex pair. Otherwise the smaller real root is stored: ProtoB1 3 and
  // ProtoW0Sq 2 give d = 1 and sigma = 1.5 - 0.5 = 1.
  const double d = t.ProtoB1[j] * t.ProtoB1[j] - 4 * t.ProtoW0Sq[j];
  if (d < 0) {
    t.ProtoSigma[j] = t.ProtoB1[j] / 2;
    t.ProtoOmega[j] = std::sqrt(-d) / 2;
  } else {
    t.ProtoSigma[j] = t.ProtoB1[j] / 2 - std::sqrt(d) / 2;
    t.ProtoOmega[j] = 0;
  }
  if (N % 2 == 1 && i == N / 2) {
    t.ProtoSigma[i] = t.ProtoB1[i] / 2;
    t.ProtoOmega[i] = 0;
  }
}

PoleRoots PoleRootsForText(double a, double b, double c) {
  // a must not be zero. For 1, 2, 5 d is -16, which gives re 1 and im 2; with real roots the one
  // of smaller magnitude is returned.
  const double d = b * b - 4 * a * c;
  if (d < 0) return {b / (2 * a), std::sqrt(-d) / (2 * a)};
  return {(b - std::sqrt(d)) / (2 * a), 0};
}

void RealRootPair(double a, double b, double c, double& r1, double& r2) {
  // For 1, 3, 4 the discriminant is 25, so r1 = 4 and r2 = 1.
  const double discriminant = b * b + 4 * a * c;
  if (discriminant > 0) {
    const double s = std::sqrt(discriminant);
    r1 = (b + s) / (2 * a);
    r2 = (s - b) / (2 * a);
  } else {
    r1 = 0;
  }
}
