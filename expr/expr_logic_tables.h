// The digital level tables of logic expressions. A state code keeps its level in the low three
// bits (the letters "0RF1XZ?": 0 low, 1 rising, 2 falling, 3 high, 4 unknown, 5 high impedance)
// and its strength in the bits 0x1F8; a state without strength counts as unknown. Rows are the
// first operand's level, columns the second's; levels 6 and 7 give 0 everywhere.
#pragma once

#include <cstdint>

constexpr int kDigitalLevelCount = 8;
constexpr int kDigitalStrengthBits = 0x1F8;
constexpr int kDigitalLevelLow = 0;
constexpr int kDigitalLevelHigh = 3;
constexpr int kDigitalLevelUnknown = 4;
constexpr int kDigitalLevelHighImpedance = 5;

extern const uint8_t kDigitalNotTable[kDigitalLevelCount];
extern const uint8_t DigitalAndTable[kDigitalLevelCount][kDigitalLevelCount];
extern const uint8_t DigitalOrTable[kDigitalLevelCount][kDigitalLevelCount];
extern const uint8_t DigitalXorTable[kDigitalLevelCount][kDigitalLevelCount];

// The level code of a state code; a state without strength is unknown.
constexpr int DigitalLevelCode(int state) {
  return (state & kDigitalStrengthBits) == 0 ? kDigitalLevelUnknown : state & 7;
}
