#include "digital/digital_state.h"

#include <algorithm>
#include <cmath>

//                                                   0  R  F  1  X  5  6  7
const std::array<uint8_t, 8> DigitalInvertLevel = {3, 2, 1, 0, 4, 4, 4, 0};

uint8_t DigitalLevelOfChar(char letter) {
  switch (letter) {
    case '0': return 0;
    case 'R': return 1;
    case 'F': return 2;
    case '1': return 3;
    case 'X': return 4;
    case '?': return 5;
    default: return kNoStateLevel;
  }
}

int DriveStrengthOfResistance(double resistance, double digdrvf, double digdrvz) {
  if (!(digdrvf > 0.001)) digdrvf = 0.001;
  if (!(digdrvz > 0.001)) digdrvz = 0.001;
  const double span = std::log(digdrvf) - std::log(digdrvz);
  if (span == 0.0) return kFullStrength;
  double r = resistance;
  if (std::isnan(r)) r = digdrvz;
  // The logarithmic scale is truncated to whole steps, which would leave the strongest driver
  // short of full strength: at or below DIGDRVF a driver has full strength.
  if (r <= digdrvf) return kFullStrength;
  r = std::max(r, digdrvf);
  r = std::min(r, digdrvz);
  const double d = std::trunc(std::log(r) - std::log(digdrvz));
  const int strength = static_cast<int>(std::trunc(d / span * kFullStrength));
  return std::clamp(strength, 0, kFullStrength);
}

namespace {

constexpr int JkFunction(int j, int k, int q) {
  if (j == 0 && k == 1) return 0;
  if (j == 1 && k == 0) return 1;
  if (j == 1 && k == 1) return 1 - q;
  return q;
}

}  // namespace

constexpr JkNextStateTable::JkNextStateTable() : next{} {
  for (int j = 0; j < 3; ++j) {
    for (int k = 0; k < 3; ++k) {
      for (int q = 0; q < 3; ++q) {
        // Every 0/1 choice of each X input; the entry is X unless all agree.
        int result = -1;
        bool agree = true;
        for (int jj = 0; jj < 2; ++jj) {
          if (j != 2 && jj != j) continue;
          for (int kk = 0; kk < 2; ++kk) {
            if (k != 2 && kk != k) continue;
            for (int qq = 0; qq < 2; ++qq) {
              if (q != 2 && qq != q) continue;
              const int value = JkFunction(jj, kk, qq);
              if (result < 0) result = value;
              agree = agree && value == result;
            }
          }
        }
        next[j][k][q] = static_cast<uint8_t>(agree ? result : 2);
      }
    }
  }
}

const JkNextStateTable kJkNextState{};
