// Small routines the design run, the prototypes and the stage designs share: the number formats
// of the designer's texts, the message calls, the value checks, two magnitude evaluations, the
// stage count and the unit stage gains of passive designs.
#pragma once

#include <string>

class CFilter;

// The value in the filter's polynomial format (FormatPoly), trailing blanks removed.
std::string FormatPolyNumber(const CFilter& filter, double value);
// The value in the filter's component format (FormatComp), trailing blanks removed.
std::string FormatCompNumber(const CFilter& filter, double value);

// Shows message `id` with two int arguments (owner: the active window); the button pressed.
int FilterError(const CFilter& filter, int id, int first, int second);
// Shows message `id` with one double argument.
int FilterErrorValue(const CFilter& filter, int id, double value);

// 15055 after message 13636 when the circuit is KHN and the gain (a ratio) is below 0.5; else 0.
int CheckKhnGain(const CFilter& filter, int circuit, double gain);
// 0 when 0 < value < 1; else 15055 after message 13646.
int CheckResistorRatio(const CFilter& filter, double value);
// 0 when value > 0; else 15055 after message 13646.
int CheckPositiveResistor(const CFilter& filter, double value);

// The magnitude at frequency f of the Sallen-Key stage with zeros whose values are in slot k
// (an R6 of 0 is first set to 1 in the slot).
double SallenKeyZeroMagnitude(CFilter& filter, double f, int k);
// |(U^2 + A) / (U^2 + B U + C)| at U = j 2 pi f.
double BiquadMagnitude(double f, double A, double B, double C);

// The number of stage rows: the pole-pair stages, plus the first-order stage of an odd low-pass
// or high-pass design.
int FilterStageCount(const CFilter& filter, int* odd = nullptr, int* lowHigh = nullptr);
// Every Gain entry 1.0.
void SetUnitStageGains(CFilter& filter);
