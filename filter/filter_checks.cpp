/*
 * Gives the design code its number texts, message calls, value checks and two magnitude formulas.
 * The checks return kOk in silence, or show their message through FilterError and return
 * kErrorReported, so a caller only has to pass the code on. Most functions just read the filter;
 * SallenKeyZeroMagnitude and SetUnitStageGains also write to it.
 */
#include "filter/filter_checks.h"

#include <complex>
#include <numbers>

#include "core/error_codes.h"
#include "core/number_format.h"
#include "core/show_message.h"
#include "core/text_edit.h"
#include "filter/filter_data.h"
#include "filter/filter_messages.h"

namespace {

std::string FormatWith(const FormatCode& format, double value) {
  std::string text = FormatNumber(value, format.digits, format.letter, 0);
  TrimRight(text);
  return text;
}

}  // namespace

std::string FormatPolyNumber(const CFilter& filter, double value) {
  return FormatWith(filter.FormatPoly, value);
}

std::string FormatCompNumber(const CFilter& filter, double value) {
  return FormatWith(filter.FormatComp, value);
}

// The filter is not consulted, so its Quiet flag has no effect here: a caller that may run quietly
// has to test Quiet first.
int FilterError(const CFilter&, int id, int first, int second) {
  return ShowMessage("AE", id, first, second);
}

int FilterErrorValue(const CFilter&, int id, double value) { return ShowMessage("AE", id, value); }

int CheckKhnGain(const CFilter& filter, int circuit, double gain) {
  // The threshold is a ratio of 0.5 (-6.02 dB); the message names the rounder -5 dB.
  if (circuit == kCircuitKhn && gain < 0.5) {
    FilterError(filter, kMessageKhnGain, 0, 0);
    return kErrorReported;
  }
  return kOk;
}

// Both limits are excluded, and a NaN is refused too because it fails both comparisons.
int CheckResistorRatio(const CFilter& filter, double value) {
  if (value > 0 && value < 1) return kOk;
  FilterError(filter, kMessageNegativeResistance, 0, 0);
  return kErrorReported;
}

int CheckPositiveResistor(const CFilter& filter, double value) {
  if (value > 0) return kOk;
  FilterError(filter, kMessageNegativeResistance, 0, 0);
  return kErrorReported;
}

double SallenKeyZeroMagnitude(CFilter& filter, double f, int k) {
  auto& v = filter.StageValues;
  // The correction stays in the slot and keeps the division for GG finite: R6 = 0 with R7 = 0.5
  // gives GG = 0.5 / 1 + 1 = 1.5.
  if (v[kRowR6][k] == 0) v[kRowR6][k] = 1.0;
  const double R1 = v[kRowR1][k];
  const double R3 = v[kRowR3][k];
  const double R4 = v[kRowR4][k];
  const double C1 = v[kRowC1][k];
  const double C3 = v[kRowC3][k];
  const double GG = v[kRowR7][k] / v[kRowR6][k] + 1;
  const std::complex<double> U(0, 2 * std::numbers::pi * f);
  const std::complex<double> U2 = U * U;
  const std::complex<double> U3 = U2 * U;
  // The transfer function of the Sallen-Key stage with zeros, from its nodal equations.
  const std::complex<double> numerator =
      9.0 * GG * R4 *
      (2.0 + 3.0 * U2 * C3 * C3 * R1 * R3 + 2.0 * U3 * C3 * C3 * R1 * R1 * R3 * C1 +
       3.0 * U * C3 * R3);
  const std::complex<double> denominator =
      81.0 * R1 * U * C3 * R3 + 27.0 * U * C3 * R1 * R4 + 18.0 * U2 * C1 * R1 * R1 * C3 * R4 -
      18.0 * U * C1 * R1 * GG * R4 + 8.0 * U2 * C1 * C1 * R1 * R1 * R4 +
      12.0 * U3 * C1 * C1 * R1 * R1 * R4 * C3 * R3 + 54.0 * U2 * C1 * R1 * R1 * C3 * R3 -
      27.0 * U2 * C1 * R1 * GG * R4 * C3 * R3 + 27.0 * R4 * U * C3 * R3 + 30.0 * U * C1 * R1 * R4 +
      36.0 * U * C1 * R1 * R1 + 27.0 * U2 * C3 * C3 * R1 * R4 * R3 +
      18.0 * U3 * C1 * R1 * R1 * C3 * C3 * R4 * R3 + 18.0 * R4 + 45.0 * U2 * C1 * R1 * R4 * C3 * R3 +
      54.0 * R1;
  // At f = 0 only the terms without U remain, which for positive parts leaves GG * R4 / (R4 + 3 *
  // R1).
  return std::abs(numerator / denominator);
}

// At f = 0 this is |A / C|, for high f it tends to 1, and for positive A it has its null where (2
// pi f)^2 = A.
double BiquadMagnitude(double f, double A, double B, double C) {
  const std::complex<double> U(0, 2 * std::numbers::pi * f);
  return std::abs((U * U + A) / (U * U + B * U + C));
}

int FilterStageCount(const CFilter& filter, int* odd, int* lowHigh) {
  const int is_odd = filter.Order % 2 != 0;
  const int low_high = filter.Spec.Type == kFilterLowPass || filter.Spec.Type == kFilterHighPass;
  if (odd) *odd = is_odd;
  if (lowHigh) *lowHigh = low_high;
  // A low-pass of order 5 with 2 sections has 3 rows; a bandpass of order 5 with 5 sections stays
  // at 5.
  return is_odd && low_high ? filter.SectionCount + 1 : filter.SectionCount;
}

void SetUnitStageGains(CFilter& filter) { filter.Gain.fill(1.0); }
