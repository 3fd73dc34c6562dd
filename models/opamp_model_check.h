// The element values of the level-3 opamp macro (input pair, interstage, output stage with
// current and voltage limiting) derived from an OPA model, with the checks that refuse models
// whose values make no working macro.
#pragma once

#include <array>
#include <span>
#include <string>

// Slots of the OPA model's value array.
namespace opamp_slot {
constexpr int kLevel = 0, kType = 1, kC = 2, kA = 3, kRoutAc = 4, kRoutDc = 5, kVoff = 6,
              kIoff = 7, kSrp = 8, kSrn = 9, kIbias = 10, kVee = 11, kVcc = 12, kVps = 13,
              kVns = 14, kCmrr = 15, kGbw = 16, kPm = 17, kPd = 18, kIosc = 19,
              kTMeasured = 20;
}  // namespace opamp_slot

// Messages of the added checks: a slew rate or gain-bandwidth of 0 and a TYPE other than 1 to 3.
constexpr int kOpampSlewRateZeroMessage = 20401;
constexpr int kOpampGainBandwidthZeroMessage = 20402;
constexpr int kOpampTypeMessage = 20403;

// Computes the 25 macro values at temperature `celsius` into `values`. `q1_is` is the IS of the
// input transistor's model, or negative when the opamp has none. Returns 0, or a message id
// whose text (naming `part`) is the pending error; 15050 (PD too small) still fills every value.
int CheckOpampModel(std::span<const double> model, std::array<double, 25>& values,
                    double celsius, double q1_is, double gmin, const std::string& part);
