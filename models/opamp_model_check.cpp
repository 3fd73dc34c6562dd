/*
 * Derives the 25 values of the level-3 macro from the data-sheet figures in the model and rejects
 * figures that no macro can meet. The steps build on each other: collector resistance, slew
 * currents, tail current, then supply power and output gain. Types 1 and 2 get current gains for
 * an input pair, type 3 a square-law factor.
 */
#include "models/opamp_model_check.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/last_error.h"
#include "models/model_temperature.h"

namespace {

constexpr int kPsIsLessThanPowerMessage = 15050;

}  // namespace

int CheckOpampModel(std::span<const double> model, std::array<double, 25>& values,
                    double celsius, double q1_is, double gmin, const std::string& part) {
  using namespace opamp_slot;
  auto at = [&](int row) { return model[static_cast<size_t>(row)]; };
  const double vt = ThermalVoltage(celsius);
  const double c2 = at(kC);
  const int type = static_cast<int>(std::trunc(at(kType)));
  const double ibias = std::fabs(at(kIbias));
  const double ioff = std::fabs(at(kIoff));
  const double srp = std::fabs(at(kSrp));
  const double srn = std::fabs(at(kSrn));
  // A model the macro cannot be built from: the values below would divide by zero or be left
  // uncomputed.
  if (type < 1 || type > 3) return SetLastErrorFromId(kOpampTypeMessage, part);
  if (at(kGbw) == 0.0) return SetLastErrorFromId(kOpampGainBandwidthZeroMessage, part);
  if (srp == 0.0 || srn == 0.0) return SetLastErrorFromId(kOpampSlewRateZeroMessage, part);

  // The checks above return before this, leaving the caller's array as it was.
  values.fill(0.0);
  values[21] = 1e5;
  values[22] = at(kRoutAc);
  const double rc1 = 1.0 / (2.0 * std::numbers::pi * at(kGbw) * c2);
  values[15] = values[16] = rc1;
  values[11] = 1.0 / rc1;
  values[12] = (c2 / 2.0) * std::tan((90.0 - at(kPm)) / 57.29577951308232);
  values[13] = c2;
  // The smaller base current is IBIAS - IOFF / 2, a divisor below, so it must stay above 0.
  if (ibias <= ioff / 2.0) return SetLastErrorFromId(15016, part);

  if (type == 1 || type == 2) {
    const double ic = type == 1 ? c2 * srp / 2.0 : c2 * srn / 2.0;
    // For type 1 this is C * (SRP / SRN - 1), so SRP may not be below SRN; type 2 needs the
    // reverse. Equal rates give 0, replaced by a tiny capacitor.
    double ce = type == 1 ? 2.0 * ic / srn - c2 : 2.0 * ic / srp - c2;
    if (ce == 0.0) ce = 1e-19;
    if (ce < 0.0) return SetLastErrorFromId(type == 1 ? 15019 : 15020, part);
    values[14] = ce;
    const double beta1 = ic / (ibias + ioff / 2.0);
    const double beta2 = ic / (ibias - ioff / 2.0);
    values[23] = beta1;
    values[24] = beta2;
    values[2] = ic * ((beta1 + 1.0) / beta1 + (beta2 + 1.0) / beta2);
    // The emitter resistor is what remains of rc1 after the transistor's own vt / ic: with rc1 =
    // 5305, vt = 0.02585 and ic = 15e-6 about 3582 ohms are left.
    const double x = rc1 - vt / ic;
    if (x <= 0.0) return SetLastErrorFromId(type == 1 ? 15017 : 15027, part);
    values[19] = 200.0 / values[2];
    values[17] = values[18] = x * (beta1 + beta2) / (beta1 + beta2 + 2.0);
  } else {
    values[2] = c2 * srn;
    double ce = values[2] / srp - c2;
    if (ce == 0.0) ce = 1e-19;
    if (ce < 0.0) return SetLastErrorFromId(15020, part);
    values[14] = ce;
    values[17] = values[18] = 1.0;
    values[19] = 200.0 / values[2];
    // From the square law at half the tail current each: gm^2 = 2 * beta * tail.
    values[23] = values[24] = values[11] * values[11] / (2.0 * values[2]);
  }

  int result = 0;
  const double power = (std::fabs(at(kVee)) + std::fabs(at(kVcc))) * std::fabs(values[2]);
  if (at(kPd) - power <= 0.0) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", power);
    // The remaining values are still computed, and a later failure replaces this code.
    result = SetLastErrorFromId(kPsIsLessThanPowerMessage, part, std::string(text));
    values[20] = 1.0 / gmin;
  } else {
    const double span = at(kVcc) - at(kVee);
    // This resistor across the supplies burns the part of PD that the tail current does not.
    values[20] = span * span / (at(kPd) - power);
  }
  if (at(kRoutDc) <= at(kRoutAc)) return SetLastErrorFromId(15018, part);
  values[0] = at(kRoutDc) - at(kRoutAc);
  values[5] = values[6] = at(kIosc) * 1000.0;
  values[10] = 1.0 / (at(kCmrr) * rc1);
  const double c = at(kA) * rc1 / values[0];
  values[7] = c;
  values[8] = -c;
  values[9] = c;
  values[3] = at(kVcc) - at(kVps);
  values[4] = at(kVns) - at(kVee);
  if (at(kVee) > at(kVns)) return SetLastErrorFromId(15029, part);
  if (at(kVcc) < at(kVps)) return SetLastErrorFromId(15028, part);
  // The offset becomes a saturation-current mismatch, exp(VOFF / vt) to first order.
  if (type == 1 || type == 2) values[1] = (at(kVoff) / vt + 1.0) * (q1_is >= 0.0 ? q1_is : 1e-16);
  // Turned last, since the divisions above need the positive current.
  if (type == 2 || type == 3) values[2] = -values[2];
  return result;
}
